// The daemon URL, the authorization and the HTTPS rule.
#include <gtest/gtest.h>

#include "config/authorization.hpp"
#include "config/daemon_url.hpp"
#include "harness/process.hpp"
#include "platform/files.hpp"
#include "run_failure.hpp"

namespace {

using namespace tov::config;
using tov::SecretString;

// ---- the URI reference ----------------------------------------------------------

struct UriCase {
    std::string_view text;
    bool ok;
    std::optional<std::string_view> scheme;
    std::optional<std::string_view> host;
    std::optional<std::uint16_t> port;
    bool credentials = false;
};

constexpr auto none = std::nullopt;

const UriCase kUriCases[] = {
    {"http://127.0.0.1:18425", true, "http", "127.0.0.1", 18425},
    {"https://example.com", true, "https", "example.com", none},
    {"HtTp://h:1", true, "http", "h", 1},
    {"HTTPS://h/path?q#f", true, "https", "h", none},
    {"ftp://h", true, "ftp", "h", none},
    {"FTP://h", true, "FTP", "h", none},
    {"127.0.0.1:18425", true, none, "127.0.0.1", 18425},
    {"localhost", true, none, "localhost", none},
    {"a", true, none, "a", none},
    {"/", true, none, none, none},
    {"/rpc?x=1#top", true, none, none, none},
    {"*", true, none, none, none},
    {"http://h:99999", true, "http", "h", none},
    {"http://h:abc", true, "http", "h", none},
    {"http://h:", true, "http", "h", none},
    {"http://:80", true, "http", "", 80},
    {"http://[::1]:8080", true, "http", "[::1]", 8080},
    {"http://[::1]", true, "http", "[::1]", none},
    {"http://u:p@h:5", true, "http", "h", 5, true},
    {"http://u%41:p%42@h", true, "http", "h", none, true},
    {"http://@h", true, "http", "h", none, false},
    {"", false, none, none, none},
    {"http://", false, none, none, none},
    {"http:///x", false, none, none, none},
    {"http://h:1:2", false, none, none, none},
    {"h:1/path", false, none, none, none},
    {"http://h/pa th", false, none, none, none},
    {"http://exa mple.com", false, none, none, none},
    {"http://h%41", false, none, none, none},
    {"http://u@", false, none, none, none},
    {"@", false, none, none, none},
    {"?", false, none, none, none},
    {"http://[::1", false, none, none, none},
    {"http://h\xc3\xa9", false, none, none, none},
    {"/caf\xc3\xa9", false, none, none, none},
};

TEST(ParseDaemonUri, Table) {
    for (const UriCase& c : kUriCases) {
        auto uri = parse_daemon_uri(c.text);
        ASSERT_EQ(uri.ok(), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(uri->scheme, c.scheme ? std::optional<std::string>(*c.scheme) : std::nullopt) << c.text;
        EXPECT_EQ(uri->host, c.host ? std::optional<std::string>(*c.host) : std::nullopt) << c.text;
        EXPECT_EQ(uri->port, c.port) << c.text;
        EXPECT_EQ(uri->has_credentials, c.credentials) << c.text;
    }
}

TEST(ParseDaemonUri, VeryLongTextIsRefused) {
    std::string text = "http://h/" + std::string(70000, 'a');
    EXPECT_FALSE(parse_daemon_uri(text).ok());
}

// ---- Base64 and the header value ----------------------------------------------------

struct Base64Case {
    std::string_view credential;
    std::string_view header;
};

constexpr Base64Case kBase64Cases[] = {
    {"", "Basic "},
    {"f", "Basic Zg=="},
    {"fo", "Basic Zm8="},
    {"foo", "Basic Zm9v"},
    {"foob", "Basic Zm9vYg=="},
    {"fooba", "Basic Zm9vYmE="},
    {"foobar", "Basic Zm9vYmFy"},
    {"user:pass", "Basic dXNlcjpwYXNz"},
    {"Aladdin:open sesame", "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
    {"my_username:Qm7tLx!#&Rbe*@", "Basic bXlfdXNlcm5hbWU6UW03dEx4ISMmUmJlKkA="},
    {":", "Basic Og=="},
    {"\xc3\xa9:\xff", "Basic w6k6/w=="},
};

TEST(MakeBasicAuthorization, Base64Vectors) {
    for (const Base64Case& c : kBase64Cases) {
        EXPECT_EQ(make_basic_authorization(SecretString(c.credential)).view(), c.header) << c.credential;
    }
}

// ---- the checks ---------------------------------------------------------------------

struct Outcome {
    std::string notes;
    std::string error;  // the whole error text, or empty
    std::optional<std::string> header;
    bool confirm = false;
};

Outcome check(std::string_view url, std::optional<std::string_view> authorization, bool confirm) {
    Outcome out;
    std::optional<SecretString> auth;
    if (authorization) auth.emplace(*authorization);
    tov::test::CapturedOutput notes;
    auto r = resolve_daemon_and_authorization(url, std::move(auth), confirm, nullptr, Notices(true, notes));
    out.notes = notes.err_text;
    if (!r) {
        EXPECT_EQ(r.error().exit_code(), 1);
        out.error = tov::test::shown(r.error());
        return out;
    }
    if (r->authorization) out.header = std::string(r->authorization->view());
    out.confirm = r->confirm_no_tls_auth;
    return out;
}

constexpr std::string_view kAssuming = "assuming [authorization] is a string, not a PATH\n";
constexpr std::string_view kLocal = "local/onion address detected, enabling [confirm_no_tls_auth]\n";
constexpr std::string_view kNoPort = "missing [tovarined] URL Port, defaulting to [18425]\n";
constexpr std::string_view kHttpsRule = "tovarine-cli error: [authorization] is enabled, but HTTPS is not\n";
constexpr std::string_view kUp = "Basic dTpw";  // u:p

struct CheckCase {
    std::string_view url;
    std::optional<std::string_view> authorization;
    bool confirm;
    std::string_view notes;
    std::string_view error;
    std::optional<std::string_view> header;
    bool confirm_out;
};

std::string cat(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (auto p : parts) s += p;
    return s;
}

const std::string kAssumingLocal = cat({kAssuming, kLocal});
const std::string kPortAssumingLocal = cat({kNoPort, kAssuming, kLocal});
const std::string kPortAssuming = cat({kNoPort, kAssuming});
const std::string kPathOnly = cat({"missing [tovarined] URL protocol, defaulting to [http]\n",
                                   "missing [tovarined] URL host, defaulting to [localhost]\n", kNoPort, kAssuming,
                                   kLocal});
const std::string kOnionNoScheme =
    cat({"missing [tovarined] URL protocol, defaulting to [http]\n", kNoPort, kAssuming, kLocal});
const std::string kNoScheme = cat({"missing [tovarined] URL protocol, defaulting to [http]\n", kAssuming});

const CheckCase kCheckCases[] = {
    // Local and onion daemons switch the confirm flag on.
    {"http://127.0.0.1:18425", "u:p", false, kAssumingLocal, "", kUp, true},
    {"http://localhost:1", "u:p", false, kAssumingLocal, "", kUp, true},
    {"http://abc.onion", "u:p", false, kPortAssumingLocal, "", kUp, true},
    {".onion", "u:p", false, kOnionNoScheme, "", kUp, true},
    {"http://127.0.0.1:18425", none, false, kLocal, "", none, true},
    // Any other host needs HTTPS or the confirm flag.
    {"http://example.com:80", "u:p", false, kAssuming, kHttpsRule, none, false},
    {"http://example.com:80", "u:p", true, kAssuming, "", kUp, true},
    {"https://example.com", "u:p", false, kPortAssuming, "", kUp, false},
    {"HTTPS://example.com:1", "u:p", false, kAssuming, "", kUp, false},
    {"http://example.com:80", none, false, "", "", none, false},
    // The comparisons are exact.
    {"http://LOCALHOST:1", "u:p", false, kAssuming, kHttpsRule, none, false},
    {"http://x.ONION:1", "u:p", false, kAssuming, kHttpsRule, none, false},
    {"http://127.0.0.2:1", "u:p", false, kAssuming, kHttpsRule, none, false},
    // A path alone takes the host localhost, which is local.
    {"/", "u:p", false, kPathOnly, "", kUp, true},
    {"example.com:8080", "u:p", false, kNoScheme, kHttpsRule, none, false},
    // The empty text means no authorization; so does an empty first line.
    {"http://example.com:1", "", false, kAssuming, "", none, false},
    // Relative names and absolute paths that are not there are the text itself.
    {"http://127.0.0.1:1", "relative-name", false, kAssuming,
     "tovarine-cli error: [authorization] field is not in `USERNAME:PASSWORD` format\n", none, false},
    {"http://127.0.0.1:1", "rel:ative", false, kAssumingLocal, "", "Basic cmVsOmF0aXZl", true},
    {"http://127.0.0.1:1", "/no/such/file:x", false, kAssumingLocal, "", "Basic L25vL3N1Y2gvZmlsZTp4", true},
    {"http://127.0.0.1:1", ":", false, kAssumingLocal, "", "Basic Og==", true},
    // The URL checks come first, in their order.
    {"", "u:p", false, "", "tovarine-cli error: invalid [tovarined] URL: \n", none, false},
    {"http://exa mple.com", none, false, "", "tovarine-cli error: invalid [tovarined] URL: http://exa mple.com\n", none,
     false},
    {"ftp://127.0.0.1", "u:p", false, "",
     "tovarine-cli error: invalid [tovarined] URL protocol: ftp, must be HTTP or HTTPS\n", none, false},
    {"Gopher://127.0.0.1", none, false, "",
     "tovarine-cli error: invalid [tovarined] URL protocol: Gopher, must be HTTP or HTTPS\n", none, false},
    // Credentials in the URL itself fall under the same rule and are never shown.
    {"http://u:secret@example.com:1", none, false, "", kHttpsRule, none, false},
    {"http://u:secret@example.com:1", none, true, "", "", none, true},
    {"https://u:secret@example.com:1", none, false, "", "", none, false},
    {"http://u:secret@127.0.0.1:1", none, false, kLocal, "", none, true},
    {"http://u:secret@exa mple.com", none, false, "",
     "tovarine-cli error: invalid [tovarined] URL: http://u:********@exa mple.com\n", none, false},
    // Not a URI to these checks, but the HTTP client reads user and SECRET.
    {"http:/user:SECRET@host", none, false, "",
     "tovarine-cli error: invalid [tovarined] URL: http:/user:********@host\n", none, false},
};

TEST(ResolveDaemonAndAuthorization, Table) {
    for (const CheckCase& c : kCheckCases) {
        Outcome o = check(c.url, c.authorization, c.confirm);
        std::string label = std::string(c.url) + " / " + std::string(c.authorization.value_or("(none)"));
        EXPECT_EQ(o.notes, c.notes) << label;
        EXPECT_EQ(o.error, c.error) << label;
        if (!c.error.empty()) continue;
        EXPECT_EQ(o.header, c.header ? std::optional<std::string>(*c.header) : std::nullopt) << label;
        EXPECT_EQ(o.confirm, c.confirm_out) << label;
    }
}

// ---- the authorization file -----------------------------------------------------------

struct FileCase {
    std::string_view name;
    std::string_view content;
    std::string_view error;  // after "tovarine-cli error: ", or empty
    std::optional<std::string_view> header;
};

const FileCase kFileCases[] = {
    {"crlf", "USER:PASS\r\n", "", "Basic VVNFUjpQQVNT"},
    {"lf and a second line", "u:p\nsecond line\n", "", kUp},
    {"no line end", "u:p", "", kUp},
    {"final carriage return stays", "u:p\r", "", "Basic dTpwDQ=="},
    {"first line empty", "\nu:p\n", "", none},
    {"first line a carriage return", "\r\nu:p\n", "", none},
    {"no colon", "user\n", "[authorization] field is not in `USERNAME:PASSWORD` format\n", none},
    {"empty", "", "[authorization] PATH file is empty\n", none},
    {"not utf-8", "u:\xff\n", "[authorization] PATH read error: invalid utf-8 sequence of 1 bytes from index 2\n",
     none},
};

TEST(AuthorizationFile, FirstLineIsTheCredential) {
    tov::test::TempDir dir;
    for (const FileCase& c : kFileCases) {
        std::string path = dir.join("credential");
        tov::test::write_file(path, c.content);
        Outcome o = check("http://127.0.0.1:18425", path, false);
        std::string reading = "reading file [" + path + "] for [authorization]\n";
        if (c.error.empty()) {
            EXPECT_EQ(o.error, "") << c.name;
            EXPECT_EQ(o.notes, reading + std::string(kLocal)) << c.name;
            EXPECT_EQ(o.header, c.header ? std::optional<std::string>(*c.header) : std::nullopt) << c.name;
        } else {
            EXPECT_EQ(o.notes, reading) << c.name;
            EXPECT_EQ(o.error, "tovarine-cli error: " + std::string(c.error)) << c.name;
        }
    }
}

TEST(AuthorizationFile, FolderGivesTheSystemsReadError) {
    tov::test::TempDir dir;
    Outcome o = check("http://127.0.0.1:18425", dir.path(), false);
    EXPECT_EQ(o.notes, "reading file [" + dir.path() + "] for [authorization]\n");
    EXPECT_EQ(o.error, "tovarine-cli error: [authorization] PATH read error: Is a directory (os error 21)\n");
}

TEST(AuthorizationFile, FileCredentialStillNeedsHttps) {
    tov::test::TempDir dir;
    std::string path = dir.join("credential");
    tov::test::write_file(path, "u:p\n");
    Outcome o = check("http://example.com:1", path, false);
    EXPECT_EQ(o.error, kHttpsRule);
}

}  // namespace
