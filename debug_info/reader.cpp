// Reads debug information in its text form. Every record is checked before it is taken: a reader
// that met a wrong or cut file says which line is at fault and keeps nothing of it.
#include <charconv>
#include <string>
#include <vector>

#include "debug_info/debug_info.h"
#include "debug_info/text_fields.h"
#include "platform/number_text.h"
#include "platform/textfile.h"

namespace quarn::debug_info {
namespace {

// More than any assembly could make: a bound on what a bad number can make the reader hold.
constexpr int kMostLines = 10'000'000;

// The record readers share this state: records arrive in file order, and each one adds to `info`
// or to the block that `module` points at. A null `module` means no MODULE record has come yet.
struct ParseState {
  DebugInfo& info;
  Module* module = nullptr;  // the block being read
  bool ended = false;        // END was read
};

// The first `count` - 1 blank-separated fields of `line`, and the rest of it as the last.
bool SplitFields(std::string_view line, std::size_t count, std::vector<std::string_view>& fields) {
  fields.clear();
  // Stops one short of `count` so that the last field keeps its blanks: with a count of 3, "1 2
  // LOOP B LOOP" gives "1", "2" and "LOOP B LOOP". Two blanks in a row make an empty field, and
  // the last field may be empty too. The fields are views into the caller's text, not copies.
  while (fields.size() + 1 < count) {
    std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return false;
    fields.push_back(line.substr(0, blank));
    line.remove_prefix(blank + 1);
  }
  fields.push_back(line);
  return true;
}

// The limit of nine digits keeps the number within an int, and from_chars must use up the whole
// text, so "12x" fails. It also takes a minus sign, hence the test against 0. `value` may have
// changed even when the result is false.
bool ReadCount(std::string_view text, int& value) {
  if (text.empty() || text.size() > 9) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0 && value <= kMostLines;
}

// Wants exactly four digits, so the result fits 16 bits: "01FF" builds up as 0, 1, 1F, 1FF.
// `value` is set only on success.
bool ReadWord(std::string_view text, std::uint16_t& value) {
  if (text.size() != 4) return false;
  unsigned word = 0;
  for (char c : text) {
    int digit = HexDigitValue(c);
    if (digit < 0) return false;
    word = word * 16 + static_cast<unsigned>(digit);
  }
  value = static_cast<std::uint16_t>(word);
  return true;
}

// A '9' in the shape stands for any digit, every other character for itself. Only the form is
// compared, not the range of a month or an hour.
bool HasShape(std::string_view text, std::string_view shape) {
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (shape[i] == '9' ? text[i] < '0' || text[i] > '9' : text[i] != shape[i]) return false;
  return true;
}

bool ReadStamp(std::string_view date, std::string_view time, Stamp& stamp) {
  if (!HasShape(date, "99-99-99") || !HasShape(time, "99:99:99")) return false;
  stamp = {std::string(date), std::string(time)};
  return true;
}

// A source position of a module: 0 and 0 (unknown), or a line of one of its files.
bool ReadPosition(const Module* module, std::string_view fileText, std::string_view lineText, int& file,
                  int& line, bool unknownAllowed) {
  if (!ReadCount(fileText, file) || !ReadCount(lineText, line)) return false;
  // One zero alone is not the unknown position: 0 and 5, or 5 and 0, go on to the test below and
  // fail there.
  if (file == 0 && line == 0) return unknownAllowed;
  // Without a module there are no files to point into, so a global symbol can only have 0 and 0.
  // The line is not held against the number of lines read for the file.
  return module != nullptr && file >= 1 && static_cast<std::size_t>(file) <= module->files.size() &&
         line >= 1;
}

std::string ReadModule(ParseState& state, const std::vector<std::string_view>& fields) {
  Module module;
  if (!ReadStamp(fields[0], fields[1], module.stamp)) return "bad date or time";
  std::optional<std::string> identifier = Unescaped(fields[2]);
  if (!identifier) return "bad identifier";
  module.identifier = *identifier;
  state.info.modules.push_back(std::move(module));
  // Taken anew after each push_back, because a growing vector moves its modules and the older
  // pointer would dangle.
  state.module = &state.info.modules.back();
  return {};
}

std::string ReadBase(ParseState& state, const std::vector<std::string_view>& fields) {
  if (!state.info.linked) return "BASE outside a linked program";
  SectionBase base;
  std::optional<Section> section = SectionOfWord(fields[0]);
  if (!section || section->kind == SectionKind::External) return "bad section";
  base.section = *section;
  if (!ReadWord(fields[1], base.address)) return "bad address";
  state.module->bases.push_back(std::move(base));
  return {};
}

std::string ReadFile(ParseState& state, const std::vector<std::string_view>& fields) {
  int number = 0;
  // The number must be one more than the files held so far, which makes it equal to the 1-based
  // index that later records use. A repeat or a gap is refused.
  if (!ReadCount(fields[0], number) || static_cast<std::size_t>(number) != state.module->files.size() + 1)
    return "files are not numbered 1, 2, 3 in order";
  std::optional<std::string> name = Unescaped(fields[1]);
  if (!name) return "bad file name";
  state.module->files.push_back({*name, {}});
  return {};
}

std::string ReadText(ParseState& state, const std::vector<std::string_view>& fields) {
  int file = 0;
  int line = 0;
  if (!ReadCount(fields[0], file) || file < 1 || static_cast<std::size_t>(file) > state.module->files.size())
    return "no such file";
  SourceFile& source = state.module->files[file - 1];
  // Lines are counted per file, so the records of two files may alternate as long as each file's
  // own run 1, 2, 3. This keeps line n at lines[n - 1].
  if (!ReadCount(fields[1], line) || static_cast<std::size_t>(line) != source.lines.size() + 1)
    return "lines are not in order";
  std::optional<std::string> text = Unescaped(fields[2]);
  if (!text) return "bad text";
  source.lines.push_back(std::move(*text));
  return {};
}

std::string ReadWordRecord(ParseState& state, const std::vector<std::string_view>& fields) {
  WordRecord word;
  // A word needs a real source line, so 0 and 0 is refused here, and the FILE record it refers to
  // must stand before it.
  if (!ReadPosition(state.module, fields[0], fields[1], word.file, word.line, false)) return "no such source line";
  std::optional<Section> section = SectionOfWord(fields[2]);
  if (!section) return "bad section";
  word.section = *section;
  if (!ReadWord(fields[3], word.location) || !ReadWord(fields[4], word.value)) return "bad location or word";
  state.module->words.push_back(word);
  return {};
}

std::string ReadSymbol(ParseState& state, const std::vector<std::string_view>& fields) {
  SymbolRecord symbol;
  std::optional<std::string> name = Unescaped(fields[0]);
  if (!name || name->empty()) return "bad symbol name";
  symbol.name = *name;
  std::optional<SymbolKind> kind = SymbolKindOfWord(fields[1]);
  if (!kind) return "bad symbol kind";
  symbol.kind = *kind;
  // A program's global symbols stand before its first module; every other symbol is a module's.
  if ((symbol.kind == SymbolKind::Global) != (state.module == nullptr))
    return state.module == nullptr ? "a module's symbol outside a module" : "a global symbol inside a module";
  std::optional<Section> section = SectionOfWord(fields[2]);
  if (!section) return "bad section";
  symbol.section = *section;
  if (!ReadWord(fields[3], symbol.value)) return "bad value";
  if (!ReadPosition(state.module, fields[4], fields[5], symbol.file, symbol.line, true)) return "no such source line";
  (state.module != nullptr ? state.module->symbols : state.info.globals).push_back(std::move(symbol));
  return {};
}

std::string ReadLinked(ParseState& state, const std::vector<std::string_view>& fields) {
  // A second LINKED fails the first test, one after a MODULE the second. ReadBase relies on
  // `linked` being set by the time a BASE comes.
  if (state.info.linked || state.module != nullptr) return "LINKED is not the first record";
  if (!ReadStamp(fields[0], fields[1], state.info.stamp)) return "bad date or time";
  std::optional<std::string> name = Unescaped(fields[2]);
  if (!name) return "bad load-file name";
  state.info.loadFile = *name;
  state.info.linked = true;
  return {};
}

// ReadRecord enforces a row before it calls `read`, so the readers index `fields`, and those
// marked inModule use `state.module`, without checking again.
struct RecordRow {
  std::string_view keyword;
  std::size_t fields;  // after the keyword; the last takes the rest of the line
  bool inModule;       // needs a MODULE before it
  std::string (*read)(ParseState&, const std::vector<std::string_view>&);
};

// The symbol row is not marked inModule because it serves global symbols as well; ReadSymbol tells
// the two cases apart itself.
constexpr RecordRow kRecordRows[] = {
    {kLinkedKeyword, 3, false, ReadLinked},
    {kModuleKeyword, 3, false, ReadModule},
    {kBaseKeyword, 2, true, ReadBase},
    {kFileKeyword, 2, true, ReadFile},
    {kTextKeyword, 3, true, ReadText},
    {kWordKeyword, 5, true, ReadWordRecord},
    {kSymbolKeyword, 6, false, ReadSymbol},
};

// Gives an empty string on success, otherwise the fault without its line number, which
// ParseDebugInfo puts in front.
std::string ReadRecord(ParseState& state, std::string_view line, std::vector<std::string_view>& fields) {
  if (state.ended) return "a record after END";
  // The whole line is compared, so END with anything after it is looked up in the table like any
  // other keyword.
  if (line == kEndKeyword) {
    state.ended = true;
    return {};
  }
  std::size_t blank = line.find(' ');
  std::string_view keyword = line.substr(0, blank);
  for (const RecordRow& row : kRecordRows) {
    if (row.keyword != keyword) continue;
    // The test for npos has to come first: npos + 1 wraps to 0, and the keyword itself would then
    // be split as a field.
    if (blank == std::string_view::npos || !SplitFields(line.substr(blank + 1), row.fields, fields))
      return "too few fields";
    if (row.inModule && state.module == nullptr) return "a record outside a module";
    return row.read(state, fields);
  }
  return "unknown record";
}

}  // namespace

bool ParseDebugInfo(std::string_view text, DebugInfo& info, std::string& problem) {
  // Records collect in a local that moves to `info` only after the last check, so a failure leaves
  // the caller's `info` as it was.
  DebugInfo parsed;
  ParseState state{parsed};
  std::vector<std::string_view> fields;
  std::string_view line;
  int number = 0;
  while (NextLineOf(text, line)) {
    ++number;
    std::string fault;
    if (number == 1) {
      if (line != kVersionLine) fault = "not debug information of this version";
    } else {
      fault = ReadRecord(state, line, fields);
    }
    if (!fault.empty()) {
      problem = "line " + std::to_string(number) + ": " + fault;
      return false;
    }
  }
  if (number == 0) {
    problem = "empty";
    return false;
  }
  // A file cut at the end of a line holds nothing but well-formed records; only the missing END
  // gives it away.
  if (!state.ended) {
    problem = "cut short (no END)";
    return false;
  }
  info = std::move(parsed);
  return true;
}

bool ReadDebugInfoFile(std::string_view dosName, DebugInfo& info, std::string& problem) {
  std::string contents;
  IoError error;
  if (!ReadWholeFile(dosName, contents, error)) {
    problem = IoErrorText(error);
    return false;
  }
  std::string fault;
  // The parser knows only line numbers, so the file's name is added here.
  if (!ParseDebugInfo(contents, info, fault)) {
    problem = std::string(dosName) + ": " + fault;
    return false;
  }
  return true;
}

}  // namespace quarn::debug_info
