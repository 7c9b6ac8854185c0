/*
 * Prepares the headers and writes the body in full before the client is called, so a writing
 * failure ends here; either step's error is reduced to its display text.
 */
#include "cli/send_request.hpp"

#include <algorithm>

namespace tov::cli {

Result<transport::HttpReply, SendFailure> send_request(transport::PreparedRequest prepared, const Request& request) {
    // A Content-Type already among the headers is kept, so the caller's choice wins over JSON.
    const bool has_type = std::any_of(prepared.headers.begin(), prepared.headers.end(),
                                      [](const transport::HeaderLine& h) { return transport::header_name_is(h.name(), "Content-Type"); });
    if (!has_type) transport::http_set_header(prepared, "Content-Type", "application/json");
    std::string body;
    body.reserve(128);
    auto written = write_request_compact(request, body);
    if (!written) return fail(SendFailure{written.error().display()});
    auto reply = transport::http_send(std::move(prepared), body);
    if (!reply) return fail(SendFailure{reply.error().display()});
    return std::move(reply).value();
}

}  // namespace tov::cli
