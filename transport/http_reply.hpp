// The reply as the HTTP client reads it: the head (status line and header
// lines) during the send, the body afterwards, unframed and decoded.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transport/http_stream.hpp"
#include "transport/transport_error.hpp"
#include "support/byte_buffer.hpp"
#include "support/result.hpp"

namespace tov::transport {

// Longest head line, line feed included, and most header lines kept.
inline constexpr std::size_t kMaxHeadLine = 102400;
inline constexpr std::size_t kMaxHeaderCount = 100;
// Largest decoded body: 10 MiB.
inline constexpr std::size_t kMaxBodyBytes = 10 * 1024 * 1024;

// The token characters of HTTP header names.
bool is_token_char(unsigned char c);

// One header line, stored whole, with the position of its first colon.
struct HeaderLine {
    static constexpr std::size_t kNoColon = std::string::npos;
    std::string line;
    std::size_t colon = kNoColon;

    // The text before the colon (the whole line when it has none).
    std::string_view name() const;
};
using HeaderList = std::vector<HeaderLine>;

bool header_name_is(std::string_view a, std::string_view b);  // ASCII case ignored

// The value of the first header whose name matches (ASCII case ignored),
// white space at both ends removed; none when there is no such header, the
// line has no value part, or the value holds anything but tab and visible
// ASCII.
std::optional<std::string> http_get_header(const HeaderList& headers, std::string_view name);

enum class BodyFraming : std::uint8_t { None, Chunked, Length, UntilClose };

struct HttpReply {
    std::uint16_t status = 0;
    std::string status_line;
    HeaderList headers;
    // The URL that answered, serialised, and the URLs left behind by
    // followed redirects, the request's own URL first.
    std::string url;
    std::vector<std::string> history;

    // The unread body.
    std::unique_ptr<BufferedStream> connection;
    BodyFraming framing = BodyFraming::UntilClose;
    std::uint64_t content_length = 0;
    bool gzip = false;
    Deadline deadline;
};

// Lower-cased names of every header, in order, repeats included.
std::vector<std::string> http_header_names(const HttpReply& reply);
// The reason phrase: the status line after the code, trimmed.
std::string http_status_text(const HttpReply& reply);

// Reads the whole body as text (invalid UTF-8 replaced by U+FFFD), into one
// buffer with one spare byte after the text. Failure texts: "response too
// big for into_string", "response body closed before all bytes were read",
// "Error while decoding chunks", the gzip texts, "timed out reading
// response" and system errors.
Result<ByteBuffer, IoError> http_read_body(HttpReply reply);
// The same, as an owned string (a copy of the buffer).
Result<std::string, IoError> http_read_body_string(HttpReply reply);

// Reads the reply head from the connection: status line and header lines
// with their checks, the body's framing and decoding. The error carries no
// URL; the send adds it.
Result<HttpReply, TransportError> read_reply_head(std::unique_ptr<BufferedStream> connection, Deadline deadline);

}  // namespace tov::transport
