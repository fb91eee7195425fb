// Walking the record streams item by item; pass 2 relocates what it finds there.
#include "linker/stream_items.h"

namespace quarn {

std::size_t StreamItemLength(std::string_view item) {
  if (item.empty()) return 0;
  switch (item[0]) {
    case '!':
      if (item.size() < 2) return 0;
      switch (item[1]) {
        case '0': return 12;   // segment start: name and object number
        case ':': return 10;   // end of output module: name
        case 'O': case 'L': case 'P': case 'D': return 4;
        default: return 0;
      }
    case '0': case 'K': case '^':
    case 'A': case 'S': case 'P': case '9':
    case 'B': case 'C': case 'T':
      return 3;
    case 'E': case 'N': case 'R': case '%': case '#': case '@': case '3': case 'V':
      return 5;
    case '$': case '&': case 'X': case 'Z':
      return 7;
    case '*':
      return 2;
    case 'G': case 'H':
      return 9;
    case 'I': case 'J':
      return 11;
    default:
      return 0;
  }
}

std::uint16_t StreamWord(std::string_view item, std::size_t offset) {
  if (offset + 1 >= item.size()) return 0;
  return static_cast<std::uint16_t>((static_cast<unsigned char>(item[offset]) << 8) |
                                    static_cast<unsigned char>(item[offset + 1]));
}

bool NextStreamItem(std::string_view& stream, std::string_view& item) {
  std::size_t length = StreamItemLength(stream);
  if (length == 0 || length > stream.size()) return false;
  item = stream.substr(0, length);
  stream.remove_prefix(length);
  return true;
}

}  // namespace quarn
