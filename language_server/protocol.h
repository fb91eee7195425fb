// The protocol's message shapes on top of the JSON library: replies and their error codes, and
// readers of the parameters that never throw, whatever the client sent, so that a malformed request
// gets an error reply and never ends the server.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "language_server/documents.h"

namespace quarn::lsp {

using Json = nlohmann::json;

enum class ErrorCode : int {
  kNone = 0,
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kInternalError = -32603,
  kServerNotInitialized = -32002,
};

// What a request handler answers: a result, or an error with its text.
struct Reply {
  Json result;
  ErrorCode error = ErrorCode::kNone;
  std::string message;
};

inline Reply Result(Json result) {
  Reply reply;
  reply.result = std::move(result);
  return reply;
}
inline Reply ErrorReply(ErrorCode code, std::string message) {
  Reply reply;
  reply.error = code;
  reply.message = std::move(message);
  return reply;
}
inline Reply BadParams(std::string message) {
  return ErrorReply(ErrorCode::kInvalidParams, std::move(message));
}

Json ResponseMessage(const Json& id, const Reply& reply);
Json NotificationMessage(std::string_view method, Json params);

// The text of a message for the wire. Text that is not UTF-8 (a Latin-1 source line in a hover)
// is sent with its bad bytes replaced, never refused.
std::string Serialise(const Json& message);

// Null when `object` is no object or lacks the member.
const Json* Member(const Json& object, std::string_view key);
bool ReadString(const Json& object, std::string_view key, std::string& value);
bool ReadInteger(const Json& object, std::string_view key, int& value);
bool ReadBool(const Json& object, std::string_view key, bool& value);
bool ReadPosition(const Json& object, std::string_view key, Position& value);
bool ReadRange(const Json& object, std::string_view key, Range& value);
// params.textDocument.uri
bool ReadDocumentUri(const Json& params, std::string& uri);
// The member at a path of keys, null where any step is missing.
const Json* Path(const Json& object, std::initializer_list<std::string_view> keys);

Json PositionJson(const Position& position);
Json RangeJson(const Range& range);
Json LocationJson(std::string_view uri, const Range& range);

}  // namespace quarn::lsp
