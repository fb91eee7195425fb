#include "language_server/json_rpc.h"

#include <algorithm>
#include <charconv>

namespace quarn::lsp {
namespace {

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// The body length the header names; false when it names none, or names it twice differently.
bool ContentLength(std::string_view header, std::size_t& length) {
  bool found = false;
  while (!header.empty()) {
    std::size_t end = header.find('\n');
    std::string_view line = header.substr(0, end);
    header.remove_prefix(end == std::string_view::npos ? header.size() : end + 1);
    if (Trimmed(line).empty()) continue;  // a stray line end between two messages
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    if (!SameLetters(Trimmed(line.substr(0, colon)), "content-length")) continue;
    std::string_view digits = Trimmed(line.substr(colon + 1));
    std::size_t value = 0;
    auto [rest, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (failure != std::errc() || rest != digits.data() + digits.size() || digits.empty())
      return false;
    if (found && value != length) return false;
    length = value;
    found = true;
  }
  return found;
}

// Where the header ends (the empty line), and how long that ending is; npos when not yet received.
std::size_t HeaderEnd(const std::string& pending, std::size_t& endLength) {
  for (std::size_t i = pending.find('\n'); i != std::string::npos; i = pending.find('\n', i + 1)) {
    if (i + 1 < pending.size() && pending[i + 1] == '\n') {
      endLength = 2;
      return i;
    }
    if (i + 2 < pending.size() && pending[i + 1] == '\r' && pending[i + 2] == '\n') {
      endLength = 3;
      return i;
    }
  }
  return std::string::npos;
}

bool IsTokenCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

constexpr std::string_view kLengthField = "content-length:";

// How many bytes before the next header are no part of one: the rest of a body whose length was
// counted short, or of a message whose header a body counted long swallowed. They run up to the
// next "Content-Length:", so that one miscounted message costs only itself. A header starts with a
// field name and its colon, after any stray line ends; npos while that cannot yet be told.
std::size_t StrayLength(const std::string& pending) {
  std::size_t at = pending.find_first_not_of("\r\n");
  if (at == std::string::npos) return 0;
  std::size_t name = at;
  while (at < pending.size() && IsTokenCharacter(pending[at])) ++at;
  if (at == pending.size()) return 0;
  if (pending[at] == ':' && at > name) return 0;
  for (std::size_t start = name + 1; start + kLengthField.size() <= pending.size(); ++start)
    if (SameLetters(std::string_view(pending).substr(start, kLengthField.size()), kLengthField))
      return start;
  return std::string::npos;
}

}  // namespace

void Receive(MessageReader& reader, std::string_view bytes) {
  if (reader.skipping > 0) {
    std::size_t dropped = std::min(reader.skipping, bytes.size());
    reader.skipping -= dropped;
    bytes.remove_prefix(dropped);
  }
  reader.pending.append(bytes);
}

FrameResult NextMessage(MessageReader& reader, std::string& body) {
  if (reader.skipping > 0) return FrameResult::kNeedMore;
  if (!reader.inBody) {
    std::size_t stray = StrayLength(reader.pending);
    if (stray == std::string::npos && reader.pending.size() > 4 * kLongestHeaderLine) {
      // All but what could be the start of the field's name, cut where the bytes end.
      stray = reader.pending.size() - kLengthField.size();
    }
    if (stray != std::string::npos && stray > 0) {
      reader.pending.erase(0, stray);
      return FrameResult::kRefused;
    }
    if (stray == std::string::npos) return FrameResult::kNeedMore;
    std::size_t endLength = 0;
    std::size_t end = HeaderEnd(reader.pending, endLength);
    if (end == std::string::npos) {
      // A header that never ends is no header: its bytes are dropped, all but a last partial line.
      if (reader.pending.size() <= 4 * kLongestHeaderLine) return FrameResult::kNeedMore;
      reader.pending.erase(0, reader.pending.size() - 2);
      return FrameResult::kRefused;
    }
    std::size_t length = 0;
    bool usable = ContentLength(std::string_view(reader.pending).substr(0, end), length);
    reader.pending.erase(0, end + endLength);
    if (!usable) return FrameResult::kRefused;
    if (length > kLongestBody) {
      std::size_t dropped = std::min(length, reader.pending.size());
      reader.pending.erase(0, dropped);
      reader.skipping = length - dropped;
      return FrameResult::kRefused;
    }
    reader.bodyLength = length;
    reader.inBody = true;
  }
  if (reader.pending.size() < reader.bodyLength) return FrameResult::kNeedMore;
  body.assign(reader.pending, 0, reader.bodyLength);
  reader.pending.erase(0, reader.bodyLength);
  reader.inBody = false;
  return FrameResult::kMessage;
}

std::string Frame(std::string_view body) {
  std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  framed += body;
  return framed;
}

}  // namespace quarn::lsp
