// The listing: pages with their headings, the line with its location, value and relocation mark,
// the diagnostics under the line they belong to, the summary line, the undefined symbols and the
// cross-reference.
#include <algorithm>
#include <cstring>

#include "assembler/assembler.h"
#include "assembler/editor_run.h"

namespace quarn {
namespace {

constexpr int kPageLength = 60;

void Emit(Assembler& as, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), as.listing.file.stream);
}

char CurrentMarker(const Assembler& as) { return as.levels[as.level].marker; }
std::uint16_t CurrentLine(const Assembler& as) { return as.levels[as.level].lineNumber; }

// The mark that follows a relocatable value: it names the kind of its section.
char SectionMark(const Assembler& as, int section) {
  switch (SectionOf(as, section).kind) {
    case SectionKind::Program: return '\'';
    case SectionKind::Data: return '"';
    case SectionKind::Common: return '+';
  }
  return ' ';
}

// Has to run before a line is written: WriteListingLine and ListLine's own output count lines but
// do not break the page afterwards.
void StartPageIfFull(Assembler& as) {
  if (as.listing.pageLines >= kPageLength) NewPage(as);
}

}  // namespace

// An external value gets a blank as well; its section field is a reference number, which
// SectionMark could not look up as a section.
char RelocationMark(const Assembler& as, const Value& value) {
  return value.relocation == Relocation::Relocatable ? SectionMark(as, value.section) : ' ';
}

void NewPage(Assembler& as) {
  Listing& listing = as.listing;
  std::string text;
  if (listing.page > 0) text += '\f';
  ++listing.page;
  text.append(as.module.identifier.data(), 8);
  text += "    ";
  text += kAssemblerBanner;
  AppendRightAligned(text, std::string_view(as.time.data(), 8), 12);
  AppendRightAligned(text, std::string_view(as.date.data(), 8), 10);
  text += '\n';
  text.append(listing.subtitle.data(), listing.subtitle.size());
  text += "               PAGE ";
  AppendDecimal(text, listing.page, 4);
  text += "\n\n";
  Emit(as, text);
  // The heading, the subtitle and the blank line count toward the page, which leaves 57 lines
  // before StartPageIfFull opens the next one.
  listing.pageLines = 3;
}

// After the line that made a library withdraw names, whatever the listing state; the notices do
// not count toward the page, but a module's first one opens its first page.
void WriteRedefinitionNotices(Assembler& as) {
  Listing& listing = as.listing;
  MacroState& macros = as.macros;
  if (IsPass2(as) && !listing.toNullDevice && (macros.opcodesRedefined || macros.macrosRedefined)) {
    if (listing.pageLines > kPageLength) NewPage(as);
    if (macros.opcodesRedefined)
      std::fputs(" *********  OPCODES RE-DEFINED\n", listing.file.stream);
    if (macros.macrosRedefined) std::fputs(" *********  MACROS RE-DEFINED\n", listing.file.stream);
  }
  // The flags are cleared even when nothing was written, so that a withdrawal seen in pass 1 does
  // not produce a notice later in pass 2.
  macros.opcodesRedefined = macros.macrosRedefined = false;
}

void WriteListingLine(Assembler& as, std::string_view text) {
  Listing& listing = as.listing;
  std::fwrite(text.data(), 1, text.size(), listing.file.stream);
  std::fputc('\n', listing.file.stream);
  ++listing.pageLines;
}

