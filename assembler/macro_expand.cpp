// Where the macro language meets the statement loop. Until macro definitions are stored, no name
// is a macro, so every statement goes on to the opcode table.
#include "assembler/assembler.h"

namespace quarn {

bool FindMacro(Assembler&, const Name&) { return false; }

}  // namespace quarn
