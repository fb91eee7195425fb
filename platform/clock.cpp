#include "platform/clock.h"

#include <sys/time.h>

#include <cstdlib>
#include <ctime>

namespace quarn {

DateTime CurrentDateTime() {
  std::tm parts{};
  int hundredths = 0;
  const char* fixed = std::getenv("SOURCE_DATE_EPOCH");
  char* end = nullptr;
  long long epoch = fixed != nullptr ? std::strtoll(fixed, &end, 10) : 0;
  if (fixed != nullptr && end != fixed && *end == '\0' && epoch >= 0) {
    std::time_t seconds = static_cast<std::time_t>(epoch);
    gmtime_r(&seconds, &parts);
  } else {
    timeval now;
    gettimeofday(&now, nullptr);
    std::time_t seconds = now.tv_sec;
    localtime_r(&seconds, &parts);
    hundredths = static_cast<int>(now.tv_usec / 10000);
  }
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
          parts.tm_min,         parts.tm_sec,     hundredths};
}

}  // namespace quarn
