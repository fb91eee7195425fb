/*
 * Builds the JSON-RPC messages the server sends and reads parameters out of the JSON a client
 * sent. The readers rest on Member, which turns a missing key or a value that is no object into
 * null, so the compound readers can chain their steps and answer false at the first that fails.
 * What they write may be used only after true, since a compound reader can fail with part of its
 * value already written.
 */
#include "language_server/protocol.h"

#include <limits>

namespace quarn::lsp {

Json ResponseMessage(const Json& id, const Reply& reply) {
  Json message = {{"jsonrpc", "2.0"}, {"id", id}};
  if (reply.error == ErrorCode::kNone) {
    // A null result is still written as a member: a JSON-RPC reply must carry either a result or
    // an error, and Shutdown answers with null.
    message["result"] = reply.result;
  } else {
    message["error"] = {{"code", static_cast<int>(reply.error)}, {"message", reply.message}};
  }
  return message;
}

Json NotificationMessage(std::string_view method, Json params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

std::string Serialise(const Json& message) {
  // The -1 keeps the text on one line and false leaves non-ASCII characters as UTF-8. Without the
  // replace handler, dump throws on bytes that are not UTF-8.
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

const Json* Member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  // The pointer leads into the object itself, so it holds only while that object lives unchanged.
  return found == object.end() ? nullptr : &*found;
}

const Json* Path(const Json& object, std::initializer_list<std::string_view> keys) {
  // With no keys the answer is the object itself.
  const Json* at = &object;
  for (std::string_view key : keys) {
    at = Member(*at, key);
    if (at == nullptr) return nullptr;
  }
  return at;
}

bool ReadString(const Json& object, std::string_view key, std::string& value) {
  const Json* member = Member(object, key);
  if (member == nullptr || !member->is_string()) return false;
  value = member->get_ref<const std::string&>();
  return true;
}

bool ReadInteger(const Json& object, std::string_view key, int& value) {
  const Json* member = Member(object, key);
  if (member == nullptr || !member->is_number_integer()) return false;
  // Both signed and unsigned JSON integers must fit an int.
  if (member->is_number_unsigned()) {
    auto number = member->get<std::uint64_t>();
    // Compared as unsigned before the cast: with a 32-bit int, 2147483648 is refused here instead
    // of turning negative.
    if (number > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
    value = static_cast<int>(number);
    return true;
  }
  auto number = member->get<std::int64_t>();
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
    return false;
  value = static_cast<int>(number);
  return true;
}

bool ReadBool(const Json& object, std::string_view key, bool& value) {
  const Json* member = Member(object, key);
  if (member == nullptr || !member->is_boolean()) return false;
  value = member->get<bool>();
  return true;
}

bool ReadPosition(const Json& object, std::string_view key, Position& value) {
  const Json* member = Member(object, key);
  return member != nullptr && ReadInteger(*member, "line", value.line) &&
         ReadInteger(*member, "character", value.character) && value.line >= 0 &&
         value.character >= 0;
}

bool ReadRange(const Json& object, std::string_view key, Range& value) {
  const Json* member = Member(object, key);
  // The order of the two is not checked: an end before the start still reads as true.
  return member != nullptr && ReadPosition(*member, "start", value.start) &&
         ReadPosition(*member, "end", value.end);
}

bool ReadDocumentUri(const Json& params, std::string& uri) {
  const Json* document = Member(params, "textDocument");
  return document != nullptr && ReadString(*document, "uri", uri);
}

Json PositionJson(const Position& position) {
  return {{"line", position.line}, {"character", position.character}};
}

Json RangeJson(const Range& range) {
  return {{"start", PositionJson(range.start)}, {"end", PositionJson(range.end)}};
}

Json LocationJson(std::string_view uri, const Range& range) {
  return {{"uri", uri}, {"range", RangeJson(range)}};
}

}  // namespace quarn::lsp
