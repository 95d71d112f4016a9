#include "makedata/music/synth_math.h"

namespace music {

double SineTurns(double turns) {
  // Reduce to [-0.5, 0.5) turns, then fold into [-0.25, 0.25] where the odd Taylor series up to
  // x^19 is accurate far beyond what an 8-bit sample can show.
  const auto whole = static_cast<long long>(turns >= 0 ? turns + 0.5 : turns - 0.5);
  double t = turns - static_cast<double>(whole);
  if (t > 0.25) t = 0.5 - t;
  if (t < -0.25) t = -0.5 - t;
  const double x = 2.0 * kPi * t;
  const double x2 = x * x;
  double term = x;
  double sum = x;
  for (int n = 1; n <= 9; ++n) {
    term *= -x2 / static_cast<double>((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

double Exp(double x) {
  if (x < -700.0) return 0.0;
  // e^x = 2^k * e^r with |r| <= ln2 / 2; the series for e^r converges in a handful of terms.
  constexpr double kLn2 = 0.69314718055994530942;
  const auto k = static_cast<int>(x >= 0 ? x / kLn2 + 0.5 : x / kLn2 - 0.5);
  const double r = x - static_cast<double>(k) * kLn2;
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n <= 18; ++n) {
    term *= r / static_cast<double>(n);
    sum += term;
  }
  double scale = 1.0;
  const double step = k >= 0 ? 2.0 : 0.5;
  for (int i = 0; i < (k >= 0 ? k : -k); ++i) scale *= step;
  return sum * scale;
}

std::uint32_t Noise::NextBits() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

double Noise::Next() { return static_cast<double>(NextBits()) / 2147483648.0 - 1.0; }

}  // namespace music
