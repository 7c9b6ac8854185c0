/*
 * Parses URL text into a Url, resolving it against an optional base, and writes a Url back as
 * text. parse_url and find_url_password both clean the raw text with prepare_input and run the
 * state machine in parse_input, which walks the bytes and fills in scheme, user information, host,
 * port, path, query and fragment. Host text goes through parse_host, which gives back a normalised
 * IPv6, IPv4 or domain form. Parts are percent-encoded as they are stored, so the serialising
 * methods only join them. find_url_password discards the Url and keeps the positions noted on the
 * way.
 */
#include "transport/http_url.hpp"

#include <algorithm>
#include <cstdio>

#include "support/text.hpp"

namespace tov::transport {
namespace {

struct SchemePort {
    std::string_view scheme;
    int port;  // -1: special without a default port
};
// The parser lower-cases a scheme before storing it, so lookups here compare exactly. Being listed
// also changes the parsing: a backslash counts as a slash, and the host follows the domain and
// IPv4 rules instead of being kept as opaque text.
constexpr SchemePort kSpecialSchemes[] = {
    {"ftp", 21}, {"file", -1}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443},
};

bool is_special_scheme(std::string_view s) {
    return std::any_of(std::begin(kSpecialSchemes), std::end(kSpecialSchemes),
                       [&](const SchemePort& sp) { return sp.scheme == s; });
}

constexpr bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }
using text::ascii_lower;
using text::equals_ignoring_ascii_case;
using text::hex_digit_value;
constexpr bool is_hex(int c) { return hex_digit_value(c) >= 0; }

// The percent-encode sets, each a superset of the one before.
enum class EncodeSet { C0, Fragment, Query, SpecialQuery, Path, Userinfo };

bool in_set(unsigned char c, EncodeSet set) {
    // Controls, DEL and the bytes of non-ASCII characters are encoded in every set, and C0 adds
    // nothing more. '%' is in no set, so an escape already present in the input passes through and
    // is not encoded twice.
    if (c < 0x20 || c > 0x7E) return true;
    switch (set) {
        case EncodeSet::C0: return false;
        case EncodeSet::Fragment: return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
        case EncodeSet::Query: return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
        case EncodeSet::SpecialQuery: return in_set(c, EncodeSet::Query) || c == '\'';
        // Builds on Query, not on SpecialQuery, so an apostrophe stays as it is in a path but
        // becomes %27 in the query of a special URL.
        case EncodeSet::Path:
            return in_set(c, EncodeSet::Query) || c == '?' || c == '`' || c == '{' || c == '}';
        case EncodeSet::Userinfo:
            return in_set(c, EncodeSet::Path) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
                   (c >= '[' && c <= '^') || c == '|';
    }
    return false;
}

void append_encoded(std::string& out, unsigned char c, EncodeSet set) {
    if (in_set(c, set)) {
        // Exactly room for '%', two hex digits and the closing zero; c is an unsigned char, so
        // there is never a third digit.
        char buf[4];
        std::snprintf(buf, sizeof buf, "%%%02X", c);
        out += buf;
    } else {
        out += static_cast<char>(c);
    }
}

