/*
 * Gives the current date and time, which SOURCE_DATE_EPOCH can fix so that output is repeatable.
 * CurrentDateTime asks FixedTime first and reads the system clock only when that fails. It does
 * not check the range of years; SourceDateProblem does so separately and returns a message, or an
 * empty string when all is well.
 */
#include "platform/clock.h"

#include <sys/time.h>

#include <cstdlib>
#include <ctime>
#include <string_view>

namespace quarn {
namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2099;

// The fixed time, when SOURCE_DATE_EPOCH holds only digits. Nineteen digits and more would not fit
// the count of seconds.
bool FixedTime(std::tm& parts) {
  const char* fixed = std::getenv("SOURCE_DATE_EPOCH");
  if (fixed == nullptr) return false;
  std::string_view digits = fixed;
  if (digits.empty() || digits.size() > 18 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  std::time_t seconds = static_cast<std::time_t>(std::strtoll(fixed, nullptr, 10));
  // The result is in UTC, so it does not depend on the host's time zone. A count whose year does
  // not fit an int gives null, and the caller then takes the clock.
  return gmtime_r(&seconds, &parts) != nullptr;
}

bool IsDosYear(const std::tm& parts) {
  int year = parts.tm_year + 1900;
  return year >= kFirstYear && year <= kLastYear;
}

}  // namespace

DateTime CurrentDateTime() {
  std::tm parts{};
  int hundredths = 0;
  if (!FixedTime(parts)) {
    timeval now;
    gettimeofday(&now, nullptr);
    std::time_t seconds = now.tv_sec;
    localtime_r(&seconds, &parts);
    // Microseconds run from 0 to 999999, so this gives 0 to 99; a fixed time keeps 0.
    hundredths = static_cast<int>(now.tv_usec / 10000);
  }
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
          parts.tm_min,         parts.tm_sec,     hundredths};
}

std::string SourceDateProblem() {
  const char* fixed = std::getenv("SOURCE_DATE_EPOCH");
  std::tm parts{};
  // Unset is no problem, but set and empty is. "0" parses, yet gives 1970 and is reported for its
  // year.
  if (fixed == nullptr || (FixedTime(parts) && IsDosYear(parts))) return {};
  return std::string("SOURCE_DATE_EPOCH=") + fixed +
         " is not a count of seconds giving a year from 1980 to 2099";
}

}  // namespace quarn
