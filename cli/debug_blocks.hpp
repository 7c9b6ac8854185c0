// The debug blocks the dispatcher writes to standard error: a banner line
// (support/debug_banner.hpp), then what the block shows.
#pragma once

#include <string>
#include <string_view>

#include "support/debug_banner.hpp"
#include "transport/http_reply.hpp"

namespace tov::cli {

// The banner, the indented request text and two line feeds.
std::string request_block(std::string_view pretty_request);

// The reply's headers (lower-cased names, first value of each name), its
// status, reason phrase and URL, laid out like a JSON object, and an empty
// line. The daemon's own texts are inserted unchanged, but for control
// characters in the reason phrase, which are written as \u00XX so that a
// reply cannot drive the terminal.
std::string response_info_block(const transport::HttpReply& reply);

// The "Error Response" banner, the reply text exactly as read and a line
// feed.
std::string error_response_block(std::string_view reply_text);

}  // namespace tov::cli
