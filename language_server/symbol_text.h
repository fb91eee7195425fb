// How the server shows what a run knows of a name: a symbol's value with the listing's relocation
// mark, its section and its kind; a module's identifier.
#pragma once

#include <string>

#include "assembler/editor_run.h"

namespace quarn::lsp {

// The protocol's SymbolKind numbers the server gives.
inline constexpr int kModuleSymbol = 2, kFieldSymbol = 8, kFunctionSymbol = 12,
                     kVariableSymbol = 13, kConstantSymbol = 14;

// ">0012'" as the cross-reference writes a value; "REF", "SREF" or "UNDF" for the others.
std::string ValueText(const ModuleFacts& module, const Symbol& symbol);

// The protocol's SymbolKind: Constant for an absolute value, Field for a program label, Variable
// for one of the data section or a common.
int SymbolKindOf(const ModuleFacts& module, const Symbol& symbol);

// One line: what the symbol is, its value and section.
std::string DescribeSymbol(const ModuleFacts& module, const Symbol& symbol);

std::string IdentifierText(const Ident& identifier);

}  // namespace quarn::lsp
