// The run after the command line, through the built program: the file, the
// banner and notices, the resolution's failures, the missing method, and the
// hand-off.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "harness/process.hpp"

namespace {

using tov::test::path_exists;
using tov::test::run_program;
using tov::test::TestHome;

const std::string kBanner = "=================================================> Config Info\n";
// The template's values with debug on.
const std::string kTemplateNotices = kBanner +
                                     "missing config [timeout], using default [None]\n"
                                     "assuming [authorization] is a string, not a PATH\n"
                                     "local/onion address detected, enabling [confirm_no_tls_auth]\n";
const std::string kMissingMethod = "tovarine-cli error: missing method\n";

struct Home {
    TestHome home;
    std::string file = home.config_home + "/tovarine/cli/tovarine-cli.toml";
    tov::test::RunResult run(const std::vector<std::string>& args) const {
        tov::test::RunOptions o;
        o.home = &home;
        return run_program(args, o);
    }
    void write_config(const std::string& text) const {
        for (const auto& d : {home.config_home, home.config_home + "/tovarine", home.config_home + "/tovarine/cli"})
            ::mkdir(d.c_str(), 0700);
        tov::test::write_file(file, text);
    }
};

struct Case {
    std::vector<std::string> args;
    std::string config;  // empty: no file, the first run writes it
    std::string err;
    int code;
};

const Case kCases[] = {
    {{}, "", kMissingMethod, 1},
    {{"--debug"}, "", kTemplateNotices + kMissingMethod, 1},
    {{"-d"}, "", kTemplateNotices + kMissingMethod, 1},
    // A dry run turns debug on.
    {{"--dry-run"}, "", kTemplateNotices + kMissingMethod, 1},
    // The resolution's failures come before the missing method.
    {{}, "timeout = -1\n", "tovarine-cli error: [timeout] must not be negative: -1\n", 1},
    {{"--timeout=-1"}, "", "tovarine-cli error: [timeout] must not be negative: -1\n", 1},
    {{"-t=-2.5", "--debug"}, "", kBanner + "tovarine-cli error: [timeout] must not be negative: -2.5\n", 1},
    {{"--proxy", "ftp://a:1"}, "", "tovarine-cli error: [proxy] error: Malformed proxy\n", 1},
    // Command-line values lie over the file's.
    {{"--timeout", "2"}, "timeout = -1\n", kMissingMethod, 1},
    {{"--debug", "--rarodozad", "https://example.org:1"}, "",
     kBanner +
         "missing config [timeout], using default [None]\n"
         "assuming [authorization] is a string, not a PATH\n" +
         kMissingMethod,
     1},
    // Every default of an empty file, in order.
    {{"--debug"}, "# nothing set\n",
     kBanner +
         "missing config [tovarined], using default [http://127.0.0.1:18425]\n"
         "missing config [timeout], using default [None]\n"
         "missing config [proxy], using default [None]\n"
         "missing config [id], using default [Str(\"tovarine-cli\")]\n"
         "missing config [confirm_no_tls_auth], using default [false]\n"
         "local/onion address detected, enabling [confirm_no_tls_auth]\n" +
         kMissingMethod,
     1},
    // The defaults, then the daemon URL's parts, then the authorization.
    {{"-d", "-u", "/", "-a", "u:p"}, "# nothing set\n",
     kBanner +
         "missing config [timeout], using default [None]\n"
         "missing config [proxy], using default [None]\n"
         "missing config [id], using default [Str(\"tovarine-cli\")]\n"
         "missing config [confirm_no_tls_auth], using default [false]\n"
         "missing [tovarined] URL protocol, defaulting to [http]\n"
         "missing [tovarined] URL host, defaulting to [localhost]\n"
         "missing [tovarined] URL Port, defaulting to [18425]\n"
         "assuming [authorization] is a string, not a PATH\n"
         "local/onion address detected, enabling [confirm_no_tls_auth]\n" +
         kMissingMethod,
     1},
    {{"-d", "-u", "http://example.org", "-a", "u:p", "state_audio"}, "",
     kBanner +
         "missing config [timeout], using default [None]\n"
         "missing [tovarined] URL Port, defaulting to [18425]\n"
         "assuming [authorization] is a string, not a PATH\n"
         "tovarine-cli error: [authorization] is enabled, but HTTPS is not\n",
     1},
    {{"-u", "ftp://127.0.0.1", "-p", "", "state_audio"}, "",
     "tovarine-cli error: invalid [tovarined] URL protocol: ftp, must be HTTP or HTTPS\n", 1},
    {{"-u", "http://[::1", "state_audio"}, "", "tovarine-cli error: invalid [tovarined] URL: http://[::1\n", 1},
    {{"--authorization", "nocolon", "state_audio"}, "",
     "tovarine-cli error: [authorization] field is not in `USERNAME:PASSWORD` format\n", 1},
};

TEST(RunSequence, Table) {
    for (const auto& c : kCases) {
        std::string shown;
        for (const auto& a : c.args) shown += " " + a;
        SCOPED_TRACE(shown + " / " + c.config);
        Home h;
        if (!c.config.empty()) h.write_config(c.config);
        auto r = h.run(c.args);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.exit_code, c.code);
        EXPECT_TRUE(path_exists(h.file));
    }
}

// A run that names a method and resolves its configuration goes on to the
// dispatcher, which a dry run stops before anything is sent.
TEST(RunSequence, HandsOverToTheDispatcher) {
    Home h;
    auto r = h.run({"--dry-run", "state_audio"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, kTemplateNotices.size()), kTemplateNotices);
    EXPECT_NE(r.err.find("\"method\": \"state_audio\""), std::string::npos);
    EXPECT_EQ(r.err.find("tovarine-cli error:"), std::string::npos);
    // The method's parameters travel with it.
    auto k = h.run({"--dry-run", "key_artist", "--key", "+7"});
    EXPECT_EQ(k.exit_code, 0);
    EXPECT_NE(k.err.find("\"key\": 7"), std::string::npos);
}

TEST(RunSequence, FirstRunWritesTheFileThenReportsTheMissingMethod) {
    Home h;
    auto first = h.run({"--debug"});
    EXPECT_EQ(first.err, kTemplateNotices + kMissingMethod);
    ASSERT_TRUE(path_exists(h.file));
    const std::string written = tov::test::read_file(h.file);
    // The second run reads the file it wrote, with the same result.
    auto second = h.run({"--debug"});
    EXPECT_EQ(second.err, kTemplateNotices + kMissingMethod);
    EXPECT_EQ(tov::test::read_file(h.file), written);
}

TEST(RunSequence, AnInvalidFileEndsTheRun) {
    Home h;
    h.write_config("timeout = \n");
    auto r = h.run({"state_audio"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err.substr(0, 60), "tovarine-cli error: tovarine-cli.toml exists but is invalid:");
}

}  // namespace
