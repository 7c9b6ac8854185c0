#include "transport/http_reply.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/memory.hpp"
#include "support/text.hpp"

namespace tov::transport {
namespace {

// Length of a Unicode White_Space character at the start (or end) of s, 0
// when there is none. Multi-byte ones are only U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
std::size_t space_prefix(std::string_view s) {
    if (s.empty()) return 0;
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    auto at = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; };
    if (c == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;
    if (c == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;
    if (c == 0xE2 && at(1) == 0x80 && ((at(2) >= 0x80 && at(2) <= 0x8A) || at(2) == 0xA8 || at(2) == 0xA9 || at(2) == 0xAF))
        return 3;
    if (c == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;
    if (c == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;
    return 0;
}
std::size_t space_suffix(std::string_view s) {
    for (std::size_t len = 1; len <= 3 && len <= s.size(); ++len)
        if (space_prefix(s.substr(s.size() - len)) == len) return len;
    return 0;
}
std::string_view trim_unicode_space(std::string_view s) {
    while (std::size_t n = space_prefix(s)) s.remove_prefix(n);
    while (std::size_t n = space_suffix(s)) s.remove_suffix(n);
    return s;
}

// The most a body read asks for at once: small enough that the bytes are
// still in the cache when they are checked.
constexpr std::size_t kBodyPiece = 256 * 1024;
// A body whose length is not known takes large pages only past this.
constexpr std::size_t kLargePageFrom = 2 * 1024 * 1024;

// ---- lines --------------------------------------------------------------

enum class LineEnd : std::uint8_t { Line, Eof, TooLong };

// Reads one line into `line`, its end (LF or CR LF) removed. A line may hold
// at most kMaxHeadLine bytes with its line feed, and that is decided on the
// bytes alone, however the network cuts them into pieces. At the end of the
// stream `line` holds what came of an unfinished line.
Result<LineEnd, IoError> read_line(BufferedStream& in, const Deadline& deadline, std::string& line) {
    line.clear();
    for (;;) {
        const std::string_view pending = in.pending();
        const std::size_t lf = pending.find('\n');
        if (lf != std::string_view::npos) {
            if (line.size() + lf + 1 > kMaxHeadLine) return LineEnd::TooLong;
            line.append(pending.substr(0, lf));
            in.consume(lf + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return LineEnd::Line;
        }
        // Not even the line feed would fit any more.
        if (line.size() + pending.size() >= kMaxHeadLine) return LineEnd::TooLong;
        line.append(pending);
        in.consume(pending.size());
        auto got = in.fill(deadline);
        if (!got) return fail(std::move(got).error());
        if (got.value() == 0) return LineEnd::Eof;
    }
}

// Reads one head line. The error is the source text of a "Network Error".
Result<std::string, std::string> read_head_line(BufferedStream& in, const Deadline& deadline, bool status_line) {
    std::string line;
    auto got = read_line(in, deadline, line);
    if (!got) {
        std::string msg = "Network Error: Error encountered in ";
        msg += status_line ? "the status line" : "a header";
        msg += ": ";
        msg += got.error().display();
        return Failure<std::string>{std::move(msg)};
    }
    switch (got.value()) {
        case LineEnd::Line: return line;
        case LineEnd::TooLong:
            return Failure<std::string>{"header field longer than " + std::to_string(kMaxHeadLine) + " bytes"};
        case LineEnd::Eof: break;
    }
    if (line.empty()) return Failure<std::string>{"Unexpected EOF"};
    std::string msg = "Header field didn't end with \\n: [";
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i) msg += ", ";
        msg += std::to_string(static_cast<unsigned char>(line[i]));
    }
    msg += ']';
    return Failure<std::string>{std::move(msg)};
}

// The status line checks, in order; gives the failed check's message.
std::optional<std::string> check_status_line(std::string_view line, std::uint16_t& code) {
    if (!std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return "Status line not ASCII";
    std::size_t sp1 = line.find(' ');
    if (sp1 == std::string_view::npos) return "Wrong number of tokens in status line";
    std::string_view version = line.substr(0, sp1);
    std::string_view rest = line.substr(sp1 + 1);
    std::string_view code_text = rest.substr(0, rest.find(' '));
    if (!version.starts_with("HTTP/")) return "HTTP version did not start with HTTP/";
    if (version.size() != 8) return "HTTP version was wrong length";
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(version[5]) || !digit(version[7])) return "HTTP version did not match format";
    if (code_text.size() != 3) return "Status code was wrong length";
    std::string_view digits = code_text.front() == '+' ? code_text.substr(1) : code_text;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), digit)) {
        // The daemon's text never drives the terminal: its control
        // characters are shown escaped, as in the reason phrase.
        std::string msg = "unable to parse status as u16 (";
        text::append_control_escaped(msg, code_text);
        msg += ')';
        return msg;
    }
    code = 0;
    for (char c : digits) code = static_cast<std::uint16_t>(code * 10 + (c - '0'));
    return std::nullopt;
}

std::optional<std::uint64_t> parse_length(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.size() > 20) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

// ---- body ---------------------------------------------------------------

class Source {
public:
    virtual ~Source() = default;
    // Gives up to n bytes; 0 at the end of the body.
    virtual Result<std::size_t, IoError> read(char* out, std::size_t n) = 0;
};

// Copies from what the connection has buffered, reading more when needed.
Result<std::size_t, IoError> read_from(BufferedStream& in, const Deadline& deadline, char* out, std::size_t n) {
    // Large reads skip the buffer once it is drained: one copy fewer.
    if (in.pending().empty() && n >= 16 * 1024) return in.stream().read_some(out, n, deadline);
    if (in.pending().empty()) {
        auto got = in.fill(deadline);
        if (!got) return got;
        if (got.value() == 0) return std::size_t{0};
    }
    std::string_view p = in.pending();
    std::size_t k = std::min(n, p.size());
    std::memcpy(out, p.data(), k);
    in.consume(k);
    return k;
}

class FramedSource final : public Source {
public:
    FramedSource(HttpReply& r) : in_(*r.connection), deadline_(r.deadline), framing_(r.framing), left_(r.content_length) {}

