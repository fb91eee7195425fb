// Writes debug information in its text form: the version line, the program's own records when it
// is linked, then a block per module, and END, whose absence tells a reader the file was cut short.
#include <string>

#include "debug_info/debug_info.h"
#include "debug_info/text_fields.h"
#include "platform/number_text.h"

namespace quarn::debug_info {
namespace {

// Builds the whole text form in one string through small helpers that append to it, then hands
// that string to the file layer. Fields are separated by single blanks and each record ends with a
// line feed. A module's files and their lines go out before the words and symbols that refer to
// them by number. The name of the debug file is derived here too, from the output file's name.
void AppendRecordStart(std::string& out, std::string_view keyword) {
  out += keyword;
  out += ' ';
}

// Ends with a blank, so the caller appends the next field directly.
void AppendStamp(std::string& out, const Stamp& stamp) {
  out += stamp.date;
  out += ' ';
  out += stamp.time;
  out += ' ';
}

// Serves both the program's globals and a module's symbols. The name is followed by other fields,
// so its blanks are escaped to keep the field count right.
void AppendSymbol(std::string& out, const SymbolRecord& symbol) {
  AppendRecordStart(out, kSymbolKeyword);
  AppendEscaped(out, symbol.name, Blanks::Escape);
  out += ' ';
  out += SymbolKindWord(symbol.kind);
  out += ' ';
  out += SectionWord(symbol.section);
  out += ' ';
  AppendHex(out, symbol.value, 4);
  out += ' ' + std::to_string(symbol.file) + ' ' + std::to_string(symbol.line) + '\n';
}

void AppendModule(std::string& out, const Module& module) {
  AppendRecordStart(out, kModuleKeyword);
  AppendStamp(out, module.stamp);
  // The identifier ends its record, so its blanks can stay, even leading ones.
  AppendEscaped(out, module.identifier, Blanks::Keep);
  out += '\n';
  for (const SectionBase& base : module.bases) {
    AppendRecordStart(out, kBaseKeyword);
    out += SectionWord(base.section);
    out += ' ';
    AppendHex(out, base.address, 4);
    out += '\n';
  }
  for (std::size_t index = 0; index < module.files.size(); ++index) {
    const SourceFile& file = module.files[index];
    // Files are numbered by position from 1, the numbering that word and symbol records use, so
    // reordering module.files would break those references.
    std::string number = std::to_string(index + 1);
    AppendRecordStart(out, kFileKeyword);
    out += number + ' ';
    AppendEscaped(out, file.name, Blanks::Keep);
    out += '\n';
    for (std::size_t line = 0; line < file.lines.size(); ++line) {
      AppendRecordStart(out, kTextKeyword);
      out += number + ' ' + std::to_string(line + 1) + ' ';
      AppendEscaped(out, file.lines[line], Blanks::Keep);
      out += '\n';
    }
  }
  for (const WordRecord& word : module.words) {
    AppendRecordStart(out, kWordKeyword);
    out += std::to_string(word.file) + ' ' + std::to_string(word.line) + ' ';
    out += SectionWord(word.section);
    out += ' ';
    AppendHex(out, word.location, 4);
    out += ' ';
    AppendHex(out, word.value, 4);
    out += '\n';
  }
  for (const SymbolRecord& symbol : module.symbols) AppendSymbol(out, symbol);
}

}  // namespace

// Does not check the records: numbers that match no source line are written as they stand.
std::string DebugInfoText(const DebugInfo& info) {
  std::string out(kVersionLine);
  out += '\n';
  // Globals are written only for a linked program; without the flag, the load file, stamp and
  // globals are left out.
  if (info.linked) {
    AppendRecordStart(out, kLinkedKeyword);
    AppendStamp(out, info.stamp);
    AppendEscaped(out, info.loadFile, Blanks::Keep);
    out += '\n';
    for (const SymbolRecord& symbol : info.globals) AppendSymbol(out, symbol);
  }
  for (const Module& module : info.modules) AppendModule(out, module);
  out += kEndKeyword;
  out += '\n';
  return out;
}

bool WriteDebugInfoFile(std::string_view dosName, const DebugInfo& info, IoError& error) {
  return WriteWholeFile(dosName, DebugInfoText(info), error);
}

// Replaces the extension with .QDB and keeps the folder: "../out/prog.x.lod" becomes
// "../out/prog.QDB".
std::string DebugInfoFileName(std::string_view outputName) {
  std::size_t slash = outputName.rfind('/');
  // Starting after the last slash keeps full stops in folder names, as in "v1.2/prog", from being
  // taken for the extension.
  std::size_t stemStart = slash == std::string_view::npos ? 0 : slash + 1;
  // As in the file-name dialogue, the extension starts at the first full stop of the last component.
  std::size_t dot = outputName.find('.', stemStart);
  // The position counts from the start of the whole name, so the cut keeps the folder part.
  std::string_view stem = dot == std::string_view::npos ? outputName : outputName.substr(0, dot);
  return std::string(stem) + ".QDB";
}

}  // namespace quarn::debug_info
