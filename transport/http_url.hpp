// URLs as the HTTP client parses, resolves and writes them, by the WHATWG URL
// rules: the daemon URL of the configuration and the "location" of a
// redirect go through the same parser, and every URL the user sees in an
// error is written back by serialize().
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"
#include "transport/credentials.hpp"

namespace tov::transport {

// Why a URL did not parse: the name goes into a "Bad URL" message, the text
// becomes its source.
#define TOV_URL_ERRORS(X)                                                                   \
    X(EmptyHost, "empty host")                                                              \
    X(IdnaError, "invalid international domain name")                                       \
    X(InvalidPort, "invalid port number")                                                   \
    X(InvalidIpv4Address, "invalid IPv4 address")                                           \
    X(InvalidIpv6Address, "invalid IPv6 address")                                           \
    X(InvalidDomainCharacter, "invalid domain character")                                   \
    X(RelativeUrlWithoutBase, "relative URL without a base")                                \
    X(RelativeUrlWithCannotBeABaseBase, "relative URL with a cannot-be-a-base base")        \
    X(SetHostOnCannotBeABaseUrl, "a cannot-be-a-base URL doesn\u2019t have a host to set") \
    X(Overflow, "URLs more than 4 GB are not supported")

enum class UrlError : std::uint8_t {
#define TOV_X(name, text) name,
    TOV_URL_ERRORS(TOV_X)
#undef TOV_X
};

inline constexpr std::array kUrlErrorNames = {
#define TOV_X(name, text) std::string_view(#name),
    TOV_URL_ERRORS(TOV_X)
#undef TOV_X
};
inline constexpr std::array kUrlErrorTexts = {
#define TOV_X(name, text) std::string_view(text),
    TOV_URL_ERRORS(TOV_X)
#undef TOV_X
};

constexpr std::string_view url_error_name(UrlError e) { return kUrlErrorNames[static_cast<std::size_t>(e)]; }
constexpr std::string_view url_error_text(UrlError e) { return kUrlErrorTexts[static_cast<std::size_t>(e)]; }

struct Url {
    std::string scheme;
    std::string username;
    std::string password;
    // The serialised host (IPv6 inside brackets); absent for URLs without
    // an authority.
    std::optional<std::string> host;
    // Absent when not written or equal to the scheme's default port.
    std::optional<std::uint16_t> port;
    // Either an opaque path (a URL that cannot be a base) or segments.
    bool opaque_path = false;
    std::string opaque;
    std::vector<std::string> segments;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    bool is_special() const;
    // The port to connect to: the written one, else the scheme's default.
    std::optional<std::uint16_t> port_or_default() const;
    // "/path" (and "?query" when not empty): the origin-form request target.
    std::string path_and_query() const;
    std::string serialize() const;
    // The serialisation as the program shows it in messages and debug
    // blocks: a password in the URL is masked.
    std::string serialize_for_display() const;
};

// Parses text, relative to base when one is given.
Result<Url, UrlError> parse_url(std::string_view input, const Url* base = nullptr);

// Where parse_url (without a base) reads the password in the text: the bytes
// between the first ":" and the last "@" of the user information, tabs and
// line breaks among them included, also when the URL fails later, at its
// host or port. Nothing when the parser reads no password or an empty one.
std::optional<PasswordSpan> find_url_password(std::string_view text);

// The default port of a special scheme, if it has one.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace tov::transport