void ListLine(Assembler& as, bool withSource, ValueForm form, std::uint16_t location,
              const Value& value) {
  // The console echo comes before the null-device test, so a faulty line is shown even when no
  // listing is kept. Column 1 of the source is at index 1 of the line buffer, hence the + 1 here
  // and in the copy below.
  if (withSource && as.statement.diagnosticCount > 0) {
    char number[32];
    std::snprintf(number, sizeof number, "%14u    ", static_cast<unsigned>(CurrentLine(as)));
    std::string echo = number;
    echo.append(as.statement.line.data() + 1, kLineColumns);
    WriteLine(as.console, echo);
  }
  if (as.listing.toNullDevice) return;
  StartPageIfFull(as);
  // Every listed line passes here: it is formatted into a buffer of its own, without allocation.
  char text[5 + 12 + kLineColumns + 1];
  char* out = text;
  auto hex = [&out](unsigned word, int digits) { out = PutHex(out, word, digits); };
  auto blanks = [&out](int count) {
    for (int i = 0; i < count; ++i) *out++ = ' ';
  };
  if (withSource) {
    *out++ = CurrentMarker(as);
    out = PutDecimal(out, CurrentLine(as), 4);
  } else {
    blanks(5);
  }
  auto word = static_cast<unsigned>(value.value) & 0xFFFF;
  // Each form fills exactly 12 characters, for example 1+4+1+4+1+1 for LocationWord. The buffer
  // size and the column where the source text begins both depend on this, so a new form must keep
  // the width.
  switch (form) {
    case ValueForm::None: blanks(12); break;
    case ValueForm::Location:
      blanks(1);
      hex(location, 4);
      blanks(7);
      break;
    case ValueForm::LocationWord:
      blanks(1);
      hex(location, 4);
      blanks(1);
      hex(word, 4);
      *out++ = RelocationMark(as, value);
      blanks(1);
      break;
    case ValueForm::LocationByte:
      blanks(1);
      hex(location, 4);
      blanks(3);
      hex(word, 2);
      blanks(2);
      break;
    case ValueForm::Value:
      blanks(6);
      hex(word, 4);
      *out++ = RelocationMark(as, value);
      blanks(1);
      break;
  }
  if (withSource) {
    // `end` is both the index of the last column kept and the number of characters to copy,
    // because columns start at index 1; a blank line ends at 0 and copies nothing.
    int end = kLineColumns;
    while (end > 0 && (as.statement.line[end] == ' ' || as.statement.line[end] == '\t')) --end;
    std::memcpy(out, as.statement.line.data() + 1, static_cast<std::size_t>(end));
    out += end;
  }
  *out++ = '\n';
  std::fwrite(text, 1, static_cast<std::size_t>(out - text), as.listing.file.stream);
  ++as.listing.pageLines;
}

// A line with diagnostics is listed even while the listing is switched off. The statement is
// marked as self-listed whether or not anything was printed.
void ListLineIfWanted(Assembler& as, ValueForm form, std::uint16_t location, const Value& value) {
  if (as.listing.enabled || as.statement.diagnosticCount > 0)
    ListLine(as, true, form, location, value);
  as.statement.selfListed = true;
}

void ListDiagnostics(Assembler& as) {
  Statement& statement = as.statement;
  Listing& listing = as.listing;
  if (statement.diagnosticCount == 0) return;
  // The editor's copy is taken while the count still stands; it is set to 0 further down, and
  // KeepDiagnostics would then find nothing.
  if (as.editor != nullptr) KeepDiagnostics(as);
  for (int i = 0; i < statement.diagnosticCount; ++i) {
    auto code = static_cast<Diagnostic>(statement.diagnostics[i]);
    bool warning = DiagnosticSeverity(code) == Severity::Warning;
    if (warning) {
      ++listing.warnings;
    } else {
      ++listing.errors;
    }
    std::string text = " *********  ";
    std::string_view message = DiagnosticText(code);
    text += message;
    // Pads the message to 32 characters. The minimum keeps the unsigned subtraction from wrapping
    // round for a longer message, which is then written whole.
    text.append(32 - std::min<std::size_t>(32, message.size()), ' ');
    if (!listing.toNullDevice) {
      StartPageIfFull(as);
      WriteListingLine(as, text);
    }
    WriteLine(as.console, text);
    if (as.editorDiagnostics != nullptr) {
      const SourceLevel& source = as.levels[as.level];
      std::fprintf(as.editorDiagnostics, "%s:%d: %s: %.*s\n", source.path.c_str(),
                   source.fileLine, warning ? "warning" : "error",
                   static_cast<int>(message.size()), message.data());
    }
  }
  statement.diagnosticCount = 0;
  if (listing.lastErrorLine != 0 && !listing.toNullDevice) {
    StartPageIfFull(as);
    std::string text = "LAST ERROR AT ";
    text += listing.lastErrorMarker;
    AppendDecimal(text, listing.lastErrorLine, 4);
    WriteListingLine(as, text);
  }
  listing.lastErrorLine = CurrentLine(as);
  listing.lastErrorMarker = CurrentMarker(as);
}

void WriteSummaryLine(Assembler& as) {
  Listing& listing = as.listing;
  StartPageIfFull(as);
  std::string text;
  if (listing.errors == 0) {
    text = "NO ERRORS, ";
    if (listing.warnings == 0) {
      text += "NO";
    } else {
      AppendDecimal(text, static_cast<unsigned>(listing.warnings), 4);
    }
    text += " WARNINGS";
  } else {
    AppendDecimal(text, static_cast<unsigned>(listing.errors), 4);
    text += listing.errors == 1 ? " ERROR, " : " ERRORS, ";
    AppendDecimal(text, static_cast<unsigned>(listing.warnings), 4);
    text += listing.warnings == 1 ? " WARNING" : " WARNINGS";
    text += ", LAST ERROR AT ";
    text += listing.lastErrorMarker;
    AppendDecimal(text, listing.lastErrorLine, 4);
  }
  WriteListingLine(as, text);
}

