// The counted run: a small program whose counts are worked out by hand (a call and its return, a
// branch taken and one not, a branch to itself, an interrupt as a call), then the counted engine
// against the counted plain path on the random sessions of the sameness test, in machine and counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/cycle.h"
#include "core/engine.h"
#include "core/execution_counts.h"
#include "core/tests/sameness.h"

namespace quarn {
namespace {

Machine WithProgram(std::initializer_list<uint16_t> words) {
  Machine m;
  PowerUp(m);
  int address = 0;
  for (uint16_t word : words) m.program[static_cast<std::size_t>(address++)] = static_cast<int16_t>(word);
  return m;
}

TEST(Counting, CountsEachInstructionItsCyclesBranchesAndCalls) {
  Machine m = WithProgram({
      0x7001,          // 0 LARK AR0,1       1 cycle
      0x6880,          // 1 LARP AR0         1
      0xF800, 0x0008,  // 2 CALL 8           2
      0xFF00, 0x0000,  // 4 BZ 0             2, not taken: ACC is 5
      0xF900, 0x0006,  // 6 B 6              its extra cycle only, then it stops
      0x7E05,          // 8 LACK 5           1, twice
      0xF400, 0x0008,  // 9 BANZ 8           2, taken once of twice
      0x7F8D,          // B RET              2
  });
  auto counts = std::make_unique<ExecutionCounts>();
  ASSERT_EQ(quarn::Run(m, {}, *counts), kStopBranchToSelf);
  const struct {
    int address;
    uint64_t instructions, cycles, taken;
  } kExpected[] = {{0, 1, 1, 0}, {1, 1, 1, 0}, {2, 1, 2, 1}, {4, 1, 2, 0}, {6, 0, 1, 0},
                   {8, 2, 2, 0}, {9, 2, 4, 1}, {0xB, 1, 2, 0}};
  uint64_t cycles = 0;
  for (const auto& e : kExpected) {
    const AddressCounts& got = counts->addresses[static_cast<std::size_t>(e.address)];
    EXPECT_EQ(got.instructions, e.instructions) << e.address;
    EXPECT_EQ(got.cycles, e.cycles) << e.address;
    EXPECT_EQ(got.taken, e.taken) << e.address;
    cycles += e.cycles;
  }
  EXPECT_EQ(counts->totalCycles, cycles);
  EXPECT_EQ(counts->totalCycles, static_cast<uint64_t>(m.control.clk));
  EXPECT_EQ(counts->totalInstructions, 9u);
  ASSERT_EQ(counts->calls.size(), 1u);
  const CallCost& call = counts->calls.at({2, 8});
  EXPECT_EQ(call.calls, 1u);
  EXPECT_EQ(call.instructions, 5u);  // LACK, BANZ, LACK, BANZ, RET
  EXPECT_EQ(call.cycles, 8u);
  EXPECT_TRUE(counts->openCalls.empty());
}

TEST(Counting, AnInterruptIsACallFromWhereItStruck) {
  Machine m = WithProgram({
      0x7F82,          // 0 EINT            the interrupt is pending from the start
      0xF900, 0x0003,  // 1 B 3             EINT holds it off for this one instruction
      0x7F80,          // 3 NOP             it strikes here: the vector's word 0003 (ADD >03) runs
      0xF900, 0x0004,  // 4 B 4             and comes to 3 again, interrupts now disabled
  });
  m.control.intm = 1;
  m.control.intf = 1;
  auto counts = std::make_unique<ExecutionCounts>();
  quarn::Run(m, {}, *counts);
  EXPECT_TRUE(counts->interruptSites[3]);
  EXPECT_EQ(counts->addresses[kInterruptVector].instructions, 1u);
  // The handler never returns: its call is charged as far as the session went, 2 instructions
  // (ADD, NOP; the branch to itself never completes) and 1 + 1 + 1 cycles (the branch's extra one).
  const std::map<std::pair<int32_t, int32_t>, CallCost> calls = CallsSoFar(*counts);
  ASSERT_EQ(calls.size(), 1u);
  const CallCost& call = calls.at({3, kInterruptVector});
  EXPECT_EQ(call.calls, 1u);
  EXPECT_EQ(call.instructions, 2u);
  EXPECT_EQ(call.cycles, 3u);
  EXPECT_EQ(counts->totalCycles, 6u);
  EXPECT_EQ(m.control.clk, 6);
}

// A function that jumps back instead of returning is called again while its last call is open:
// that call ends there, so the calls' inclusive costs never add up to more than the run.
TEST(Counting, ACallNeverReturnedFromEndsWhenItsFunctionIsCalledAgain) {
  Machine m = WithProgram({
      0x7002,          // 0 LARK AR0,2       1 cycle
      0x6880,          // 1 LARP AR0         1
      0xF800, 0x0008,  // 2 CALL 8           2, three times
      0xF400, 0x0002,  // 4 BANZ 2           2, taken twice of three times
      0xF900, 0x0006,  // 6 B 6              its extra cycle only, then it stops
      0xF900, 0x0004,  // 8 B 4              2: back to the loop without a RET
  });
  auto counts = std::make_unique<ExecutionCounts>();
  ASSERT_EQ(quarn::Run(m, {}, *counts), kStopBranchToSelf);
  ASSERT_EQ(m.control.clk, 2 + 3 * 6 + 1);
  // The first two calls: B, BANZ and the next CALL, 6 cycles each; the last one B, BANZ and the
  // branch to itself, 5 cycles and 2 instructions.
  const CallCost call = CallsSoFar(*counts).at({2, 8});
  EXPECT_EQ(call.calls, 3u);
  EXPECT_EQ(call.cycles, 6u + 6u + 5u);
  EXPECT_EQ(call.instructions, 3u + 3u + 2u);
}

ExecutionCounts* expectedCounts = nullptr;
ExecutionCounts* actualCounts = nullptr;

int32_t CountedPlain(Machine& m, const KeyHook& key) { return RunStepByStep(m, key, *expectedCounts); }
int32_t CountedFast(Machine& m, const KeyHook& key) { return quarn::Run(m, key, *actualCounts); }

std::string CountsDifference(const ExecutionCounts& expected, const ExecutionCounts& actual) {
  for (int address = 0; address < kProgramWords; ++address) {
    const AddressCounts& e = expected.addresses[static_cast<std::size_t>(address)];
    const AddressCounts& a = actual.addresses[static_cast<std::size_t>(address)];
    if (e.instructions != a.instructions || e.cycles != a.cycles || e.taken != a.taken)
      return "address " + std::to_string(address) + ": " + std::to_string(a.instructions) + " instructions, " +
             std::to_string(a.cycles) + " cycles, " + std::to_string(a.taken) + " taken; expected " +
             std::to_string(e.instructions) + ", " + std::to_string(e.cycles) + ", " + std::to_string(e.taken);
  }
  if (expected.totalCycles != actual.totalCycles || expected.totalInstructions != actual.totalInstructions)
    return "totals differ";
  const auto expectedCalls = CallsSoFar(expected);
  const auto actualCalls = CallsSoFar(actual);
  if (expectedCalls.size() != actualCalls.size() || expected.interruptSites != actual.interruptSites)
    return "calls differ";
  for (const auto& [key, cost] : expectedCalls) {
    if (!actualCalls.count(key)) return "no calls from " + std::to_string(key.first);
    const CallCost& other = actualCalls.at(key);
    if (cost.calls != other.calls || cost.cycles != other.cycles || cost.instructions != other.instructions)
      return "the cost of the calls from " + std::to_string(key.first) + " differs";
  }
  return {};
}

TEST(Counting, CountedEngineMatchesTheCountedPlainPath) {
  for (uint64_t seed = 1; seed <= 1500; ++seed) {
    testing::Xorshift source{0x9E3779B97F4A7C15ull * seed + 7};
    const Machine start = testing::RandomMachine(source);
    auto expected = std::make_unique<ExecutionCounts>();
    auto actual = std::make_unique<ExecutionCounts>();
    expectedCounts = expected.get();
    actualCounts = actual.get();
    ASSERT_EQ(testing::CompareSession(source, start, CountedPlain, CountedFast), "") << "seed " << seed;
    ASSERT_EQ(CountsDifference(*expected, *actual), "") << "seed " << seed;
  }
}

}  // namespace
}  // namespace quarn
