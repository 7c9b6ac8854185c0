#include "transport/proxy.hpp"

#include "support/text.hpp"

namespace tov::transport {

Result<ParsedProxy> parse_proxy(std::string_view text) {
    Failure<Error> malformed = fail("Malformed proxy");
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);

    struct Scheme {
        std::string_view name;
        ProxyProtocol protocol;
    };
    static constexpr Scheme kSchemes[] = {
        {"http", ProxyProtocol::HTTP},    {"socks4", ProxyProtocol::SOCKS4}, {"socks4a", ProxyProtocol::SOCKS4A},
        {"socks", ProxyProtocol::SOCKS5}, {"socks5", ProxyProtocol::SOCKS5},
    };
    ParsedProxy out;
    std::string_view rest = text;
    if (std::size_t sep = text.find("://"); sep != std::string_view::npos) {
        std::string_view name = text.substr(0, sep);
        const Scheme* found = nullptr;
        for (const Scheme& s : kSchemes) {
            if (s.name == name) found = &s;
        }
        if (!found) return malformed;
        out.protocol = found->protocol;
        rest = text.substr(sep + 3);
    }

    std::string_view address = rest;
    if (std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
        std::string_view credentials = rest.substr(0, at);
        std::size_t colon = credentials.find(':');
        if (colon == std::string_view::npos) return malformed;
        out.user = std::string(credentials.substr(0, colon));
        out.password = std::string(credentials.substr(colon + 1));
        address = rest.substr(at + 1);
    }

    std::size_t colon = address.find(':');
    out.server = std::string(address.substr(0, colon));
    out.port = 8080;
    if (colon != std::string_view::npos) {
        std::string_view port = address.substr(colon + 1);
        port = port.substr(0, port.find(':'));
        if (auto n = text::parse_u32(port)) out.port = *n;
    }
    return out;
}

}  // namespace tov::transport
