// Hostile and careless input through the built program: configuration and
// credential files that are deep, huge, not files at all or full of control
// bytes; a credential that a proxy would carry in clear text; what fuzzing
// found in the readers. Every row ends with one clear error (or the run going
// on to its missing method), never a crash or a hang, and shows no
// credential.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "deep_texts.hpp"
#include "harness/process.hpp"
#include "run_failure.hpp"

namespace {

using tov::test::RunOptions;
using tov::test::RunResult;
using tov::test::TestHome;
using tov::test::dotted;
using tov::test::invalid_file;
using tov::test::kTooDeep;
using tov::test::repeated;

constexpr std::size_t kOneMiB = std::size_t{1} << 20;
const std::string kMissingMethod = "tovarine-cli error: missing method\n";
const std::string kBanner = "=================================================> Config Info\n";

// What stands where the program looks for a file.
enum class Put : std::uint8_t {
    nothing,   // the template, written by the first run
    text,      // a file with the row's text
    dev_zero,  // a link to /dev/zero
    fifo,      // a named pipe no one writes to
    huge,      // a 100 MB file (sparse)
};

struct User {
    TestHome home;
    std::string folder = home.config_home + "/tovarine/cli";
    std::string config = folder + "/tovarine-cli.toml";
    std::string credential = home.root.join("credential");

    User() {
        for (const auto& d : {home.config_home, home.config_home + "/tovarine", folder}) ::mkdir(d.c_str(), 0700);
    }

    void put(const std::string& path, Put what, const std::string& text) const {
        switch (what) {
            case Put::nothing: break;
            case Put::text: tov::test::write_file(path, text); break;
            case Put::dev_zero: ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); break;
            case Put::fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
            case Put::huge: {
                tov::test::write_file(path, "");
                ASSERT_EQ(::truncate(path.c_str(), 100 * 1000 * 1000), 0);
                break;
            }
        }
    }

    // "{credential}" in an argument stands for the credential file's path.
    RunResult run(std::vector<std::string> args, std::optional<std::size_t> stack = std::nullopt) const {
        for (auto& a : args) {
            if (a == "{credential}") a = credential;
        }
        RunOptions o;
        o.home = &home;
        // No row may take long: a hang is a failure, not a wait.
        o.timeout = std::chrono::seconds(20);
        o.stack_limit = stack;
        return tov::test::run_program(args, o);
    }
};

struct Case {
    std::string name;
    Put config;
    std::string config_text;
    Put credential;
    std::vector<std::string> args;
    std::string err;
    int code;
};

void run_rows(const std::vector<Case>& cases, std::optional<std::size_t> stack = std::nullopt) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        User user;
        user.put(user.config, c.config, c.config_text);
        user.put(user.credential, c.credential, "");
        const RunResult r = user.run(c.args, stack);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.exit_code, c.code);
    }
}

// ---- the configuration and credential files ------------------------------------

