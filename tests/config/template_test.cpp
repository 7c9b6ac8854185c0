// The template the program writes: every line, its end and its widths.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "config/config.hpp"
#include "config/config_file.hpp"
#include "config/config_template.hpp"
#include "platform/files.hpp"
#include "run_failure.hpp"
#include "user_home.hpp"

namespace {

using namespace tov::config;

// Entry i is line i + 1 of the template, without its line end; blank lines count, as R"()". Raw
// strings let the quotes stand unescaped, but a line containing a closing parenthesis directly
// followed by a quote would end its literal early and need a delimiter. A line added to the
// template also changes the count of 123 and the line ranges in the tests below.
constexpr std::string_view kExpectedLines[] = {
    R"(#===================#)",
    R"(# tovarine-cli.toml #)",
    R"(#================================================================#)",
    R"(# This is `tovarine-cli`'s config file.                          #)",
    R"(# This file uses the TOML (https://toml.io/en/v1.0.0) format.    #)",
    R"(#                                                                #)",
    R"(# Values will be loaded from this file on startup.               #)",
    R"(# If overlapping `--command-flags` are provided,                 #)",
    R"(# they will be used instead.                                     #)",
    R"(#                                                                #)",
    R"(# For full documentation on config options, see:                 #)",
    R"(# <https://tovarine.example/docs/cli/config.html>                #)",
    R"(#================================================================#)",
    R"()",
    R"()",
    R"(#----------------------------------------------------------#)",
    R"(#                         NETWORK                          #)",
    R"(#----------------------------------------------------------#)",
    R"(# The protocol, IPv4 address, and port of the)",
    R"(# `rarodozad` that `tovarine-cli` will connect)",
    R"(# to by default.)",
    R"(#)",
    R"(# Protocol must be:)",
    R"(#   - http)",
    R"(#   - https)",
    R"(#)",
    R"(# IP address must be IPv4.)",
    R"(#)",
    R"(# DEFAULT | "http://127.0.0.1:18425")",
    R"(# EXAMPLE | "https://192.168.1.20:8080", "http://203.0.113.7:80")",
    R"(# TYPE    | string)",
    R"(rarodozad = "http://127.0.0.1:18425")",
    R"()",
    R"(# Set a timeout for a non-responding `rarodozad`)",
    R"(#)",
    R"(# If the request & response time to/from `rarodozad`)",
    R"(# takes up more than this amount of seconds,)",
    R"(# `tovarine-cli` will disconnect.)",
    R"(#)",
    R"(# 0 means never disconnect.)",
    R"(#)",
    R"(# DEFAULT | 0)",
    R"(# VALUES  | 2.5, 5, 10.111, 60)",
    R"(# TYPE    | integer or non-negative float)",
    R"(timeout = 0)",
    R"()",
    R"(# Route connections through a proxy)",
    R"(#)",
    R"(# Requests/responses will be routed via this proxy.)",
    R"(#)",
    R"(# Supported proxies are: `HTTP`, `SOCKS4`, and `SOCKS5`.)",
    R"(#)",
    R"(# The input must be:)",
    R"(#   - Proxy protocol (`http://`, `socks4://`, `socks5://`))",
    R"(#   - Proxy IP)",
    R"(#   - Proxy port)",
    R"(#)",
    R"(# DEFAULT | "" (disabled))",
    R"(# EXAMPLE | "socks5://127.0.0.1:9050", "http://127.0.0.1:9049")",
    R"(# TYPE    | string (URL))",
    R"(proxy = "")",
    R"()",
    R"()",
    R"(#----------------------------------------------------------#)",
    R"(#                        JSON-RPC                          #)",
    R"(#----------------------------------------------------------#)",
    R"(# The `JSON-RPC 2.0` ID to send to `rarodozad`.)",
    R"(# See below for more info:)",
    R"(# <https://www.jsonrpc.org/specification>)",
    R"(#)",
    R"(# DEFAULT | "tovarine-cli")",
    R"(# VALUES  | 0, 1, "1", "Hello")",
    R"(# TYPE    | unsigned integer, string, or null (commented out))",
    R"(id = "tovarine-cli")",
    R"()",
    R"()",
    R"(#----------------------------------------------------------#)",
    R"(#                      AUTHORIZATION                       #)",
    R"(#----------------------------------------------------------#)",
    R"(# Authorization sent to `rarodozad`.)",
    R"(#)",
    R"(# This matches the `authorization` config)",
    R"(# in `rarodozad`, see here for more info:)",
    R"(# <https://tovarine.example/docs/daemon/authorization/authorization.html>)",
    R"(#)",
    R"(# A `rarodozad` with `HTTPS` or `.onion` must be)",
    R"(# used or `tovarine-cli` will refuse to start.)",
    R"(#)",
    R"(# An empty string disables this feature.)",
    R"(#)",
    R"(# Alternatively, you can input an absolute PATH to a file)",
    R"(# `tovarine-cli` can access, containing the string, e.g:)",
    R"(# ```)",
    R"(# authorization = "/path/to/user_and_pass.txt")",
    R"(# ```)",
    R"(#)",
    R"(# In this case, `tovarine-cli` will read the file and attempt)",
    R"(# to parse it with the same syntax, i.e, the file should contain:)",
    R"(# ```)",
    R"(# my_user:xo_code)",
    R"(# ```)",
    R"(#)",
    R"(# DEFAULT | "" (disabled))",
    R"(# EXAMPLE | "my_username:xo_hushtalk", "my_username:Qm7tLx!#&Rbe*@", "/path/to/file")",
    R"(# TYPE    | string or PATH to file)",
    R"(authorization = "")",
    R"()",
    R"(# Allow authorization even without TLS)",
    R"(#)",
    R"(# This will let you set the authorization)",
    R"(# setting even if TLS is disabled.)",
    R"(#)",
    R"(# This means your `user:pass` will be sent in clear-text HTTP,)",
    R"(# unless you are wrapping HTTP in something else, like SSH)",
    R"(# port forwarding, or Tor.)",
    R"(#)",
    R"(# This setting is automatically enabled if connecting)",
    R"(# to a `rarodozad` via an `.onion` service.)",
    R"(#)",
    R"(# DEFAULT | false)",
    R"(# VALUES  | true, false)",
    R"(# TYPE    | boolean)",
    R"(confirm_no_tls_auth = false)",
};

// Splits at CR LF pairs alone, so a bare line feed stays inside its line and makes the comparison
// fail. "a\r\n\r\nb\r\n" gives "a", "" and "b": an empty line in the middle is kept, and the final
// line end adds no empty entry.
std::vector<std::string> split_crlf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            // Text after the last pair is still returned as a line, so an unfinished last line is
            // not lost.
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // Steps over both characters of the pair; one step would leave the line feed at the front
        // of the next line.
        start = end + 2;
    }
    return lines;
}