// Decodes once, left to right: "%41" gives "A", and "%2541" gives "%41", not "A". A '%' without
// two hex digits after it is copied unchanged.
std::string percent_decode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && is_hex(s[i + 1]) && is_hex(s[i + 2])) {
            out += static_cast<char>(hex_digit_value(s[i + 1]) * 16 + hex_digit_value(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// ---- hosts --------------------------------------------------------------

Result<std::string, UrlError> parse_ipv6(std::string_view in) {
    // The pieces start at zero, so the ones that "::" stands for never need writing. `piece` is
    // the next one to fill; `compress` is the index just after the "::", or -1 while none has been
    // seen.
    std::uint16_t addr[8] = {};
    int piece = 0;
    int compress = -1;
    std::size_t p = 0;
    // Gives -1 past the end, so lookahead needs no length checks. The cast keeps a byte such as
    // 0xFF at 255, where a signed char would turn it into the end marker.
    auto at = [&](std::size_t i) -> int { return i < in.size() ? static_cast<unsigned char>(in[i]) : -1; };
    const auto bad = fail(UrlError::InvalidIpv6Address);
    if (at(p) == ':') {
        if (at(p + 1) != ':') return bad;
        p += 2;
        // The "::" takes one zero piece for itself, so "::1" stores its 1 at index 1 and leaves
        // index 0 at zero.
        compress = ++piece;
    }
    while (at(p) != -1) {
        if (piece == 8) return bad;
        if (at(p) == ':') {
            // With a second "::" the number of zeros each one stands for could not be told.
            if (compress != -1) return bad;
            ++p;
            compress = ++piece;
            continue;
        }
        int value = 0, length = 0;
        while (length < 4 && is_hex(at(p))) {
            value = value * 16 + hex_digit_value(at(p));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0) return bad;
            // The digits were read as hexadecimal, but a dot shows they begin a dotted IPv4 tail.
            // Going back lets the loop below read them again as decimal.
            p -= static_cast<std::size_t>(length);
            // The IPv4 tail fills two pieces, so it can start at index 6 at the latest.
            if (piece > 6) return bad;
            int seen = 0;
            while (at(p) != -1) {
                int v4 = -1;
                if (seen > 0) {
                    if (at(p) == '.' && seen < 4) ++p;
                    else return bad;
                }
                if (!is_digit(at(p))) return bad;
                while (is_digit(at(p))) {
                    int n = at(p) - '0';
                    if (v4 == -1) v4 = n;
                    else if (v4 == 0) return bad;
                    else v4 = v4 * 10 + n;
                    if (v4 > 255) return bad;
                    ++p;
                }
                // Two decimal numbers share one piece: for "1.2" it holds 1, then 1 * 0x100 + 2 =
                // 0x0102. `piece` therefore moves on only after the second and fourth number.
                addr[piece] = static_cast<std::uint16_t>(addr[piece] * 0x100 + v4);
                ++seen;
                if (seen == 2 || seen == 4) ++piece;
            }
            if (seen != 4) return bad;
            break;
        } else if (at(p) == ':') {
            ++p;
            // A single colon must be followed by something: "1:" is refused, while in "1::" the
            // second colon is still there for the next round.
            if (at(p) == -1) return bad;
        } else if (at(p) != -1) {
            return bad;
        }
        addr[piece++] = static_cast<std::uint16_t>(value);
    }
    if (compress != -1) {
        // Moves the pieces read after "::" to the end of the address, last one first. For "1::2"
        // the 2 sits at index 2 with compress 2 and piece 3, so one swap exchanges it with the
        // zero at index 7.
        int swaps = piece - compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(addr[piece], addr[compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return bad;
    }
    // Serialise: the first longest run of two or more zero pieces becomes "::".
    int best = -1, best_len = 1;
    for (int i = 0; i < 8;) {
        if (addr[i] != 0) { ++i; continue; }
        int j = i;
        while (j < 8 && addr[j] == 0) ++j;
        // best_len starts at 1, so a lone zero piece is never shortened, and the strict comparison
        // keeps the first of two equally long runs.
        if (j - i > best_len) { best = i; best_len = j - i; }
        i = j;
    }
    std::string out = "[";
    bool ignore0 = false;
    for (int i = 0; i < 8; ++i) {
        if (ignore0 && addr[i] == 0) continue;
        ignore0 = false;
        if (best == i) {
            // Inside the address the piece before has already written its colon, so one more
            // completes the "::"; at index 0 both are needed. 1:0:0:0:0:0:0:2 comes out as "1::2".
            out += i == 0 ? "::" : ":";
            ignore0 = true;
            continue;
        }
        char buf[8];
        std::snprintf(buf, sizeof buf, "%x", addr[i]);
        out += buf;
        if (i != 7) out += ':';
    }
    out += ']';
    return out;
}

// One IPv4 part: decimal, 0x-prefixed hexadecimal or 0-prefixed octal.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    int radix = 10;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        radix = 16;
        s.remove_prefix(2);
    } else if (s.size() >= 2 && s[0] == '0') {
        radix = 8;
        s.remove_prefix(1);
    }
    // A bare "0x" counts as zero. A single "0" does not get here empty, since the octal prefix is
    // removed only when another character follows.
    if (s.empty()) return 0;
    std::uint64_t v = 0;
    for (char c : s) {
        int d;
        if (radix == 16 && is_hex(c)) d = hex_digit_value(c);
        else if (is_digit(c) && c - '0' < radix) d = c - '0';
        else return std::nullopt;
        v = v * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
        // Holding the value at this cap keeps the next multiplication far from 64-bit overflow,
        // and the cap is still above the largest limit parse_ipv4 allows, so the number is refused
        // there.
        if (v > 0xFFFFFFFFull * 16) v = 0xFFFFFFFFull * 16;  // stays "too large"
    }
    return v;
}

// Always gives at least one part, an empty one for empty text, so callers may use back() without a
// check.
std::vector<std::string_view> split_dots(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '.') {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Decides whether a domain must be read as an IPv4 address. One trailing dot is ignored, so
// "1.2.3.4." counts too.
bool ends_in_a_number(std::string_view s) {
    auto parts = split_dots(s);
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    std::string_view last = parts.back();
    if (!last.empty() && std::all_of(last.begin(), last.end(), [](char c) { return is_digit(c); })) return true;
    return parse_ipv4_number(last).has_value();
}

Result<std::string, UrlError> parse_ipv4(std::string_view s) {
    auto parts = split_dots(s);
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return fail(UrlError::InvalidIpv4Address);
    std::vector<std::uint64_t> nums;
    for (auto p : parts) {
        auto n = parse_ipv4_number(p);
        if (!n) return fail(UrlError::InvalidIpv4Address);
        nums.push_back(*n);
    }
    for (std::size_t i = 0; i + 1 < nums.size(); ++i)
        if (nums[i] > 255) return fail(UrlError::InvalidIpv4Address);
    // The last part fills all the bytes the earlier ones leave. "127.1" has two parts, so the
    // limit is 1 << 24 and the value is 1 + (127 << 24), written as 127.0.0.1. A single part may
    // use all 32 bits.
    std::uint64_t limit = 1ull << (8 * (5 - nums.size()));
    if (nums.back() >= limit) return fail(UrlError::InvalidIpv4Address);
    std::uint64_t v = nums.back();
    for (std::size_t i = 0; i + 1 < nums.size(); ++i) v += nums[i] << (8 * (3 - i));
    char buf[20];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", unsigned(v >> 24 & 255), unsigned(v >> 16 & 255),
                  unsigned(v >> 8 & 255), unsigned(v & 255));
    return std::string(buf);
}

// Punycode (RFC 3492) of one label holding non-ASCII characters.
bool punycode_label(const std::u32string& in, std::string& out) {
    constexpr std::uint32_t base = 36, tmin = 1, tmax = 26, skew = 38, damp = 700;
    std::uint32_t n = 128, delta = 0, bias = 72;
    std::size_t h = 0;
    out += "xn--";
    // h counts the code points already handled; the ASCII ones go first, in their order, as
    // literal text.
    for (char32_t c : in)
        if (c < 0x80) { out += static_cast<char>(c); ++h; }
    std::size_t b = h;
    if (b > 0) out += '-';
    auto digit = [](std::uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + d - 26); };
    // Retunes the digit thresholds to the size of the last delta. The first delta is divided by
    // 700 instead of 2, because it is usually much larger than those that follow.
    auto adapt = [&](std::uint32_t d, std::size_t points, bool first) {
        d = first ? d / damp : d / 2;
        d += d / static_cast<std::uint32_t>(points);
        std::uint32_t k = 0;
        while (d > ((base - tmin) * tmax) / 2) { d /= base - tmin; k += base; }
        return k + (base - tmin + 1) * d / (d + skew);
    };
    // Each round takes the smallest code point m not yet handled and writes a number for every
    // place where it occurs.
    while (h < in.size()) {
        std::uint32_t m = 0xFFFFFFFF;
        for (char32_t c : in)
            if (c >= n && c < m) m = c;
        // delta counts the decoder's steps since the last insertion, and each code point skipped
        // costs h + 1 of them. Dividing the space left, instead of multiplying first, keeps the
        // test itself from overflowing.
        if ((m - n) > (0xFFFFFFFF - delta) / (h + 1)) return false;
        delta += (m - n) * static_cast<std::uint32_t>(h + 1);
        n = m;
        for (char32_t c : in) {
            // Characters below n are already in place, so each one passed adds a step; a delta
            // that wraps round to zero has overflowed.
            if (c < n && ++delta == 0) return false;
            if (c == n) {
                std::uint32_t q = delta;
                for (std::uint32_t k = base;; k += base) {
                    // The threshold t marks where a number ends: a digit below it is the last.
                    // That is why the numbers need no separator between them.
                    std::uint32_t t = k <= bias ? tmin : k >= bias + tmax ? tmax : k - bias;
                    if (q < t) break;
                    out += digit(t + (q - t) % (base - t));
                    q = (q - t) / (base - t);
                }
                out += digit(q);
                bias = adapt(delta, h + 1, h == b);
                delta = 0;
                ++h;
            }
        }
        ++delta;
        ++n;
    }
    return true;
}

// Returns false on a byte that cannot start a sequence, on one cut short by the end of the text
// and on a missing continuation byte. Code points decoded before that stay in out.
bool decode_utf8(std::string_view s, std::u32string& out) {
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) return false;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc >> 6) != 2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out += cp;
        i += static_cast<std::size_t>(len);
    }
    return true;
}

