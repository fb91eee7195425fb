/*
 * Builds the list of words the server knows and turns one word into the text a reader sees.
 * BuildLanguageWords fills the list from the assembler's opcode table, attaching operand forms by
 * directive or by operand class and, for an instruction, a pointer to its row of the instruction
 * set. FindLanguageWord looks a word up by exact name, and also keeps duplicates out while the
 * list is built. DescribeWord joins the help topic with the row's facts and falls back to FormLine
 * when there is no help text. Nothing is kept between calls: the list and the help file's text are
 * passed in.
 */
#include "language_server/language_words.h"

#include <cstdio>

#include "help/help_topics.h"
#include "platform/number_text.h"

namespace quarn::lsp {
namespace {

struct DirectiveForm {
  Directive directive;
  std::string_view operands;
};

constexpr DirectiveForm kDirectiveForms[] = {
    {Directive::AORG, "[expression]"},       {Directive::RORG, "[expression]"},
    {Directive::DORG, "expression"},         {Directive::BSS, "size"},
    {Directive::BES, "size"},                {Directive::DSEG, ""},
    {Directive::DEND, ""},                   {Directive::CSEG, "['name']"},
    {Directive::CEND, ""},                   {Directive::PSEG, ""},
    {Directive::PEND, ""},                   {Directive::TITL, "'title'"},
    {Directive::IDT, "'name'"},              {Directive::LIST, ""},
    {Directive::UNL, ""},                    {Directive::PAGE, ""},
    {Directive::DATA, "expression {,expression}"},
    {Directive::TEXT, "[-]'characters'"},    {Directive::EQU, "expression"},
    {Directive::DEF, "name {,name}"},        {Directive::REF, "name {,name}"},
    {Directive::SREF, "name {,name}"},       {Directive::LOAD, "name {,name}"},
    {Directive::END, "[label]"},             {Directive::COPY, "filename"},
    {Directive::OPTION, "word {,word}"},     {Directive::MLIB, "'prefix'"},
};

// A directive without a row reads as one that takes no operands.
std::string_view DirectiveOperands(Directive directive) {
  for (const DirectiveForm& row : kDirectiveForms)
    if (row.directive == directive) return row.operands;
  return "";
}

// The operand class alone decides the text, except for LoadConstant, where the opcode tells the
// page load (0 or 1) from the loads of 0 to 255.
std::string InstructionOperands(const InstructionForm& form) {
  switch (form.operands) {
    case OperandClass::None: return "";
    case OperandClass::Memory: return "mem  or  ind [,p]";
    case OperandClass::Branch: return "address";
    case OperandClass::StoreShift:
    case OperandClass::ShiftedMemory: return "mem [,shift]  or  ind [,shift [,p]]";
    case OperandClass::MemoryPort: return "mem ,port  or  ind ,port [,p]";
    case OperandClass::AuxiliaryMemory: return "ar ,mem  or  ar ,ind [,p]";
    case OperandClass::AuxiliaryConstant: return "ar ,constant";
    case OperandClass::MultiplyConstant: return "constant (13 bits, signed)";
    case OperandClass::LoadConstant:
      return form.opcode == kLoadPageOpcode ? "page (0 or 1)" : "constant (0 to 255)";
    case OperandClass::RegisterPointer: return "0 or 1";
  }
  return "";
}

// Forms that fail Assembles are passed over, and the first match wins. Null leaves the word
// without operands and without the facts DescribeWord adds.
const InstructionForm* AssembledForm(std::string_view mnemonic) {
  for (const InstructionForm& form : kInstructionSet)
    if (Assembles(form) && form.mnemonic == mnemonic) return &form;
  return nullptr;
}

// The help grid holds four characters a word; a longer directive (OPTION) is cut in it (OPT).
std::string_view HelpKeyword(std::string_view name) {
  // Exact matches are tried over the whole list first, so a shortened keyword cannot take a name
  // that has its own topic. For an all-blank keyword npos + 1 wraps to 0, which makes `shown`
  // empty.
  for (std::string_view keyword : kHelpKeywords) {
    std::string_view shown = keyword.substr(0, keyword.find_last_not_of(' ') + 1);
    if (!shown.empty() && shown == name) return keyword;
  }
  if (name.size() > 4)
    for (std::string_view keyword : kHelpKeywords) {
      std::string_view shown = keyword.substr(0, keyword.find_last_not_of(' ') + 1);
      // OPTION starts with OPT and so takes that topic; a keyword of one or two letters never
      // matches this way. The keyword is returned with its padding, as the list holds it.
      if (shown.size() >= 3 && name.substr(0, shown.size()) == shown) return keyword;
    }
  return "";
}

}  // namespace

std::vector<LanguageWord> BuildLanguageWords() {
  OpcodeTable table;
  InsertDirectives(table);
  InsertInstructions(table);
  std::vector<LanguageWord> words;
  for (const OpcodeEntry& entry : table.entries) {
    LanguageWord word;
    word.name = std::string(WithoutTrailingBlanks({entry.name.data(), entry.name.size()}));
    // The first entry of a name is kept. Directives are inserted first, so a directive would win
    // over an instruction of the same name.
    if (word.name.empty() || FindLanguageWord(words, word.name) != nullptr) continue;
    word.isDirective = entry.isDirective;
    if (entry.isDirective) {
      word.operands = DirectiveOperands(entry.directive);
    } else {
      word.form = AssembledForm(word.name);
      if (word.form != nullptr) word.operands = InstructionOperands(*word.form);
    }
    words.push_back(std::move(word));
  }
  return words;
}

// The pointer is into `words` and holds only until that vector is changed or destroyed.
const LanguageWord* FindLanguageWord(const std::vector<LanguageWord>& words, std::string_view name) {
  for (const LanguageWord& word : words)
    if (word.name == name) return &word;
  return nullptr;
}

std::string FormLine(const LanguageWord& word) {
  std::string line = word.name;
  if (!word.operands.empty()) {
    // Names of up to four letters are padded to five columns, so their operands line up: LAC gets
    // 5 - 3 = 2 blanks, OPTION just one.
    line.append(word.name.size() < 5 ? 5 - word.name.size() : 1, ' ');
    line += word.operands;
  }
  return line;
}

std::string HelpTopicText(std::string_view helpFile, const LanguageWord& word) {
  std::string_view keyword = HelpKeyword(word.name);
  if (keyword.empty()) return "";
  HelpTopic topic = ReadHelpTopic(helpFile, keyword);
  // A topic that was never closed is still shown; any other incomplete status counts as no topic.
  if (topic.status != HelpTopic::Status::kComplete && topic.status != HelpTopic::Status::kUnclosed)
    return "";
  std::string text;
  for (const std::string& line : topic.lines) {
    if (line == "#") break;
    text += line;
    text += '\n';
  }
  return text;
}

std::string DescribeWord(std::string_view helpFile, const LanguageWord& word) {
  std::string text = HelpTopicText(helpFile, word);
  // This also covers a topic that was found but holds no lines. Either way the text ends in a line
  // end, so the one added below leaves an empty line before the facts.
  if (text.empty()) text = FormLine(word) + '\n';
  if (word.form != nullptr) {
    char facts[96];
    int cycles = Cycles(word.form->operation);
    std::snprintf(facts, sizeof facts, "Opcode >%04X, mask >%04X, %d cycle%s\n",
                  static_cast<unsigned>(word.form->opcode), static_cast<unsigned>(word.form->mask),
                  cycles, cycles == 1 ? "" : "s");
    text += '\n';
    text += "Operands: ";
    text += word.operands.empty() ? "none" : word.operands;
    text += '\n';
    text += facts;
  }
  return text;
}

}  // namespace quarn::lsp
