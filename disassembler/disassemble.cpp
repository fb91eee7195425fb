// From words to source. Each operand class has its fields read back in the assembler's syntax; a
// word is written as an instruction only when those fields hold everything it has, so that the
// source assembles back to the same word; any other word becomes DATA.
#include "disassembler/disassemble.h"

#include <cstdio>
#include <map>
#include <set>

namespace quarn {

namespace {

std::string Hex(unsigned value, int digits) {
  char text[8];
  std::snprintf(text, sizeof text, ">%0*X", digits, value & 0xFFFFu);
  return text;
}

const InstructionForm* DecodingForm(uint16_t word) {
  for (const InstructionForm& form : kInstructionSet)
    if (Decodes(form) && (word & form.mask) == form.opcode) return &form;
  return nullptr;
}

const InstructionForm& PointerForm() {
  for (const InstructionForm& form : kInstructionSet)
    if (form.operands == OperandClass::RegisterPointer) return form;
  return kInstructionSet[0];
}

// The memory operand of bits 7 to 0: a direct address, or an indirect form with its optional next
// pointer, which `pointer` receives (empty when there is none). Nullopt for indirect bits the
// assembler never writes: bits 6, 2 and 1, both steps at once, or a pointer bit without its flag.
std::optional<std::string> MemoryOperand(uint16_t word, std::string& pointer) {
  pointer.clear();
  if ((word & 0x80) == 0) return Hex(word & 0x7F, 2);
  if ((word & 0x46) != 0 || (word & 0x30) == 0x30 || ((word & 0x08) != 0 && (word & 0x01) != 0)) return std::nullopt;
  if ((word & 0x08) == 0) pointer = (word & 1) ? "AR1" : "AR0";
  return std::string((word & 0x20) ? "*+" : (word & 0x10) ? "*-" : "*");
}

// mem [,shift] or ind [,shift [,p]]: a pointer needs the shift written before it.
std::optional<std::string> ShiftedOperand(uint16_t word, int shift) {
  std::string pointer;
  std::optional<std::string> memory = MemoryOperand(word, pointer);
  if (!memory) return std::nullopt;
  if (shift != 0 || !pointer.empty()) *memory += "," + std::to_string(shift);
  if (!pointer.empty()) *memory += "," + pointer;
  return memory;
}

std::optional<std::string> Operands(const InstructionForm& form, uint16_t word) {
  std::string pointer;
  const std::string ar = (word & 0x100) ? "AR1" : "AR0";
  switch (form.operands) {
    case OperandClass::None: return std::string();
    case OperandClass::Branch:  // the assembler writes the first word's low byte as 0
      if ((word & 0xFF) != 0) return std::nullopt;
      return std::string();
    case OperandClass::Memory: {
      std::optional<std::string> memory = MemoryOperand(word, pointer);
      if (memory && !pointer.empty()) *memory += "," + pointer;
      return memory;
    }
    case OperandClass::StoreShift: return ShiftedOperand(word, (word >> 8) & 7);
    case OperandClass::ShiftedMemory: return ShiftedOperand(word, (word >> 8) & 15);
    case OperandClass::MemoryPort: {
      std::optional<std::string> memory = MemoryOperand(word, pointer);
      if (!memory) return std::nullopt;
      *memory += ",PA" + std::to_string((word >> 8) & 7);
      if (!pointer.empty()) *memory += "," + pointer;
      return memory;
    }
    case OperandClass::AuxiliaryMemory: {
      std::optional<std::string> memory = MemoryOperand(word, pointer);
      if (!memory) return std::nullopt;
      if (!pointer.empty()) *memory += "," + pointer;
      return ar + "," + *memory;
    }
    case OperandClass::AuxiliaryConstant: return ar + "," + Hex(word & 0xFF, 2);
    case OperandClass::MultiplyConstant: {
      const int constant = (word & 0x1000) ? static_cast<int>(word & 0x1FFF) - 0x2000 : word & 0x1FFF;
      return std::to_string(constant);
    }
    case OperandClass::LoadConstant:
      if (form.operation == Operation::kLDPK) {
        if ((word & 0xFF) > 1) return std::nullopt;
        return std::to_string(word & 1);
      }
      return Hex(word & 0xFF, 2);
    case OperandClass::RegisterPointer: return std::string((word & 1) ? "AR1" : "AR0");
  }
  return std::nullopt;
}

}  // namespace

std::optional<InstructionText> DisassembleWord(uint16_t word) {
  const InstructionForm* form = DecodingForm(word);
  if (form == nullptr) return std::nullopt;
  // MAR with an indirect operand that only sets the pointer is what LARP assembles to.
  const InstructionForm& pointerForm = PointerForm();
  if ((word & 0xFFFE) == pointerForm.opcode + 0x80) form = &pointerForm;
  std::optional<std::string> operands = Operands(*form, word);
  if (!operands) return std::nullopt;
  return InstructionText{form->mnemonic, std::move(*operands), form->operands == OperandClass::Branch};
}

namespace {

constexpr std::size_t kOperandColumn = 12;  // 0-based: label 1-6, mnemonic 8-11, operands from 13
constexpr std::size_t kCommentColumn = 37;  // the address and words from column 38

bool InProgram(const LoadedWord& word) {
  return word.placement == Placement::Absolute || word.placement == Placement::Program;
}

// One instruction of the listing: where its words are in the module's word list.
struct Statement {
  std::size_t first = 0;
  int size = 1;
  std::optional<InstructionText> text;  // nullopt: DATA
};

std::string Line(std::string_view label, std::string_view mnemonic, std::string_view operands) {
  std::string line(label);
  line.resize(7, ' ');
  line += mnemonic;
  if (!operands.empty()) {
    line.resize(kOperandColumn, ' ');
    line += operands;
  }
  return line;
}

std::string RelocationMark(const ObjectModule& module, const LoadedWord& word) {
  switch (word.relocation) {
    case Relocation::Absolute: return "";
    case Relocation::Program: return " PSEG";
    case Relocation::Data: return " DSEG";
    case Relocation::Common: return " CSEG " + std::to_string(word.number);
    case Relocation::External:
      return " REF " + (word.number < module.externals.size() ? module.externals[word.number] : "?");
  }
  return "";
}

std::string Words(const ObjectModule& module, const Statement& statement) {
  std::string text;
  const LoadedWord& first = module.words[statement.first];
  text += Hex(first.address, 4).substr(1);
  for (int i = 0; i < statement.size; ++i) text += " " + Hex(module.words[statement.first + i].word, 4).substr(1);
  for (int i = 0; i < statement.size; ++i) text += RelocationMark(module, module.words[statement.first + i]);
  return text;
}

// The module's program words cut into statements: a branch takes the word after it when that word
// was loaded right after it; without one it is DATA.
std::vector<Statement> Statements(const ObjectModule& module) {
  std::vector<Statement> statements;
  const std::vector<LoadedWord>& words = module.words;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!InProgram(words[i])) continue;
    Statement statement{i, 1, DisassembleWord(words[i].word)};
    if (statement.text && statement.text->branch) {
      const bool followed = i + 1 < words.size() && words[i + 1].placement == words[i].placement &&
                            words[i + 1].address == static_cast<uint16_t>(words[i].address + 1);
      if (followed) {
        statement.size = 2;
        ++i;
      } else {
        statement.text.reset();
      }
    }
    statements.push_back(std::move(statement));
  }
  return statements;
}