    Result<std::size_t, IoError> read(char* out, std::size_t n) override {
        switch (framing_) {
            case BodyFraming::None: return std::size_t{0};
            case BodyFraming::UntilClose: return read_from(in_, deadline_, out, n);
            case BodyFraming::Length: {
                if (left_ == 0) return std::size_t{0};
                auto got = read_from(in_, deadline_, out, static_cast<std::size_t>(std::min<std::uint64_t>(n, left_)));
                if (!got) return got;
                if (got.value() == 0) return fail(IoError::text("response body closed before all bytes were read"));
                left_ -= got.value();
                return got;
            }
            case BodyFraming::Chunked: return read_chunked(out, n);
        }
        return std::size_t{0};
    }

private:
    static IoError chunk_error() { return IoError::text("Error while decoding chunks"); }

    // One line of the chunk framing (size line, the end of a chunk's data,
    // a trailer line), its line end removed; held to the head lines' limit.
    Result<std::string, IoError> read_framing_line() {
        std::string line;
        auto got = read_line(in_, deadline_, line);
        if (!got) return fail(std::move(got).error());
        if (got.value() != LineEnd::Line) return fail(chunk_error());
        return line;
    }

    Result<std::size_t, IoError> read_chunked(char* out, std::size_t n) {
        if (done_) return std::size_t{0};
        if (chunk_left_ == 0) {
            if (in_chunk_) {
                auto end = read_framing_line();
                if (!end) return fail(std::move(end).error());
                if (!end.value().empty()) return fail(chunk_error());
                in_chunk_ = false;
            }
            auto line = read_framing_line();
            if (!line) return fail(std::move(line).error());
            std::string_view size_text = line.value();
            size_text = size_text.substr(0, size_text.find(';'));
            while (!size_text.empty() && (size_text.back() == ' ' || size_text.back() == '\t')) size_text.remove_suffix(1);
            if (size_text.empty() || size_text.size() > 16) return fail(chunk_error());
            std::uint64_t size = 0;
            for (char c : size_text) {
                const int d = text::hex_digit_value(c);
                if (d < 0) return fail(chunk_error());
                size = size * 16 + static_cast<std::uint64_t>(d);
            }
            if (size == 0) {
                // The last chunk: the trailer lines are read and dropped.
                for (;;) {
                    auto trailer = read_framing_line();
                    if (!trailer) return fail(std::move(trailer).error());
                    if (trailer.value().empty()) break;
                }
                done_ = true;
                return std::size_t{0};
            }
            chunk_left_ = size;
            in_chunk_ = true;
        }
        auto got = read_from(in_, deadline_, out, static_cast<std::size_t>(std::min<std::uint64_t>(n, chunk_left_)));
        if (!got) return got;
        if (got.value() == 0) return fail(chunk_error());
        chunk_left_ -= got.value();
        return got;
    }

