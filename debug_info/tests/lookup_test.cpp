// The lookups a debugger makes: the source line of an address, the nearest label, a name's value.
#include <gtest/gtest.h>

#include "debug_info/lookup.h"

namespace quarn::debug_info {
namespace {

// Two modules: MAIN at 0100 (START, exported as a global, and LOOP at 0102) and SUB at 0200 with
// a word of a COPY file.
DebugInfo TwoModules() {
  const Section program{SectionKind::Program, ""};
  Module main;
  main.identifier = "MAIN";
  main.files = {{"MAIN.ASM", {"START LAC N", " ADD N", "LOOP B LOOP"}}};
  main.words = {{1, 1, program, 0x0100, 0x2000}, {1, 2, program, 0x0101, 0x0000}, {1, 3, program, 0x0102, 0xF900}};
  main.symbols = {{"START", SymbolKind::Label, program, 0x0100, 1, 1},
                  {"START", SymbolKind::Def, program, 0x0100, 1, 1},
                  {"LOOP", SymbolKind::Label, program, 0x0102, 1, 3},
                  {"N", SymbolKind::Equ, {SectionKind::Absolute, ""}, 0x0012, 1, 1},
                  {"SUBR", SymbolKind::Ref, {SectionKind::External, ""}, 0, 0, 0}};
  Module sub;
  sub.identifier = "SUB";
  sub.files = {{"SUB.ASM", {" COPY BODY.CPY", "SUBR RET"}}, {"BODY.CPY", {" NOP"}}};
  // The first word has file 2, the COPY file, so a lookup that took the module's first file would
  // show the wrong text.
  sub.words = {{2, 1, program, 0x0200, 0x7F80}, {1, 2, program, 0x0201, 0x7F8D}};
  sub.symbols = {{"SUBR", SymbolKind::Label, program, 0x0200, 1, 2}};
  DebugInfo info;
  info.linked = true;
  // LIMIT shares its value, 0101, with the address of MAIN's second word. Were it taken for a
  // label, 0101 would be named LIMIT and not START+1.
  info.globals = {{"START", SymbolKind::Global, program, 0x0100, 0, 0},
                  {"SUBR", SymbolKind::Global, program, 0x0200, 0, 0},
                  {"LIMIT", SymbolKind::Global, {SectionKind::Absolute, ""}, 0x0101, 0, 0}};
  info.modules = {main, sub};
  return info;
}

TEST(DebugLookup, AnAddressGivesItsModuleAndSourceLine) {
  // The lookup points into `info`, so each test keeps `info` in a local beside it.
  DebugInfo info = TwoModules();
  Lookup lookup = BuildLookup(info);
  const WordPlace* place = WordAt(lookup, 0x0200);
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->module->identifier, "SUB");
  EXPECT_EQ(SourceText(*place->module, place->word->file, place->word->line), " NOP");
  EXPECT_EQ(place->module->files[place->word->file - 1].name, "BODY.CPY");
  place = WordAt(lookup, 0x0102);
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(SourceText(*place->module, place->word->file, place->word->line), "LOOP B LOOP");
  // 0103 lies in the gap between the modules: WordAt wants an exact match and does not fall back
  // to the word before.
  EXPECT_EQ(WordAt(lookup, 0x0103), nullptr);
  EXPECT_EQ(WordAt(lookup, 0x00FF), nullptr);
  EXPECT_EQ(SourceText(info.modules[0], 1, 4), "");
  EXPECT_EQ(SourceText(info.modules[0], 2, 1), "");
}

TEST(DebugLookup, AnAddressIsNamedByTheLabelAtOrBeforeIt) {
  DebugInfo info = TwoModules();
  Lookup lookup = BuildLookup(info);
  // The offset is the difference in as few hexadecimal digits as hold it: 01FF - 0102 = FD, 1234 -
  // 0200 = 1034.
  const std::pair<std::uint16_t, std::string_view> kCases[] = {
      {0x0100, "START"}, {0x0101, "START+1"}, {0x0102, "LOOP"}, {0x01FF, "LOOP+FD"},
      {0x0200, "SUBR"},  {0x1234, "SUBR+1034"}, {0xFFFF, "SUBR+FDFF"},
  };
  for (const auto& [address, expected] : kCases) {
    const LabelPlace* label = LabelAtOrBefore(lookup, address);
    ASSERT_NE(label, nullptr) << address;
    EXPECT_EQ(LabelAndOffset(*label, address), expected);
  }
  // If the EQU N (0012) counted as a label, this would find it and give N+ED.
  EXPECT_EQ(LabelAtOrBefore(lookup, 0x00FF), nullptr);
  // START is both a global and MAIN's label: one name per address; EQU constants and absolute
  // globals (LIMIT) name none.
  EXPECT_EQ(lookup.labels.size(), 3u);
  // Five candidates shrink to START, LOOP and SUBR. Globals are added first and the sort is
  // stable, so the global START survives the removal of duplicates.
  EXPECT_EQ(lookup.labels[0].symbol->kind, SymbolKind::Global);
}

TEST(DebugLookup, BeforeLinkingOnlyAbsoluteLocationsAreAddresses) {
  DebugInfo info = TwoModules();
  info.linked = false;
  // BuildLookup takes globals without asking whether they are placed, so START and SUBR would
  // otherwise still appear as labels.
  info.globals.clear();
  // Of five words this one alone becomes absolute; the other four keep their program section and
  // must drop out.
  info.modules[1].words[0].section = {SectionKind::Absolute, ""};
  info.modules[1].symbols[0].section = {SectionKind::Absolute, ""};
  Lookup lookup = BuildLookup(info);
  ASSERT_EQ(lookup.words.size(), 1u);
  EXPECT_EQ(lookup.words[0].address, 0x0200);
  ASSERT_EQ(lookup.labels.size(), 1u);
  EXPECT_EQ(lookup.labels[0].symbol->name, "SUBR");
}

TEST(DebugLookup, NamesGiveTheirValuesWhateverTheirCase) {
  DebugInfo info = TwoModules();
  EXPECT_EQ(SymbolValue(info, "LOOP"), 0x0102);
  EXPECT_EQ(SymbolValue(info, "loop"), 0x0102);
  EXPECT_EQ(SymbolValue(info, "N"), 0x0012);
  // LIMIT names no address in the lookup, yet its value can be asked for by name.
  EXPECT_EQ(SymbolValue(info, "limit"), 0x0101);
  EXPECT_EQ(SymbolValue(info, "SUBR"), 0x0200);
  // A name must match in full length, so a mere beginning of LOOP finds nothing.
  EXPECT_EQ(SymbolValue(info, "LOO"), std::nullopt);
  EXPECT_EQ(SymbolValue(info, ""), std::nullopt);
  // With the globals gone the search reaches MAIN first, whose REF holds 0; only by passing over
  // it does the answer become 0200.
  info.globals.clear();
  EXPECT_EQ(SymbolValue(info, "SUBR"), 0x0200) << "MAIN's REF is no value; SUB's label is";
}

}  // namespace
}  // namespace quarn::debug_info
