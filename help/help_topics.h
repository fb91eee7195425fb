// The help keywords and the help file. The keywords are the browser's grid, 16 rows of 8: the
// processor's mnemonics, then the assembler's directives, then the linker's commands shortened to
// four letters, each block starting on a row of its own. A topic of the help file starts with a
// line that is its keyword exactly (four characters, trailing blanks included) and ends with a
// line "#".
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

inline constexpr int kHelpKeywordCount = 128;
inline constexpr int kHelpKeywordsPerRow = 8;

// The keywords the help grid shows, eight to a row, in the order of the grid; blank-padded to four.
inline constexpr std::array<std::string_view, kHelpKeywordCount> kHelpKeywords = {
    "ABS ", "ADD ", "ADDH", "ADDS", "AND ", "APAC", "B   ", "BANZ",  //
    "BGEZ", "BGZ ", "BIOZ", "BLEZ", "BLZ ", "BNZ ", "BV  ", "BZ  ",  //
    "CALA", "CALL", "DINT", "DMOV", "EINT", "IN  ", "LAC ", "LACK",  //
    "LAR ", "LARK", "LARP", "LDP ", "LDPK", "LST ", "LT  ", "LTA ",  //
    "LTD ", "MAR ", "MPY ", "MPYK", "NOP ", "OR  ", "OUT ", "PAC ",  //
    "POP ", "PUSH", "RET ", "ROVM", "SACH", "SACL", "SAR ", "SOVM",  //
    "SPAC", "SST ", "SUB ", "SUBC", "SUBH", "SUBS", "TBLR", "TBLW",  //
    "XOR ", "ZAC ", "ZALH", "ZALS", "    ", "    ", "    ", "    ",  //
    "AORG", "BES ", "BSS ", "CEND", "COPY", "CSEG", "DATA", "DEF ",  //
    "DEND", "DORG", "DSEG", "END ", "EQU ", "IDT ", "LIST", "LOAD",  //
    "MLIB", "OPT ", "PAGE", "PEND", "PSEG", "REF ", "RORG", "SREF",  //
    "TEXT", "TITL", "UNL ", "    ", "    ", "    ", "    ", "    ",  //
    "ADJU", "ALLO", "ASCI", "AUTO", "COMM", "COMP", "DAT ", "DUMM",  //
    "ENDE", "ENTR", "FIND", "FORM", "INCL", "LIBR", "NOAU", "NOMA",  //
    "NOPA", "NOSY", "PAG ", "PHAS", "PROG", "PROC", "REPL", "SEAR",  //
    "SYMT", "TASK", "TRAC", "    ", "    ", "    ", "    ", "    ",  //
};

inline constexpr std::string_view kHelpFileName = "kordinwb.hlp";

struct HelpTopic {
  enum class Status {
    kNoFile,    // the help file could not be opened
    kComplete,  // the keyword line was found and the topic ends with "#"
    kMissing,   // no line of the file is the keyword
    kUnclosed   // the file ends inside the topic
  };
  Status status = Status::kNoFile;
  std::vector<std::string> lines;  // the lines after the keyword line, the closing "#" included
};

// The topic of `keyword` in the help file `fileName`; reading never goes past the end of the file.
HelpTopic ReadHelpTopic(std::string_view fileName, std::string_view keyword);

}  // namespace quarn