    BufferedStream& in_;
    Deadline deadline_;
    BodyFraming framing_;
    std::uint64_t left_;
    std::uint64_t chunk_left_ = 0;
    bool in_chunk_ = false;
    bool done_ = false;
};

// gzip (RFC 1952): the header is read here, the deflate data inflated by
// zlib, and the trailer's CRC-32 and length checked here, so that each
// failure gets its own text.
class GzipSource final : public Source {
public:
    explicit GzipSource(Source& inner) : inner_(inner) {
        std::memset(&zs_, 0, sizeof zs_);
        ok_ = inflateInit2(&zs_, -MAX_WBITS) == Z_OK;
    }
    ~GzipSource() override { inflateEnd(&zs_); }

    Result<std::size_t, IoError> read(char* out, std::size_t n) override {
        if (!ok_) return fail(IoError::text("corrupt deflate stream"));
        if (!header_done_) {
            auto h = read_header();
            if (!h) return fail(std::move(h).error());
            header_done_ = true;
        }
        if (finished_) return std::size_t{0};
        zs_.next_out = reinterpret_cast<Bytef*>(out);
        zs_.avail_out = static_cast<uInt>(std::min<std::size_t>(n, 1u << 30));
        for (;;) {
            if (pos_ == len_) {
                auto more = refill();
                if (!more) return fail(std::move(more).error());
                if (!more.value()) return fail(IoError::text("corrupt deflate stream"));
            }
            zs_.next_in = reinterpret_cast<Bytef*>(buf_.get() + pos_);
            zs_.avail_in = static_cast<uInt>(len_ - pos_);
            int rc = inflate(&zs_, Z_NO_FLUSH);
            pos_ = len_ - zs_.avail_in;
            std::size_t produced = n - zs_.avail_out;
            crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(out), static_cast<uInt>(produced));
            size_ += produced;
            if (rc == Z_STREAM_END) {
                finished_ = true;
                auto t = check_trailer();
                if (!t) return fail(std::move(t).error());
                return produced;
            }
            if (rc != Z_OK && rc != Z_BUF_ERROR) return fail(IoError::text("corrupt deflate stream"));
            if (produced > 0) return produced;
        }
    }

private:
    // The compressed bytes come through a buffer of their own, made once and
    // never zero-filled.
    Result<bool, IoError> refill() {
        if (!buf_) buf_.reset(new char[kCompressedChunk]);
        pos_ = len_ = 0;
        auto got = inner_.read(buf_.get(), kCompressedChunk);
        if (!got) return fail(std::move(got).error());
        len_ = got.value();
        return len_ > 0;
    }
    Result<int, IoError> next_byte(std::string_view eof_text) {
        if (pos_ == len_) {
            auto more = refill();
            if (!more) return fail(std::move(more).error());
            if (!more.value()) return fail(IoError::text(eof_text));
        }
        return static_cast<unsigned char>(buf_[pos_++]);
    }

