// The JSON-RPC 2.0 reply envelope and its readers. Every reply validator
// reads the body through validate_reply with its result schema; the 17
// methods whose result is null share read_reply_null_result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "messages/id.hpp"
#include "messages/json_reader.hpp"
#include "messages/schema.hpp"
#include "support/result.hpp"

namespace tov {

// The kind of a JSON-RPC error code: the reserved codes, or any other.
enum class ErrorCodeKind : std::uint8_t {
    ParseError,      // -32700
    InvalidRequest,  // -32600
    MethodNotFound,  // -32601
    InvalidParams,   // -32602
    InternalError,   // -32603
    ServerError,     // every other code
};

struct ErrorCode {
    ErrorCodeKind kind = ErrorCodeKind::ServerError;
    std::int32_t code = 0;

    static ErrorCode from(std::int32_t code);
    bool operator==(const ErrorCode&) const = default;
};

// The "error" member of a reply.
struct ErrorObject {
    ErrorCode code;
    std::string message;
    // The member's JSON text as it stands in the body; none when absent or
    // null. It points into the body, which must outlive it.
    std::optional<std::string_view> data;
};

// A result that passed its schema. Its values are not kept: the reply is
// printed as it came.
struct ResultRead {
    bool operator==(const ResultRead&) const = default;
};

struct Response {
    // Absent when the member is missing or null; the last "id" wins.
    std::optional<Id> id;
    std::variant<ResultRead, ErrorObject> payload;

    bool is_error() const { return payload.index() == 1; }
};

// The expecting texts of the envelope.
inline constexpr std::string_view kResponseExpecting = "JSON-RPC 2.0 Response";
inline constexpr std::string_view kEnvelopeKeyExpecting =
    "Key field must be a string and one of the following values: ['jsonrpc', 'result', 'error', 'id']";
inline constexpr std::string_view kVersionExpecting = "Identifier must be the exact string: \"2.0\"";

// The error object's table: code, message, data in declared order.
namespace schema {
TOV_RECORD(ErrorObject, ("code", kI32), ("message", kText), ("data", optional<kAny>))
}

// Reads the whole body as a reply whose result has the given schema. A reply
// carrying "error" in place of "result" passes.
Result<Response, ReaderError> validate_reply(const schema::Kind& result, std::string_view body);

// The validator of the 17 methods whose result is JSON null.
Result<Response, ReaderError> read_reply_null_result(std::string_view body);

// "data did not match any variant of untagged enum Id", without position.
ReaderError build_id_mismatch_error();

namespace json {

enum class EnvelopeKey : std::uint8_t { Jsonrpc, Result, Error, Id, End };

// The next member name of the envelope (ASCII case ignored), or End at the
// "}" (not consumed). `first` is set right after the "{" and cleared here.
bool read_envelope_key(Reader& r, bool& first, EnvelopeKey& key);
// The ":" and the value of "jsonrpc", which must be the string "2.0".
bool read_envelope_version(Reader& r);
// The ":" and the value of "error".
bool read_error_object(Reader& r, ErrorObject& out);
// The ":" and the value of "id"; null gives none.
bool read_envelope_id(Reader& r, std::optional<Id>& out);
// The whole body as an envelope with the given result schema.
bool read_envelope(Reader& r, const schema::Kind& result, Response& out);

}  // namespace json
}  // namespace tov
