// The failures of the HTTP client and their texts. The texts reach the user
// after "tovarine-cli error: ", so each one is fixed here once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/socket.hpp"

namespace tov::transport {

// The kinds of transport failure, in the client's order, with their texts.
// Some never arise here (the HTTPS-only option is off, the proxy is checked
// before sending, a status error has a text form of its own) but keep their
// place so that the texts stay one table.
#define TOV_TRANSPORT_KINDS(X)                                                      \
    X(BadUrl, "Bad URL")                                                            \
    X(UnknownScheme, "Unknown Scheme")                                              \
    X(DnsFailed, "Dns Failed")                                                      \
    X(InsecureRequestHttpsOnly, "Insecure request attempted with https_only set")   \
    X(ConnectionFailed, "Connection Failed")                                        \
    X(TooManyRedirects, "Too Many Redirects")                                       \
    X(BadStatus, "Bad Status")                                                      \
    X(BadHeader, "Bad Header")                                                      \
    X(Io, "Network Error")                                                          \
    X(InvalidProxyUrl, "Malformed proxy")                                           \
    X(ProxyConnect, "Proxy failed to connect")                                      \
    X(ProxyUnauthorized, "Provided proxy credentials are incorrect")                \
    X(HTTP, "HTTP status error")

enum class ErrorKind : std::uint8_t {
#define TOV_X(name, text) name,
    TOV_TRANSPORT_KINDS(TOV_X)
#undef TOV_X
};

inline constexpr std::array kErrorKindTexts = {
#define TOV_X(name, text) std::string_view(text),
    TOV_TRANSPORT_KINDS(TOV_X)
#undef TOV_X
};
constexpr std::string_view error_kind_text(ErrorKind k) { return kErrorKindTexts[static_cast<std::size_t>(k)]; }

// Fixed texts of the client's own making.
inline constexpr std::string_view kTimedOutText = "timed out reading response";
inline constexpr std::string_view kZeroTimeoutText = "cannot set a 0 duration timeout";
inline constexpr std::string_view kConnectTimedOutText = "connection timed out";
inline constexpr std::string_view kUnexpectedEofText = "unexpected end of file";

// An input/output failure: a system error with the system's text, a text
// given when it was made, or the end of the stream where more was needed.
struct IoError {
    enum class Form : std::uint8_t { System, Text, UnexpectedEof };
    Form form = Form::Text;
    std::string message;

    static IoError system(platform::SocketError e) { return {Form::System, std::move(e.text)}; }
    static IoError text(std::string_view msg) { return {Form::Text, std::string(msg)}; }
    static IoError eof() { return {Form::UnexpectedEof, {}}; }

    // "{system message} (os error N)", the given text, or
    // "unexpected end of file".
    std::string display() const;
};

// A failure of one send other than a status of 400 or more. Its text is
// "[url: ]kind[: message][: source]".
struct TransportError {
    std::optional<std::string> url;
    ErrorKind kind = ErrorKind::Io;
    std::optional<std::string> message;
    std::optional<std::string> source;  // the underlying error's own text

    std::string display() const;
};

}  // namespace tov::transport