    Result<void, IoError> read_header() {
        constexpr std::string_view kBad = "invalid gzip header";
        int b[10];
        for (int& x : b) {
            auto r = next_byte(kBad);
            if (!r) return fail(std::move(r).error());
            x = r.value();
        }
        if (b[0] != 0x1F || b[1] != 0x8B || b[2] != 8) return fail(IoError::text(kBad));
        const int flags = b[3];
        if (flags & 0x04) {  // FEXTRA
            auto lo = next_byte(kBad);
            if (!lo) return fail(std::move(lo).error());
            auto hi = next_byte(kBad);
            if (!hi) return fail(std::move(hi).error());
            for (int len = lo.value() | (hi.value() << 8); len > 0; --len) {
                auto r = next_byte(kBad);
                if (!r) return fail(std::move(r).error());
            }
        }
        for (int flag : {0x08, 0x10}) {  // FNAME, FCOMMENT: zero-terminated
            if (!(flags & flag)) continue;
            for (std::size_t len = 0;; ++len) {
                auto r = next_byte(kBad);
                if (!r) return fail(std::move(r).error());
                if (r.value() == 0) break;
                if (len >= 65535) return fail(IoError::text("gzip header field too long"));
            }
        }
        if (flags & 0x02) {  // FHCRC
            for (int i = 0; i < 2; ++i) {
                auto r = next_byte(kBad);
                if (!r) return fail(std::move(r).error());
            }
        }
        return {};
    }

    Result<void, IoError> check_trailer() {
        constexpr std::string_view kMismatch = "corrupt gzip stream does not have a matching checksum";
        std::uint32_t v[2] = {0, 0};
        for (int word = 0; word < 2; ++word)
            for (int i = 0; i < 4; ++i) {
                auto r = next_byte(kMismatch);
                if (!r) return fail(std::move(r).error());
                v[word] |= static_cast<std::uint32_t>(r.value()) << (8 * i);
            }
        if (v[0] != static_cast<std::uint32_t>(crc_) || v[1] != static_cast<std::uint32_t>(size_ & 0xFFFFFFFFu))
            return fail(IoError::text(kMismatch));
        return {};
    }

    Source& inner_;
    z_stream zs_;
    bool ok_ = false;
    bool header_done_ = false;
    bool finished_ = false;
    static constexpr std::size_t kCompressedChunk = 64 * 1024;
    std::unique_ptr<char[]> buf_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    uLong crc_ = crc32(0, nullptr, 0);
    std::uint64_t size_ = 0;
};

}  // namespace

