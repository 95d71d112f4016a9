// What the scroller says, and the characters its font can show.
#pragma once

#include <string_view>

inline constexpr int kScrollTextLength = 608;

// Position g (1..42) has glyph g; the last two are spaces and only the first 41 are looked up.
inline constexpr std::string_view kScrollAlphabetCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890.,!-  ";

// The trailing blanks leave a gap before the text comes round again.
inline constexpr std::string_view kScrollWording =
    "HELLO AND A MERRY CHRISTMAS TO EVERYBODY WATCHING THIS LITTLE INTRO! "
    "THE SNOW IS FALLING, THE TREE IS UP AND THE COFFEE IS HOT, SO WE SAT DOWN IN THE LONG "
    "NIGHTS AND CODED THIS ONE FOR YOU. "
    "THE BARS YOU SEE ARE PURE PALETTE - NOT ONE PIXEL IS DRAWN FOR THEM. THE COLOURS RIDE A "
    "SINE WAVE SEVENTY TIMES A SECOND. "
    "THE MUSIC IS A FOUR-CHANNEL MODULE, MIXED IN THE BACKGROUND WHILE THE RETRACE KEEPS US "
    "IN STEP. "
    "GREETINGS FLY OUT TO ALL OUR FRIENDS ON THE BOARDS, TO EVERY SWAPPER AND SYSOP, AND TO "
    "YOU WHO READ THIS FAR. "
    "HAVE A PEACEFUL CHRISTMAS AND A HAPPY NEW YEAR 1994! PRESS ESC TO GO ON...                ";
