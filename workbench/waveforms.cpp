#include "workbench/waveforms.h"

#include <cmath>
#include <numbers>

namespace quarn {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// The angular values of one generation, in radians per sample.
struct Derived {
  double w0, w1, wm, wa, phi, b;
  double a;  // the scale after its 16-bit wrap
};

Derived Derive(SignalKind kind, const SignalParameters& p) {
  Derived d{};
  d.w0 = p.f0 * kTwoPi / p.N;
  d.w1 = p.f1 * kTwoPi / p.N;
  d.wm = p.fm * kTwoPi / p.N;
  d.wa = p.fa * kTwoPi / p.N;
  d.phi = p.fi * kPi / 180;
  d.b = (d.w1 - d.w0) / p.N;
  d.a = kind == SignalKind::kAM ? NearestWord(p.A * 32767 / (p.m + 1)) : NearestWord(p.A * 32767);
  return d;
}

// The phase of sample i and the factor in front of its cosine and sine.
struct Sample {
  double envelope, phase;
};

Sample SampleAt(SignalKind kind, const SignalParameters& p, const Derived& d, int i) {
  switch (kind) {
    case SignalKind::kAM:
      return {d.a * (p.m * std::sin(d.wm * i) + 1), d.w0 * i + d.phi};
    case SignalKind::kFM:
      return {d.a, d.w0 * i + p.m * std::sin(d.wa * i) + d.phi};
    case SignalKind::kLFM:
      break;
  }
  return {d.a, d.w0 * i + d.b * i * i / 2 + d.phi};
}

}  // namespace

std::int16_t NearestWord(double x) {
  if (!std::isfinite(x)) return 0;
  // nearbyint rounds in the current mode, which nothing in the kit changes from to-nearest-even.
  double nearest = std::nearbyint(x);
  double low = std::fmod(nearest, 65536.0);
  if (low < 0) low += 65536.0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low));
}

std::string_view SignalParameterFault(const SignalParameters& p) {
  if (p.N < 1 || p.N > kLargestSignalEnd) return " Signal end: 1 to 2047";
  if (p.T > p.N) return " T above signal end";
  return {};
}

void GenerateSignal(SignalKind kind, const SignalParameters& p, SignalBuffer& signal) {
  const Derived d = Derive(kind, p);
  const int quadrature = p.N + 1;
  for (int i = 0; i <= p.T; ++i) {
    Sample s = SampleAt(kind, p, d, i);
    signal[i] = NearestWord(s.envelope * std::cos(s.phase));
  }
  for (int i = 0; i <= p.T; ++i) {
    Sample s = SampleAt(kind, p, d, i);
    signal[quadrature + i] = NearestWord(s.envelope * std::sin(s.phase));
  }
  // A negative T generates nothing, and the silence then starts at sample 0, not before it.
  for (int i = p.T < 0 ? 0 : p.T + 1; i <= p.N; ++i) {
    signal[i] = 0;
    signal[quadrature + i] = 0;
  }
}

std::string SignalFileBytes(const SignalBuffer& signal, int N) {
  std::string bytes;
  for (int i = 0; i <= 2 * N + 1; ++i) {
    auto word = static_cast<std::uint16_t>(signal[i]);
    bytes += static_cast<char>(word & 0xFF);
    bytes += static_cast<char>(word >> 8);
  }
  return bytes;
}

}  // namespace quarn