bool is_token_char(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string_view HeaderLine::name() const {
    return colon == kNoColon ? std::string_view(line) : std::string_view(line).substr(0, colon);
}

bool header_name_is(std::string_view a, std::string_view b) { return text::equals_ignoring_ascii_case(a, b); }

std::optional<std::string> http_get_header(const HeaderList& headers, std::string_view name) {
    for (const auto& h : headers) {
        if (!header_name_is(h.name(), name)) continue;
        if (h.colon == HeaderLine::kNoColon) return std::nullopt;
        std::string_view raw = std::string_view(h.line).substr(h.colon + 1);
        if (!text::is_utf8(raw)) return std::nullopt;
        std::string_view v = trim_unicode_space(raw);
        for (char c : v) {
            unsigned char u = static_cast<unsigned char>(c);
            if (u != '\t' && (u < 0x20 || u > 0x7E)) return std::nullopt;
        }
        return std::string(v);
    }
    return std::nullopt;
}

std::vector<std::string> http_header_names(const HttpReply& reply) {
    std::vector<std::string> names;
    names.reserve(reply.headers.size());
    for (const auto& h : reply.headers) {
        std::string n(h.name());
        for (char& c : n) c = text::ascii_lower(c);
        names.push_back(std::move(n));
    }
    return names;
}

std::string http_status_text(const HttpReply& reply) {
    if (reply.status_line.size() <= 12) return {};
    return std::string(trim_unicode_space(std::string_view(reply.status_line).substr(12)));
}

Result<HttpReply, TransportError> read_reply_head(std::unique_ptr<BufferedStream> connection, Deadline deadline) {
    auto io_error = [](std::string source) {
        return fail(TransportError{std::nullopt, ErrorKind::Io, std::nullopt, std::move(source)});
    };
    HttpReply reply;
    auto status = read_head_line(*connection, deadline, true);
    if (!status) return io_error(std::move(status).error());
    reply.status_line = text::utf8_lossy(status.value());
    if (auto bad = check_status_line(reply.status_line, reply.status))
        return fail(TransportError{std::nullopt, ErrorKind::BadStatus, std::move(*bad), std::nullopt});

    for (;;) {
        auto line = read_head_line(*connection, deadline, false);
        if (!line) return io_error(std::move(line).error());
        std::string& l = line.value();
        if (l.empty()) break;
        std::size_t colon = l.find(':');
        std::string_view name = std::string_view(l).substr(0, colon);
        // A line whose name holds anything but token characters (a folded
        // continuation line among them) is dropped without a word.
        if (!std::all_of(name.begin(), name.end(), [](char c) { return is_token_char(static_cast<unsigned char>(c)); }))
            continue;
        reply.headers.push_back(HeaderLine{std::move(l), colon == std::string::npos ? HeaderLine::kNoColon : colon});
        if (reply.headers.size() > kMaxHeaderCount)
            return fail(TransportError{std::nullopt, ErrorKind::BadHeader,
                                       "more than " + std::to_string(kMaxHeaderCount) + " header fields in response",
                                       std::nullopt});
    }

    // The framing is fixed before the gzip decoding drops the length.
    const bool http10 = std::string_view(reply.status_line).substr(0, 8) == "HTTP/1.0";
    if (reply.status == 204 || reply.status == 304) {
        reply.framing = BodyFraming::None;
    } else if (auto te = http_get_header(reply.headers, "transfer-encoding"); !http10 && te && !te->empty()) {
        reply.framing = BodyFraming::Chunked;
    } else if (auto cl = http_get_header(reply.headers, "content-length"); cl && parse_length(*cl)) {
        reply.framing = BodyFraming::Length;
        reply.content_length = *parse_length(*cl);
    } else {
        reply.framing = BodyFraming::UntilClose;
    }
    auto ce = http_get_header(reply.headers, "content-encoding");
    if (ce && (*ce == "gzip" || *ce == "x-gzip")) {
        reply.gzip = true;
        std::erase_if(reply.headers, [](const HeaderLine& h) {
            return header_name_is(h.name(), "content-encoding") || header_name_is(h.name(), "content-length");
        });
    }
    reply.connection = std::move(connection);
    reply.deadline = deadline;
    return reply;
}

Result<ByteBuffer, IoError> http_read_body(HttpReply reply) {
    FramedSource framed(reply);
    std::optional<GzipSource> gunzip;
    Source* source = &framed;
    if (reply.gzip && reply.framing != BodyFraming::None) source = &gunzip.emplace(framed);

    // One byte past the limit tells a body of exactly the limit from a
    // longer one; the rest of a longer body is never read.
    constexpr std::size_t kReadLimit = kMaxBodyBytes + 1;
    // The buffer is made once, with a spare byte after the body. Its size is
    // the length the reply gives; without one (chunks, the end of the
    // connection, gzip) the limit: only the pages the body reaches are
    // taken, so the body grows without being copied and without taking
    // memory it does not fill.
    std::size_t expected = kReadLimit;
    if (reply.framing == BodyFraming::None) expected = 0;
    if (reply.framing == BodyFraming::Length && !reply.gzip)
        expected = static_cast<std::size_t>(std::min<std::uint64_t>(reply.content_length, kReadLimit));
    ByteBuffer bytes(expected + 1);
    // Large pages for all of a buffer of known length; in one that may stop
    // anywhere only past its first 2 MiB, so that a small body keeps small
    // pages and a large one takes at most one large page it does not fill.
    const std::size_t small_pages = expected == kReadLimit ? kLargePageFrom : 0;
    if (expected > small_pages) platform::prefer_large_pages(bytes.data() + small_pages, expected - small_pages);

    text::Utf8Check utf8;
    while (bytes.size() < expected) {
        // Each piece is checked while it is still in the cache.
        auto got = source->read(bytes.room(), std::min(kBodyPiece, expected - bytes.size()));
        if (!got) return fail(std::move(got).error());
        if (got.value() == 0) break;
        bytes.commit(got.value());
        utf8.add(bytes.view());
    }
    if (bytes.size() > kMaxBodyBytes) return fail(IoError::text("response too big for into_string"));
    if (utf8.valid(bytes.view())) return bytes;
    const std::string lossy = text::utf8_lossy(bytes.view());
    ByteBuffer text(lossy.size() + 1);
    text.append(lossy);
    return text;
}

Result<std::string, IoError> http_read_body_string(HttpReply reply) {
    auto body = http_read_body(std::move(reply));
    if (!body) return fail(std::move(body).error());
    return std::string(body.value().view());
}

}  // namespace tov::transport
