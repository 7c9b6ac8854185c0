#include "config/daemon_url.hpp"

#include <array>

#include "support/text.hpp"

namespace tov::config {

namespace {

// A URI reference longer than this is refused, like any request target the
// transport could not carry.
constexpr std::size_t kMaxUriLength = 65534;
constexpr std::size_t kMaxSchemeLength = 64;

enum CharClass : std::uint8_t {
    kScheme = 1,     // may appear in a scheme name
    kAuthority = 2,  // may appear in an authority as it is
    kPath = 4,       // may appear in a path as it is
    kQuery = 8,      // may appear in a query as it is
};

constexpr std::array<std::uint8_t, 256> make_classes() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c) t[c] |= kScheme | kAuthority;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] |= kScheme | kAuthority;
    for (int c = '0'; c <= '9'; ++c) t[c] |= kScheme | kAuthority;
    for (char c : std::string_view("+-.")) t[static_cast<unsigned char>(c)] |= kScheme;
    for (char c : std::string_view("!$&'()*+,-.:;=@[]_~")) t[static_cast<unsigned char>(c)] |= kAuthority;
    // Paths take the bytes that need no percent-encoding, and also '"', '{'
    // and '}', which clients are known to send unencoded.
    for (int c = 0x21; c <= 0x7e; ++c) {
        bool path = c == 0x21 || (c >= 0x24 && c <= 0x3b) || c == 0x3d || (c >= 0x40 && c <= 0x5f) ||
                    (c >= 0x61 && c <= 0x7a) || c == 0x7c || c == 0x7e || c == '"' || c == '{' || c == '}';
        if (path) t[c] |= kPath;
        bool query = c == 0x21 || (c >= 0x24 && c <= 0x3b) || c == 0x3d || (c >= 0x3f && c <= 0x7e);
        if (query) t[c] |= kQuery;
    }
    return t;
}
constexpr std::array<std::uint8_t, 256> kClasses = make_classes();

bool is(char c, CharClass cls) { return (kClasses[static_cast<unsigned char>(c)] & cls) != 0; }

struct SchemeSplit {
    bool failed = false;
    std::optional<std::string> scheme;
    std::size_t skip = 0;  // bytes of "scheme://"
};

// A scheme is a run of scheme characters followed by "://"; anything else
// means the text has no scheme at all.
SchemeSplit split_scheme(std::string_view s) {
    SchemeSplit out;
    if (text::starts_with_ignoring_ascii_case(s, "http://")) {
        out.scheme = "http";
        out.skip = 7;
        return out;
    }
    if (text::starts_with_ignoring_ascii_case(s, "https://")) {
        out.scheme = "https";
        out.skip = 8;
        return out;
    }
    if (s.size() <= 3) return out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == ':') {
            if (s.size() < i + 3 || s.substr(i + 1, 2) != "//") return out;
            if (i > kMaxSchemeLength) {
                out.failed = true;
                return out;
            }
            out.scheme = std::string(s.substr(0, i));
            out.skip = i + 3;
            return out;
        }
        if (!is(c, kScheme)) return out;
    }
    return out;
}

// The length of the authority at the start of s (up to "/", "?" or "#"),
// or nothing when it is malformed.
std::optional<std::size_t> authority_length(std::string_view s) {
    constexpr unsigned kMaxColons = 8;  // an IPv6 address in brackets and a port
    unsigned colons = 0;
    bool open_bracket = false;
    bool close_bracket = false;
    bool percent = false;
    std::optional<std::size_t> at;
    std::size_t end = s.size();
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '/' || c == '?' || c == '#') {
            end = i;
            break;
        }
        if (c == ':') {
            if (colons >= kMaxColons) return std::nullopt;
            ++colons;
        } else if (c == '[') {
            if (percent || open_bracket) return std::nullopt;
            open_bracket = true;
        } else if (c == ']') {
            if (!open_bracket || close_bracket) return std::nullopt;
            close_bracket = true;
            // Those colons belonged to an IPv6 address.
            colons = 0;
            percent = false;
        } else if (c == '@') {
            // Colons and percent signs so far were part of the user
            // information, where both may stand.
            at = i;
            colons = 0;
            percent = false;
        } else if (c == '%') {
            percent = true;
        } else if (!is(c, kAuthority)) {
            return std::nullopt;
        }
    }
    if (open_bracket != close_bracket) return std::nullopt;
    if (colons > 1) return std::nullopt;
    if (end > 0 && at && *at == end - 1) return std::nullopt;
    if (percent) return std::nullopt;
    return end;
}

bool valid_path_and_query(std::string_view s) {
    std::size_t i = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '#') return true;  // the fragment is not examined
        if (c == '?') break;
        if (!is(c, kPath)) return false;
    }
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '#') return true;
        if (!is(c, kQuery)) return false;
    }
    return true;
}

std::optional<std::uint16_t> read_port(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > 0xffff) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

void read_authority(std::string_view authority, DaemonUri& out) {
    std::size_t at = authority.rfind('@');
    std::string_view host_port = authority;
    if (at != std::string_view::npos) {
        out.has_credentials = at > 0;
        host_port = authority.substr(at + 1);
    }
    if (!host_port.empty() && host_port.front() == '[') {
        out.host = std::string(host_port.substr(0, host_port.find(']') + 1));
    } else {
        out.host = std::string(host_port.substr(0, host_port.find(':')));
    }
    std::size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos) out.port = read_port(authority.substr(colon + 1));
}

}  // namespace

Result<DaemonUri> parse_daemon_uri(std::string_view s) {
    Failure<Error> invalid = fail("invalid URI");
    if (s.empty() || s.size() > kMaxUriLength) return invalid;
    DaemonUri out;
    if (s.size() == 1) {
        if (s == "/" || s == "*") return out;
        auto len = authority_length(s);
        if (!len || *len != s.size()) return invalid;
        read_authority(s, out);
        return out;
    }
    if (s.front() == '/') {
        if (!valid_path_and_query(s)) return invalid;
        return out;
    }
    SchemeSplit scheme = split_scheme(s);
    if (scheme.failed) return invalid;
    std::string_view rest = s.substr(scheme.skip);
    auto len = authority_length(rest);
    if (!len) return invalid;
    if (!scheme.scheme) {
        // Without a scheme only an authority may stand.
        if (*len != rest.size()) return invalid;
        read_authority(rest, out);
        return out;
    }
    if (*len == 0) return invalid;
    if (!valid_path_and_query(rest.substr(*len))) return invalid;
    out.scheme = std::move(scheme.scheme);
    read_authority(rest.substr(0, *len), out);
    return out;
}

}  // namespace tov::config
