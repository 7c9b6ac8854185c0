// The Windows program as a whole, run under Wine from this Linux test
// program with the harness: the stand-in daemon, proxies and TLS server
// listen on the Linux side of the loopback, which Wine shares. Each run is
// `wine64 tovarine-cli.exe ARGS...` in the Wine prefix of the Windows build's
// tests (made, and its wine server started, by the set-up of ctest's wine
// fixture). The program's user folders lie in that prefix; each test starts
// without them.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness/daemon.hpp"
#include "harness/peers.hpp"
#include "harness/process.hpp"
#include "windows/system_texts.hpp"

namespace tov::test {
namespace {

using namespace std::chrono_literals;
using testing::AnyOfArray;
using testing::HasSubstr;
using testing::Not;

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

// The Windows name of a path on the Linux side (Wine's drive Z: is /).
std::string windows_path(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return "Z:" + path;
}

std::string user_name() {
    const passwd* pw = getpwuid(getuid());
    return pw != nullptr ? pw->pw_name : "";
}

const std::string kBar = "=================================================> ";

// The user's roaming folder in the prefix, as Windows and as Linux name it.
const std::string kRoaming = "C:\\users\\" + user_name() + "\\AppData\\Roaming";
std::string linux_roaming() { return environment("WINEPREFIX") + "/drive_c/users/" + user_name() + "/AppData/Roaming"; }

class WindowsProgram : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(environment("WINEPREFIX").empty()) << "run by ctest, which names the Wine prefix";
        std::filesystem::remove_all(linux_roaming() + "/Tovarine");
        // Should a run ever reach for the machine's own opener instead of
        // the prefix's, it finds this one, which only leaves a note.
        write_file(bin_.join("xdg-open"), "#!/bin/sh\necho \"$@\" > '" + bin_.join("xdg-open-ran") + "'\n");
        std::filesystem::permissions(bin_.join("xdg-open"), std::filesystem::perms::owner_all);
    }

    // `wine64 {exe} args...`, with the Wine settings of the prefix and
    // nothing of this process's own environment beyond the harness's.
    RunResult run(std::vector<std::string> args, RunOptions options = {}, std::string exe = program_path()) {
        options.program = loader();
        args.insert(args.begin(), std::move(exe));
        options.env["WINEPREFIX"] = environment("WINEPREFIX");
        options.env["WINELOADER"] = loader();
        options.env["WINEDEBUG"] = "-all";
        options.env["WINEDLLOVERRIDES"] = "mscoree,mshtml=";
        options.env["PATH"] = bin_.path() + ":/usr/bin:/bin";
        // The character set in which Wine reads the words of the command
        // line and writes the console to the terminal.
        options.env["LC_ALL"] = "C.UTF-8";
        return run_program(args, options);
    }

    static std::string loader() {
        const std::string set = environment("WINELOADER");
        return set.empty() ? "/usr/lib/wine/wine64" : set;
    }

    TempDir bin_;
};

// ---- the early actions ------------------------------------------------------

