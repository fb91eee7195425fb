// Walking the record streams item by item; pass 2 relocates what it finds there.
#include "linker/stream_items.h"

namespace quarn {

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