// Domain to ASCII: ASCII letters lower-cased, labels with other characters
// written in Punycode. The full Unicode mapping tables are not carried: a
// daemon address is an ASCII name or an address in practice.
Result<std::string, UrlError> domain_to_ascii(std::string_view domain) {
    // Pure ASCII needs no decoding, so labels are not looked at one by one; a label that already
    // starts with "xn--" passes through without being checked.
    if (std::all_of(domain.begin(), domain.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string out(domain);
        for (char& c : out) c = ascii_lower(c);
        return out;
    }
    std::string out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= domain.size(); ++i) {
        // Splitting on the raw byte is sound because no byte of a multi-byte UTF-8 character
        // equals '.'. The step past the end flushes the last label.
        if (i != domain.size() && domain[i] != '.') continue;
        std::string_view label = domain.substr(start, i - start);
        std::u32string cps;
        if (!decode_utf8(label, cps)) return fail(UrlError::IdnaError);
        for (auto& c : cps)
            if (c >= 'A' && c <= 'Z') c += 32;
        // In a mixed domain the ASCII labels stay plain: only those that need it get the "xn--"
        // form.
        if (std::all_of(cps.begin(), cps.end(), [](char32_t c) { return c < 0x80; })) {
            for (char32_t c : cps) out += static_cast<char>(c);
        } else if (!punycode_label(cps, out)) {
            return fail(UrlError::IdnaError);
        }
        if (i != domain.size()) out += '.';
        start = i + 1;
    }
    return out;
}