TEST(ConfigTemplate, HasEveryLineInOrder) {
    std::vector<std::string> lines = split_crlf(config_template());
    // Has to stop the test on failure, because the loop takes its bound from the lines and a
    // longer template would index past the expected table.
    ASSERT_EQ(lines.size(), 123u);
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], kExpectedLines[i]) << "line " << i + 1;
}

TEST(ConfigTemplate, EveryLineEndsInCrLfAndNoBareLineFeed) {
    std::string text = config_template();
    // The last line needs its line end too, and split_crlf would not notice if it were missing.
    ASSERT_TRUE(text.ends_with("confirm_no_tls_auth = false\r\n"));
    std::size_t crlf = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Line feeds are checked backwards and carriage returns forwards, so a stray one of either
        // kind is caught.
        if (text[i] == '\n') {
            // Guards the read of the byte before; a line feed at position 0 has none.
            ASSERT_GT(i, 0u);
            EXPECT_EQ(text[i - 1], '\r') << "at byte " << i;
            ++crlf;
        } else if (text[i] == '\r') {
            // Guards the read of the byte after; a carriage return at the very end has none.
            ASSERT_LT(i + 1, text.size());
            EXPECT_EQ(text[i + 1], '\n') << "at byte " << i;
        }
    }
    // Line feeds are what is counted. With each one paired above, 123 means one line end for each
    // line, the last included.
    EXPECT_EQ(crlf, 123u);
}

TEST(ConfigTemplate, BoxAndBannerWidths) {
    std::vector<std::string> lines = split_crlf(config_template());
    ASSERT_EQ(lines.size(), 123u);
    // Line numbers count from 1 and both ends belong to the range; the width is in bytes and
    // includes the two border characters.
    struct Range {
        std::size_t first, last, width;
    };
    constexpr Range kRanges[] = {{1, 2, 21}, {3, 13, 66}, {16, 18, 60}, {64, 66, 60}, {77, 79, 60}};
    for (const Range& r : kRanges) {
        for (std::size_t n = r.first; n <= r.last; ++n) {
            const std::string& line = lines[n - 1];
            EXPECT_EQ(line.size(), r.width) << "line " << n;
            EXPECT_EQ(line.front(), '#') << "line " << n;
            EXPECT_EQ(line.back(), '#') << "line " << n;
        }
    }
}

