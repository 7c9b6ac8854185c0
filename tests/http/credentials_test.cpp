// The one mask for credentials: a password is hidden exactly where the
// client's own readers find it, in URLs and in proxy texts.
#include <gtest/gtest.h>

#include "transport/credentials.hpp"
#include "transport/http_url.hpp"

namespace tov::transport {
namespace {

struct MaskCase {
    std::string_view text;
    std::string_view shown;
};

constexpr MaskCase kUrlCases[] = {
    {"http://u:secret@h:1/x", "http://u:********@h:1/x"},
    {"http://u:se:cr@et@h", "http://u:********@h"},
    {"http://u:p@h/x@y", "http://u:********@h/x@y"},
    {"HTTPS://u:p@h", "HTTPS://u:********@h"},
    {"http://:p@h", "http://:********@h"},
    {"socks5://u:p@127.0.0.1:9050", "socks5://u:********@127.0.0.1:9050"},
    // Special schemes take any run of slashes and backslashes, or none.
    {"http:/user:SECRET@host", "http:/user:********@host"},
    {"http:user:SECRET@host", "http:user:********@host"},
    {"http:\\\\user:SECRET@host", "http:\\\\user:********@host"},
    // Blanks around the text and tabs inside it are not the parser's input;
    // a tab within the password is hidden with it.
    {" http://u:p\t1@h ", " http://u:********@h "},
    // The password was read before the host failed.
    {"http://u:secret@exa mple.com", "http://u:********@exa mple.com"},
    {"http://u:p@", "http://u:********@"},
    // No password as the parser reads these.
    {"http://u@h", "http://u@h"},
    {"http://u:@h", "http://u:@h"},
    {"http://h/a:b@c", "http://h/a:b@c"},
    {"http://u:pa/ss@h", "http://u:pa/ss@h"},
    {"u:secret@h", "u:secret@h"},
    {"mailto:u:p@h", "mailto:u:p@h"},
    {"http://127.0.0.1:18425", "http://127.0.0.1:18425"},
    {"", ""},
};

TEST(MaskCredentials, Urls) {
    for (const MaskCase& c : kUrlCases) {
        EXPECT_EQ(mask_credentials(c.text, CredentialSyntax::url), c.shown) << c.text;
    }
}

// What comes out reads back with the mask as its password, the user and
// the host untouched.
TEST(MaskCredentials, MaskedUrlReadsBackWithTheMask) {
    auto url = parse_url(mask_credentials("http://alice:s3cret@example.com:8080/p", CredentialSyntax::url));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->username, "alice");
    EXPECT_EQ(url->password, kCredentialMask);
    EXPECT_EQ(url->host, "example.com");
}

constexpr MaskCase kProxyCases[] = {
    {"socks5://user:secret@127.0.0.1:1080", "socks5://user:********@127.0.0.1:1080"},
    // The proxy syntax is not the URL's: no scheme means HTTP, the password
    // runs to the last "@" whatever it holds, and an empty one is one too.
    {"user:pa/ss@127.0.0.1:3128", "user:********@127.0.0.1:3128"},
    {"socks5://u:p:w@x@h:1", "socks5://u:********@h:1"},
    {"socks5://u:a/b?c#d@h:1", "socks5://u:********@h:1"},
    {"socks5://user:@h:1", "socks5://user:********@h:1"},
    {"socks5://u:p@h:1///", "socks5://u:********@h:1///"},
    {"http:/u:p@h", "http:********@h"},
    {"socks5://user@h:1", "socks5://user@h:1"},
    {"http://proxy:3128", "http://proxy:3128"},
};

TEST(MaskCredentials, ProxyTexts) {
    for (const MaskCase& c : kProxyCases) {
        EXPECT_EQ(mask_credentials(c.text, CredentialSyntax::proxy), c.shown) << c.text;
    }
}

constexpr MaskCase kDisplayCases[] = {
    {"http://user:s3cret@127.0.0.1:1", "http://user:********@127.0.0.1:1/"},
    {"http://us%65r:p%40ss@h/x?q#f", "http://us%65r:********@h/x?q#f"},
    {"http://u:@h", "http://u@h/"},
    {"http://h/a:b@c", "http://h/a:b@c"},
};

TEST(MaskCredentials, UrlDisplayForm) {
    for (const MaskCase& c : kDisplayCases) {
        auto url = parse_url(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->serialize_for_display(), c.shown) << c.text;
    }
}

}  // namespace
}  // namespace tov::transport
