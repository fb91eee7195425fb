// A record is items packed from column 1, each a tag and its fields, closed by the checksum item
// and "F"; columns 73 to 80 identify it. A module ends with a record that starts with ":".
#include "workbench/object_image.h"

#include <algorithm>
#include <array>

#include "platform/number_text.h"

namespace quarn {
namespace {

constexpr std::size_t kItemColumns = 72;  // items and the checksum end by column 72
constexpr char kChecksumTag = '7';
constexpr char kEndOfRecordTag = 'F';
constexpr char kEndOfModuleTag = ':';
constexpr int kNoDataWord = -1;

// One row per tag the assembler writes: its fields (W a word, N a six-character name, I an
// eight-character identifier) and which field, if any, is the word the item puts into memory.
struct ItemLayout {
  char tag;
  std::string_view fields;
  int dataField;
};

constexpr std::array<ItemLayout, 27> kItemLayouts = {{
    {'K', "WI", kNoDataWord},  // module header
    {'M', "WNW", kNoDataWord}, // section definition
    {'U', "WN", kNoDataWord},  {'4', "WN", kNoDataWord}, {'V', "WN", kNoDataWord},  // load request, references
    {'H', "WN", kNoDataWord},  {'G', "WN", kNoDataWord}, {'J', "WNW", kNoDataWord},  // symbols
    {'6', "WN", kNoDataWord},  {'5', "WN", kNoDataWord}, {'W', "WNW", kNoDataWord},  // definitions
    {'9', "W", kNoDataWord},   {'A', "W", kNoDataWord},  {'S', "W", kNoDataWord},   // load addresses
    {'P', "WW", kNoDataWord},
    {'B', "W", 0},             {'C', "W", 0},            {'T', "W", 0},             // data words
    {'N', "WW", 0},
    {'E', "WW", 1},            // reference number, offset
    {'%', "WW", 0},            {'#', "WW", 0},           // instruction word, mask
    {'&', "WWW", 0},           // instruction word, common, mask
    {'!', "WWW", 1},           // reference number, instruction word, mask
    {'1', "W", kNoDataWord},   {'2', "W", kNoDataWord},  // entry points
    {kChecksumTag, "W", kNoDataWord},
}};

const ItemLayout* LayoutOf(char tag) {
  for (const ItemLayout& layout : kItemLayouts)
    if (layout.tag == tag) return &layout;
  return nullptr;
}

std::size_t FieldWidth(char field) { return field == 'W' ? 4 : field == 'N' ? 6 : 8; }

// Four upper-case hexadecimal digits, as the assembler writes them.
bool ParseWord(std::string_view digits, std::uint16_t& word) {
  unsigned value = 0;
  for (char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return false;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  word = static_cast<std::uint16_t>(value);
  return true;
}

// The items of one record up to its checksum, their memory words appended to `words`; false when
// the record is not well formed.
bool ReadRecord(std::string_view record, std::vector<std::uint16_t>& words) {
  const std::size_t end = std::min(record.size(), kItemColumns);
  std::uint16_t sum = 0;
  std::size_t column = 0;
  for (;;) {
    if (column >= end) return false;
    const ItemLayout* layout = LayoutOf(record[column]);
    if (layout == nullptr) return false;
    sum = static_cast<std::uint16_t>(sum + static_cast<unsigned char>(record[column]));
    ++column;
    std::uint16_t fieldWords[3] = {};
    int wordIndex = 0;
    for (std::size_t field = 0; field < layout->fields.size(); ++field) {
      const char kind = layout->fields[field];
      const std::size_t width = FieldWidth(kind);
      if (column + width > end) return false;
      const std::string_view text = record.substr(column, width);
      if (kind == 'W' && !ParseWord(text, fieldWords[wordIndex++])) return false;
      if (layout->tag != kChecksumTag)
        for (char c : text) sum = static_cast<std::uint16_t>(sum + static_cast<unsigned char>(c));
      column += width;
    }
    if (layout->tag == kChecksumTag)
      return static_cast<std::uint16_t>(sum + fieldWords[0]) == 0 && column < end &&
             record[column] == kEndOfRecordTag;
    // The items that carry a memory word have word fields only.
    if (layout->dataField != kNoDataWord) words.push_back(fieldWords[layout->dataField]);
  }
}

}  // namespace

ObjectDataWords ReadObjectDataWords(std::string_view objectText) {
  // A Ctrl-Z ends a text file, as it always has.
  objectText = objectText.substr(0, objectText.find('\x1A'));
  ObjectDataWords result;
  bool insideModule = false;
  int number = 0;
  while (!objectText.empty()) {
    const std::size_t lineEnd = objectText.find('\n');
    std::string_view record = objectText.substr(0, lineEnd);
    objectText.remove_prefix(lineEnd == std::string_view::npos ? objectText.size() : lineEnd + 1);
    if (record.ends_with('\r')) record.remove_suffix(1);
    ++number;
    if (record.starts_with(kEndOfModuleTag)) {
      insideModule = false;
      continue;
    }
    insideModule = true;
    if (!ReadRecord(record, result.words)) {
      result.damagedRecord = number;
      return result;
    }
  }
  // A file that ends inside a module, or holds no module at all, is cut short.
  if (insideModule || number == 0) result.damagedRecord = std::max(number, 1);
  return result;
}

ObjectImage WriteObjectImage(std::string_view base) {
  ObjectImage result;
  std::string object;
  if (!ReadWholeFile(std::string(base) + ".mpo", object, result.error)) {
    result.outcome = ImageOutcome::kNoObject;
    return result;
  }
  const ObjectDataWords found = ReadObjectDataWords(object);
  if (found.damagedRecord != 0) {
    result.outcome = ImageOutcome::kDamaged;
    result.damagedRecord = found.damagedRecord;
    return result;
  }
  std::string image;
  for (std::uint16_t word : found.words) {
    image += static_cast<char>(word & 0xFF);
    image += static_cast<char>(word >> 8);
  }
  if (!WriteWholeFile(std::string(base) + ".dat", image, result.error, ReaderWait::FailAtOnce))
    result.outcome = ImageOutcome::kNotWritten;
  else if (found.words.empty())
    result.outcome = ImageOutcome::kNoDataWords;
  return result;
}

}  // namespace quarn
