// The JSON-RPC request envelope and its two text forms: indented for the
// debug print, compact for the wire.
#pragma once

#include <optional>
#include <string>

#include "messages/id.hpp"
#include "messages/method.hpp"
#include "messages/params.hpp"
#include "support/result.hpp"

namespace tov {

// The envelope refers to the record held by the caller; it owns only the id.
// "params" is written only when the method carries a record.
struct Request {
    Method method;
    const ParamsVariant* params = nullptr;
    std::optional<Id> id;
};

inline constexpr std::string_view kInvalidPathError = "path contains invalid UTF-8 characters";

// The indented text (two spaces per level), or the error for a path that is
// not UTF-8. No partial text is ever given out.
Result<std::string> write_request_pretty(const Request& request);

// Appends the compact text to out; on failure out is left as it was.
Result<void> write_request_compact(const Request& request, std::string& out);

// Appends s as a JSON string with the request escapes.
void write_json_string(std::string_view s, std::string& out);

}  // namespace tov
