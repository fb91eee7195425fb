// The date and time the tools stamp on listings, objects, maps and load files. SOURCE_DATE_EPOCH,
// when set, fixes it (read as UTC) so that two runs give the same bytes.
#pragma once

#include <string>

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

// Why SOURCE_DATE_EPOCH cannot fix the date, when it is set to something that is not a decimal
// number of seconds or that falls outside the years a DOS date holds (1980 to 2099); empty when it
// is unset or usable. The programs that stamp dates refuse such a value at their start; below
// them, any count of seconds is taken as it is.
std::string SourceDateProblem();

}  // namespace quarn
