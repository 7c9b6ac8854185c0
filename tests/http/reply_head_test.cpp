#include <gtest/gtest.h>

#include "http/http_test_support.hpp"

namespace tov::test {
namespace {

// Each header as the reply information lists it: "name=value" with a value,
// "name" alone without one.
std::vector<std::string> listing(const transport::HttpReply& r) {
    std::vector<std::string> out;
    for (const auto& name : transport::http_header_names(r)) {
        // The lookup finds the first line of that name, so two Set-Cookie lines both list as a=1.
        // If that first value cannot be given as text, the name stands alone, even when a later
        // line has a good value.
        auto v = transport::http_get_header(r.headers, name);
        out.push_back(v ? name + "=" + *v : name);
    }
    return out;
}

transport::HttpReply reply_for(std::string raw_head) {
    StandInDaemon d({reply_with(std::move(raw_head))});
    auto r = post(d.url());
    // ASSERT_TRUE cannot be used in a function that returns a value. After a failure the caller
    // gets an empty reply, so it must check sizes before indexing.
    EXPECT_TRUE(r) << r.error().display();
    return r ? std::move(r.value()) : transport::HttpReply{};
}

struct ListingCase {
    std::string_view head_lines;  // between the status line and the empty line
    std::vector<std::string> shown;
};

TEST(ReplyHead, HeaderListing) {
    // Values are trimmed, Unicode spaces included, before non-ASCII text is refused: U+00A0 v
    // U+3000 still shows v, while an accented letter leaves the name without a value. Folded lines
    // are dropped, not joined. A lower-case gzip or x-gzip removes both Content-Encoding and
    // Content-Length, since that length counts the packed bytes; GZIP in capitals keeps both.
    const ListingCase cases[] = {
        {"", {}},
        {"Set-Cookie: a=1\r\nSet-Cookie: b=2\r\n", {"set-cookie=a=1", "set-cookie=a=1"}},
        {"X-Id: 1\r\nx-id: 2\r\n", {"x-id=1", "x-id=1"}},
        {"Content-Type: text/plain\r\n", {"content-type=text/plain"}},
        {"Server: Caf\xC3\xA9\r\n", {"server"}},
        {"Server: \xE9\r\n", {"server"}},
        {"X-A: \x01\r\nX-A: ok\r\n", {"x-a", "x-a"}},
        {"X-B:   v  \r\n", {"x-b=v"}},
        {"X-T: a\tb\r\n", {"x-t=a\tb"}},
        {"X-U: \xC2\xA0v\xE3\x80\x80\r\n", {"x-u=v"}},
        {"X-Empty:\r\n", {"x-empty="}},
        {"ETag: \"abc\"\r\n", {"etag=\"abc\""}},
        {": v\r\n", {"=v"}},
        {"Bad Name: v\r\n", {}},
        {"A: 1\r\n folded\r\n\tfolded\r\n", {"a=1"}},
        {"JustAName\r\n", {"justaname"}},
        {"Content-Encoding: gzip\r\nContent-Length: 31\r\n", {}},
        {"Content-Encoding: GZIP\r\nContent-Length: 31\r\n", {"content-encoding=GZIP", "content-length=31"}},
        {"Content-Encoding: x-gzip\r\nX-K: 1\r\ncontent-length: 31\r\n", {"x-k=1"}},
    };
    for (const auto& c : cases) {
        // A body of unknown length: the listing is read before any body.
        auto r = reply_for("HTTP/1.1 200 OK\r\n" + std::string(c.head_lines) + "\r\n");
        EXPECT_EQ(listing(r), c.shown) << c.head_lines;
    }
}

struct StatusCase {
    std::string_view status_line;
    int status;
    std::string_view text;
};

TEST(ReplyHead, StatusCodeAndReason) {
    // The code may have a leading zero or a plus sign, so 099 and +99 both give 99. A 100 is
    // returned as the reply itself.
    const StatusCase cases[] = {
        {"HTTP/1.1 200 OK", 200, "OK"},
        {"HTTP/1.1 200", 200, ""},
        {"HTTP/1.1 200 ", 200, ""},
        {"HTTP/1.1 200   All fine  ", 200, "All fine"},
        {"HTTP/1.1 099 Low", 99, "Low"},
        {"HTTP/1.1 +99 Plus", 99, "Plus"},
        {"HTTP/1.0 204 No Content", 204, "No Content"},
        {"HTTP/9x9 201 Created", 201, "Created"},  // the seventh character is not checked
        {"HTTP/1.1 100 Continue", 100, "Continue"},
    };
    for (const auto& c : cases) {
        auto r = reply_for(std::string(c.status_line) + "\r\n\r\n");
        EXPECT_EQ(r.status, c.status) << c.status_line;
        EXPECT_EQ(transport::http_status_text(r), c.text) << c.status_line;
        EXPECT_EQ(r.status_line, c.status_line);
    }
}

TEST(ReplyHead, AcceptedHeads) {
    // Each is accepted: a non-ASCII header name is dropped, a line of
    // 102,400 bytes with a bare line feed is kept, a 307 to the POST is the
    // reply even with a location that could not be followed.
    const std::string_view cases[] = {
        "HTTP/1.1 200 OK\r\n\xC3\xA9: v\r\n\r\n",
        "HTTP/1.1 399 Odd\r\nLocation: /x\r\n\r\n",
        "HTTP/1.1 307 Temporary Redirect\r\nLocation: ftp://h/x\r\n\r\n",
    };
    for (auto head : cases) {
        StandInDaemon d({reply_with(std::string(head))});
        auto r = post(d.url());
        EXPECT_TRUE(r) << head << ": " << r.error().display();
    }
    // The 8 is the length of "X-Long: " and the 1 is the line feed: 8 + 102,391 + 1 = 102,400.
    const std::string line = "X-Long: " + std::string(102400 - 8 - 1, 'a');
    auto r = reply_for("HTTP/1.1 200 OK\r\n" + line + "\n\r\n");
    ASSERT_EQ(r.headers.size(), 1u);
    EXPECT_EQ(r.headers[0].line, line);
}

TEST(ReplyHead, BareLineFeedsEndLines) {
    auto r = reply_for("HTTP/1.1 200 OK\nA: 1\n\n");
    EXPECT_EQ(transport::http_status_text(r), "OK");
    EXPECT_EQ(listing(r), std::vector<std::string>{"a=1"});
}

TEST(ReplyHead, HundredHeadersAreKept) {
    std::string head = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 100; ++i) {
        head += "H" + std::to_string(i) + ": v\r\n";
        // Ten malformed lines are mixed in, so 110 are sent and 100 kept.
        if (i % 10 == 0) head += "Not A Header: skipped\r\n";
    }
    auto r = reply_for(head + "\r\n");
    EXPECT_EQ(r.headers.size(), 100u);
}

TEST(ReplyHead, LongestHeaderLineIsKept) {
    // 102,400 bytes with CR LF.
    std::string line = "X-Long: " + std::string(102400 - 8 - 2, 'a');
    auto r = reply_for("HTTP/1.1 200 OK\r\n" + line + "\r\n\r\n");
    ASSERT_EQ(r.headers.size(), 1u);
    EXPECT_EQ(r.headers[0].line, line);
}

}  // namespace
}  // namespace tov::test