void WriteUndefinedSymbols(Assembler& as) {
  const SymbolTable& table = as.module.symbols;
  bool first = true;
  for (int bucket = 0; bucket < kBuckets; ++bucket) {
    for (int i = table.buckets[bucket]; i >= 0; i = table.symbols[i].next) {
      const Symbol& symbol = table.symbols[i];
      // The break relies on predefined symbols standing at the end of their chain. A module's
      // symbol linked behind one would be left out of this list.
      if (symbol.kind == SymbolKind::Predefined) break;
      if (symbol.kind != SymbolKind::Undefined) continue;
      if (first) {
        first = false;
        // Keeps the heading together with some names: at 50 lines, two blank lines and the heading
        // reach 53, which leaves room for seven names.
        if (as.listing.pageLines > 50) {
          NewPage(as);
        } else {
          WriteListingLine(as, "");
          WriteListingLine(as, "");
        }
        WriteListingLine(as, "THE FOLLOWING SYMBOLS ARE UNDEFINED");
      }
      StartPageIfFull(as);
      std::string text = "  ";
      text.append(symbol.name.data(), 6);
      WriteListingLine(as, text);
    }
  }
}

void WriteCrossReference(Assembler& as) {
  Listing& listing = as.listing;
  const SymbolTable& table = as.module.symbols;
  std::vector<int> sorted;
  for (int i = 0; i < static_cast<int>(table.symbols.size()); ++i)
    if (table.symbols[i].kind != SymbolKind::Predefined) sorted.push_back(i);
  if (sorted.empty()) return;
  // Sorts indexes, not symbols, since the reference chains and the table's own links go by
  // position. Names compare as six raw bytes.
  std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
    return std::memcmp(table.symbols[a].name.data(), table.symbols[b].name.data(), 6) < 0;
  });
  // NewPage prints the subtitle on each page, so the column headings repeat over the whole
  // cross-reference. The earlier subtitle is not put back here.
  listing.subtitle.fill(' ');
  constexpr std::string_view kHeading = "LABEL    VALUE   DEFN   REFERENCES";
  std::copy(kHeading.begin(), kHeading.end(), listing.subtitle.begin());
  NewPage(as);
  constexpr std::size_t kMostReferences = 127;
  for (int index : sorted) {
    const Symbol& symbol = table.symbols[index];
    // The search runs to the end of the chain, so the last entry flagged as a definition wins;
    // another flagged entry would be printed among the references.
    int definition = -1;
    for (int r = symbol.references; r >= 0; r = table.references[r].next)
      if (table.references[r].definition) definition = r;
    std::vector<int> references;
    for (int r = symbol.references; r >= 0 && references.size() < kMostReferences;
         r = table.references[r].next)
      if (r != definition) references.push_back(r);
    // References are printed in the reverse of chain order. The limit of 127 was applied before
    // this, so what it drops is the far end of the chain.
    std::reverse(references.begin(), references.end());
    // Nine references fit on a line: 9 need no continuation, 10 need one and 127 need 14. The page
    // test below reserves room for all of them, so a symbol's lines are not split over two pages.
    int continuations = references.empty() ? 0 : static_cast<int>(references.size() - 1) / 9;
    if (kPageLength - continuations <= listing.pageLines) NewPage(as);
    std::string text(symbol.name.data(), 6);
    text += "  ";
    // The branches each add six characters and the definition column adds nine, which with the
    // eight of the name makes 23, the indent of a continuation line.
    if (symbol.kind == SymbolKind::Undefined) {
      text += " UNDF ";
    } else if (symbol.kind == SymbolKind::External) {
      text += symbol.secondary ? " SREF " : "  REF ";
    } else {
      text += ' ';
      AppendHex(text, symbol.value, 4);
      text += (symbol.absolute ? ' ' : SectionMark(as, symbol.section));
    }
    if (symbol.kind == SymbolKind::Undefined || definition < 0) {
      text += "         ";
    } else {
      text += "  ";
      text += table.references[definition].marker;
      AppendDecimal(text, table.references[definition].line, 4);
      text += "  ";
    }
    for (std::size_t k = 0; k < references.size(); ++k) {
      if (k > 0 && k % 9 == 0) {
        WriteListingLine(as, text);
        text.assign(23, ' ');
      }
      text += ' ';
      text += table.references[references[k]].marker;
      AppendDecimal(text, table.references[references[k]].line, 4);
    }
    // Writes the last or only line, so a symbol without references still gets its entry.
    WriteListingLine(as, text);
  }
}

}  // namespace quarn
