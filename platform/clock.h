// The date and time the tools stamp on listings, objects, maps and load files. SOURCE_DATE_EPOCH,
// when set, fixes it (read as UTC) so that two runs give the same bytes.
#pragma once

namespace quarn {

struct DateTime {
  int year = 1980;
  int month = 1;   // 1 to 12
  int day = 1;     // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

DateTime CurrentDateTime();

}  // namespace quarn
