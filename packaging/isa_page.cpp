// Build-time tool: prints the manual page quarn-isa(7) from the instruction-set table, so that the
// page lists what the assembler assembles and the simulator runs, and cannot drift from them.
//   isa_page DATE VERSION quarn-isa.7
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/instruction_set.h"

namespace {

using quarn::InstructionForm;
using quarn::OperandClass;

// How each operand class is written and where its fields go in the word, one row per class in
// the order of the enum.
struct OperandForm {
  const char* syntax;  // roff: operands in italics, optional parts in brackets
  const char* fields;
};

// Classes that are written alike still have rows of their own because their bit fields differ, as
// with the three that take a lone constant.
constexpr OperandForm kOperandForms[] = {
    {"", "no operand field; the rest of the line is comment"},
    {"\\fImem\\fR | \\fIind\\fR[\\fB,\\fIp\\fR]", "memory field in bits 7\\(en0"},
    {"\\fIaddress\\fR", "a second word holds the address"},
    {"\\fImem\\fR[\\fB,\\fIshift\\fR] | \\fIind\\fR[\\fB,\\fIshift\\fR[\\fB,\\fIp\\fR]]",
     "shift (0, and for SACH also 1 or 4) in bits 10\\(en8, memory field in bits 7\\(en0"},
    {"\\fImem\\fB,\\fIport\\fR | \\fIind\\fB,\\fIport\\fR[\\fB,\\fIp\\fR]",
     "port 0\\(en7 in bits 10\\(en8, memory field in bits 7\\(en0"},
    {"\\fIar\\fB,\\fImem\\fR | \\fIar\\fB,\\fIind\\fR[\\fB,\\fIp\\fR]",
     "auxiliary register 0 or 1 in bits 10\\(en8, memory field in bits 7\\(en0"},
    {"\\fImem\\fR[\\fB,\\fIshift\\fR] | \\fIind\\fR[\\fB,\\fIshift\\fR[\\fB,\\fIp\\fR]]",
     "shift 0\\(en15 in bits 11\\(en8, memory field in bits 7\\(en0"},
    {"\\fIar\\fB,\\fIconstant\\fR", "auxiliary register in bits 10\\(en8, constant 0\\(en255 in bits 7\\(en0"},
    {"\\fIconstant\\fR", "constant \\-4096\\(en4095, 13 bits two's complement, in bits 12\\(en0"},
    {"\\fIconstant\\fR", "constant in bits 7\\(en0: 0\\(en255 for LACK, 0 or 1 for LDPK"},
    {"\\fIconstant\\fR", "bit 7 set, the constant 0 or 1 in bits 6\\(en0"},
};
// PrintForm indexes the table with the enum value and checks no bound, so the sizes are tied here:
// the eleven rows require RegisterPointer to be 10. Only the count is compared; the order must be
// kept by hand.
static_assert(std::size(kOperandForms) == static_cast<int>(OperandClass::RegisterPointer) + 1);

constexpr const char* kHead = R"(.SH NAME
quarn\-isa \- instruction set of the QUARN signal processor
.SH DESCRIPTION
Every instruction that
.BR quarnmac (1)
assembles and
.BR quarnemu (1)
runs, with its operands, its opcode word (every operand field 0), the instruction cycles the
simulator counts for it (a branch takes the same whether taken or not) and what it does.
.PP
The operands are written:
.TP
.I mem
a direct data address: an expression, its low 7 bits on the data page DP (bit 7 of the word 0)
.TP
.I ind
indirect through the auxiliary register that ARP selects:
.B *
as it is,
.B *+
incremented afterwards,
.B *\-
decremented afterwards (bit 7 set; bits 5 and 4 the increment and decrement)
.TP
.I p
the auxiliary register pointer after the instruction, 0 or 1
.RB ( AR0 ", " AR1 );
without it bit 3 is set and ARP stays
.TP
.I ar
an auxiliary register, 0 or 1
.TP
.I port
a port 0 to 7
.RB ( PA0 " to " PA7 )
.TP
.I shift
a left shift of the operand
.PP
ACC is the 32-bit accumulator, P the product register, T the multiplicand register, AR the
selected auxiliary register, OV the overflow flag, OVM the overflow mode, INTM the interrupt mask
and DP the data page. "With overflow" means that OV is set when the result leaves 32 bits, and
that the result then saturates when OVM is 1.
.SH INSTRUCTIONS
)";

constexpr const char* kTail = R"(.SH SEE ALSO
.BR quarnmac (1),
.BR quarnemu (1),
.BR quarn (5)
)";

// Writes one entry as a .TP tagged paragraph: the line after .TP is the tag, with mnemonic and
// operands, and the two lines that follow are the indented body, which roff fills into one
// paragraph.
void PrintForm(std::FILE* page, const InstructionForm& form) {
  const OperandForm& operands = kOperandForms[static_cast<int>(form.operands)];
  // The mnemonic goes in as length and pointer, so it needs no terminating zero; the precision of
  // %.*s must be an int, hence the cast.
  std::fprintf(page, ".TP\n\\fB%.*s\\fR %s\n", static_cast<int>(form.mnemonic.size()), form.mnemonic.data(),
              operands.syntax);
  const int cycles = quarn::Cycles(form.operation);
  // The opcode is padded to four digits, so 0x60 would print as >0060.
  std::fprintf(page, ">%04X, %d cycle%s; %s.\n", form.opcode, cycles, cycles == 1 ? "" : "s", operands.fields);
  // The full stop is added here, so the effect text should come without one. It also begins an
  // input line, where roff takes a leading dot or apostrophe as a request.
  std::fprintf(page, "%.*s.\n", static_cast<int>(form.effect.size()), form.effect.data());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: isa_page DATE VERSION PAGE\n");
    return 2;
  }
  // The forms the assembler reaches, by name; a mnemonic's other words to the decode (SACH's
  // shifts) are its shift operand.
  std::vector<const InstructionForm*> forms;
  for (const InstructionForm& form : quarn::kInstructionSet)
    if (quarn::Assembles(form)) forms.push_back(&form);
  // std::sort gives equal mnemonics no fixed order, so the page's order is settled only while each
  // name occurs once.
  std::sort(forms.begin(), forms.end(),
            [](const InstructionForm* a, const InstructionForm* b) { return a->mnemonic < b->mnemonic; });
  std::FILE* page = std::fopen(argv[3], "w");
  if (page == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  // The date goes into .TH unquoted and so must be a single word; the version stands inside quotes
  // and may contain blanks.
  std::fprintf(page, ".TH QUARN\\-ISA 7 %s \"QUARN kit %s\" \"QUARN kit\"\n%s", argv[1], argv[2], kHead);
  for (const InstructionForm* form : forms) PrintForm(page, *form);
  std::fputs(kTail, page);
  // The error flag has to be read before fclose ends the stream. In the condition below fclose
  // comes first so that it runs in either case, and its result counts because it flushes what is
  // still buffered.
  const bool written = !std::ferror(page);
  if (std::fclose(page) != 0 || !written) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
