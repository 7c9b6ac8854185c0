// The proxy the HTTP client connects through, and the proxy syntax it is
// configured in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"
#include "transport/credentials.hpp"

namespace tov::transport {

enum class ProxyProtocol : std::uint8_t { HTTP, SOCKS4, SOCKS4A, SOCKS5 };

struct ParsedProxy {
    ProxyProtocol protocol = ProxyProtocol::HTTP;
    std::string server;  // may be empty
    // As configured: a number above 65535 names no port and fails the
    // resolution instead of wrapping round to another port.
    std::uint32_t port = 8080;
    std::optional<std::string> user;
    std::optional<std::string> password;
    bool operator==(const ParsedProxy&) const = default;
};

// "[protocol://][user:password@]server[:port]", trailing "/" ignored; every
// failure is "Malformed proxy".
Result<ParsedProxy> parse_proxy(std::string_view text);

// Where parse_proxy finds the password in the text (it may be empty);
// nothing when the text names none.
std::optional<PasswordSpan> find_proxy_password(std::string_view text);

}  // namespace tov::transport