bool is_forbidden_host(unsigned char c) {
    switch (c) {
        case 0: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<': case '>':
        case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
            return true;
        default:
            return false;
    }
}
// Domains are checked after percent-decoding, so a '%' found here was a broken or doubled escape
// and is refused. is_forbidden_host alone lets '%' through, since opaque hosts keep their escapes.
bool is_forbidden_domain(unsigned char c) { return is_forbidden_host(c) || c < 0x20 || c == '%' || c == 0x7F; }

// Brackets select IPv6 whatever the scheme. With not_special the host is otherwise kept as opaque
// text, its case unchanged, and may be empty; the remaining hosts are decoded, lower-cased and
// then tested for IPv4.
Result<std::string, UrlError> parse_host(std::string_view in, bool not_special) {
    if (!in.empty() && in.front() == '[') {
        if (in.back() != ']') return fail(UrlError::InvalidIpv6Address);
        return parse_ipv6(in.substr(1, in.size() - 2));
    }
    if (not_special) {
        std::string out;
        for (char c : in) {
            if (is_forbidden_host(static_cast<unsigned char>(c))) return fail(UrlError::InvalidDomainCharacter);
            append_encoded(out, static_cast<unsigned char>(c), EncodeSet::C0);
        }
        return out;
    }
    // Decoding comes first so that the checks below see the real characters: "%3127.1" becomes
    // "127.1" and is then read as an address, and an escaped "/" is refused as a forbidden
    // character.
    auto ascii = domain_to_ascii(percent_decode(in));
    if (!ascii) return ascii;
    const std::string& domain = ascii.value();
    if (domain.empty()) return fail(UrlError::EmptyHost);
    for (char c : domain)
        if (is_forbidden_domain(static_cast<unsigned char>(c))) return fail(UrlError::InvalidDomainCharacter);
    if (ends_in_a_number(domain)) return parse_ipv4(domain);
    return ascii;
}

// ---- paths --------------------------------------------------------------

