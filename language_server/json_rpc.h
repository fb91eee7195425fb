// The framing of the protocol's messages on a byte stream: a header of "Name: value" lines ended by
// an empty line, of which Content-Length counts the bytes of the body that follows. The reader takes
// bytes as they come, in pieces of any size, and hands out whole bodies.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarn::lsp {

// A body this long is refused unread: no editor sends a source of a hundred megabytes, and taking
// one would only let a broken stream use up memory.
inline constexpr std::size_t kLongestBody = 64u << 20;
// Nor is any header line of the protocol longer than this.
inline constexpr std::size_t kLongestHeaderLine = 1024;

enum class FrameResult {
  kNeedMore,     // no whole message yet
  kMessage,      // `body` holds one message
  kRefused       // a header without a usable Content-Length, or a body too long: dropped
};

struct MessageReader {
  std::string pending;    // bytes received and not yet handed out
  std::size_t bodyLength = 0;
  bool inBody = false;    // the header has been read; waiting for `bodyLength` bytes
  std::size_t skipping = 0;  // bytes of a refused body still to be thrown away
};

void Receive(MessageReader& reader, std::string_view bytes);

// The next whole message, or what stands in its way. Call until it gives kNeedMore.
FrameResult NextMessage(MessageReader& reader, std::string& body);

// A body with its header, as it goes on the wire.
std::string Frame(std::string_view body);

}  // namespace quarn::lsp
