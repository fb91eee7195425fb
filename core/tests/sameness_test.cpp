// The engine against the reference engine, and the engine's own plain path against it too, on
// random machines and sessions. QUARN_SAMENESS_PROGRAMS and QUARN_SAMENESS_SEED set the count and
// the first seed, for long runs by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/cycle.h"
#include "core/engine.h"
#include "core/tests/reference_engine.h"
#include "core/tests/sameness.h"

namespace quarn {
namespace {

using testing::CompareSession;
using testing::RandomMachine;
using testing::Xorshift;

int64_t Setting(const char* name, int64_t otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::strtoll(text, nullptr, 10) : otherwise;
}

int32_t Fast(Machine& m, const KeyHook& key) { return Run(m, key); }
int32_t Plain(Machine& m, const KeyHook& key) { return RunStepByStep(m, key); }

void CompareOnRandomSessions(testing::Engine engine, int64_t programs) {
  const int64_t firstSeed = Setting("QUARN_SAMENESS_SEED", 1);
  for (int64_t seed = firstSeed; seed < firstSeed + programs; ++seed) {
    Xorshift source{0x9E3779B97F4A7C15ull * static_cast<uint64_t>(seed) + 1};
    const Machine start = RandomMachine(source);
    const std::string difference = CompareSession(source, start, reference::Run, engine);
    ASSERT_EQ(difference, "") << "seed " << seed;
  }
}

TEST(CoreSameness, EngineMatchesTheReference) {
  CompareOnRandomSessions(Fast, Setting("QUARN_SAMENESS_PROGRAMS", 3000));
}

TEST(CoreSameness, PlainPathMatchesTheReference) {
  CompareOnRandomSessions(Plain, Setting("QUARN_SAMENESS_PROGRAMS", 3000) / 4);
}

}  // namespace
}  // namespace quarn
