// The engine against the reference engine on machines drawn from the input: the input's bytes are the
// random numbers, and when they run out a generator seeded from them goes on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/engine.h"
#include "core/tests/reference_engine.h"
#include "core/tests/sameness.h"

namespace {

struct InputSource {
  const uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  quarn::testing::Xorshift rest{0x2545F4914F6CDD1Dull};

  uint32_t Next() {
    if (at + 4 > size) return rest.Next();
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | data[at++];
    rest.state ^= value;
    return value;
  }
};

int32_t Fast(quarn::Machine& m, const quarn::KeyHook& key) { return quarn::Run(m, key); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  InputSource source{data, size};
  const quarn::Machine start = quarn::testing::RandomMachine(source);
  if (!quarn::testing::CompareSession(source, start, quarn::reference::Run, Fast).empty()) std::abort();
  return 0;
}
