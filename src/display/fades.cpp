#include "display/fades.h"

#include "data/pictures.h"
#include "display/display.h"

std::uint8_t FadeLevels[256][3][31];

namespace {

// The table holds 31 levels and the step count is a divisor, so a count of 0 or above 30 is
// taken as the nearest count the table can hold. Every caller passes 30.
std::uint16_t UsableSteps(std::uint16_t steps) {
  if (steps < 1) return 1;
  if (steps > 30) return 30;
  return steps;
}

// 8.8 fixed point: the increment per level, truncated, then level L as (step * L) >> 8.
void BuildLevelsAscending(std::uint16_t steps) {
  std::uint16_t step[256][3];
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c)
      step[i][c] = static_cast<std::uint16_t>((WorkPalette[3 * i + c] * 256u) / steps);
  for (int level = 0; level <= steps; ++level)
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c)
        FadeLevels[i][c][level] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(step[i][c] * level) >> 8);
}

void BuildLevelsDescending(std::uint16_t steps) {
  std::uint16_t step[256][3];
  for (int i = 255; i >= 0; --i)
    for (int c = 0; c < 3; ++c)
      step[i][c] = static_cast<std::uint16_t>((WorkPalette[3 * i + c] * 256u) / steps);
  for (int level = steps; level >= 0; --level)
    for (int i = 255; i >= 0; --i)
      for (int c = 0; c < 3; ++c)
        FadeLevels[i][c][level] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(step[i][c] * level) >> 8);
}

void WriteLevel(int i, int level) {
  SetColor(static_cast<unsigned>(i), FadeLevels[i][0][level], FadeLevels[i][1][level], FadeLevels[i][2][level]);
}

}  // namespace

void FadeOut(std::uint16_t steps, std::uint16_t delay) {
  steps = UsableSteps(steps);
  BuildLevelsAscending(steps);
  for (int level = steps; level >= 0; --level) {
    WaitMilliseconds(delay);
    for (int i = 0; i <= 255; ++i) WriteLevel(i, level);
  }
}

void FadeIn(std::uint16_t steps, std::uint16_t delay) {
  steps = UsableSteps(steps);
  for (unsigned i = 0; i <= 255; ++i) SetColor(i, 0, 0, 0);
  BuildLevelsDescending(steps);
  for (int level = 0; level <= steps; ++level) {
    WaitMilliseconds(delay);
    for (int i = 255; i >= 0; --i) WriteLevel(i, level);
  }
}