// The label of each statement start that has one: the module's own program labels first, then a
// made-up name for every branch target and the entry point.
std::map<uint16_t, std::string> Labels(const ObjectModule& module, const std::vector<Statement>& statements) {
  std::set<uint16_t> starts;
  for (const Statement& statement : statements) starts.insert(module.words[statement.first].address);
  std::map<uint16_t, std::string> labels;
  std::set<std::string> used;
  for (const ModuleSymbol& symbol : module.symbols) {
    if (!symbol.programLabel || !starts.count(symbol.value) || labels.count(symbol.value) || used.count(symbol.name))
      continue;
    labels[symbol.value] = symbol.name;
    used.insert(symbol.name);
  }
  const auto name = [&](uint16_t address) {
    if (!starts.count(address) || labels.count(address)) return;
    std::string made = "L" + Hex(address, 4).substr(1);
    if (used.insert(made).second) labels[address] = made;
  };
  for (const Statement& statement : statements) {
    if (!statement.text || !statement.text->branch) continue;
    const LoadedWord& target = module.words[statement.first + 1];
    if (target.relocation == Relocation::Absolute || target.relocation == Relocation::Program) name(target.word);
  }
  if (module.entry) name(*module.entry);
  return labels;
}

std::string BranchTarget(const ObjectModule& module, const LoadedWord& target,
                         const std::map<uint16_t, std::string>& labels) {
  if (target.relocation == Relocation::External && target.number < module.externals.size()) {
    const std::string& symbol = module.externals[target.number];
    return target.word == 0 ? symbol : symbol + "+" + Hex(target.word, 4);
  }
  if (target.relocation == Relocation::Absolute || target.relocation == Relocation::Program) {
    auto label = labels.find(target.word);
    if (label != labels.end()) return label->second;
  }
  return Hex(target.word, 4);
}

