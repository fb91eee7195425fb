/*
 * Checks the signal generator against values worked out by hand, both as samples and as file
 * bytes. Most tests set a few parameters, generate into a buffer already full of a marker word,
 * and compare slices of the two parts. The quadrature part begins at N + 1, so its offset in each
 * slice follows from N: 256 for the default 255, 257 for 256, 5 for 4. Frequencies of a quarter of
 * N give steps of pi/2, where cosine and sine round to exact words.
 */
#include <gtest/gtest.h>

#include <vector>

#include "workbench/waveforms.h"

namespace quarn {
namespace {

// Copies without a bounds check: from + count must not exceed the buffer's 4097 words.
std::vector<std::int16_t> Part(const SignalBuffer& signal, int from, int count) {
  return std::vector<std::int16_t>(signal.begin() + from, signal.begin() + from + count);
}

SignalBuffer Generate(SignalKind kind, const SignalParameters& p) {
  SignalBuffer signal;
  signal.fill(0x5555);  // what an earlier generation left
  GenerateSignal(kind, p, signal);
  return signal;
}

TEST(WaveformsTest, NearestWordRoundsTiesToEvenAndKeepsTheLow16Bits) {
  // 65534 is above the signed range and reads back as -2; -65537 leaves remainder -1, which
  // becomes 65535 and so -1. 1e300 is finite but a multiple of 65536, so its low bits are 0, while
  // infinity is caught before the remainder is taken.
  struct {
    double x;
    std::int16_t word;
  } cases[] = {{16383.5, 16384}, {2.5, 2},         {-2.5, -2},     {3.5, 4},    {0.49, 0},
               {32767.0, 32767}, {32768.0, -32768}, {65534.0, -2}, {65537.0, 1}, {-65537.0, -1},
               {1e300, 0},       {1.0 / 0.0, 0}};
  for (auto c : cases) EXPECT_EQ(NearestWord(c.x), c.word) << c.x;
}

TEST(WaveformsTest, AmWithTheDefaultsIsFullScaleCosineAndSilentSine) {
  SignalBuffer signal = Generate(SignalKind::kAM, {});
  EXPECT_EQ(Part(signal, 0, 256), std::vector<std::int16_t>(256, 32767));
  EXPECT_EQ(Part(signal, 256, 256), std::vector<std::int16_t>(256, 0));
  // 2 * (255 + 1) words of two bytes each.
  EXPECT_EQ(SignalFileBytes(signal, 255).size(), 1024u);
}

TEST(WaveformsTest, FmAtAQuarterCycleRepeatsFourSamples) {
  SignalParameters p;
  p.f0 = 64;
  p.T = p.N = 256;  // w0 = pi/2
  SignalBuffer signal = Generate(SignalKind::kFM, p);
  EXPECT_EQ(Part(signal, 252, 5), (std::vector<std::int16_t>{32767, 0, -32767, 0, 32767}));
  EXPECT_EQ(Part(signal, 257, 5), (std::vector<std::int16_t>{0, 32767, 0, -32767, 0}));
  std::string bytes = SignalFileBytes(signal, 256);
  ASSERT_EQ(bytes.size(), 2 * 514u);
  // The explicit length keeps the zero bytes, at which a plain literal would end.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\x7F\x00\x00", 4));  // 32767, 0
  // Word 260 is 257 + 3, and -32767 is 0x8001, stored low byte first.
  EXPECT_EQ(bytes.substr(2 * 260, 2), "\x01\x80");   // quadrature sample 3 is -32767
}

TEST(WaveformsTest, APhaseOfNinetyDegreesSwapsTheParts) {
  SignalParameters p;
  p.fi = 90;
  SignalBuffer signal = Generate(SignalKind::kFM, p);
  EXPECT_EQ(Part(signal, 0, 3), (std::vector<std::int16_t>{0, 0, 0}));
  EXPECT_EQ(Part(signal, 256, 3), (std::vector<std::int16_t>{32767, 32767, 32767}));
}

TEST(WaveformsTest, SamplesAfterTAreSilentAndNegativeTMakesAllSilent) {
  SignalParameters p;
  p.T = 99;
  SignalBuffer signal = Generate(SignalKind::kAM, p);
  EXPECT_EQ(signal[99], 32767);
  EXPECT_EQ(Part(signal, 100, 156), std::vector<std::int16_t>(156, 0));
  EXPECT_EQ(Part(signal, 256 + 100, 156), std::vector<std::int16_t>(156, 0));
  // With N = 255 the last word written is 511, so 512 must still hold the marker.
  EXPECT_EQ(signal[512], 0x5555);  // beyond 2N+1 nothing is touched

  p.T = -5;
  // The whole buffer is replaced, marker included, so the zeros below come from this generation
  // and not from the one before.
  signal = Generate(SignalKind::kAM, p);
  EXPECT_EQ(Part(signal, 0, 512), std::vector<std::int16_t>(512, 0));
}

TEST(WaveformsTest, AmScaleTiesToEvenAndItsPeakWraps) {
  // a = nint(32767 / 2) = 16384; sample 1 has sin(pi/2) = 1, so 2a = 32768, held as -32768.
  SignalParameters p;
  p.fm = 64;
  p.m = 1;
  p.T = p.N = 256;
  SignalBuffer signal = Generate(SignalKind::kAM, p);
  EXPECT_EQ(Part(signal, 0, 4), (std::vector<std::int16_t>{16384, -32768, 16384, 0}));
}

TEST(WaveformsTest, AmSampleOnATieGoesToTheEvenNeighbour) {
  // a = nint(0.0001373 * 32767 / 1.5) = nint(2.9993) = 3; sample 1 is 3 * (0.5 + 1) = 4.5 -> 4,
  // sample 3 is 3 * (-0.5 + 1) = 1.5 -> 2.
  SignalParameters p;
  p.A = 0.0001373;
  p.fm = 64;
  p.m = 0.5;
  p.T = p.N = 256;
  SignalBuffer signal = Generate(SignalKind::kAM, p);
  // Sample 3 also shows that the scale is rounded before the envelope is applied: 2.9993 * 0.5
  // would give 1 instead of 2.
  EXPECT_EQ(Part(signal, 0, 4), (std::vector<std::int16_t>{3, 4, 3, 2}));
}

TEST(WaveformsTest, AnFmAmplitudeOfTwoWrapsToMinusTwo) {
  SignalParameters p;
  p.A = 2;
  p.f0 = 64;
  p.T = p.N = 256;
  SignalBuffer signal = Generate(SignalKind::kFM, p);
  // The scale 2 * 32767 = 65534 wraps to -2 before the cosine multiplies it, so sample 2, with
  // cosine -1, is +2.
  EXPECT_EQ(Part(signal, 0, 4), (std::vector<std::int16_t>{-2, 0, 2, 0}));
  EXPECT_EQ(Part(signal, 257, 4), (std::vector<std::int16_t>{0, -2, 0, 2}));
}

TEST(WaveformsTest, FmModulationBendsThePhase) {
  // f0 = 0, fa = N/4, m = pi/2: the phase is (pi/2) sin(i pi/2): 0, pi/2, 0, -pi/2.
  SignalParameters p;
  p.fa = 64;
  p.m = 1.5707963267948966;
  p.T = p.N = 256;
  SignalBuffer signal = Generate(SignalKind::kFM, p);
  EXPECT_EQ(Part(signal, 0, 4), (std::vector<std::int16_t>{32767, 0, 32767, 0}));
  EXPECT_EQ(Part(signal, 257, 4), (std::vector<std::int16_t>{0, 32767, 0, -32767}));
}

TEST(WaveformsTest, LfmSweepsFromStartToEndFrequency) {
  // N = 4, f0 = 0, f1 = 4: w1 = 2pi and b = (w1 - w0) / N = pi/2, so the phase b i^2 / 2 runs
  // 0, pi/4, pi, 9pi/4, 4pi; 32767 cos(pi/4) = 23169.77 -> 23170.
  SignalParameters p;
  p.f0 = 0;
  p.f1 = 4;
  p.T = p.N = 4;
  SignalBuffer signal = Generate(SignalKind::kLFM, p);
  EXPECT_EQ(Part(signal, 0, 5), (std::vector<std::int16_t>{32767, 23170, -32767, 23170, 32767}));
  EXPECT_EQ(Part(signal, 5, 5), (std::vector<std::int16_t>{0, 23170, 0, 23170, 0}));
}

TEST(WaveformsTest, ParametersThatDoNotFitTheBufferAreRefused) {
  // N = 2047 fills 4096 words and fits, while 2048 would need 4098. A negative T is accepted as
  // long as N is at least 1, since it only means silence.
  struct {
    std::int16_t T, N;
    bool refused;
  } cases[] = {{0, 0, true},        {-1, -1, true},  {255, 2048, true}, {2047, 2047, false},
               {256, 255, true},   {-1, 1, false},  {1, 1, false}};
  for (auto c : cases) {
    SignalParameters p;
    p.T = c.T;
    p.N = c.N;
    EXPECT_EQ(!SignalParameterFault(p).empty(), c.refused) << c.T << " " << c.N;
  }
}

}  // namespace
}  // namespace quarn
