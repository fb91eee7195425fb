// Pass 2's module frame: the start, which reads the module's summary back when the source holds
// several modules and writes the object header, and the end, which writes the trailer, the
// undefined symbols, the summary line and the cross-reference.
#include <cstdio>

#include "assembler/assembler.h"
#include "platform/clock.h"

namespace quarn {
namespace {

void TwoDigits(char* out, int value) {
  out[0] = static_cast<char>('0' + value / 10 % 10);
  out[1] = static_cast<char>('0' + value % 10);
}

void TakeDateAndTime(Assembler& as) {
  DateTime now = CurrentDateTime();
  TwoDigits(&as.time[0], now.hour);
  as.time[2] = ':';
  TwoDigits(&as.time[3], now.minute);
  as.time[5] = ':';
  TwoDigits(&as.time[6], now.second);
  TwoDigits(&as.date[0], now.month);
  as.date[2] = '-';
  TwoDigits(&as.date[3], now.day);
  as.date[5] = '-';
  TwoDigits(&as.date[6], now.year % 100);
}

}  // namespace

void StartModulePass2(Assembler& as) {
  if (!as.firstModule) {
    ResetModule(as);
    ReadModuleSummary(as);
  }
  ResetLocationState(as);
  TakeDateAndTime(as);
  as.listingOn = !as.module.options[kOptionN];
  as.pageLines = 100;
  as.subtitle.fill(' ');
  as.levels[as.level].lineNumber = 0;
  as.levels[as.level].marker = ' ';
  as.errors = as.warnings = 0;
  as.lastErrorLine = 0;
  as.lastErrorMarker = ' ';
  WriteObjectHeader(as);
}

void EndModulePass2(Assembler& as) {
  WriteEndOfModule(as);
  WriteUndefinedSymbols(as);
  WriteSummaryLine(as);
  if (as.module.options[kOptionX]) WriteCrossReference(as);
  ResetSymbols(as.module.symbols);
  char text[64];
  std::snprintf(text, sizeof text, "%4d Error%s   %4d Warning%s", as.errors,
                as.errors == 1 ? " " : "s", as.warnings, as.warnings == 1 ? " " : "s");
  WriteLine(as.console, text);
  if (as.errors > 0) as.anyErrors = true;
}

}  // namespace quarn