void Emit(std::string& out, std::string line, std::string_view comment = {}) {
  if (!comment.empty()) {
    if (line.size() + 1 > kCommentColumn) line += ' ';
    line.resize(std::max(line.size(), kCommentColumn), ' ');
    line += comment;
  }
  out += line;
  out += '\n';
}

}  // namespace

std::string DisassembleModule(const ObjectModule& module, FileKind kind, std::string_view fileName,
                              const SourceAnnotation& annotation) {
  const std::vector<Statement> statements = Statements(module);
  const std::map<uint16_t, std::string> labels = Labels(module, statements);
  std::string out;
  Emit(out, "* " + std::string(fileName) + (kind == FileKind::LoadFile ? ", load file" : ", object module") +
                ", module " + module.identifier);
  Emit(out, Line("", "IDT", "'" + module.identifier + "'"));
  for (const std::string& external : module.externals) Emit(out, Line("", "REF", external));
  bool inProgramSection = false;
  std::optional<LoadedWord> previous;
  int previousSize = 0;
  uint16_t sectionLocation = 0;
  for (const Statement& statement : statements) {
    const LoadedWord& first = module.words[statement.first];
    const bool continues = previous && previous->placement == first.placement &&
                           static_cast<uint16_t>(previous->address + previousSize) == first.address;
    if (!continues) {
      if (first.placement == Placement::Absolute) {
        Emit(out, Line("", "AORG", Hex(first.address, 4)));
        inProgramSection = false;
      } else {
        if (!inProgramSection) Emit(out, Line("", "PSEG", ""));
        inProgramSection = true;
        if (first.address > sectionLocation) Emit(out, Line("", "BSS", Hex(first.address - sectionLocation, 4)));
      }
    }
    if (annotation) out += annotation(first.address);
    auto label = labels.find(first.address);
    const std::string_view name = label == labels.end() ? std::string_view() : std::string_view(label->second);
    std::string line;
    if (!statement.text) {
      line = Line(name, "DATA", Hex(first.word, 4));
    } else {
      std::string operands = statement.text->operands;
      if (statement.text->branch) operands = BranchTarget(module, module.words[statement.first + 1], labels);
      line = Line(name, statement.text->mnemonic, operands);
    }
    Emit(out, line, Words(module, statement));
    previous = first;
    previousSize = statement.size;
    if (first.placement == Placement::Program) sectionLocation = static_cast<uint16_t>(first.address + statement.size);
  }
  std::size_t elsewhere = 0;
  for (const LoadedWord& word : module.words) elsewhere += InProgram(word) ? 0 : 1;
  if (elsewhere != 0)
    Emit(out, "* " + std::to_string(elsewhere) + " word(s) of the data section and commons are not shown");
  if (inProgramSection) Emit(out, Line("", "PEND", ""));
  std::string entry;
  if (module.entry) {
    auto label = labels.find(*module.entry);
    entry = label != labels.end() ? label->second : Hex(*module.entry, 4);
  }
  Emit(out, Line("", "END", entry));
  return out;
}

}  // namespace quarn
