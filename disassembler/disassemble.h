// Instruction words back into assembler source: the mnemonic and operands of a word, read from the
// one instruction-set table, and the listing of a whole module, which the assembler takes back as
// it stands: it gives the same words at the same addresses.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/instruction_set.h"
#include "disassembler/object_file.h"

namespace quarn {

struct InstructionText {
  std::string_view mnemonic;
  std::string operands;   // a branch's target is left for the caller, who may know its label
  bool branch = false;    // two words: the target is the second
};

// The source of a word, or nullopt when no source line assembles to exactly this word (an illegal
// word, or bits the assembler never sets, such as an indirect operand that both increments and
// decrements): such a word is written as DATA.
std::optional<InstructionText> DisassembleWord(uint16_t word);

// The source lines to show above the instruction at `address` of the program (file, line number
// and text), for listings made with debug information; empty when there are none.
using SourceAnnotation = std::function<std::string(uint16_t address)>;

// The listing of one module: an IDT line, the words in runs, each run after its AORG (absolute
// words) or in the program section, and END with the entry point's label. Each line carries the
// address and the word(s) as comment from column 38.
std::string DisassembleModule(const ObjectModule& module, FileKind kind, std::string_view fileName,
                              const SourceAnnotation& annotation = {});

}  // namespace quarn