bool is_single_dot(std::string_view s) { return s == "." || equals_ignoring_ascii_case(s, "%2e"); }
// The path buffer keeps escapes as written, so the encoded spellings of a dot must be recognised
// here too; otherwise "%2e%2e" would stay in the path as an ordinary segment.
bool is_double_dot(std::string_view s) {
    return s == ".." || equals_ignoring_ascii_case(s, ".%2e") || equals_ignoring_ascii_case(s, "%2e.") ||
           equals_ignoring_ascii_case(s, "%2e%2e");
}
bool is_normalized_drive(std::string_view s) { return s.size() == 2 && is_alpha(s[0]) && s[1] == ':'; }
bool is_drive(std::string_view s) { return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|'); }
// The drive must be the whole text or be followed by a delimiter: "C:/x" matches, "C:x" does not.
bool starts_with_drive(std::string_view s) {
    if (s.size() < 2 || !is_drive(s.substr(0, 2))) return false;
    if (s.size() == 2) return true;
    char c = s[2];
    return c == '/' || c == '\\' || c == '?' || c == '#';
}

void shorten_path(Url& url) {
    if (url.scheme == "file" && url.segments.size() == 1 && is_normalized_drive(url.segments[0])) return;
    if (!url.segments.empty()) url.segments.pop_back();
}

// In parse_input a state that does not use up the current byte steps p back by one, so the next
// state sees the same byte.
enum class State {
    SchemeStart, Scheme, NoScheme, SpecialRelativeOrAuthority, PathOrAuthority, Relative, RelativeSlash,
    SpecialAuthoritySlashes, SpecialAuthorityIgnoreSlashes, Authority, Host, Port, File, FileSlash, FileHost,
    PathStart, Path, OpaquePath, Query, Fragment,
};

}  // namespace

// Gives nothing for "file", whose -1 fails the range test, and nothing for schemes outside the
// table.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
    for (const auto& sp : kSpecialSchemes)
        if (sp.scheme == scheme && sp.port >= 0) return static_cast<std::uint16_t>(sp.port);
    return std::nullopt;
}

bool Url::is_special() const { return is_special_scheme(scheme); }

std::optional<std::uint16_t> Url::port_or_default() const { return port ? port : default_port(scheme); }

// The fragment is left out, and so is an empty query: "/a?" gives "/a" here, while serialize()
// keeps the "?".
std::string Url::path_and_query() const {
    std::string out;
    if (opaque_path) {
        out = opaque;
    } else {
        for (const auto& s : segments) {
            out += '/';
            out += s;
        }
        if (out.empty()) out = "/";
    }
    if (query && !query->empty()) {
        out += '?';
        out += *query;
    }
    return out;
}

// serialize() writes the password in full, so a URL that has one is masked before it is given out.
// A user name without a password is shown as it is.
std::string Url::serialize_for_display() const {
    if (password.empty()) return serialize();
    return mask_credentials(serialize(), CredentialSyntax::url);
}

std::string Url::serialize() const {
    std::string out = scheme;
    out += ':';
    if (host) {
        out += "//";
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) {
                out += ':';
                out += password;
            }
            out += '@';
        }
        out += *host;
        if (port) {
            out += ':';
            out += std::to_string(*port);
        }
    }
    if (opaque_path) {
        out += opaque;
    } else {
        // Without a host, a path that starts with an empty segment would print as "//x" and be
        // read back as a host. The "/." in front prevents that, and the parser drops it again as a
        // single-dot segment.
        if (!host && segments.size() > 1 && segments[0].empty()) out += "/.";
        for (const auto& s : segments) {
            out += '/';
            out += s;
        }
    }
    if (query) {
        out += '?';
        out += *query;
    }
    if (fragment) {
        out += '#';
        out += *fragment;
    }
    return out;
}

