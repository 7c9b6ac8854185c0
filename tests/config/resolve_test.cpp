// Resolution of the merged configuration: ids, proxies, time limits,
// defaults with their notices, and the order of everything printed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "config/config.hpp"
#include "config/config_file.hpp"
#include "config/config_template.hpp"
#include "config/run_config.hpp"
#include "harness/captured_output.hpp"
#include "harness/process.hpp"
#include "platform/files.hpp"
#include "platform/platform.hpp"
#include "run_failure.hpp"
#include "user_home.hpp"

namespace {

using namespace tov::config;
using tov::Id;
using tov::transport::ProxyProtocol;
using tov::transport::TimeLimit;
using tov::transport::parse_proxy;

// ---- ids ------------------------------------------------------------------

struct IdCase {
    // Passed to parse_id_text exactly as written, since spaces and signs decide the outcome.
    std::string_view text;
    Id expected;
};

// A text becomes a number when it is digits with at most one leading plus and the value fits in 64
// unsigned bits. Leading zeros do not count against that range: "+018446744073709551615" is still
// the largest number, while 18446744073709551616 is one too many and stays text. A minus, a space,
// a second plus or a lone plus also leaves the text as a string. Null is recognised in three
// spellings, and "nULL" is not one of them.
const IdCase kIdCases[] = {
    {"42", Id::num(42)},
    {"+42", Id::num(42)},
    {"00042", Id::num(42)},
    {"0", Id::num(0)},
    {"18446744073709551615", Id::num(18446744073709551615u)},
    {"+018446744073709551615", Id::num(18446744073709551615u)},
    {"18446744073709551616", Id::str("18446744073709551616")},
    {"-1", Id::str("-1")},
    {"4 2", Id::str("4 2")},
    {" 42", Id::str(" 42")},
    {"42 ", Id::str("42 ")},
    {"++42", Id::str("++42")},
    {"+", Id::str("+")},
    {"", Id::str("")},
    {"null", Id::null()},
    {"Null", Id::null()},
    {"NULL", Id::null()},
    {"nULL", Id::str("nULL")},
    {"nuLL", Id::str("nuLL")},
    {"tovarine-cli", Id::str("tovarine-cli")},
};

TEST(ParseIdText, Table) {
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it; the text is
    // streamed to tell which row failed.
    for (const IdCase& c : kIdCases) EXPECT_EQ(parse_id_text(std::string(c.text)), c.expected) << c.text;
}

// ---- proxies ----------------------------------------------------------------

struct ProxyCase {
    std::string_view text;
    // False means parse_proxy refuses the text; the fields below are then fillers that the test
    // does not compare.
    bool ok;
    ProxyProtocol protocol;
    std::string_view server;
    std::uint32_t port;
    std::optional<std::string_view> user;
    std::optional<std::string_view> password;
};

using P = ProxyProtocol;
// The deduced type is std::nullopt_t, so the one name fits the string views here and the time
// limits and file texts of later tables.
constexpr auto none = std::nullopt;

// The scheme is matched by exact case, and a text without "://" is taken as HTTP; "socks" counts
// as SOCKS5. A port that is missing, not a number or above 4294967295 falls back to 8080 without
// an error, so "h:4294967296" still parses. Trailing slashes are dropped, but the one inside
// "h/path" stays in the server. Credentials end at the last @ and split at their first colon:
// "u:p:w@x@h:1" gives user "u", password "p:w@x" and server "h". Credentials without a colon are
// refused.
const ProxyCase kProxyCases[] = {
    {"socks5://127.0.0.1:9050", true, P::SOCKS5, "127.0.0.1", 9050, none, none},
    {"127.0.0.1:9050", true, P::HTTP, "127.0.0.1", 9050, none, none},
    {"socks5://127.0.0.1", true, P::SOCKS5, "127.0.0.1", 8080, none, none},
    {"socks5://127.0.0.1:9050///", true, P::SOCKS5, "127.0.0.1", 9050, none, none},
    {"http://h:1", true, P::HTTP, "h", 1, none, none},
    {"socks4://h:2", true, P::SOCKS4, "h", 2, none, none},
    {"socks4a://h:3", true, P::SOCKS4A, "h", 3, none, none},
    {"socks://h:4", true, P::SOCKS5, "h", 4, none, none},
    {"socks5h://127.0.0.1:9050", false, P::HTTP, "", 0, none, none},
    {"SOCKS5://127.0.0.1:9050", false, P::HTTP, "", 0, none, none},
    {"HTTP://h:1", false, P::HTTP, "", 0, none, none},
    {"://h:1", false, P::HTTP, "", 0, none, none},
    {"socks5://user@h:1", false, P::HTTP, "", 0, none, none},
    {"socks5://user:@h:1", true, P::SOCKS5, "h", 1, "user", ""},
    {"socks5://:@h:1", true, P::SOCKS5, "h", 1, "", ""},
    {"socks5://u:p:w@x@h:1", true, P::SOCKS5, "h", 1, "u", "p:w@x"},
    {"h:letters", true, P::HTTP, "h", 8080, none, none},
    {"h:", true, P::HTTP, "h", 8080, none, none},
    {"h:1:2", true, P::HTTP, "h", 1, none, none},
    {"h:4294967295", true, P::HTTP, "h", 4294967295u, none, none},
    {"h:4294967296", true, P::HTTP, "h", 8080, none, none},
    {"h:+7", true, P::HTTP, "h", 7, none, none},
    {":9", true, P::HTTP, "", 9, none, none},
    {"/", true, P::HTTP, "", 8080, none, none},
    {"///", true, P::HTTP, "", 8080, none, none},
    {"h/path", true, P::HTTP, "h/path", 8080, none, none},
};

TEST(ParseProxy, Table) {
    for (const ProxyCase& c : kProxyCases) {
        auto parsed = parse_proxy(c.text);
        // ASSERT, because the lines below read either the error or the value, and an unexpected
        // outcome would make them read the one that is not there.
        ASSERT_EQ(parsed.ok(), c.ok) << c.text;
        if (!c.ok) {
            // An unknown scheme and credentials without a colon give the same message, so the text
            // does not tell the causes apart.
            EXPECT_EQ(parsed.error().message, "Malformed proxy") << c.text;
            continue;
        }
        EXPECT_EQ(parsed->protocol, c.protocol) << c.text;
        EXPECT_EQ(parsed->server, c.server) << c.text;
        EXPECT_EQ(parsed->port, c.port) << c.text;
        // The view in the row is turned into an optional string to match the parsed field. Staying
        // within optionals keeps an absent user distinct from an empty one.
        EXPECT_EQ(parsed->user, c.user ? std::optional<std::string>(*c.user) : std::nullopt) << c.text;
        EXPECT_EQ(parsed->password, c.password ? std::optional<std::string>(*c.password) : std::nullopt) << c.text;
    }
}

// ---- time limits --------------------------------------------------------------

struct TimeLimitCase {
    double seconds;
    TimeLimit expected;
};

// Rounding is on the exact binary value. 0x1p-10 is 976562.5 ns and goes down to the even 976562;
// 0x3p-10 is 2929687.5 ns and goes up to the even 2929688. 0x1p-30 is about 0.93 ns and becomes 1,
// 0x1p-31 about 0.47 ns and becomes 0. 0x1p64 - 2048 is the largest double below 2^64, so it is
// the last value whose seconds still fit.
const TimeLimitCase kTimeLimitCases[] = {
    {2.5, {2, 500'000'000}},
    {5, {5, 0}},
    {0.1, {0, 100'000'000}},
    {10.111, {10, 111'000'000}},
    {1e-9, {0, 1}},
    {0.0000000001, {0, 0}},
    {4.9e-324, {0, 0}},
    // Exact ties go to the even nanosecond.
    {0x1p-10, {0, 976'562}},
    {0x3p-10, {0, 2'929'688}},
    {0x1p-30, {0, 1}},
    {0x1p-31, {0, 0}},
    {1e9, {1'000'000'000, 0}},
    {0x1p64 - 2048, {18446744073709549568u, 0}},
    {1.9999999999999998, {2, 0}},  // 1.99999999999999977... s: the carry reaches the seconds
    {4503599627370495.5, {4503599627370495, 500'000'000}},
};

TEST(TimeLimitFromSeconds, RoundsToTheNearestNanosecond) {
    for (const TimeLimitCase& c : kTimeLimitCases) {
        TimeLimit d = time_limit_from_seconds(c.seconds);
        // Seconds and nanoseconds are compared apart, so a lost carry shows as a wrong part:
        // 1.9999999999999998 must not leave 1 second with 1'000'000'000 nanoseconds.
        EXPECT_EQ(d.secs, c.expected.secs) << c.seconds;
        EXPECT_EQ(d.nanos, c.expected.nanos) << c.seconds;
    }
}

// Starts from the template values, so the time limit is what varies between rows and the other
// settings resolve without an error.
ConfigBuilder with_timeout(double t) {
    ConfigBuilder b = make_default_config_builder();
    b.timeout = t;
    return b;
}

struct TimeoutCase {
    double seconds;
    std::string_view error;  // empty: resolves
    // None beside an empty error means no limit at all, which is not the same as a limit of zero
    // nanoseconds.
    std::optional<TimeLimit> timeout;
    bool notice;  // the "missing config [timeout]" notice
};

// Zero of either sign means no limit and is noted like a missing setting. 1e-10 is above zero, so
// it stays a limit even though it rounds to {0, 0}, and no notice appears. Minus infinity is
// reported as negative, NaN has its own message because it compares false with any bound, and 2^64
// is the first value too large. Numbers in messages are written without an exponent: 2^64 shows
// its shortest digits padded with zeros, 18446744073709552000.
const TimeoutCase kTimeoutCases[] = {
    {0.0, "", none, true},
    {-0.0, "", none, true},
    {0.0000000001, "", TimeLimit{0, 0}, false},
    {2.5, "", TimeLimit{2, 500'000'000}, false},
    {-0.5, "tovarine-cli error: [timeout] must not be negative: -0.5\n", none, false},
    {-1, "tovarine-cli error: [timeout] must not be negative: -1\n", none, false},
    {-0.0000001, "tovarine-cli error: [timeout] must not be negative: -0.0000001\n", none, false},
    {-std::numeric_limits<double>::infinity(), "tovarine-cli error: [timeout] must not be negative: -inf\n", none,
     false},
    {std::numeric_limits<double>::infinity(),
     "tovarine-cli error: [timeout] must be less than 18446744073709551616 seconds: inf\n", none, false},
    {0x1p64,
     "tovarine-cli error: [timeout] must be less than 18446744073709551616 seconds: 18446744073709552000\n", none,
     false},
    {std::numeric_limits<double>::quiet_NaN(), "tovarine-cli error: [timeout] must be a number: NaN\n", none, false},
};

TEST(ResolveConfig, TimeLimit) {
    for (const TimeoutCase& c : kTimeoutCases) {
        // A new capture for each row, so notices of earlier rows cannot satisfy the search below.
        tov::test::CapturedOutput notes;
        auto config = resolve_config(with_timeout(c.seconds), Notices(true, notes));
        if (!c.error.empty()) {
            ASSERT_FALSE(config.ok()) << c.seconds;
            EXPECT_EQ(config.error().exit_code(), 1);
            EXPECT_EQ(tov::test::shown(config.error()), c.error) << c.seconds;
            // Debug is on, so an empty capture shows that the time limit was refused before a
            // notice went out.
            EXPECT_EQ(notes.err_text, "") << c.seconds;
            continue;
        }
        // The streamed text is evaluated on failure alone, so error() is not called on a result
        // that holds a value.
        ASSERT_TRUE(config.ok()) << c.seconds << ": " << tov::test::shown(config.error());
        EXPECT_EQ(config->timeout, c.timeout) << c.seconds;
        // Searched for rather than compared whole, because the template values also bring the
        // authorization and local address notices.
        EXPECT_EQ(notes.err_text.find("missing config [timeout], using default [None]\n") != std::string::npos,
                  c.notice)
            << c.seconds;
    }
}

// ---- merging ------------------------------------------------------------------

TEST(MergeConfigBuilders, CommandLineFieldsReplaceFileFields) {
    ConfigBuilder file = make_default_config_builder();
    file.timeout = 5;
    // Neither side has a proxy now, which lets the test see that merging leaves such a field
    // absent instead of filling in a default.
    file.proxy.reset();
    ConfigBuilder line;
    // Zero is a set value. The merge has to go by presence, because a test for a nonzero value
    // would let the file's 5 through.
    line.timeout = 0;
    line.confirm_no_tls_auth = true;
    line.authorization.emplace("u:p");
    ConfigBuilder merged = merge_config_builders(std::move(file), std::move(line));
    // Compared as an optional, so that a field that is absent fails here instead of passing for
    // zero.
    EXPECT_EQ(merged.timeout, std::optional<double>(0));
    EXPECT_EQ(merged.confirm_no_tls_auth, std::optional<bool>(true));
    ASSERT_TRUE(merged.authorization.has_value());
    EXPECT_EQ(merged.authorization->view(), "u:p");
    // The command line left this field and the id unset, so both come through from the file side.
    EXPECT_EQ(merged.rarodozad, std::optional<std::string>("http://127.0.0.1:18425"));
    EXPECT_EQ(merged.proxy, std::nullopt);
    EXPECT_EQ(merged.id, std::optional<std::string>("tovarine-cli"));

    // A command-line time limit of 0 over the file's 5 gives no time limit,
    // and the notice says so.
    tov::test::CapturedOutput notes;
    // The merged builder is given away here, so the checks on its fields have to come before this
    // line.
    auto config = resolve_config(std::move(merged), Notices(true, notes));
    ASSERT_TRUE(config.ok()) << tov::test::shown(config.error());
    EXPECT_EQ(config->timeout, std::nullopt);
    EXPECT_NE(notes.err_text.find("missing config [timeout], using default [None]\n"), std::string::npos);
}

TEST(MergeConfigBuilders, NoCommandLineLeavesTheFileUnchanged) {
    ConfigBuilder file;
    file.id = "7";
    // The absent command line is a nullopt, not an empty builder; the result for the file is to
    // leave it as it was.
    ConfigBuilder merged = merge_config_builders(std::move(file), std::nullopt);
    EXPECT_EQ(merged.id, std::optional<std::string>("7"));
    // Tests presence, not values. Defaults are filled in later by resolve_config, and a merge that
    // did it here would silence the notices about missing settings.
    EXPECT_FALSE(merged.rarodozad || merged.timeout || merged.proxy || merged.authorization ||
                 merged.confirm_no_tls_auth);
}

// ---- defaults and the order of the notices --------------------------------------

TEST(ResolveConfig, TemplateValuesGiveThreeNoticesAndTheDefaults) {
    tov::test::CapturedOutput notes;
    auto config = resolve_config(make_default_config_builder(), Notices(true, notes));
    ASSERT_TRUE(config.ok()) << tov::test::shown(config.error());
    // Values that are present can still bring notices: a timeout of 0 reads as missing, and the
    // empty authorization is noted as a string. The empty proxy brings none, unlike an absent one.
    // The whole text is compared, so an extra line or another order fails.
    EXPECT_EQ(notes.err_text,
              "missing config [timeout], using default [None]\n"
              "assuming [authorization] is a string, not a PATH\n"
              "local/onion address detected, enabling [confirm_no_tls_auth]\n");
    EXPECT_EQ(config->rarodozad, "http://127.0.0.1:18425");
    EXPECT_EQ(config->timeout, std::nullopt);
    EXPECT_EQ(config->id, Id::str("tovarine-cli"));
    // The notice about [authorization] does not mean one is in force: the empty string still
    // resolves to no authorization.
    EXPECT_FALSE(config->authorization.has_value());
    EXPECT_FALSE(config->proxy.has_value());
    // The template says false; the loopback address in the default URL is what turns it on.
    EXPECT_TRUE(config->confirm_no_tls_auth);
}

TEST(ResolveConfig, EmptyConfigurationPrintsEveryDefaultInOrder) {
    tov::test::CapturedOutput notes;
    // With no field set, each absent setting that has a notice shows up here. Authorization has
    // none when absent, so the "assuming" line is missing. The id is shown in its parsed form,
    // Str("tovarine-cli"), and confirm_no_tls_auth is first noted as false and then enabled for
    // the default local URL.
    auto config = resolve_config(ConfigBuilder{}, Notices(true, notes));
    ASSERT_TRUE(config.ok()) << tov::test::shown(config.error());
    EXPECT_EQ(notes.err_text,
              "missing config [tovarined], using default [http://127.0.0.1:18425]\n"
              "missing config [timeout], using default [None]\n"
              "missing config [proxy], using default [None]\n"
              "missing config [id], using default [Str(\"tovarine-cli\")]\n"
              "missing config [confirm_no_tls_auth], using default [false]\n"
              "local/onion address detected, enabling [confirm_no_tls_auth]\n");
    EXPECT_EQ(config->rarodozad, "http://127.0.0.1:18425");
    EXPECT_EQ(config->id, Id::str("tovarine-cli"));
}

TEST(ResolveConfig, NothingIsNotedWithoutDebug) {
    tov::test::CapturedOutput notes;
    // The same empty builder gives six lines with debug on, so the empty output comes from the
    // flag.
    auto config = resolve_config(ConfigBuilder{}, Notices(false, notes));
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(notes.err_text, "");
}

TEST(ResolveConfig, ProxyTexts) {
    ConfigBuilder b = make_default_config_builder();
    b.proxy = "socks5://u:p@127.0.0.1:9050/";
    auto config = resolve_config(std::move(b), tov::test::no_notices());
    ASSERT_TRUE(config.ok());
    ASSERT_TRUE(config->proxy.has_value());
    // The configured text is kept beside the parsed proxy and keeps its trailing slash, which the
    // parser drops.
    EXPECT_EQ(config->proxy->string, "socks5://u:p@127.0.0.1:9050/");
    EXPECT_EQ(config->proxy->proxy.protocol, ProxyProtocol::SOCKS5);
    EXPECT_EQ(config->proxy->proxy.port, 9050u);

    ConfigBuilder bad = make_default_config_builder();
    bad.proxy = "socks5h://127.0.0.1:9050";
    // A nonzero limit avoids the missing-timeout notice. The capture can then be expected empty
    // when the proxy is refused.
    bad.timeout = 1;
    tov::test::CapturedOutput notes;
    auto refused = resolve_config(std::move(bad), Notices(true, notes));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(tov::test::shown(refused.error()), "tovarine-cli error: [proxy] error: Malformed proxy\n");
    EXPECT_EQ(notes.err_text, "");
}

TEST(ResolveConfig, NegativeTimeLimitComesBeforeAProxyError) {
    // The URL is absent too, and its default notice comes first in an empty configuration. Empty
    // output therefore shows that the time limit is checked even ahead of that notice, and well
    // before the proxy text.
    ConfigBuilder b;
    b.timeout = -1;
    b.proxy = "bad://";
    tov::test::CapturedOutput notes;
    auto config = resolve_config(std::move(b), Notices(true, notes));
    ASSERT_FALSE(config.ok());
    EXPECT_EQ(tov::test::shown(config.error()), "tovarine-cli error: [timeout] must not be negative: -1\n");
    EXPECT_EQ(notes.err_text, "");
}

TEST(ResolveConfig, DaemonUrlIsHandedOnAsConfigured) {
    // Upper case, a query with a fragment, a text without a scheme and a bare slash: resolution
    // neither normalises nor rejects them. The template's empty authorization matters, since a
    // real one brings the HTTPS check into play.
    for (std::string_view url : {"http://example.com", "HTTPS://Example.com:1/rpc?x#y", "localhost:9", "/"}) {
        ConfigBuilder b = make_default_config_builder();
        b.rarodozad = std::string(url);
        auto config = resolve_config(std::move(b), tov::test::no_notices());
        ASSERT_TRUE(config.ok()) << url;
        EXPECT_EQ(config->rarodozad, url);
    }
}

TEST(ResolveConfig, IdFromText) {
    ConfigBuilder b = make_default_config_builder();
    // The builder holds the id as text, and resolution turns "0" into a number. In the file itself
    // a bare 0 is a type error, so a numeric id has to be quoted there.
    b.id = "0";
    auto config = resolve_config(std::move(b), tov::test::no_notices());
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(config->id, Id::num(0));
}

// ---- the steps of the run: banner, file, resolution -------------------------------

struct RunCase {
    std::string_view name;
    std::optional<std::string_view> file;  // absent: no file (first run)
    bool debug;
    // The complete standard error text, banner, notices and failure together, compared for
    // equality.
    std::string_view err;
    int exit_code;
};

// Shared by the first run and the untouched template file, which have to print the same because
// both resolve the template values.
constexpr std::string_view kFourLines =
    "=================================================> Config Info\n"
    "missing config [timeout], using default [None]\n"
    "assuming [authorization] is a string, not a PATH\n"
    "local/onion address detected, enabling [confirm_no_tls_auth]\n";

// The file is read before the banner is printed, so an invalid file gives its error alone, while a
// negative timeout comes after the banner. Column 6 in the parse error is the 0 of "id = 0". An
// empty file is not a first run: its settings are missing and are noted one by one. In the last
// row notices already written stay in front of the error, and a URL without a port is noted with
// 18425.
const RunCase kRunCases[] = {
    {"first run, debug", none, true, kFourLines, 0},
    {"first run, quiet", none, false, "", 0},
    {"template file, debug", "TEMPLATE", true, kFourLines, 0},
    {"empty file, debug", "", true,
     "=================================================> Config Info\n"
     "missing config [tovarined], using default [http://127.0.0.1:18425]\n"
     "missing config [timeout], using default [None]\n"
     "missing config [proxy], using default [None]\n"
     "missing config [id], using default [Str(\"tovarine-cli\")]\n"
     "missing config [confirm_no_tls_auth], using default [false]\n"
     "local/onion address detected, enabling [confirm_no_tls_auth]\n",
     0},
    {"negative timeout", "timeout = -1\n", true,
     "=================================================> Config Info\n"
     "tovarine-cli error: [timeout] must not be negative: -1\n",
     1},
    {"invalid file, no banner", "id = 0\n", true,
     "tovarine-cli error: tovarine-cli.toml exists but is invalid:\n\n"
     "TOML parse error at line 1, column 6\n"
     "  |\n"
     "1 | id = 0\n"
     "  |      ^\n"
     "invalid type: integer `0`, expected a string\n"
     "\n"
     "tip: use `tovarine-cli --reset-config` to reset it\n",
     1},
    {"authorization without https", "rarodozad = \"http://example.com\"\nauthorization = \"u:p\"\n", true,
     "=================================================> Config Info\n"
     "missing config [timeout], using default [None]\n"
     "missing config [proxy], using default [None]\n"
     "missing config [id], using default [Str(\"tovarine-cli\")]\n"
     "missing config [confirm_no_tls_auth], using default [false]\n"
     "missing [tovarined] URL Port, defaulting to [18425]\n"
     "assuming [authorization] is a string, not a PATH\n"
     "tovarine-cli error: [authorization] is enabled, but HTTPS is not\n",
     1},
};

TEST(LoadAndResolveConfig, PrintsTheBannerAndNoticesInOrder) {
    for (const RunCase& c : kRunCases) {
        // Made inside the loop, because a first run writes the file and the next first-run row
        // must not find it.
        tov::test::ScopedUserHome user;
        if (c.file) {
            // The test writes the file itself, so it has to create the folder; rows without a file
            // leave both to the run.
            ASSERT_TRUE(tov::platform::create_folder_all(user.config_folder()).ok());
            // "TEMPLATE" is a marker in the table, replaced here by the real template text.
            tov::test::write_file(user.config_file(), *c.file == "TEMPLATE" ? config_template() : std::string(*c.file));
        }
        tov::test::CapturedOutput output;
        auto config = load_and_resolve_config(std::nullopt, c.debug, output);
        // write_failure both prints the error and returns the exit code, so it has to run before
        // the captured text is compared.
        const int exit_code = config ? 0 : tov::config::write_failure(output, config.error());
        EXPECT_EQ(output.err_text, c.err) << c.name;
        EXPECT_EQ(output.out_text, "") << c.name;
        EXPECT_EQ(exit_code, c.exit_code) << c.name;
        if (!c.file) {
            // A first run leaves the template on disk, with debug off as well as on.
            EXPECT_EQ(tov::test::read_file(user.config_file()), config_template()) << c.name;
        }
    }
}

TEST(LoadAndResolveConfig, CommandLineValuesWinOverTheFile) {
    tov::test::ScopedUserHome user;
    ASSERT_TRUE(tov::platform::create_folder_all(user.config_folder()).ok());
    tov::test::write_file(user.config_file(), "timeout = 5\nconfirm_no_tls_auth = false\nid = \"a\"\n");
    ConfigBuilder line;
    line.timeout = 2.5;
    // Goes through the same reading as an id from the file, so the plus is accepted and the result
    // is the number 9.
    line.id = "+9";
    tov::test::CapturedOutput output;
    auto config = load_and_resolve_config(std::move(line), false, output);
    ASSERT_TRUE(config.ok()) << tov::test::shown(config.error());
    // The extra parentheses are needed: the preprocessor does not group by braces and would split
    // the macro argument at the comma.
    EXPECT_EQ(config->timeout, (TimeLimit{2, 500'000'000}));
    EXPECT_EQ(config->id, Id::num(9));
}

}  // namespace
