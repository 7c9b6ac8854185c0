#include <gtest/gtest.h>

#include <cstdint>

#include "http/http_test_support.hpp"

namespace tov::test {
namespace {

using namespace std::chrono_literals;

// The text of a send that one scripted connection answers.
std::string failure_for(ConnectionScript script, std::shared_ptr<transport::HttpAgent> agent = make_agent()) {
    StandInDaemon d({std::move(script)});
    std::string text = send_error(d.url(), std::move(agent));
    // {url} stands for the daemon's serialised URL.
    const std::string url = d.url() + "/";
    for (std::size_t p; (p = text.find(url)) != std::string::npos;) text.replace(p, url.size(), "{url}");
    return text;
}

struct FailureCase {
    std::string raw;  // what the daemon answers; the connection then closes
    std::string_view text;
};

TEST(SendFailure, ReplyHeadRows) {
    const FailureCase cases[] = {
        {"", "{url}: Network Error: Unexpected EOF"},
        {"HTTP/1.1 200 OK",
         "{url}: Network Error: Header field didn't end with \\n: "
         "[72, 84, 84, 80, 47, 49, 46, 49, 32, 50, 48, 48, 32, 79, 75]"},
        {"HTTP/1.1 200 OK\r\nA: 1\r\n", "{url}: Network Error: Unexpected EOF"},
        {"HTTP/1.1 abc OK\r\n\r\n", "{url}: Bad Status: unable to parse status as u16 (abc)"},
        {"HTTP/1.1 -99 OK\r\n\r\n", "{url}: Bad Status: unable to parse status as u16 (-99)"},
        {"HTTP/1.1 20 OK\r\n\r\n", "{url}: Bad Status: Status code was wrong length"},
        {"HTTP/1.1 2000\r\n\r\n", "{url}: Bad Status: Status code was wrong length"},
        {"HTTP/1.1  200 OK\r\n\r\n", "{url}: Bad Status: Status code was wrong length"},
        {"HTTP/1.1 2x0 OK\r\n\r\n", "{url}: Bad Status: unable to parse status as u16 (2x0)"},
        {"HTTP/1.1 ++9 OK\r\n\r\n", "{url}: Bad Status: unable to parse status as u16 (++9)"},
        {"HTTP/2 200 OK\r\n\r\n", "{url}: Bad Status: HTTP version was wrong length"},
        {"HTTP/1.12 200 OK\r\n\r\n", "{url}: Bad Status: HTTP version was wrong length"},
        {"HTTP/1.1\r\n\r\n", "{url}: Bad Status: Wrong number of tokens in status line"},
        {"http/1.1 200 OK\r\n\r\n", "{url}: Bad Status: HTTP version did not start with HTTP/"},
        {"HTTP/1.1 200 OK\xFF\r\n\r\n", "{url}: Bad Status: Status line not ASCII"},
        {"HTTP/1.1 " + std::string(102400, 'a') + "\r\n\r\n", "{url}: Network Error: header field longer than 102400 bytes"},
        {"HTTP/1.1 200 OK\r\nX-Long: " + std::string(102400 - 8, 'a') + "\n\r\n",
         "{url}: Network Error: header field longer than 102400 bytes"},
        {"HTTP/1.1 400\r\n\r\n", "{url}: status code 400"},
        {"HTTP/1.1 999 Odd\r\n\r\n", "{url}: status code 999"},
        {"HTTP/1.1+200\r\n\r\n", "{url}: Bad Status: Wrong number of tokens in status line"},
        {"HTTX/1.1 200 OK\r\n\r\n", "{url}: Bad Status: HTTP version did not start with HTTP/"},
        {"HTTP/a.1 200 OK\r\n\r\n", "{url}: Bad Status: HTTP version did not match format"},
        {"HTTP/1.1 200 \xC3\xA9\r\n\r\n", "{url}: Bad Status: Status line not ASCII"},
        {"HTTP/1.1 200 OK\r\nX-Long: " + std::string(102400 - 8 - 1, 'a') + "\r\n\r\n",
         "{url}: Network Error: header field longer than 102400 bytes"},
        {"HTTP/1.1 401 Unauthorized\r\nContent-Length: 5\r\n\r\nnope!", "{url}: status code 401"},
        {"HTTP/1.1 500 Internal Server Error\r\n\r\n", "{url}: status code 500"},
        {"HTTP/1.1 302 Found\r\nLocation: ftp://h/x\r\n\r\n", "{url}: Unknown Scheme: unknown scheme 'ftp'"},
        {"HTTP/1.1 302 Found\r\nLocation: test://h/x\r\n\r\n", "{url}: Unknown Scheme: unknown scheme test"},
        {"HTTP/1.1 302 Found\r\nLocation: http://h:99999/\r\n\r\n",
         "{url}: Bad URL: Bad redirection: http://h:99999/: invalid port number"},
        {"HTTP/1.1 302 Found\r\nLocation: http://[::1\r\n\r\n", "{url}: Bad URL: Bad redirection: http://[::1: invalid IPv6 address"},
        {"HTTP/1.1 302 Found\r\nLocation: http://\r\n\r\n", "{url}: Bad URL: Bad redirection: http://: empty host"},
        {"HTTP/1.1 303 See Other\r\nLOCATION: ftp://h/x\r\n\r\n", "{url}: Unknown Scheme: unknown scheme 'ftp'"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure_for(reply_with(c.raw)), c.text) << c.raw.substr(0, 40);
}

TEST(SendFailure, StatusCodeTextNeverDrivesTheTerminal) {
    // Control characters of the daemon's status code are shown escaped, as
    // in the reason phrase of the reply information; a tab stays.
    const FailureCase cases[] = {
        {"HTTP/1.1 \x1b[J OK\r\n\r\n", "{url}: Bad Status: unable to parse status as u16 (\\u001b[J)"},
        {"HTTP/1.1 2\x7f" "0 OK\r\n\r\n", "{url}: Bad Status: unable to parse status as u16 (2\\u007f0)"},
        {"HTTP/1.1 \x01\x02\x03 OK\r\n\r\n", "{url}: Bad Status: unable to parse status as u16 (\\u0001\\u0002\\u0003)"},
        {"HTTP/1.1 2\r0 OK\r\n\r\n", "{url}: Bad Status: unable to parse status as u16 (2\\u000d0)"},
        {"HTTP/1.1 \t20 OK\r\n\r\n", "{url}: Bad Status: unable to parse status as u16 (\t20)"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure_for(reply_with(c.raw)), c.text) << c.raw;
}

TEST(SendFailure, MoreThanHundredHeaders) {
    std::string head = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 101; ++i) head += "H" + std::to_string(i) + ": v\r\n";
    EXPECT_EQ(failure_for(reply_with(head + "\r\n")), "{url}: Bad Header: more than 100 header fields in response");
}

TEST(SendFailure, ResetWhileReadingTheStatusLine) {
    EXPECT_EQ(failure_for({Step::read_request(), Step::reset()}),
              "{url}: Network Error: Network Error: Error encountered in the status line: "
              "Connection reset by peer (os error 104)");
}

TEST(SendFailure, ResetWhileReadingAHeader) {
    EXPECT_EQ(failure_for({Step::read_request(), Step::send("HTTP/1.1 200 OK\r\n"), Step::wait(50ms), Step::reset()}),
              "{url}: Network Error: Network Error: Error encountered in a header: "
              "Connection reset by peer (os error 104)");
}

// The daemon resets the connection without reading: writing the request
// fails, and the write error is the source. The body is far larger than
// the socket buffers, so the write cannot finish before the reset.
TEST(SendFailure, ResetWhileWritingTheRequest) {
    // The pause lets the connection be set up and the write begin, so that
    // the reset meets the write and not the connection attempt.
    StandInDaemon d({{Step::wait(std::chrono::milliseconds(200)), Step::reset()}});
    const std::string body(32 << 20, 'x');
    auto r = post(d.url(), body);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), d.url() + "/: Network Error: Connection reset by peer (os error 104)");
}

TEST(SendFailure, TimeLimitWhileWaitingForTheHead) {
    auto agent = make_agent(transport::TimeLimit{0, 200'000'000});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(failure_for({Step::read_request(), Step::hang()}, agent),
              "{url}: Network Error: Network Error: Error encountered in the status line: "
              "Connection timed out (os error 110)");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
}

TEST(SendFailure, StatusErrorAfterRedirectNamesTheFirstUrl) {
    StandInDaemon d;
    d.add(reply_with(raw_reply("HTTP/1.1 301 Moved Permanently", {"Location: /x"}, "")));
    d.add(reply_with(raw_reply("HTTP/1.1 404 Not Found", {}, "gone")));
    EXPECT_EQ(send_error(d.url()), d.url() + "/x: status code 404 (redirected from " + d.url() + "/)");
}

TEST(SendFailure, FifthRedirectReply) {
    StandInDaemon d;
    for (int i = 1; i <= 5; ++i)
        d.add(reply_with(raw_reply("HTTP/1.1 302 Found", {"Location: /r" + std::to_string(i)}, "")));
    EXPECT_EQ(send_error(d.url()), d.url() + "/: Too Many Redirects: reached max redirects (5)");
    EXPECT_EQ(d.requests().size(), 5u);
}

TEST(SendFailure, FifthRedirectReplyWithoutLocationToo) {
    StandInDaemon d;
    for (int i = 1; i <= 4; ++i)
        d.add(reply_with(raw_reply("HTTP/1.1 302 Found", {"Location: /r" + std::to_string(i)}, "")));
    d.add(reply_with(raw_reply("HTTP/1.1 302 Found", {}, "")));
    EXPECT_EQ(send_error(d.url()), d.url() + "/: Too Many Redirects: reached max redirects (5)");
}

TEST(SendFailure, NothingListens) {
    const std::string url = "http://127.0.0.1:" + std::to_string(closed_port());
    EXPECT_EQ(send_error(url), url + "/: Connection Failed: Connect error: Connection refused (os error 111)");
}

TEST(SendFailure, UnknownHostName) {
    // The resolver's own text and code follow; they depend on the system.
    const std::string text = send_error("http://nonexistent.invalid:18425");
    EXPECT_EQ(text.rfind("http://nonexistent.invalid:18425/: Dns Failed: resolve dns name 'nonexistent.invalid:18425': ", 0), 0u)
        << text;
    EXPECT_NE(text.find(" (os error "), std::string::npos) << text;
    EXPECT_EQ(text.back(), ')');
}

TEST(SendFailure, ConnectionSetUpLimit) {
    SilentListener silent;
    auto agent = make_agent(transport::TimeLimit{0, 100'000'000});
    agent->connect_limit = 300ms;  // stands for the 30 seconds
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(send_error(silent.url(), agent), silent.url() + "/: Connection Failed: Connect error: connection timed out");
    // The shorter time limit does not cut the attempt short.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
}

TEST(SendFailure, FoundBeforeAnyConnection) {
    struct Case {
        std::string url;
        std::vector<std::pair<std::string, std::string>> headers;
        std::optional<transport::TimeLimit> timeout;
        std::string_view text;
    };
    const Case cases[] = {
        {"http://", {}, {}, "Bad URL: failed to parse URL: EmptyHost: empty host"},
        {"http://h:70000", {}, {}, "Bad URL: failed to parse URL: InvalidPort: invalid port number"},
        {"/rpc", {}, {}, "Bad URL: failed to parse URL: RelativeUrlWithoutBase: relative URL without a base"},
        {"http://h", {{"Bad Name", "v"}}, {}, "Bad Header: invalid header 'Bad Name: v'"},
        {"http://h", {{"", "v"}}, {}, "Bad Header: invalid header ': v'"},
        {"http://h", {{"X-A", "a\nb"}}, {}, "Bad Header: invalid header 'X-A: a\nb'"},
        {"http://h", {{"X-A", "caf\xC3\xA9"}}, {}, "Bad Header: invalid header 'X-A: caf\xC3\xA9'"},
        {"http://h", {{"X-A", "\xFF"}}, {}, "Bad Header: invalid header 'X-A: \xEF\xBF\xBD'"},
        {"http://127.0.0.1:1", {}, transport::TimeLimit{UINT64_MAX, 0}, "Network Error: Request deadline overflowed"},
    };
    for (const auto& c : cases) {
        auto req = transport::http_post(make_agent(c.timeout), c.url);
        for (const auto& [n, v] : c.headers) transport::http_set_header(req, n, v);
        auto r = transport::http_send(std::move(req), "{}");
        ASSERT_FALSE(r) << c.url;
        EXPECT_EQ(r.error().display(), c.text);
    }
}

TEST(SendFailure, ScriptedRequestNeverReachesTheNetwork) {
    StandInDaemon d({reply_with(raw_reply("HTTP/1.1 200 OK", {}, "{}"))});
    auto req = transport::http_post(make_agent(), d.url());
    transport::http_set_header(req, "Bad Name", "v");
    ASSERT_FALSE(transport::http_send(std::move(req), "{}"));
    // A connection the refused request had made would stand before this
    // one in the daemon's accept queue, and take its script.
    EXPECT_EQ(body_of(d.url()), "{}");
    EXPECT_EQ(d.connections(), 1u);
    EXPECT_EQ(d.requests().size(), 1u);
}

}  // namespace
}  // namespace tov::test
