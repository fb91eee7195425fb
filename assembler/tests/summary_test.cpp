// The module summary that carries a module from pass 1 to pass 2, written for a module built by
// hand and read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "assembler/assembler.h"

namespace quarn::testing {
namespace {

void AddSymbol(Module& module, const char* name, SymbolKind kind, std::uint16_t value,
               bool absolute, int section) {
  Symbol symbol;
  symbol.name = MakeName(name);
  symbol.kind = kind;
  symbol.value = value;
  symbol.absolute = absolute;
  symbol.section = section;
  InsertSymbol(module.symbols, symbol);
}

std::string Summary(Assembler& as) {
  char* text = nullptr;
  std::size_t size = 0;
  as.temp = open_memstream(&text, &size);
  WriteModuleSummary(as);
  std::fclose(as.temp);
  as.temp = nullptr;
  std::string summary(text, size);
  std::free(text);
  return summary;
}

TEST(AssemblerSummary, WritesEveryRecordAndReadsItBack) {
  Assembler as;
  ResetModule(as);
  Module& module = as.module;
  module.options[kOptionSymbolRecords] = module.options[kOptionCrossReference] = true;
  module.identifier = {'S', 'U', 'M', 'M', 'A', 'R', 'Y', ' '};
  module.sections[0].size = 0x12;
  module.sections.push_back({SectionKind::Common, MakeName("C1"), 2, 0});
  module.sections.push_back({SectionKind::Data, MakeName("$DATA"), 3, 0});
  module.sectionOrder = {0, 2, 1};
  module.loads.push_back(MakeName("LIBM"));
  AddSymbol(module, "C", SymbolKind::Defined, 0, false, 1);
  AddSymbol(module, "E", SymbolKind::Defined, 0xFFFE, true, 0);
  module.symbols.symbols.back().isUnsigned = false;
  AddSymbol(module, "G", SymbolKind::Defined, 1, false, 2);
  module.symbols.symbols.back().exported = true;
  AddSymbol(module, "L", SymbolKind::Defined, 5, false, 0);
  AddSymbol(module, "R", SymbolKind::External, 0, true, 0);
  AddSymbol(module, "S", SymbolKind::External, 0, true, 0);
  module.symbols.symbols.back().secondary = true;
  AddSymbol(module, "U", SymbolKind::Undefined, 0, true, 0);

  // symbols come bucket by bucket: C 6, E 8, G 10, L 15, R 21, S 22, U 24
  const std::string expected =
      "O 0000 0001 0001 0000 0000 0000\n"
      "I SUMMARY \n"
      "P 0012\n"
      "D 0003\n"
      "C 0002 C1    \n"
      "F LIBM  \n"
      "L C      0000 0000 0000 C C1    \n"
      "L E      FFFE 0000 0001 0000\n"
      "L G      0001 0001 0000 D\n"
      "L L      0005 0000 0000 P\n"
      "X R      0000\n"
      "X S      0001\n"
      "U U     \n"
      "E\n";
  std::string summary = Summary(as);
  EXPECT_EQ(summary, expected);

  Assembler next;
  ResetModule(next);
  next.temp = fmemopen(summary.data(), summary.size(), "r");
  EXPECT_TRUE(ReadModuleSummary(next));
  std::fclose(next.temp);
  next.temp = nullptr;
  EXPECT_EQ(Summary(next), expected);
  const SymbolTable& table = next.module.symbols;
  const Symbol& g = table.symbols[FindSymbol(table, MakeName("G"))];
  EXPECT_EQ(next.module.sections[g.section].kind, SectionKind::Data);
  EXPECT_TRUE(g.exported);
  EXPECT_FALSE(table.symbols[FindSymbol(table, MakeName("E"))].isUnsigned);
}

// D, GZ, IY and KX all fall into bucket 7, where the predefined AR0 already is. Pass 1 puts each
// new symbol at the head of the chain; the reader must keep that order, ahead of AR0, and leave
// every symbol findable.
TEST(AssemblerSummary, ReadingBackKeepsTheOrderOfASharedBucket) {
  Assembler as;
  ResetModule(as);
  for (const char* name : {"D", "GZ", "IY", "KX"})
    AddSymbol(as.module, name, SymbolKind::Defined, 1, true, 0);
  std::string summary = Summary(as);

  Assembler next;
  ResetModule(next);
  next.temp = fmemopen(summary.data(), summary.size(), "r");
  EXPECT_TRUE(ReadModuleSummary(next));
  std::fclose(next.temp);
  next.temp = nullptr;
  const SymbolTable& table = next.module.symbols;
  std::vector<std::string> chain;
  for (int i = table.buckets[7]; i >= 0; i = table.symbols[i].next)
    chain.emplace_back(table.symbols[i].name.data(), 3);
  EXPECT_EQ(chain, (std::vector<std::string>{"KX ", "IY ", "GZ ", "D  ", "AR0"}));
  for (const char* name : {"D", "GZ", "IY", "KX", "AR0", "PA7"})
    EXPECT_GE(FindSymbol(table, MakeName(name)), 0) << name;
  EXPECT_EQ(Summary(next), summary);
}

}  // namespace
}  // namespace quarn::testing
