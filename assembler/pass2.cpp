// Pass 2's module frame: the start, which reads the module's summary back when the source holds
// several modules and writes the object header, and the end, which writes the trailer, the
// undefined symbols, the summary line and the cross-reference.
#include <cstdio>

#include "assembler/assembler.h"
#include "assembler/editor_run.h"
#include "platform/clock.h"

namespace quarn {
namespace {

void TakeDateAndTime(Assembler& as) {
  DateTime now = CurrentDateTime();
  PutDecimal(&as.time[0], static_cast<unsigned>(now.hour), 2);
  as.time[2] = ':';
  PutDecimal(&as.time[3], static_cast<unsigned>(now.minute), 2);
  as.time[5] = ':';
  PutDecimal(&as.time[6], static_cast<unsigned>(now.second), 2);
  PutDecimal(&as.date[0], static_cast<unsigned>(now.month), 2);
  as.date[2] = '-';
  PutDecimal(&as.date[3], static_cast<unsigned>(now.day), 2);
  as.date[5] = '-';
  PutDecimal(&as.date[6], static_cast<unsigned>(now.year % 100), 2);
}

}  // namespace

void StartModulePass2(Assembler& as) {
  Listing& listing = as.listing;
  if (!as.firstModule) {
    ResetModule(as);
    ReadModuleSummary(as);
  }
  ResetLocationState(as);
  TakeDateAndTime(as);
  listing.enabled = !as.module.options[kOptionNoListing];
  listing.pageLines = 100;
  listing.subtitle.fill(' ');
  as.levels[as.level].lineNumber = 0;
  as.levels[as.level].marker = ' ';
  listing.errors = listing.warnings = 0;
  listing.lastErrorLine = 0;
  listing.lastErrorMarker = ' ';
  if (as.debug.on) StartDebugModule(as);
  if (as.editor != nullptr) StartKeptModule(as);
  WriteObjectHeader(as);
}

void EndModulePass2(Assembler& as) {
  Listing& listing = as.listing;
  WriteEndOfModule(as);
  WriteUndefinedSymbols(as);
  WriteSummaryLine(as);
  if (as.module.options[kOptionCrossReference]) WriteCrossReference(as);
  if (as.debug.on) EndDebugModule(as);
  if (as.editor != nullptr) EndKeptModule(as);
  ResetSymbols(as.module.symbols);
  char text[64];
  std::snprintf(text, sizeof text, "%4d Error%s   %4d Warning%s", listing.errors,
                listing.errors == 1 ? " " : "s", listing.warnings,
                listing.warnings == 1 ? " " : "s");
  WriteLine(as.console, text);
  if (listing.errors > 0) as.anyErrors = true;
}

}  // namespace quarn
