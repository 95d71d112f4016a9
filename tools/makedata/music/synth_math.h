// Arithmetic for synthesising the module's samples that gives the same bits on every machine:
// only +, -, *, / on doubles (correctly rounded everywhere), never the C library's sin or exp,
// whose last bits may differ between libraries and would change the bytes of DATA3.
#pragma once

#include <cstdint>

namespace music {

inline constexpr double kPi = 3.14159265358979323846;

// sin(2 pi turns).
double SineTurns(double turns);

// e^x for the envelope range we use (x from about -700 to 50).
double Exp(double x);

// A fixed-seed xorshift noise source: the drums sound the same on every build.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
  std::uint32_t NextBits();
  double Next();  // uniform in [-1, 1)

 private:
  std::uint32_t state_;
};

}  // namespace music
