// The program's HTTP/1.1 client: one agent per run with its settings, one
// prepared request, and the send that writes it, follows redirects and
// gives the reply head (the body stays unread for http_read_body_string).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "transport/http_reply.hpp"
#include "transport/proxy.hpp"
#include "transport/time_limit.hpp"
#include "transport/transport_error.hpp"
#include "support/result.hpp"
#include "support/secret.hpp"

namespace tov::transport {

inline constexpr std::string_view kUserAgent = "tovarine-cli/v1.0.0";
// Redirect replies in a row that end a send: at most four are followed.
inline constexpr std::size_t kMaxRedirects = 5;
inline constexpr std::chrono::seconds kConnectLimit{30};

// The agent's settings; shared by the prepared request.
struct HttpAgent {
    std::string user_agent = std::string(kUserAgent);
    std::optional<TimeLimit> timeout;
    std::optional<ParsedProxy> proxy;
    // The connection set-up limit. The program keeps the default; tests
    // shorten it to reach its failures quickly.
    std::chrono::milliseconds connect_limit = kConnectLimit;
};

struct PreparedRequest {
    std::shared_ptr<const HttpAgent> agent;
    std::string method = "POST";
    std::string url;
    // Header lines "name: value", in the order set.
    HeaderList headers;

    PreparedRequest() = default;
    PreparedRequest(PreparedRequest&&) = default;
    PreparedRequest& operator=(PreparedRequest&&) = default;
    // A request that is never sent (a dry run) still wipes its credential.
    ~PreparedRequest();
};

PreparedRequest http_post(std::shared_ptr<const HttpAgent> agent, std::string url);

// Removes every header whose name equals name exactly (case counts) unless
// the name begins with "x-" or "X-", then appends "name: value".
void http_set_header(PreparedRequest& request, std::string_view name, std::string_view value);

// A reply with a status of 400 or more; its body is never read.
struct StatusError {
    std::uint16_t status = 0;
    HttpReply reply;
};

struct HttpError {
    std::variant<StatusError, TransportError> error;

    // "{url}: status code N[ (redirected from {first url})]" or
    // "[url: ]kind[: message][: source]".
    std::string display() const;
};

// Performs the exchange: request check, URL, deadline, connection, the
// head in one write and the body in the next, the reply head, redirects.
// Gives the reply (status below 400) with its body unread.
Result<HttpReply, HttpError> http_send(PreparedRequest request, std::string_view body);


}  // namespace tov::transport