TEST(ConfigTemplate, ReadsBackAsTheBuiltInDefaults) {
    // Calls the parser directly instead of load_config_file, which may take the untouched template
    // as the defaults without reading it. This way the text itself is proved to be valid and to
    // hold these values.
    auto read = parse_config_text(config_template());
    ASSERT_TRUE(read.ok()) << read.error().message;
    ConfigBuilder defaults = make_default_config_builder();
    EXPECT_EQ(read->rarodozad, std::optional<std::string>("http://127.0.0.1:18425"));
    EXPECT_EQ(read->timeout, std::optional<double>(0.0));
    // Present but empty, which differs from absent: an absent proxy is noted as missing when the
    // configuration is resolved, an empty one is not.
    EXPECT_EQ(read->proxy, std::optional<std::string>(""));
    EXPECT_EQ(read->id, std::optional<std::string>("tovarine-cli"));
    ASSERT_TRUE(read->authorization.has_value());
    EXPECT_EQ(read->authorization->view(), "");
    EXPECT_EQ(read->confirm_no_tls_auth, std::optional<bool>(false));

    // The values above are spelled out, and here the built-in builder is held against the parsed
    // text. If someone changes a default in one place and not the other, one of these lines fails.
    EXPECT_EQ(defaults.rarodozad, read->rarodozad);
    EXPECT_EQ(defaults.timeout, read->timeout);
    EXPECT_EQ(defaults.proxy, read->proxy);
    EXPECT_EQ(defaults.id, read->id);
    ASSERT_TRUE(defaults.authorization.has_value());
    // The two secrets are compared through their views, after both have been checked to be
    // present.
    EXPECT_EQ(defaults.authorization->view(), read->authorization->view());
    EXPECT_EQ(defaults.confirm_no_tls_auth, read->confirm_no_tls_auth);
}

// A file that differs from the template in any byte is read as it stands:
// only the untouched template stands for the defaults unread.
TEST(ConfigTemplate, AnEditedTemplateIsReadAsWritten) {
    std::string edited = config_template();
    // The line end is part of the search, so the match is the complete setting and not the start
    // of a longer value.
    const std::size_t at = edited.find("timeout = 0\r\n");
    ASSERT_NE(at, std::string::npos);
    // 11 is the length of "timeout = 0", so the CR LF behind it stays and the new 13-character
    // text ends its line properly.
    edited.replace(at, 11, "timeout = 2.5");
    // The template ends with a line end, so the x stands alone on a new line: a key without a
    // value, which TOML does not allow.
    const std::string invalid = config_template() + "x";
    struct Case {
        std::string content;
        std::optional<double> timeout;  // none: the invalid-file message
    };
    // The first row is the untouched template. The third differs from it by one blank line, so it
    // has to be parsed and still gives 0. The second shows that an edit takes effect, and the last
    // that one stray character makes the file invalid.
    const Case cases[] = {
        {config_template(), 0.0},
        {edited, 2.5},
        {config_template() + "\r\n", 0.0},
        {invalid, std::nullopt},
    };
    for (const Case& c : cases) {
        // A separate home for each case, so the file read is the one just written.
        tov::test::ScopedUserHome user;
        ASSERT_TRUE(tov::platform::create_folder_all(user.config_folder()).ok());
        tov::test::write_file(user.config_file(), c.content);
        auto loaded = load_config_file();
        // The contents are far longer than 20 characters, so the subtraction cannot wrap; the tail
        // is enough to recognise the cases with added text.
        ASSERT_EQ(loaded.ok(), c.timeout.has_value()) << c.content.substr(c.content.size() - 20);
        if (loaded) {
            EXPECT_EQ(loaded->timeout, c.timeout);
            // The edit touched the timeout alone, so the other settings must still come through
            // from the same file.
            EXPECT_EQ(loaded->id, std::optional<std::string>("tovarine-cli"));
        } else {
            EXPECT_EQ(loaded.error().exit_code(), 1);
            // Compares the heading and not what follows, which is the parser's own description of
            // the error.
            EXPECT_TRUE(tov::test::shown(loaded.error()).starts_with("tovarine-cli error: tovarine-cli.toml exists but is invalid:"))
                << tov::test::shown(loaded.error());
        }
    }
}

}  // namespace