// Keys, table names and arrays nested past what the reader can take, at any
// length: the invalid-file message with its tip, also with a 1 MiB stack.
std::vector<Case> nesting_cases() {
    const std::string a_dot_80 = repeated("a.", 80);
    return {
        {"a dotted key of 250,000 parts", Put::text, dotted(250'000) + " = 1\n", Put::nothing, {},
         invalid_file("TOML parse error at line 1, column 201\n  |\n1 | ..." + a_dot_80 + "...\n  |" +
                 std::string(84, ' ') + "^\n" + kTooDeep),
         1},
        {"a table name of 300,000 parts", Put::text, "[" + dotted(300'000) + "]\n", Put::nothing, {},
         invalid_file("TOML parse error at line 1, column 202\n  |\n1 | ..." + a_dot_80 + "...\n  |" +
                 std::string(84, ' ') + "^\n" + kTooDeep),
         1},
        {"an array of tables named with 450,000 parts", Put::text, "[[" + dotted(450'000) + "]]\n", Put::nothing, {},
         invalid_file("TOML parse error at line 1, column 203\n  |\n1 | ..." + a_dot_80 + "...\n  |" +
                 std::string(84, ' ') + "^\n" + kTooDeep),
         1},
        {"an array of tables named with 1,000,000 parts", Put::text, "[[" + dotted(1'000'000) + "]]\n", Put::nothing,
         {}, invalid_file("file larger than 1048576 bytes"), 1},
        {"arrays 300 deep", Put::text, "x = " + std::string(300, '[') + "\n", Put::nothing, {},
         invalid_file("TOML parse error at line 1, column 104\n  |\n1 | ..." + std::string(160, '[') + "...\n  |" +
                 std::string(84, ' ') + "^\n" + kTooDeep),
         1},
        // Up to the limit the file is read, and the run goes on.
        {"a dotted key of 100 parts", Put::text, dotted(100) + " = 1\n", Put::nothing, {}, kMissingMethod, 1},
        {"arrays and inline tables 100 deep", Put::text,
         "x = " + std::string(49, '[') + repeated("{a = ", 25) + "1" + std::string(25, '}') + std::string(49, ']') +
             "\n",
         Put::nothing, {}, kMissingMethod, 1},
    };
}

TEST(HostileFiles, DeepNestingIsRefusedWithTheInvalidFileMessage) { run_rows(nesting_cases()); }

TEST(HostileFiles, DeepNestingIsRefusedAlsoWithASmallStack) { run_rows(nesting_cases(), kOneMiB); }

// Only regular files are read, and only up to 1 MiB; nothing blocks.
TEST(HostileFiles, WhatIsNotARegularFileOfASaneSizeIsRefused) {
    run_rows({
        {"configuration linked to /dev/zero", Put::dev_zero, "", Put::nothing, {}, invalid_file("not a regular file"),
         1},
        {"configuration a named pipe", Put::fifo, "", Put::nothing, {}, invalid_file("not a regular file"), 1},
        {"configuration of 100 MB", Put::huge, "", Put::nothing, {}, invalid_file("file larger than 1048576 bytes"), 1},
        {"credential /dev/zero", Put::nothing, "", Put::nothing, {"-a", "/dev/zero"},
         "tovarine-cli error: [authorization] PATH read error: not a regular file\n", 1},
        {"credential a named pipe", Put::nothing, "", Put::fifo, {"-a", "{credential}"},
         "tovarine-cli error: [authorization] PATH read error: not a regular file\n", 1},
        {"credential of 100 MB", Put::nothing, "", Put::huge, {"-a", "{credential}", "state_audio"},
         "tovarine-cli error: [authorization] PATH read error: file larger than 1048576 bytes\n", 1},
        {"credential linked to /dev/zero", Put::nothing, "", Put::dev_zero, {"-a", "{credential}"},
         "tovarine-cli error: [authorization] PATH read error: not a regular file\n", 1},
    });
}

// The authorization value shows as the one mask wherever the display would
// show it; the reader's own setting names never show.
TEST(HostileFiles, ErrorDisplaysShowNoCredentialAndNoRawControlBytes) {
    run_rows({
        {"a multi-line credential", Put::text, "authorization = \"\"\"\nuser:se\\qcret\n\"\"\"\n", Put::nothing, {},
         invalid_file("TOML parse error at line 2, column 1\n"
                 "  |\n"
                 "2 | ********\n"
                 "  | ^^^^^^^^\n"
                 "Error while parsing string: unknown escape sequence '********'\n"),
         1},
        {"lines ended by lone carriage returns", Put::text, "id = \"a\"\rauthorization = \"user:secret\"\r",
         Put::nothing, {},
         invalid_file("TOML parse error at line 1, column 10\n"
                 "  |\n"
                 "1 | id = \"a\"\\rauthorization = ********\n"
                 "  |           ^\n"
                 "Error while parsing key-value pair: expected '\\n' after '\\r', saw 'a'\n"),
         1},
        {"a number for the credential", Put::text, "authorization = 12345\n", Put::nothing, {},
         invalid_file("TOML parse error at line 1, column 17\n"
                 "  |\n"
                 "1 | authorization = ********\n"
                 "  |                 ^^^^^^^^\n"
                 "invalid type: integer `********`, expected a string\n"),
         1},
        {"a NUL", Put::text, std::string("id = \"\0\"\n", 9), Put::nothing, {},
         invalid_file("TOML parse error at line 1, column 7\n"
                 "  |\n"
                 "1 | id = \"\\0\"\n"
                 "  |       ^^\n"
                 "Error while parsing string: unescaped control characters other than TAB (U+0009) are explicitly "
                 "prohibited\n"),
         1},
        {"an escape sequence", Put::text, "id = 1\x1b[2J\n", Put::nothing, {},
         invalid_file("TOML parse error at line 1, column 7\n"
                 "  |\n"
                 "1 | id = 1\\u{1b}[2J\n"
                 "  |       ^^^^^^\n"
                 "Error while parsing decimal integer: expected digit, saw '\\u001B'\n"),
         1},
        {"a fault at the end of a line of 1,000,000 bytes", Put::text,
         "id = \"" + std::string(999'990, 'a') + "\"x\n", Put::nothing, {},
         invalid_file("TOML parse error at line 1, column 999998\n"
                 "  |\n"
                 "1 | ..." +
                 std::string(79, 'a') + "\"x\n  |" + std::string(84, ' ') +
                 "^\n"
                 "Error while parsing key-value pair: expected a comment or whitespace, saw 'x'\n"),
         1},
    });
}

// ---- a credential to a proxy --------------------------------------------------

// The daemon on this machine spares the credential the HTTPS rule only while
// the request stays on it: a proxy elsewhere would receive it in clear text.
// An onion service keeps the exemption through SOCKS, which carries the
// traffic encrypted to the service.
TEST(HostileFiles, AProxyElsewhereTakesAwayTheLocalExemption) {
    const std::string https_rule = "tovarine-cli error: [authorization] is enabled, but HTTPS is not\n";
    struct Row {
        std::string url;
        std::string proxy;
        std::string err;
    };
    const Row rows[] = {
        {"http://127.0.0.1:18425", "", kMissingMethod},
        {"http://127.0.0.1:18425", "http://127.0.0.1:3128", kMissingMethod},
        {"http://localhost:18425", "socks5://localhost:9050", kMissingMethod},
        {"http://127.0.0.1:18425", "http://proxy.example:3128", https_rule},
        {"http://localhost:18425", "socks5://10.0.0.1:9050", https_rule},
        {"http://abc.onion", "socks5://10.0.0.1:9050", kMissingMethod},
        {"http://abc.onion", "socks4a://10.0.0.1:9050", kMissingMethod},
        {"http://abc.onion", "http://proxy.example:3128", https_rule},
        {"https://example.com", "http://proxy.example:3128", kMissingMethod},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url + " via " + row.proxy);
        User user;
        std::vector<std::string> args = {"-a", "u:p", "-u", row.url};
        if (!row.proxy.empty()) args.insert(args.end(), {"--proxy", row.proxy});
        const RunResult r = user.run(args);
        EXPECT_EQ(r.err, row.err);
        EXPECT_EQ(r.exit_code, 1);
    }
    // Without the exemption the notice is not given; the confirmation still
    // lets the credential go.
    User user;
    RunResult r = user.run({"-d", "-a", "u:p", "-u", "http://127.0.0.1:1", "-p", "http://proxy.example:3128"});
    EXPECT_EQ(r.err, kBanner +
                         "missing config [timeout], using default [None]\n"
                         "assuming [authorization] is a string, not a PATH\n" +
                         https_rule);
    r = user.run({"-a", "u:p", "-u", "http://127.0.0.1:1", "-p", "http://proxy.example:3128", "--confirm-no-tls-auth"});
    EXPECT_EQ(r.err, kMissingMethod);
}

// ---- found by fuzzing the readers ---------------------------------------------

TEST(HostileFiles, FuzzFoundCredentialsAreMasked) {
    run_rows({
        {"the key written with an escape", Put::text, "\"authoriz\\u0061tion\" = \"user:SECRET\\qPASS\"\n",
         Put::nothing, {},
         invalid_file("TOML parse error at line 1, column 24\n"
                 "  |\n"
                 "1 | \"authoriz\\u0061tion\" = ********\n"
                 "  |                        ^^^^^^^^\n"
                 "Error while parsing string: unknown escape sequence '********'\n"),
         1},
        {"a URL the HTTP client reads a password from", Put::nothing, "", Put::nothing,
         {"--rarodozad", "http:/user:SECRET@host"},
         "tovarine-cli error: invalid [tovarined] URL: http:/user:********@host\n", 1},
        {"the same URL in the file", Put::text, "rarodozad = \"http:/user:SECRET@host\"\n", Put::nothing, {},
         "tovarine-cli error: invalid [tovarined] URL: http:/user:********@host\n", 1},
    });
}

}  // namespace
