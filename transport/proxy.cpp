/*
 * Reads the configured proxy text, and locates the password inside it. Both public functions cut
 * the text with the same splitter, so the password that is found is the one that is parsed. The
 * parts are views into the caller's text: the parser copies them into its result, while the search
 * turns a view back into byte offsets.
 */
#include "transport/proxy.hpp"

#include "support/text.hpp"

namespace tov::transport {

namespace {

// A proxy text cut into its parts, each a view into the text.
struct ProxyParts {
    std::optional<std::string_view> scheme;  // before the first "://"
    // Split at the first ":" of what stands before the last "@"; the
    // password may hold ":" and "@" itself.
    std::optional<std::string_view> user;
    std::optional<std::string_view> password;
    bool credentials_without_colon = false;
    std::string_view address;
};

ProxyParts split_proxy(std::string_view text) {
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    ProxyParts parts;
    std::string_view rest = text;
    if (std::size_t sep = text.find("://"); sep != std::string_view::npos) {
        parts.scheme = text.substr(0, sep);
        rest = text.substr(sep + 3);
    }
    parts.address = rest;
    if (std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
        std::string_view credentials = rest.substr(0, at);
        std::size_t colon = credentials.find(':');
        if (colon == std::string_view::npos) {
            // Kept as a flag because the two callers differ: parse_proxy refuses such a text,
            // find_proxy_password just finds no password.
            parts.credentials_without_colon = true;
        } else {
            parts.user = credentials.substr(0, colon);
            parts.password = credentials.substr(colon + 1);
        }
        parts.address = rest.substr(at + 1);
    }
    return parts;
}

}  // namespace

Result<ParsedProxy> parse_proxy(std::string_view text) {
    Failure<Error> malformed = fail("Malformed proxy");
    struct Scheme {
        std::string_view name;
        ProxyProtocol protocol;
    };
    static constexpr Scheme kSchemes[] = {
        {"http", ProxyProtocol::HTTP},    {"socks4", ProxyProtocol::SOCKS4}, {"socks4a", ProxyProtocol::SOCKS4A},
        {"socks", ProxyProtocol::SOCKS5}, {"socks5", ProxyProtocol::SOCKS5},
    };
    const ProxyParts parts = split_proxy(text);
    ParsedProxy out;
    if (parts.scheme) {
        const Scheme* found = nullptr;
        for (const Scheme& s : kSchemes) {
            // The comparison is exact, so an upper-case scheme is not found and the text is
            // malformed.
            if (s.name == *parts.scheme) found = &s;
        }
        if (!found) return malformed;
        out.protocol = found->protocol;
    }
    if (parts.credentials_without_colon) return malformed;
    if (parts.user) out.user = std::string(*parts.user);
    if (parts.password) out.password = std::string(*parts.password);

    std::size_t colon = parts.address.find(':');
    out.server = std::string(parts.address.substr(0, colon));
    out.port = 8080;
    if (colon != std::string_view::npos) {
        std::string_view port = parts.address.substr(colon + 1);
        // The port ends at a further colon, so "host:1080:x" gives 1080. A port that parse_u32
        // does not accept leaves 8080 in place.
        port = port.substr(0, port.find(':'));
        if (auto n = text::parse_u32(port)) out.port = *n;
    }
    return out;
}

std::optional<PasswordSpan> find_proxy_password(std::string_view text) {
    // The scheme is not looked at: a text that fails on it alone still
    // keeps its password to itself.
    const ProxyParts parts = split_proxy(text);
    if (!parts.password) return std::nullopt;
    const auto begin = static_cast<std::size_t>(parts.password->data() - text.data());
    return PasswordSpan{begin, begin + parts.password->size()};
}

}  // namespace tov::transport
