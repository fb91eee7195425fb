// The items of the record streams that pass 1 leaves for pass 2: a tag byte, 16-bit fields high
// byte first, names as raw characters. Their lengths come from the record reader's table of tags,
// so that what pass 1 writes and what pass 2 steps over cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarn {

// The length in bytes of the item starting at `item`, tag included, or 0 for a tag no item has.
// The module headers ("0", "K", "^") carry the module's length and its place in its section.
std::size_t StreamItemLength(std::string_view item);

// The 16-bit field at byte `offset` of an item.
std::uint16_t StreamWord(std::string_view item, std::size_t offset);

// Steps over the next item of a stream; false at its end or at an item that does not fit.
bool NextStreamItem(std::string_view& stream, std::string_view& item);

}  // namespace quarn
