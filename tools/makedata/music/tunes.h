// The carols as lead sheets, all in G major, in the notation of score_text.h. Every tune here
// is traditional and in the public domain: "Jingle Bells" (1857), "We Wish You a Merry
// Christmas" (West Country carol) and "Deck the Halls" (Welsh, "Nos Galan").
#pragma once

#include <string_view>

namespace music::tunes {

inline constexpr int kFourFourBar = 16;   // four beats of four rows
inline constexpr int kThreeFourBar = 12;  // three beats of four rows

// --- Jingle Bells ---------------------------------------------------------------------------
inline constexpr std::string_view kJingleChorusMelody =
    "B2q B2q B2h | B2q B2q B2h | B2q D3q G2q. A2e | B2w |"
    " C3q C3q C3q. C3e | C3q B2q B2q B2e B2e | B2q A2q A2q B2q | A2h D3h |"
    " B2q B2q B2h | B2q B2q B2h | B2q D3q G2q. A2e | B2w |"
    " C3q C3q C3q. C3e | C3q B2q B2q B2e B2e | D3q D3q C3q A2q | G2w |";
inline constexpr std::string_view kJingleChorusChords =
    "G:w | G:w | G:w | G:w | C:w | G:w | A7:w | D7:w |"
    " G:w | G:w | G:w | G:w | C:w | G:w | D7:w | G:w |";

inline constexpr std::string_view kJingleVerseMelody =
    "D2q B2q A2q G2q | D2h. D2e D2e | D2q B2q A2q G2q | E2w |"
    " E2q C3q B2q A2q | F#2w | D3q D3q C3q A2q | B2w |"
    " D2q B2q A2q G2q | D2w | D2q B2q A2q G2q | E2h. E2q |"
    " E2q C3q B2q A2q | D3q D3q D3q D3q | E3q D3q C3q A2q | G2h D3h |";
inline constexpr std::string_view kJingleVerseChords =
    "G:w | G:w | G:w | C:w | C:w | D:w | D7:w | G:w |"
    " G:w | G:w | G:w | C:w | C:w | D:w | Am:h D7:h | G:h D7:h |";

// The last line of the chorus, for the ending, and a closing run up the G chord.
inline constexpr std::string_view kJingleEndingMelody =
    "C3q C3q C3q. C3e | C3q B2q B2q B2e B2e | D3q D3q C3q A2q | G2w |"
    " G2e B2e D3e G3e B3h | rw |";
inline constexpr std::string_view kJingleEndingChords =
    "C:w | G:w | D7:w | G:w | G:w | G:w |";

// --- We Wish You a Merry Christmas (3/4, with its pickup in a bar of its own) ----------------
inline constexpr std::string_view kMerryMelody =
    "rh D2q |"
    " G2q G2e A2e G2e F#2e | E2q E2q E2q | A2q A2e B2e A2e G2e | F#2q D2q D2q |"
    " B2q B2e C3e B2e A2e | G2q E2q D2e D2e | E2q A2q F#2q | G2h D2q |"
    " G2q G2q G2q | F#2h F#2q | G2q F#2q E2q | D2h A2q |"
    " B2q A2q G2q | D3q D2q D2e D2e | E2q A2q F#2q | G2h D2q |"
    " B2q B2e C3e B2e A2e | G2q E2q D2e D2e | E2q A2q F#2q | G2h. | rh. |";
inline constexpr std::string_view kMerryChords =
    "D7:h. |"
    " G:h. | C:h. | A7:h. | D:h. | B7:h. | Em:h. | C:q D7:h | G:h. |"
    " G:h. | D:h. | A7:h. | D:h. | G:h. | D:h. | C:q D7:h | G:h. |"
    " B7:h. | Em:h. | C:q D7:h | G:h. | D7:h. |";

// --- Deck the Halls --------------------------------------------------------------------------
inline constexpr std::string_view kDeckMelody =
    "D3q. C3e B2q A2q | G2q A2q B2q G2q | A2e B2e C3e A2e B2q. A2e | G2q F#2q G2h~ |"
    " D3q. C3e B2q A2q | G2q A2q B2q G2q | A2e B2e C3e A2e B2q. A2e | G2q F#2q G2h~ |"
    " A2q. B2e C3q A2q | B2q. C3e D3q A2q | B2e C#3e D3q E3e F#3e G3q | F#3q E3q D3h |"
    " D3q. C3e B2q A2q | G2q A2q B2q G2q | E3e E3e E3e E3e D3q. C3e | B2q A2q G2h |";
inline constexpr std::string_view kDeckChords =
    "G:h. D7:q | G:w | C:h G:q D7:q | G:q D7:q G:h |"
    " G:h. D7:q | G:w | C:h G:q D7:q | G:q D7:q G:h |"
    " D7:w | Em:h D:h | A7:h D:h | A7:h D:h |"
    " G:h. D7:q | G:w | C:h D7:h | G:q D7:q G:h |";

// --- The introduction: bell runs over G, C, G, D7 --------------------------------------------
inline constexpr std::string_view kIntroMelody =
    "G2e B2e D3e G3e D3e B2e G2q | G2e C3e E3e G3e E3e C3e G2q |"
    " G2e B2e D3e G3e B3e G3e D3q | C3e D3e F#3e A3e F#3h |";
inline constexpr std::string_view kIntroChords = "G:w | C:w | G:w | D7:w |";

}  // namespace music::tunes
