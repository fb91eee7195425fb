// The language's own words as the server explains and offers them: the instructions and directives
// from the assembler's opcode table, each with its operand forms, and for an instruction its
// opcode, mask and cycles from the instruction-set table; their topics come from the help file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "assembler/assembler.h"

namespace quarn::lsp {

struct LanguageWord {
  std::string name;
  bool isDirective = false;
  const InstructionForm* form = nullptr;  // an instruction's row of the instruction set
  std::string operands;                   // its operand forms, as the help file writes them
};

// In the opcode table's order of insertion: the directives, then the instructions.
std::vector<LanguageWord> BuildLanguageWords();
const LanguageWord* FindLanguageWord(const std::vector<LanguageWord>& words, std::string_view name);

// The macro-time statements, offered inside a macro definition.
inline constexpr std::string_view kMacroKeywords[] = {"$VAR", "$ASG", "$IF", "$ELSE", "$ENDIF",
                                                      "$END"};

// The word with its forms on one line: "LAC  mem [,shift]  or  ind [,shift [,p]]".
std::string FormLine(const LanguageWord& word);

// The help file's topic of the word: its lines after the keyword line, the closing "#" left out;
// empty when the file has none.
std::string HelpTopicText(std::string_view helpFile, const LanguageWord& word);

// What a hover on the word shows: the topic, then the facts of the instruction-set table.
std::string DescribeWord(std::string_view helpFile, const LanguageWord& word);

}  // namespace quarn::lsp
