// Shared pieces of the HTTP client tests: an agent, a send to the stand-in
// daemon, and the outcome as one comparable text.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "transport/http_client.hpp"
#include "harness/daemon.hpp"

namespace tov::test {

inline std::shared_ptr<transport::HttpAgent> make_agent(std::optional<transport::TimeLimit> timeout = std::nullopt) {
    auto agent = std::make_shared<transport::HttpAgent>();
    agent->timeout = timeout;
    return agent;
}

inline Result<transport::HttpReply, transport::HttpError> post(const std::string& url, std::string_view body = "{}",
                                                   std::shared_ptr<transport::HttpAgent> agent = make_agent()) {
    auto req = transport::http_post(std::move(agent), url);
    transport::http_set_header(req, "Content-Type", "application/json");
    return transport::http_send(std::move(req), body);
}

// The error line's text of a failed send, or "" for a reply.
inline std::string send_error(const std::string& url, std::shared_ptr<transport::HttpAgent> agent = make_agent()) {
    auto r = post(url, "{}", std::move(agent));
    return r ? std::string() : r.error().display();
}

// The body text of a reply, or the body read's error text after "error: ".
inline std::string body_of(const std::string& url) {
    auto r = post(url);
    if (!r) return "send failed: " + r.error().display();
    auto body = transport::http_read_body_string(std::move(r.value()));
    return body ? body.value() : "error: " + body.error().display();
}

}  // namespace tov::test