namespace {

// The text the parser walks: leading and trailing C0 controls and spaces
// go, and so do every tab and line break inside. With `from`, the position
// in raw of each byte kept.
std::string prepare_input(std::string_view raw, std::vector<std::size_t>* from = nullptr) {
    std::size_t begin = 0, end = raw.size();
    while (begin < end && static_cast<unsigned char>(raw[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(raw[end - 1]) <= 0x20) --end;
    std::string input;
    input.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        const char c = raw[i];
        if (c == '\t' || c == '\n' || c == '\r') continue;
        input += c;
        // Grows in step with input, so from[k] is the place in raw of input[k] even after line
        // breaks inside the text were dropped.
        if (from) from->push_back(i);
    }
    return input;
}

// Where the user information was read, as positions in the parser's input:
// the password starts after the first ":" and ends at the last "@".
struct UserinfoMarks {
    std::optional<std::size_t> password_begin;
    std::size_t last_at = 0;
};

// base and marks may each be null. marks is filled during the walk, so it holds what was read even
// when an error is returned.
Result<Url, UrlError> parse_input(const std::string& input, const Url* base, UserinfoMarks* marks) {
    if (input.size() > 0xFFFFFFFFull) return fail(UrlError::Overflow);

    Url url;
    State state = State::SchemeStart;
    std::string buffer;
    bool at_seen = false, inside_brackets = false, password_seen = false;
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(input.size());
    auto ch = [&](std::ptrdiff_t i) -> int {
        return i >= 0 && i < n ? static_cast<unsigned char>(input[static_cast<std::size_t>(i)]) : -1;
    };

    // Goes one step past the last byte: there c is -1, which lets each state finish its buffer.
    for (std::ptrdiff_t p = 0;; ++p) {
        const int c = ch(p);
        // Worked out before the switch, so a state that sets the scheme itself must ask
        // url.is_special() again.
        const bool special = url.is_special();
        const bool slashy = c == '/' || (special && c == '\\');
        switch (state) {
            case State::SchemeStart:
                if (is_alpha(c)) {
                    buffer += ascii_lower(static_cast<char>(c));
                    state = State::Scheme;
                } else {
                    state = State::NoScheme;
                    --p;
                }
                break;
            case State::Scheme:
                if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
                    buffer += ascii_lower(static_cast<char>(c));
                } else if (c == ':') {
                    url.scheme = buffer;
                    buffer.clear();
                    if (url.scheme == "file") {
                        state = State::File;
                    } else if (url.is_special() && base && base->scheme == url.scheme) {
                        state = State::SpecialRelativeOrAuthority;
                    } else if (url.is_special()) {
                        state = State::SpecialAuthoritySlashes;
                    } else if (ch(p + 1) == '/') {
                        state = State::PathOrAuthority;
                        // Skips the first slash, so PathOrAuthority looks at the second one.
                        ++p;
                    } else {
                        url.opaque_path = true;
                        state = State::OpaquePath;
                    }
                } else {
                    buffer.clear();
                    state = State::NoScheme;
                    // What was read is not a scheme after all, as in "a/b". The loop's ++p brings
                    // the walk back to the first byte, to read it all again as a relative
                    // reference.
                    p = -1;
                }
                break;
            case State::NoScheme:
                if (!base) return fail(UrlError::RelativeUrlWithoutBase);
                // An opaque path has no segments to resolve against, so such a base accepts
                // nothing but a new fragment.
                if (base->opaque_path && c != '#') return fail(UrlError::RelativeUrlWithCannotBeABaseBase);
                if (base->opaque_path) {
                    url.scheme = base->scheme;
                    url.opaque_path = true;
                    url.opaque = base->opaque;
                    url.query = base->query;
                    url.fragment = "";
                    state = State::Fragment;
                } else {
                    state = base->scheme == "file" ? State::File : State::Relative;
                    --p;
                }
                break;
            case State::SpecialRelativeOrAuthority:
                if (c == '/' && ch(p + 1) == '/') {
                    state = State::SpecialAuthorityIgnoreSlashes;
                    ++p;
                } else {
                    state = State::Relative;
                    --p;
                }
                break;
            case State::PathOrAuthority:
                if (c == '/') {
                    state = State::Authority;
                } else {
                    state = State::Path;
                    --p;
                }
                break;
            // Reached only when base is set: NoScheme has refused a null one, and
            // SpecialRelativeOrAuthority is chosen only with a base.
            case State::Relative:
                url.scheme = base->scheme;
                // `special` still describes the empty scheme from before the line above, so it
                // cannot be used here.
                if (c == '/' || (url.is_special() && c == '\\')) {
                    state = State::RelativeSlash;
                } else {
                    // An empty reference keeps the base's path and query, and "?" alone replaces
                    // the query. The base's fragment is never taken over.
                    url.username = base->username;
                    url.password = base->password;
                    url.host = base->host;
                    url.port = base->port;
                    url.segments = base->segments;
                    url.query = base->query;
                    if (c == '?') {
                        url.query = "";
                        state = State::Query;
                    } else if (c == '#') {
                        url.fragment = "";
                        state = State::Fragment;
                    } else if (c != -1) {
                        url.query.reset();
                        // Drops the base's last segment: "c" against "/a/b" gives "/a/c".
                        shorten_path(url);
                        state = State::Path;
                        --p;
                    }
                }
                break;
            case State::RelativeSlash:
                if (special && (c == '/' || c == '\\')) {
                    state = State::SpecialAuthorityIgnoreSlashes;
                } else if (c == '/') {
                    state = State::Authority;
                } else {
                    url.username = base->username;
                    url.password = base->password;
                    url.host = base->host;
                    url.port = base->port;
                    state = State::Path;
                    --p;
                }
                break;
            case State::SpecialAuthoritySlashes:
                state = State::SpecialAuthorityIgnoreSlashes;
                if (c == '/' && ch(p + 1) == '/') ++p;
                else --p;
                break;
            case State::SpecialAuthorityIgnoreSlashes:
                if (c != '/' && c != '\\') {
                    state = State::Authority;
                    --p;
                }
                break;
            case State::Authority:
                if (c == '@') {
                    // The buffer holds the input since the previous "@".
                    const std::size_t buffer_begin = static_cast<std::size_t>(p) - buffer.size();
                    if (marks) marks->last_at = static_cast<std::size_t>(p);
                    // Another "@" shows that the earlier one belonged to the user information, so
                    // it goes in encoded: "a:b@c@h" has the password "b%40c" and the host "h".
                    if (at_seen) buffer.insert(0, "%40");
                    const std::size_t inserted = at_seen ? 3 : 0;
                    at_seen = true;
                    for (std::size_t i = 0; i < buffer.size(); ++i) {
                        const char b = buffer[i];
                        if (b == ':' && !password_seen) {
                            password_seen = true;
                            if (marks) marks->password_begin = buffer_begin + (i - inserted) + 1;
                            continue;
                        }
                        append_encoded(password_seen ? url.password : url.username, static_cast<unsigned char>(b),
                                       EncodeSet::Userinfo);
                    }
                    buffer.clear();
                } else if (c == -1 || slashy || c == '?' || c == '#') {
                    if (at_seen && buffer.empty()) return fail(UrlError::EmptyHost);
                    p -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
                    buffer.clear();
                    state = State::Host;
                } else {
                    buffer += static_cast<char>(c);
                }
                break;
            case State::Host:
                // Colons inside brackets belong to an IPv6 address and do not start the port.
                if (c == ':' && !inside_brackets) {
                    if (buffer.empty()) return fail(UrlError::EmptyHost);
                    auto host = parse_host(buffer, !special);
                    if (!host) return fail(host.error());
                    url.host = std::move(host.value());
                    buffer.clear();
                    state = State::Port;
                } else if (c == -1 || slashy || c == '?' || c == '#') {
                    --p;
                    if (special && buffer.empty()) return fail(UrlError::EmptyHost);
                    auto host = parse_host(buffer, !special);
                    if (!host) return fail(host.error());
                    url.host = std::move(host.value());
                    buffer.clear();
                    state = State::PathStart;
                } else {
                    if (c == '[') inside_brackets = true;
                    if (c == ']') inside_brackets = false;
                    buffer += static_cast<char>(c);
                }
                break;
            case State::Port:
                if (is_digit(c)) {
                    buffer += static_cast<char>(c);
                } else if (c == -1 || slashy || c == '?' || c == '#') {
                    if (!buffer.empty()) {
                        std::uint64_t v = 0;
                        for (char d : buffer) {
                            v = v * 10 + static_cast<std::uint64_t>(d - '0');
                            // Tested after each digit, so a long run of digits fails before v can
                            // overflow.
                            if (v > 65535) return fail(UrlError::InvalidPort);
                        }
                        auto def = default_port(url.scheme);
                        if (def && *def == v) url.port.reset();
                        else url.port = static_cast<std::uint16_t>(v);
                        buffer.clear();
                    }
                    state = State::PathStart;
                    --p;
                } else {
                    return fail(UrlError::InvalidPort);
                }
                break;
            case State::File:
                url.scheme = "file";
                url.host = "";
                if (c == '/' || c == '\\') {
                    state = State::FileSlash;
                } else if (base && base->scheme == "file") {
                    url.host = base->host;
                    url.segments = base->segments;
                    url.query = base->query;
                    if (c == '?') {
                        url.query = "";
                        state = State::Query;
                    } else if (c == '#') {
                        url.fragment = "";
                        state = State::Fragment;
                    } else if (c != -1) {
                        url.query.reset();
                        // A reference with its own drive letter, such as "file:D:/x", replaces the
                        // whole base path; otherwise only the last segment goes.
                        if (!starts_with_drive(std::string_view(input).substr(static_cast<std::size_t>(p))))
                            shorten_path(url);
                        else
                            url.segments.clear();
                        state = State::Path;
                        --p;
                    }
                } else {
                    state = State::Path;
                    --p;
                }
                break;
            case State::FileSlash:
                if (c == '/' || c == '\\') {
                    state = State::FileHost;
                } else {
                    if (base && base->scheme == "file") {
                        url.host = base->host;
                        if (!starts_with_drive(std::string_view(input).substr(static_cast<std::size_t>(p))) &&
                            !base->segments.empty() && is_normalized_drive(base->segments[0]))
                            url.segments.push_back(base->segments[0]);
                    }
                    state = State::Path;
                    --p;
                }
                break;
            case State::FileHost:
                if (c == -1 || c == '/' || c == '\\' || c == '?' || c == '#') {
                    --p;
                    if (is_drive(buffer)) {
                        state = State::Path;
                    } else if (buffer.empty()) {
                        url.host = "";
                        state = State::PathStart;
                    } else {
                        auto host = parse_host(buffer, false);
                        if (!host) return fail(host.error());
                        url.host = host.value() == "localhost" ? std::string() : std::move(host.value());
                        buffer.clear();
                        state = State::PathStart;
                    }
                } else {
                    buffer += static_cast<char>(c);
                }
                break;
            case State::PathStart:
                if (special) {
                    state = State::Path;
                    if (c != '/' && c != '\\') --p;
                } else if (c == '?') {
                    url.query = "";
                    state = State::Query;
                } else if (c == '#') {
                    url.fragment = "";
                    state = State::Fragment;
                } else if (c != -1) {
                    state = State::Path;
                    if (c != '/') --p;
                }
                break;
            case State::Path:
                if (c == -1 || slashy || c == '?' || c == '#') {
                    if (is_double_dot(buffer)) {
                        shorten_path(url);
                        // A dot segment at the very end leaves an empty segment, so the path keeps
                        // its closing slash: "/a/b/.." gives "/a/", while "/a/b/../c" gives
                        // "/a/c".
                        if (!slashy) url.segments.emplace_back();
                    } else if (is_single_dot(buffer) && !slashy) {
                        url.segments.emplace_back();
                    } else if (!is_single_dot(buffer)) {
                        // Only the first segment of a file path can be a drive. "C|" is stored as
                        // "C:", the form shorten_path and the base checks look for.
                        if (url.scheme == "file" && url.segments.empty() && is_drive(buffer)) buffer[1] = ':';
                        url.segments.push_back(buffer);
                    }
                    buffer.clear();
                    if (c == '?') {
                        url.query = "";
                        state = State::Query;
                    } else if (c == '#') {
                        url.fragment = "";
                        state = State::Fragment;
                    }
                } else {
                    append_encoded(buffer, static_cast<unsigned char>(c), EncodeSet::Path);
                }
                break;
            case State::OpaquePath:
                if (c == '?') {
                    url.query = "";
                    state = State::Query;
                } else if (c == '#') {
                    url.fragment = "";
                    state = State::Fragment;
                } else if (c != -1) {
                    append_encoded(url.opaque, static_cast<unsigned char>(c), EncodeSet::C0);
                }
                break;
            // Each transition to Query or Fragment sets the optional to "" first, because these
            // states dereference it. That also records a bare "?" or "#" as present but empty.
            case State::Query:
                if (c == -1 || c == '#') {
                    for (char b : buffer)
                        append_encoded(*url.query, static_cast<unsigned char>(b),
                                       special ? EncodeSet::SpecialQuery : EncodeSet::Query);
                    buffer.clear();
                    if (c == '#') {
                        url.fragment = "";
                        state = State::Fragment;
                    }
                } else {
                    buffer += static_cast<char>(c);
                }
                break;
            case State::Fragment:
                if (c != -1) append_encoded(*url.fragment, static_cast<unsigned char>(c), EncodeSet::Fragment);
                break;
        }
        if (c == -1 && p >= n) break;
    }
    return url;
}

}  // namespace

Result<Url, UrlError> parse_url(std::string_view raw, const Url* base) {
    return parse_input(prepare_input(raw), base, nullptr);
}

std::optional<PasswordSpan> find_url_password(std::string_view text) {
    std::vector<std::size_t> from;
    const std::string input = prepare_input(text, &from);
    UserinfoMarks marks;
    // What the parser read as the password counts even when the URL then
    // fails at its host or port: the text still carries the secret.
    (void)parse_input(input, nullptr, &marks);
    // Covers a URL without a password and an empty one as in "u:@h", where both marks fall on the
    // same "@".
    if (!marks.password_begin || *marks.password_begin >= marks.last_at) return std::nullopt;
    return PasswordSpan{from[*marks.password_begin], from[marks.last_at]};
}

}  // namespace tov::transport
