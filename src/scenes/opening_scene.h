// The opening: a white screen that dims, two pictures revealed by grey ramps on colours 1 to 7,
// a last white flash; then the title picture faded in, held and faded out.
#pragma once

// Reads "Picture.Dat" and "Picture2.Dat" (two pictures). Leaves entries 0..7 at (1, 1, 1) and
// 8..255 white; WorkPalette untouched.
void OpeningScene();
// Reads "Picture2.Dat" as the title palette and "Picture.Dat" as the title picture. Leaves the
// palette black and WorkPalette holding the title palette.
void TitleScene();
