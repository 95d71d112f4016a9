// The tracker's tables. Periods: 16 finetunes (0..7, then -8..-1) of 36 notes C-1..B-3, each
// row followed by a 0, laid out as one array because the tracker's lookups run past a row's
// end into the next one (arpeggio beyond B-3) and rely on the 0 to stop a search.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace target::sound {

inline constexpr int kNotesPerFinetune = 36;
inline constexpr int kPeriodRowStride = 37;  // 36 notes and the terminating 0
inline constexpr int kFinetunes = 16;
inline constexpr std::uint16_t kPeriodSlideMin = 113;  // B-3: where 1xx and E1x stop
inline constexpr std::uint16_t kPeriodSlideMax = 856;  // C-1: where 2xx and E2x stop

// Beyond the last row the arpeggio lookup reads whatever follows the table; those words are
// zero here, so such a note plays at period 0 (a held DC level).
inline constexpr std::array<std::uint16_t, kFinetunes * kPeriodRowStride + 15> kPeriodTable = {
    // finetune 0
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320, 302, 285, 269, 254,
    240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113, 0,
    // finetune 1
    850, 802, 757, 715, 674, 637, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337, 318, 300, 284, 268, 253,
    239, 225, 213, 201, 189, 179, 169, 159, 150, 142, 134, 126, 119, 113, 0,
    // finetune 2
    844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335, 316, 298, 282, 266, 251,
    237, 224, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118, 112, 0,
    // finetune 3
    838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332, 314, 296, 280, 264, 249,
    235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118, 111, 0,
    // finetune 4
    832, 785, 741, 699, 660, 623, 588, 555, 524, 495, 467, 441, 416, 392, 370, 350, 330, 312, 294, 278, 262, 247,
    233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 124, 117, 110, 0,
    // finetune 5
    826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328, 309, 292, 276, 260, 245,
    232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116, 109, 0,
    // finetune 6
    820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325, 307, 290, 274, 258, 244,
    230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115, 109, 0,
    // finetune 7
    814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323, 305, 288, 272, 256, 242,
    228, 216, 204, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114, 108, 0,
    // finetune -8
    907, 856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320, 302, 285, 269,
    254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 0,
    // finetune -7
    900, 850, 802, 757, 715, 675, 636, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337, 318, 300, 284, 268,
    253, 238, 225, 212, 200, 189, 179, 169, 159, 150, 142, 134, 126, 119, 0,
    // finetune -6
    894, 844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335, 316, 298, 282, 266,
    251, 237, 223, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118, 0,
    // finetune -5
    887, 838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332, 314, 296, 280, 264,
    249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118, 0,
    // finetune -4
    881, 832, 785, 741, 699, 660, 623, 588, 555, 524, 494, 467, 441, 416, 392, 370, 350, 330, 312, 294, 278, 262,
    247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 123, 117, 0,
    // finetune -3
    875, 826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328, 309, 292, 276, 260,
    245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116, 0,
    // finetune -2
    868, 820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325, 307, 290, 274, 258,
    244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115, 0,
    // finetune -1
    862, 814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323, 305, 288, 272, 256,
    242, 228, 216, 203, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114, 0,
    // what follows the table: zeros
};

inline constexpr int PeriodRow(int finetune) { return finetune * kPeriodRowStride; }
inline constexpr std::uint16_t PeriodAt(int index) { return kPeriodTable[static_cast<std::size_t>(index)]; }

// The first entry of a finetune row that a period is not below: the tracker's way of finding
// a note. The row's terminating 0 ends every search.
inline constexpr int FindInRow(int row, std::uint16_t period) {
  for (int i = 0; i < kPeriodRowStride; ++i)
    if (period >= PeriodAt(row + i)) return i;
  return kNotesPerFinetune - 1;
}

// Vibrato and tremolo: a quarter period of sine per 16 steps, the sign from the position's
// top bit.
inline constexpr std::array<std::uint8_t, 32> kVibratoSine = {
    0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253,
    255, 253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

// EFx speeds: how much the invert-loop counter gains per tick.
inline constexpr std::array<std::uint8_t, 16> kFunkSpeeds = {0,  5,  6,  7,  8,  10, 11, 13,
                                                             16, 19, 22, 26, 32, 43, 64, 128};

}  // namespace target::sound
