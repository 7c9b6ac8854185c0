/*
 * Builds three debug blocks as strings, each begun with its banner; writing them is left to the
 * caller. The reply block takes its content from the `HttpReply` without changing it.
 */
#include "cli/debug_blocks.hpp"

#include "support/text.hpp"

namespace tov::cli {

std::string request_block(std::string_view pretty_request) {
    std::string out = banner(DebugTitle::Request);
    out += pretty_request;
    out += "\n\n";
    return out;
}

std::string response_info_block(const transport::HttpReply& reply) {
    std::string out = banner(DebugTitle::ResponseInfo);
    out += "{\n";
    for (const auto& name : transport::http_header_names(reply)) {
        auto value = transport::http_get_header(reply.headers, name);
        out += "  \"";
        out += name;
        out += "\": \"";
        if (value) out += *value;
        // The comma is right even on the last header, because the status lines follow in every
        // case. A name without a value shows as "".
        out += "\",\n";
    }
    out += "  \"status\": \"" + std::to_string(reply.status) + "\",\n";
    out += "  \"status-text\": \"";
    text::append_control_escaped(out, transport::http_status_text(reply));
    out += "\",\n";
    out += "  \"url\": \"" + reply.url + "\"\n";
    out += "}\n\n";
    return out;
}

std::string error_response_block(std::string_view reply_text) {
    std::string out = banner(DebugTitle::ErrorResponse);
    out += reply_text;
    out += '\n';
    return out;
}

}  // namespace tov::cli
