// The body read when the reply's bytes arrive in pieces of any size: the
// buffer sized once from the length or the limit, the UTF-8 check piece by
// piece, the chunk framing lines held to one limit. The same bytes give the
// same outcome however the connection cuts them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "harness/compress.hpp"
#include "transport/http_reply.hpp"
#include "transport/http_stream.hpp"

namespace tov::test {
namespace {

// A connection whose peer sent `bytes` and then closed, handing out at most
// `piece` bytes a read.
class PieceStream final : public transport::Stream {
public:
    PieceStream(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
    Result<std::size_t, transport::IoError> read_some(char* buf, std::size_t n, transport::Deadline) override {
        const std::size_t k = std::min({n, piece_, bytes_.size()});
        std::memcpy(buf, bytes_.data(), k);
        bytes_.remove_prefix(k);
        return k;
    }
    Result<void, transport::IoError> write_all(std::string_view, transport::Deadline) override { return {}; }

private:
    std::string_view bytes_;
    std::size_t piece_;
};

// The body, or "error: " and the read's failure text.
std::string outcome_in_pieces(std::string_view raw, std::size_t piece) {
    auto connection = std::make_unique<transport::BufferedStream>(std::make_unique<PieceStream>(raw, piece));
    auto head = transport::read_reply_head(std::move(connection), std::nullopt);
    if (!head) return "head error: " + head.error().display();
    auto body = transport::http_read_body(std::move(head).value());
    if (!body) return "error: " + body.error().display();
    return std::string(body.value().view());
}

constexpr std::size_t kPieces[] = {1, 2, 3, 7, 64, 4096, 65536, 1 << 20};

std::string gzip(std::string_view data) { return zlib_deflate(data, Z_BEST_SPEED, 16 + MAX_WBITS); }

std::string with_length(std::string_view body, std::string_view extra_header = "") {
    return "HTTP/1.1 200 OK\r\n" + std::string(extra_header) + "Content-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + std::string(body);
}

std::string one_chunk(std::string_view body, std::string_view extra_header = "") {
    char size[20];
    std::snprintf(size, sizeof size, "%zx", body.size());
    return "HTTP/1.1 200 OK\r\n" + std::string(extra_header) + "Transfer-Encoding: chunked\r\n\r\n" + size + "\r\n" +
           std::string(body) + "\r\n0\r\n\r\n";
}

struct PieceCase {
    std::string raw;      // the whole reply; the connection closes after it
    std::string outcome;  // the body, or "error: " and the failure text
};

TEST(ReplyBodyInPieces, EveryCutGivesTheSameOutcome) {
    const std::string text = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5";  // two-, three- and four-byte characters
    const PieceCase cases[] = {
        {with_length("hello world"), "hello world"},
        // A length shorter than what follows: the rest is never read.
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello world", "hello"},
        // A length longer than what came before the end.
        {"HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\nhello world",
         "error: response body closed before all bytes were read"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;a=b\r\nhello\r\n6\r\n world\r\n0\r\nT: 1\r\n\r\n",
         "hello world"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", "error: Error while decoding chunks"},
        {"HTTP/1.1 200 OK\r\n\r\n" + text, text},
        {with_length(text), text},
        {one_chunk(text), text},
        // Bytes that are no UTF-8, also where a piece ends inside them.
        {"HTTP/1.1 200 OK\r\n\r\na\xE2\x82" "b", "a\xEF\xBF\xBD" "b"},
        {"HTTP/1.1 200 OK\r\n\r\nend\xC3", "end\xEF\xBF\xBD"},
        {"HTTP/1.1 200 OK\r\n\r\n\xF0\x9F\x8E", "\xEF\xBF\xBD"},
        {with_length("\xED\xA0\x80x"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"},
        {with_length(gzip(text), "Content-Encoding: gzip\r\n"), text},
        {one_chunk(gzip(text), "Content-Encoding: gzip\r\n"), text},
        {"HTTP/1.1 204 No Content\r\nContent-Length: 3\r\n\r\nabc", ""},
    };
    for (const auto& c : cases)
        for (std::size_t piece : kPieces) EXPECT_EQ(outcome_in_pieces(c.raw, piece), c.outcome) << piece << ": " << c.raw;
}

TEST(ReplyBodyInPieces, ChunkLinesKeepTheHeadLineLimit) {
    // A size line of `length` bytes with its CR LF: the chunk size and an
    // extension that fills the rest.
    auto reply = [](std::size_t length) {
        return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;" + std::string(length - 4, 'x') +
               "\r\nhello\r\n0\r\n\r\n";
    };
    const PieceCase cases[] = {
        {reply(102400), "hello"},
        {reply(102401), "error: Error while decoding chunks"},
        {reply(120006), "error: Error while decoding chunks"},
    };
    for (const auto& c : cases)
        for (std::size_t piece : {std::size_t{1}, std::size_t{100}, std::size_t{4096}, std::size_t{65536}, std::size_t{1} << 20})
            EXPECT_EQ(outcome_in_pieces(c.raw, piece), c.outcome) << piece << ": " << c.raw.size();
}

TEST(ReplyBodyInPieces, LargeBodiesAcrossManyReads) {
    // 700,000 bytes: a two-byte character across each 256 KiB boundary, a
    // byte that is no UTF-8 at 500,000.
    std::string text(700000, 'a');
    for (std::size_t at : {std::size_t{262143}, std::size_t{524287}}) text.replace(at, 2, "\xC3\xA9");
    text[500000] = '\xFF';
    std::string expected = text.substr(0, 500000) + "\xEF\xBF\xBD" + text.substr(500001);
    for (const std::string& raw : {with_length(text), one_chunk(text), "HTTP/1.1 200 OK\r\n\r\n" + text,
                                   with_length(gzip(text), "Content-Encoding: gzip\r\n")}) {
        for (std::size_t piece : {std::size_t{1000}, std::size_t{65536}, std::size_t{1} << 20}) {
            const std::string got = outcome_in_pieces(raw, piece);
            EXPECT_EQ(got.size(), expected.size()) << piece << ": " << raw.substr(0, 60);
            EXPECT_TRUE(got == expected) << piece << ": " << raw.substr(0, 60);
        }
    }
}

TEST(ReplyBodyInPieces, LengthsBeyondTheLimit) {
    // The buffer is sized by the length only up to the limit: a length that
    // claims more than arrives, or more than any body may hold, takes no
    // more memory than the bytes that come.
    const std::size_t limit = 10485760;
    const std::string exact(limit, 'a');
    const std::string over(limit + 1, 'a');
    auto claiming = [](std::string_view length, std::string_view body) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::string(length) + "\r\n\r\n" + std::string(body);
    };
    const PieceCase cases[] = {
        {claiming("18446744073709551615", "short"), "error: response body closed before all bytes were read"},
        {claiming("20971520", exact), "error: response body closed before all bytes were read"},
        {claiming("20971520", over), "error: response too big for into_string"},
        {claiming("10485761", over), "error: response too big for into_string"},
    };
    for (const auto& c : cases)
        for (std::size_t piece : {std::size_t{65536}, std::size_t{1} << 20})
            EXPECT_EQ(outcome_in_pieces(c.raw, piece), c.outcome) << piece << ": " << c.raw.substr(0, 60);
    EXPECT_EQ(outcome_in_pieces(claiming("10485760", exact), 65536).size(), limit);
}

TEST(ReplyBodyInPieces, DecodedBodiesAtTheLimit) {
    // Of unknown length until they end: chunks, and gzip in chunks, whose
    // compressed bytes are far fewer than the decoded ones.
    const std::size_t limit = 10485760;
    const std::string exact(limit, 'a');
    const std::string over(limit + 1, 'a');
    const std::string gzip_header = "Content-Encoding: gzip\r\n";
    for (std::size_t piece : {std::size_t{1000}, std::size_t{65536}}) {
        EXPECT_EQ(outcome_in_pieces(one_chunk(gzip(exact), gzip_header), piece).size(), limit) << piece;
        EXPECT_EQ(outcome_in_pieces(one_chunk(gzip(over), gzip_header), piece), "error: response too big for into_string")
            << piece;
        EXPECT_EQ(outcome_in_pieces(with_length(gzip(over), gzip_header), piece), "error: response too big for into_string")
            << piece;
    }
    EXPECT_EQ(outcome_in_pieces(one_chunk(exact), 65536).size(), limit);
    EXPECT_EQ(outcome_in_pieces(one_chunk(over), 65536), "error: response too big for into_string");
}

}  // namespace
}  // namespace tov::test
