// Macro definitions: the lines from "$MACRO" to "$END". Until the macro language stores
// definitions, a definition is read past and not assembled.
#include "assembler/assembler.h"

namespace quarn {
namespace {

const Name kMacroKeyword = MakeName("$MACRO");
const Name kEndKeyword = MakeName("$END");

}  // namespace

bool TakeMacroDefinitionLine(Assembler& as, const Token& opcode) {
  bool named = opcode.kind == TokenKind::Symbol;
  if (as.definitionOpen) {
    if (named && opcode.name == kEndKeyword) as.definitionOpen = false;
    return true;
  }
  if (named && opcode.name == kMacroKeyword) {
    as.definitionOpen = true;
    return true;
  }
  return false;
}

}  // namespace quarn
