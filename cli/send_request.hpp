// The send of a request: the compact writer fused with the HTTP client.
#pragma once

#include <string>

#include "transport/http_client.hpp"
#include "messages/request.hpp"
#include "support/result.hpp"

namespace tov::cli {

// Why a request was not answered: the error line's text, either the
// writer's (a path that is not UTF-8; nothing was sent) or the client's.
struct SendFailure {
    std::string text;
};

// Adds "Content-Type: application/json" unless the request has a header of
// that name (any case), writes the request compactly and sends it.
Result<transport::HttpReply, SendFailure> send_request(transport::PreparedRequest prepared, const Request& request);

}  // namespace tov::cli
