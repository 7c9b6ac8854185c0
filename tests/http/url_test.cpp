/*
 * Runs URL strings through parse_url and compares what comes back with the text expected for it.
 * outcome() folds success and failure into one string, so a table row can state either the
 * normalised URL or the name of an error. One table is parsed without a base, the other against a
 * single fixed base. The last two tests cover a base without a hierarchical path, and the separate
 * fields of a parsed URL.
 */
#include <gtest/gtest.h>

#include "transport/http_url.hpp"

namespace tov::transport {
namespace {

struct UrlCase {
    std::string_view input;
    std::string_view serialised;  // or "!" followed by the error name
};

// A null base parses the input as an absolute URL. The "!" marks a failure, so an error can't
// match a row that expects a URL.
std::string outcome(std::string_view input, const Url* base = nullptr) {
    auto u = parse_url(input, base);
    if (!u) return "!" + std::string(url_error_name(u.error()));
    return u->serialize();
}

constexpr UrlCase kAbsolute[] = {
    {"http://127.0.0.1:18425", "http://127.0.0.1:18425/"},
    {"HTTP://LocalHost:80", "http://localhost/"},
    {"https://example.com:443/a/../b/./c?x=1#f", "https://example.com/b/c?x=1#f"},
    {"http://[::1]:8080", "http://[::1]:8080/"},
    {"http://[0:0:0:0:0:0:0:1]", "http://[::1]/"},
    {"http://[2001:db8:0:0:1:0:0:1]/", "http://[2001:db8::1:0:0:1]/"},
    {"http://[::ffff:1.2.3.4]/", "http://[::ffff:102:304]/"},
    {"http://0x7f.1", "http://127.0.0.1/"},
    {"http://0177.0.0.1", "http://127.0.0.1/"},
    {"http://user:pa ss@h/", "http://user:pa%20ss@h/"},
    {"http://h/a b", "http://h/a%20b"},
    {"http://h:0018425", "http://h:18425/"},
    {"http://ex%41mple.com", "http://example.com/"},
    {"  http://h/\t x ", "http://h/%20x"},
    {"http://h/%2e%2E/x", "http://h/x"},
    {"http://h\\a\\b", "http://h/a/b"},
    {"http://h?q=a b'c", "http://h/?q=a%20b%27c"},
    {"test://host/x", "test://host/x"},
    {"test://Host:5/x'y", "test://Host:5/x'y"},
    {"mailto:a@b", "mailto:a@b"},
    {"http://b\xC3\xBC" "cher.de", "http://xn--bcher-kva.de/"},
    {"http://", "!EmptyHost"},
    {"http://user@/", "!EmptyHost"},
    {"http://h:99999", "!InvalidPort"},
    {"http://h:12a", "!InvalidPort"},
    {"http://1.2.3.256", "!InvalidIpv4Address"},
    {"http://1.2.3.4.5", "!InvalidIpv4Address"},
    {"http://[::1", "!InvalidIpv6Address"},
    {"http://[1:2::3::4]", "!InvalidIpv6Address"},
    {"http://a<b", "!InvalidDomainCharacter"},
    {"http://a%25b", "!InvalidDomainCharacter"},
    {"127.0.0.1:18425", "!RelativeUrlWithoutBase"},
    {"/x", "!RelativeUrlWithoutBase"},
};

TEST(UrlParse, AbsoluteInputs) {
    for (const auto& c : kAbsolute) EXPECT_EQ(outcome(c.input), c.serialised) << c.input;
}

// Against the base path /a/b a relative path replaces the last segment, so "x" gives /a/x and
// "../y" climbs to /y. "http:other" names the base's own scheme and is still resolved as relative.
constexpr UrlCase kRelative[] = {
    {"/x", "http://127.0.0.1:18425/x"},
    {"x", "http://127.0.0.1:18425/a/x"},
    {"../y?q", "http://127.0.0.1:18425/y?q"},
    {"//other:81/z", "http://other:81/z"},
    {"https://h/", "https://h/"},
    {"ftp://f/", "ftp://f/"},
    {"?q=1", "http://127.0.0.1:18425/a/b?q=1"},
    {"#frag", "http://127.0.0.1:18425/a/b#frag"},
    {"", "http://127.0.0.1:18425/a/b"},
    {"http:other", "http://127.0.0.1:18425/a/other"},
    {"http://h:bad/", "!InvalidPort"},
};

TEST(UrlParse, RelativeToBase) {
    auto base = parse_url("http://127.0.0.1:18425/a/b");
    // The rows below take the address of the parsed value, so a failed parse has to end the test
    // here.
    ASSERT_TRUE(base);
    for (const auto& c : kRelative) EXPECT_EQ(outcome(c.input, &base.value()), c.serialised) << c.input;
}

TEST(UrlParse, OpaqueBaseTakesOnlyFragments) {
    auto base = parse_url("mailto:x");
    ASSERT_TRUE(base);
    EXPECT_EQ(outcome("y", &base.value()), "!RelativeUrlWithCannotBeABaseBase");
    EXPECT_EQ(outcome("#f", &base.value()), "mailto:x#f");
}

TEST(UrlParse, PartsOfTheDaemonUrl) {
    auto u = parse_url("http://127.0.0.1:80");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->host, "127.0.0.1");
    // 80 is the default port of http and is therefore not stored; port_or_default() supplies it
    // again.
    EXPECT_FALSE(u->port);
    EXPECT_EQ(u->port_or_default(), 80);
    EXPECT_EQ(u->path_and_query(), "/");
    auto q = parse_url("http://h:18425/p?");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->port, 18425);
    EXPECT_EQ(q->path_and_query(), "/p");  // an empty query is not sent
}

}  // namespace
}  // namespace tov::transport
