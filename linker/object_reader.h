// What the library search shares with the object reader: one reader over the records of a file or
// of inline text, one module read at a time.
#pragma once

#include "linker/link.h"

namespace quarn {

inline constexpr int kBufferColumns = kRecordColumns + 16;   // room to read the fields of a last item
inline constexpr int kStatusEndOfFile = 0x64;
inline constexpr int kStatusReadError = 0x65;
inline constexpr int kStatusOpenFailed = 0x27;

struct RecordReader {
  LineSource* source = nullptr;
  bool inlineText = false;
  char record[kBufferColumns];
  int column = 0;              // 0-based position of the next tag or field
  bool sourceEnded = false;
};

enum class ModuleEnd { Read, SourceEnded, Stopped };

bool NextRecord(Linker& ln, RecordReader& reader);
bool BlankRecord(const RecordReader& reader);
// Reads one module into ln.readSegment. Blank lines between modules are passed over.
ModuleEnd ReadOneModule(Linker& ln, RecordReader& reader);
// A module's end before its ":" record: the read failed, so the module cannot be trusted.
void ReportBrokenModule(Linker& ln);
std::string UpToBlank(std::string_view name);

}  // namespace quarn
