// The test signals of the GenSig menu: an AM, FM or LFM tone as an in-phase (cosine) and a
// quadrature (sine) part of 16-bit fixed-point samples, and the file of words that holds them.
// Frequencies count whole cycles per N samples, so a signal can be made periodic over its buffer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

enum class SignalKind { kAM, kFM, kLFM };

// As typed, with the defaults the prompts offer.
struct SignalParameters {
  std::int16_t f0 = 0;    // carrier (LFM: start) frequency
  std::int16_t f1 = 255;  // LFM end frequency
  std::int16_t fi = 0;    // start phase in degrees
  double A = 1.0;         // amplitude as a fraction of full scale
  std::int16_t fm = 0;    // AM modulation frequency
  std::int16_t fa = 0;    // FM modulation frequency
  double m = 0.0;         // AM depth, FM index in radians
  std::int16_t T = 255;   // last sample that carries signal
  std::int16_t N = 255;   // last sample of each part
};

// Both parts must fit the buffer: the in-phase part at 0..N, the quadrature part at N+1..2N+1.
inline constexpr int kSignalBufferWords = 4097;
inline constexpr int kLargestSignalEnd = (kSignalBufferWords - 2) / 2;  // 2047
using SignalBuffer = std::array<std::int16_t, kSignalBufferWords>;

// The nearest integer (ties to the even one) as a 16-bit word: only its low 16 bits are kept, as
// the board's arithmetic would keep them. A value too large to be an integer at all gives 0.
std::int16_t NearestWord(double x);

// The status-pane text that refuses the parameters, or empty when they can be used.
std::string_view SignalParameterFault(const SignalParameters& parameters);

// Fills both parts of `signal` (0..2N+1); samples after T are 0. The parameters must have passed
// SignalParameterFault.
void GenerateSignal(SignalKind kind, const SignalParameters& parameters, SignalBuffer& signal);

// The file of a signal: signal[0] to signal[2N+1], each word low byte first.
std::string SignalFileBytes(const SignalBuffer& signal, int N);

}  // namespace quarn