TEST_F(WindowsProgram, VersionNamesWindows) {
    auto r = run({"--version"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    constexpr std::string_view kHead = "tovarine-cli v1.0.0\nWindows x64\n";
    ASSERT_TRUE(r.err.starts_with(kHead)) << r.err;
    EXPECT_EQ(r.err.substr(kHead.size() + 40),
              "\n\n\nFor more information on the project, see below:\n<https://tovarine.example>\n\n"
              "FFmpeg, the audio decoding/demuxing/metadata\n\nFor more details and source code, see below:\n"
              "<https://git.ffmpeg.org/ffmpeg.git>\n");
}

TEST_F(WindowsProgram, PathNamesTheRoamingFolders) {
    auto r = run({"--path"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kRoaming + "\\Tovarine\\config\\cli\n" + kRoaming + "\\Tovarine\\data\\cli\n");
}

TEST_F(WindowsProgram, FirstRunWritesTheConfigurationFileAndDeleteRemovesBoth) {
    auto first = run({"--reset-config"});
    EXPECT_EQ(first.exit_code, 0) << first.describe();
    EXPECT_EQ(first.err, "");
    const std::string file = read_file(linux_roaming() + "/Tovarine/config/cli/tovarine-cli.toml");
    // The template's own line ends, CR LF, byte for byte: nothing added.
    EXPECT_THAT(file, HasSubstr("\r\ntimeout = 0\r\n"));
    EXPECT_TRUE(file.ends_with("\r\nconfirm_no_tls_auth = false\r\n"));
    EXPECT_THAT(file, Not(HasSubstr("\r\r")));
    std::filesystem::create_directories(linux_roaming() + "/Tovarine/data/cli/docs");

    auto deleted = run({"--delete"});
    EXPECT_EQ(deleted.exit_code, 0);
    EXPECT_EQ(deleted.err, kRoaming + "\\Tovarine\\config\\cli\n" + kRoaming + "\\Tovarine\\data\\cli\n");
    EXPECT_FALSE(std::filesystem::exists(linux_roaming() + "/Tovarine/config/cli"));
    EXPECT_FALSE(std::filesystem::exists(linux_roaming() + "/Tovarine/data/cli"));

    auto again = run({"--delete"});
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_EQ(again.err, "tovarine-cli: PATH does not exist ... " + kRoaming + "\\Tovarine\\config\\cli\n" +
                             "tovarine-cli: PATH does not exist ... " + kRoaming + "\\Tovarine\\data\\cli\n");
}

// The book opens through the shell's association for .html files, which
// the test points at a stand-in that records its command line.
TEST_F(WindowsProgram, DocsOpensTheStartDocumentWithTheAssociatedProgram) {
    const std::string opener = windows_path(environment("TOVARINE_TEST_OPENER"));
    ASSERT_NE(opener, "Z:");
    for (const std::vector<std::string>& reg :
         {std::vector<std::string>{"reg", "add", "HKLM\\Software\\Classes\\tovarine-test.html\\shell\\open\\command", "/ve",
                                   "/d", "\"" + opener + "\" \"%1\"", "/f"},
          std::vector<std::string>{"reg", "add", "HKLM\\Software\\Classes\\.html", "/ve", "/d", "tovarine-test.html", "/f"}}) {
        auto added = run({reg.begin() + 1, reg.end()}, {}, reg.front());
        ASSERT_EQ(added.exit_code, 0) << added.describe();
    }
    TempDir records;
    const std::string record = records.join("opened");
    RunOptions o;
    o.env["TOVARINE_TEST_OPENER_RECORD"] = windows_path(record);

    auto r = run({"--docs", "state_audio"}, o);
    EXPECT_EQ(r.exit_code, 0) << r.describe();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    for (int i = 0; i < 200 && !path_exists(record); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(read_file(record),
              "\"" + opener + "\" \"" + kRoaming + "\\Tovarine\\data\\cli\\docs\\docs\\index.html\"");
    EXPECT_FALSE(path_exists(bin_.join("xdg-open-ran")));
    EXPECT_THAT(read_file(linux_roaming() + "/Tovarine/data/cli/docs/docs/index.html"), HasSubstr("<!DOCTYPE html>"));
}

// A program associated with .html files that is not there: the book is
// extracted, and the run names what could not be started.
TEST_F(WindowsProgram, DocsNamesTheAssociationWhoseProgramCannotStart) {
    for (const std::vector<std::string>& reg :
         {std::vector<std::string>{"reg", "add", "HKLM\\Software\\Classes\\tovarine-missing.html\\shell\\open\\command",
                                   "/ve", "/d", "\"Z:\\nowhere\\opener.exe\" \"%1\"", "/f"},
          std::vector<std::string>{"reg", "add", "HKLM\\Software\\Classes\\.html", "/ve", "/d", "tovarine-missing.html", "/f"}}) {
        auto added = run({reg.begin() + 1, reg.end()}, {}, reg.front());
        ASSERT_EQ(added.exit_code, 0) << added.describe();
    }
    auto r = run({"--docs"});
    EXPECT_EQ(r.exit_code, 1) << r.describe();
    EXPECT_THAT(r.err, AnyOfArray(system_error_lines(
                           "tovarine-cli error: Could not create docs: could not start the program associated with "
                           ".html files: ",
                           2, "\n")));
    EXPECT_THAT(read_file(linux_roaming() + "/Tovarine/data/cli/docs/docs/index.html"), HasSubstr("<!DOCTYPE html>"));
}

// What stands where a folder of the book belongs stays when it is a file of
// the user's; the run says why the book can't go there.
TEST_F(WindowsProgram, DocsLeavesAFileWhereItsFolderBelongs) {
    const std::string docs = linux_roaming() + "/Tovarine/data/cli/docs";
    std::filesystem::create_directories(linux_roaming() + "/Tovarine/data/cli");
    write_file(docs, "the user's own file");
    auto r = run({"--docs"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, AnyOfArray(system_error_lines("tovarine-cli error: Could not create docs: ", 183, "\n")));
    EXPECT_EQ(read_file(docs), "the user's own file");
}

// ---- hostile files ------------------------------------------------------------

// Only a regular file of at most 1 MiB is read as the configuration or the
// credential file; anything else is one error line, and nothing waits (a
// named pipe of the Linux side included, which Wine opens as a pipe).
TEST_F(WindowsProgram, WhatIsNotARegularFileOfASaneSizeIsRefused) {
    enum class Put { folder, fifo, one_byte_too_many };
    enum class Where { config, credential };
    struct Case {
        const char* name;
        Where where;
        Put put;
        // The text after "tovarine-cli error: " and before the line end; a
        // system error's code in place of its text.
        std::string before;
        int system_code;
        std::string after;
    };
    const std::string kInvalid = "tovarine-cli.toml exists but is invalid:\n\n";
    const std::string kTip = "\ntip: use `tovarine-cli --reset-config` to reset it";
    const std::string kRead = "[authorization] PATH read error: ";
    const Case cases[] = {
        {"configuration a folder", Where::config, Put::folder, kInvalid, 5, kTip},
        {"configuration a named pipe", Where::config, Put::fifo, kInvalid + "not a regular file", 0, kTip},
        {"configuration one byte over 1 MiB", Where::config, Put::one_byte_too_many,
         kInvalid + "file larger than 1048576 bytes", 0, kTip},
        {"credential a folder", Where::credential, Put::folder, kRead, 5, ""},
        {"credential a named pipe", Where::credential, Put::fifo, kRead + "not a regular file", 0, ""},
        {"credential one byte over 1 MiB", Where::credential, Put::one_byte_too_many,
         kRead + "file larger than 1048576 bytes", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(linux_roaming() + "/Tovarine");
        const std::string config_folder = linux_roaming() + "/Tovarine/config/cli";
        std::filesystem::create_directories(config_folder);
        TempDir files;
        const std::string path =
            c.where == Where::config ? config_folder + "/tovarine-cli.toml" : files.join("credential");
        switch (c.put) {
            case Put::folder: std::filesystem::create_directory(path); break;
            case Put::fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
            case Put::one_byte_too_many: write_file(path, "u:p\n" + std::string((1u << 20) - 3, 'x')); break;
        }
        RunOptions o;
        // A hang is a failure, not a wait.
        o.timeout = 20s;
        std::vector<std::string> args;
        if (c.where == Where::credential) args = {"-a", windows_path(path), "state_audio"};
        auto r = run(args, o);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, "");
        if (c.system_code != 0) {
            EXPECT_THAT(r.err, AnyOfArray(system_error_lines("tovarine-cli error: " + c.before, c.system_code,
                                                             c.after + "\n")));
        } else {
            EXPECT_EQ(r.err, "tovarine-cli error: " + c.before + c.after + "\n");
        }
    }
}

// ---- the command line ---------------------------------------------------------

const std::string kUsage =
    "\n\nUsage: tovarine-cli.exe [--OPTIONS] <METHOD> [--PARAM <VALUE>]\n"
    "\n"
    "Arguments passed to `tovarine-cli` will always take\n"
    "priority over configuration options read from disk.\n"
    "\n"
    "For more information, try '--help'.\n";

TEST_F(WindowsProgram, UsageErrorsNameTheProgramAsWindowsDoes) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--frob"}, "error: unexpected argument '--frob' found" + kUsage},
        {{"toggel"},
         "error: unrecognized subcommand 'toggel'\n\n  tip: a similar subcommand exists: 'toggle'\n"
         "  tip: to pass 'toggel' as a value, use 'tovarine-cli.exe -- toggel'" +
             kUsage},
    };
    for (const auto& c : cases) {
        auto r = run(c.args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

// Wine writes the words of the Linux side into one Windows command line;
// the program's own splitting gives them back as they were.
TEST_F(WindowsProgram, WordsComeThroughTheCommandLineUnchanged) {
    const std::string id = "a \"b\" \\ c\\\\\" \xc3\xa9 \xf0\x9f\x98\x80";
    auto r = run({"--dry-run", "--id", id, "state_audio"});
    EXPECT_EQ(r.exit_code, 0) << r.describe();
    EXPECT_THAT(r.err, HasSubstr(kBar + "Request\n{\n  \"jsonrpc\": \"2.0\",\n  \"method\": \"state_audio\",\n"
                                        "  \"id\": \"a \\\"b\\\" \\\\ c\\\\\\\\\\\" \xc3\xa9 \xf0\x9f\x98\x80\"\n}\n\n"));
    auto empty = run({"--dry-run", "--id", "", "state_audio"});
    EXPECT_THAT(empty.err, HasSubstr("  \"id\": \"\"\n}\n\n"));
}

// ---- the request ------------------------------------------------------------------

TEST_F(WindowsProgram, ATypedMethodPrintsTheReplyUnchanged) {
    StandInDaemon d({reply_with(ok_reply(kStateAudioReply))});
    auto r = run({"--rarodozad", d.url(), "state_audio"});
    EXPECT_EQ(r.exit_code, 0) << r.describe();
    EXPECT_EQ(r.out, kStateAudioReply + "\n");
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(d.requests().size(), 1u);
    EXPECT_EQ(d.requests()[0].head, "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(d.port()) +
                                        "\r\nUser-Agent: tovarine-cli/v1.0.0\r\nAccept: */*\r\n"
                                        "Content-Type: application/json\r\naccept-encoding: gzip\r\n"
                                        "Content-Length: 60\r\n\r\n");
    EXPECT_EQ(d.requests()[0].body, R"({"jsonrpc":"2.0","method":"state_audio","id":"tovarine-cli"})");
}

TEST_F(WindowsProgram, AReplyOfTheWrongTypeIsRefused) {
    StandInDaemon d({reply_with(ok_reply(kStateAudioReply))});
    auto r = run({"--rarodozad", d.url(), "next"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tovarine-cli error: invalid type: map, expected unit at line 1 column 26\n");
}

TEST_F(WindowsProgram, DebugShowsEveryBlock) {
    StandInDaemon d({reply_with(ok_reply(kStateAudioReply))});
    auto r = run({"--debug", "--rarodozad", d.url(), "state_audio"});
    EXPECT_EQ(r.exit_code, 0) << r.describe();
    EXPECT_EQ(r.out, kStateAudioReply + "\n");
    EXPECT_EQ(r.err, kBar + "Config Info\n"
                            "missing config [timeout], using default [None]\n"
                            "assuming [authorization] is a string, not a PATH\n"
                            "local/onion address detected, enabling [confirm_no_tls_auth]\n"
                            "\n" + kBar + "Config\n{\n  \"rarodozad\": \"" + d.url() +
                         "\",\n  \"timeout\": null,\n  \"id\": \"tovarine-cli\",\n  \"authorization\": null,\n"
                         "  \"proxy\": null,\n  \"confirm_no_tls_auth\": true\n}\n\n" +
                         kBar + "Request\n{\n  \"jsonrpc\": \"2.0\",\n  \"method\": \"state_audio\",\n"
                         "  \"id\": \"tovarine-cli\"\n}\n\n" +
                         kBar + "Response Info\n{\n  \"content-type\": \"application/json\",\n  \"content-length\": \"" +
                         std::to_string(kStateAudioReply.size()) + "\",\n  \"status\": \"200\",\n  \"status-text\": \"OK\",\n"
                         "  \"url\": \"" + d.url() + "/\"\n}\n\n" +
                         kBar + "Response\n");
}

TEST_F(WindowsProgram, ThroughProxies) {
    // An HTTP proxy gets the request with the daemon's absolute URL.
    ScriptedPeer http({{PeerStep::read_request(), PeerStep::send(ok_reply(kStateAudioReply))}});
    auto r = run({"--proxy", "http://127.0.0.1:" + std::to_string(http.port()), "state_audio"});
    EXPECT_EQ(r.exit_code, 0) << r.describe();
    EXPECT_EQ(r.out, kStateAudioReply + "\n");
    EXPECT_TRUE(http.received().at(0).starts_with("POST http://127.0.0.1:18425/ HTTP/1.1\r\nHost: 127.0.0.1:18425\r\n"))
        << http.received().at(0);

    // A SOCKS5 proxy: its handshake runs on a thread of its own.
    ScriptedPeer socks({{PeerStep::read(3), PeerStep::send(bytes({5, 0})), PeerStep::read(10),
                         PeerStep::send(bytes({5, 0, 0, 1, 127, 0, 0, 1, 0x12, 0x34})), PeerStep::read_request(),
                         PeerStep::send(ok_reply(kStateAudioReply))}});
    auto s = run({"--proxy", "socks5://127.0.0.1:" + std::to_string(socks.port()), "state_audio"});
    EXPECT_EQ(s.exit_code, 0) << s.describe();
    EXPECT_EQ(s.out, kStateAudioReply + "\n");
    EXPECT_EQ(socks.received().at(0).substr(0, 13), bytes({5, 1, 0, 5, 1, 0, 1, 127, 0, 0, 1, 0x47, 0xF9}));
}

TEST_F(WindowsProgram, HttpsWithTheBuiltInRoots) {
    TlsServerOptions o;
    o.cert_file = test_certificates().good;
    o.key_file = test_certificates().key;
    o.reply = ok_reply(kNullReply);
    TlsServer server(o);
    const std::string url = "https://localhost:" + std::to_string(server.port());

    auto trusted = run({"--rarodozad", url, "play"}, {}, testroot_program_path());
    EXPECT_EQ(trusted.exit_code, 0) << trusted.describe();
    EXPECT_EQ(trusted.out, kNullReply + "\n");
    EXPECT_EQ(server.server_names().at(0), "localhost");

    // The release program's roots are the public ones only.
    auto refused = run({"--rarodozad", url, "play"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err, "tovarine-cli error: " + url +
                               "/: Connection Failed: tls connection init failed: invalid peer certificate: UnknownIssuer\n");
}

// ---- the system's failures ----------------------------------------------------

TEST_F(WindowsProgram, TransportFailuresCarryWindowsErrors) {
    const std::string closed = "http://127.0.0.1:" + std::to_string(closed_port());
    auto refused = run({"--rarodozad", closed, "state_audio"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_THAT(refused.err,
                AnyOfArray(system_error_lines("tovarine-cli error: " + closed + "/: Connection Failed: Connect error: ", 10061, "\n")));

    // A daemon that takes the request and never answers, with a time limit.
    StandInDaemon silent({{Step::read_request(), Step::hang()}});
    auto timed_out = run({"--timeout", "1", "--rarodozad", silent.url(), "state_audio"});
    EXPECT_EQ(timed_out.exit_code, 1);
    EXPECT_THAT(timed_out.err, AnyOfArray(system_error_lines("tovarine-cli error: " + silent.url() +
                                                                 "/: Network Error: Network Error: Error encountered in the status line: ",
                                                             10060, "\n")));
}

TEST_F(WindowsProgram, FailedWritesEndTheRunWithCode101) {
    RunOptions full;
    full.stdout_mode = StreamMode::DevFull;
    auto r = run({"--methods"}, full);
    EXPECT_EQ(r.exit_code, 101);
    EXPECT_THAT(r.err, AnyOfArray(system_error_lines("failed printing to stdout: ", 112, "\n")));

    RunOptions broken;
    broken.stdout_mode = StreamMode::BrokenPipe;
    auto b = run({"--methods"}, broken);
    EXPECT_EQ(b.exit_code, 101);
    // Windows says a closed pipe is being closed; Wine, that it is not connected.
    std::vector<std::string> lines = system_error_lines("failed printing to stdout: ", 232, "\n");
    for (auto& l : system_error_lines("failed printing to stdout: ", 233, "\n")) lines.push_back(l);
    EXPECT_THAT(b.err, AnyOfArray(lines));

    // A stream the process does not have swallows the text.
    RunOptions closed;
    closed.stdout_mode = StreamMode::Closed;
    auto c = run({"--methods"}, closed);
    EXPECT_EQ(c.exit_code, 0);
    EXPECT_EQ(c.err, "");
}

// ---- the console ----------------------------------------------------------------

std::string rule(std::size_t width) {
    std::string out;
    for (std::size_t i = 0; i < width; ++i) out += "\xe2\x80\x95";
    return out;
}

TEST_F(WindowsProgram, HelpFitsTheConsoleAndIsStyledThere) {
    // No console at all: the width is 50 and nothing is styled.
    auto piped = run({"state_audio", "--help"});
    EXPECT_EQ(piped.exit_code, 0);
    EXPECT_THAT(piped.out, HasSubstr("\n" + rule(50) + "\n"));
    EXPECT_THAT(piped.out, Not(HasSubstr("\x1b[")));

    // A terminal of 123 columns: Wine's console is the program's console,
    // whose visible window is as wide.
    RunOptions o;
    o.stdout_mode = StreamMode::Terminal;
    o.terminal_columns = 123;
    auto console = run({"state_audio", "--help"}, o);
    EXPECT_EQ(console.exit_code, 0);
    // Wine's console breaks long lines on the terminal by a width of its own.
    std::string shown;
    for (std::size_t at = 0; at < console.terminal.size(); ++at) {
        if (console.terminal.compare(at, 2, "\r\n") == 0) {
            ++at;
            continue;
        }
        shown += console.terminal[at];
    }
    EXPECT_THAT(shown, HasSubstr(rule(123)));
    EXPECT_THAT(shown, Not(HasSubstr(rule(124))));
    // Styled: virtual-terminal processing is on.
    EXPECT_THAT(shown, HasSubstr("\x1b[38;2;255;187;0m\x1b[1m\x1b[4mstate_audio\x1b[0m"));
}

}  // namespace
}  // namespace tov::test
