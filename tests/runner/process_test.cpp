/*
 * Checks the helpers that start child processes for the other tests, mostly with /bin/sh as the
 * child, so that a short script can report what it was given. A test takes the options from
 * shell(), changes what it is about, runs the script and compares the collected streams, exit code
 * and signal. Several scripts look at their own state through /proc, which ties them to Linux. The
 * last tests cover a run of the default program, code run in a forked copy and the removal of
 * temporary folders.
 */
#include "harness/process.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using tov::test::RunOptions;
using tov::test::run_program;
using tov::test::StreamMode;

// Without a program set here, run_program starts the built program instead. Callers pass -c and
// the script as arguments.
RunOptions shell() {
    RunOptions o;
    o.program = "/bin/sh";
    return o;
}

TEST(RunProgram, CollectsBothStreamsAndTheExitCode) {
    auto r = run_program({"-c", "printf 'out\\n'; printf err >&2; exit 3"}, shell());
    EXPECT_EQ(r.out, "out\n");
    EXPECT_EQ(r.err, "err");
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.signal, 0);
    EXPECT_FALSE(r.timed_out);
}

TEST(RunProgram, FeedsStandardInput) {
    RunOptions o = shell();
    // The 200018 bytes are more than a Linux pipe holds by default (64 KiB). cat writes while it
    // is still being fed, so the runner must read and write in turn or both sides would wait for
    // each other.
    o.stdin_data = std::string("line one\nline two\n") + std::string(200000, 'x');
    auto r = run_program({"-c", "cat"}, o);
    EXPECT_EQ(r.out, *o.stdin_data);
    EXPECT_EQ(r.exit_code, 0);
}

// cat ends only at the end of its input, so the script gets to its echo only if the input is
// closed or empty.
TEST(RunProgram, StandardInputIsEmptyByDefault) {
    auto r = run_program({"-c", "cat; echo end"}, shell());
    EXPECT_EQ(r.out, "end\n");
}

TEST(RunProgram, LargeOutputOnBothStreamsDoesNotStall) {
    // Each stream outgrows its pipe, so a runner that read one stream to its end before the other
    // would block the child for good. The output is zero bytes, hence the comparison by size.
    auto r = run_program({"-c", "head -c 300000 /dev/zero; head -c 300000 /dev/zero >&2"}, shell());
    EXPECT_EQ(r.out.size(), 300000u);
    EXPECT_EQ(r.err.size(), 300000u);
}

TEST(RunProgram, EnvironmentHoldsOnlyTheFreshFolders) {
    // Set in the test's own process, so that they would show up in the child if its environment
    // were inherited.
    setenv("NO_COLOR", "1", 1);
    setenv("CI", "true", 1);
    setenv("TERM", "xterm", 1);
    tov::test::TestHome home;
    RunOptions o = shell();
    o.home = &home;
    // The grep drops what the shell sets itself, the search path and the sanitizer options; the
    // sort makes the order fixed for the comparison.
    auto r = run_program({"-c", "env | grep -v -e '^PATH=' -e '^[A-Z]*SAN_OPTIONS=' -e '^PWD=' -e '^SHLVL=' -e '^_=' | sort"}, o);
    EXPECT_EQ(r.out, "HOME=" + home.home + "\nXDG_CONFIG_HOME=" + home.home + "/.config\nXDG_DATA_HOME=" + home.home +
                         "/.local/share\n");
    // The tests of one binary share its environment, so later ones would see these values.
    unsetenv("NO_COLOR");
    unsetenv("CI");
    unsetenv("TERM");
}

TEST(RunProgram, EnvironmentCanBeExtendedAndTrimmed) {
    RunOptions o = shell();
    o.env["NO_COLOR"] = "1";
    o.env["HOME"] = "relative";
    // A nullopt removes the variable instead of emptying it. The script's ${XDG_DATA_HOME-unset}
    // tells the two apart: it prints unset only when the variable does not exist.
    o.env["XDG_DATA_HOME"] = std::nullopt;
    auto r = run_program({"-c", "echo \"$NO_COLOR|$HOME|${XDG_DATA_HOME-unset}\""}, o);
    EXPECT_EQ(r.out, "1|relative|unset\n");
}

TEST(RunProgram, EachRunGetsItsOwnHome) {
    auto a = run_program({"-c", "echo $HOME; test -d $HOME && pwd"}, shell());
    auto b = run_program({"-c", "echo $HOME"}, shell());
    ASSERT_FALSE(a.out.empty());
    EXPECT_NE(a.out.substr(0, a.out.find('\n')), b.out.substr(0, b.out.find('\n')));
    // The working folder is the home folder; it is gone after the run.
    const std::string first = a.out.substr(0, a.out.find('\n'));
    EXPECT_EQ(a.out, first + "\n" + first + "\n");
    EXPECT_FALSE(tov::test::path_exists(first));
}

TEST(RunProgram, TimeoutKillsTheChild) {
    RunOptions o = shell();
    o.timeout = std::chrono::milliseconds(200);
    // exec puts sleep in the shell's place, so the kill hits sleep itself and leaves no process
    // behind. The exit code is 128 + 9 = 137, and what was written before the kill is kept.
    auto r = run_program({"-c", "echo started; exec sleep 30"}, o);
    EXPECT_TRUE(r.timed_out);
    EXPECT_EQ(r.signal, 9);
    EXPECT_EQ(r.exit_code, 137);
    EXPECT_EQ(r.out, "started\n");
}

TEST(RunProgram, ALeftoverGrandchildDoesNotHoldTheRun) {
    RunOptions o = shell();
    o.timeout = std::chrono::milliseconds(20000);
    const auto start = std::chrono::steady_clock::now();
    // The background sleep inherits the output pipe and keeps it open for 5 seconds. Finishing in
    // under 4 shows that the run ends with the shell and does not wait for the pipe to close.
    auto r = run_program({"-c", "sleep 5 & echo done"}, o);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(r.out, "done\n");
    EXPECT_FALSE(r.timed_out);
}

TEST(RunProgram, ArgumentZeroCanBeChosenOrLeftOut) {
    RunOptions o = shell();
    o.argv0 = "custom name";
    auto r = run_program({"-c", "tr '\\0' '|' < /proc/$$/cmdline"}, o);
    // In /proc cmdline every argument ends with a zero byte, the last one too, hence the final
    // bar.
    EXPECT_EQ(r.out, "custom name|-c|tr '\\0' '|' < /proc/$$/cmdline|");
}

struct StreamCase {
    StreamMode mode;
    const char* target;  // what the child's descriptor 1 leads to
};
constexpr StreamCase kStreamCases[] = {
    {StreamMode::DevNull, "/dev/null"},
    {StreamMode::DevFull, "/dev/full"},
    {StreamMode::BrokenPipe, "pipe:"},
    {StreamMode::Captured, "pipe:"},
};

TEST(RunProgram, StandardOutputCanBeRedirected) {
    for (const auto& c : kStreamCases) {
        RunOptions o = shell();
        o.stdout_mode = c.mode;
        // Inside $(...) descriptor 1 is the substitution's own pipe, so the link is read through
        // $$, which is still the outer shell. The answer goes to standard error because standard
        // output is what is being redirected.
        auto r = run_program({"-c", "target=$(readlink /proc/$$/fd/1); echo \"$target\" >&2"}, o);
        // Only the start is compared, since a pipe's link also carries a number, as in
        // pipe:[1234].
        EXPECT_EQ(r.err.rfind(c.target, 0), 0u) << r.err;
    }
}

TEST(RunProgram, StandardStreamsCanBeClosed) {
    RunOptions o = shell();
    o.stdout_mode = StreamMode::Closed;
    auto r = run_program({"-c", "if [ -e /proc/$$/fd/1 ]; then echo open >&2; else echo closed >&2; fi"}, o);
    EXPECT_EQ(r.err, "closed\n");
}

TEST(RunProgram, GivesTheChildATerminalOfAChosenWidth) {
    RunOptions o = shell();
    o.terminal_columns = 97;
    o.stderr_mode = StreamMode::Terminal;
    // stty prints rows, then columns. Only standard error is on the terminal, so its text lands in
    // r.terminal and r.err stays empty, while standard output is still collected through a pipe.
    auto r = run_program({"-c", "stty size < /dev/tty; if [ -t 2 ]; then echo 'on the terminal' >&2; fi; [ -t 1 ] || echo piped"}, o);
    EXPECT_EQ(r.out, "24 97\npiped\n");
    EXPECT_EQ(r.terminal, "on the terminal\n");
    EXPECT_EQ(r.err, "");
}

TEST(RunProgram, RunsTheBuiltProgramByDefault) {
    auto r = run_program({"--version"});
    EXPECT_EQ(r.signal, 0);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
}

TEST(RunInChild, RunsCodeInAForkedCopy) {
    auto r = tov::test::run_in_child([] {
        // With no newline or flush, the text may still be in the stdio buffer when the function
        // returns, so it arrives only if the child flushes before it ends. The returned 9 becomes
        // the exit code.
        std::fputs("from the child", stdout);
        return 9;
    });
    EXPECT_EQ(r.out, "from the child");
    EXPECT_EQ(r.exit_code, 9);
}

TEST(TempDir, IsRemovedWithItsContent) {
    std::string path;
    {
        tov::test::TempDir dir;
        path = dir.path();
        tov::test::write_file(dir.join("f.txt"), "content");
        EXPECT_EQ(tov::test::read_file(dir.join("f.txt")), "content");
        // An ordinary user can't list or enter a folder of mode 000, so the removal has to cope
        // with more than plain files.
        ASSERT_EQ(std::system(("mkdir -p '" + dir.join("a/b") + "' && chmod 000 '" + dir.join("a") + "'").c_str()), 0);
    }
    EXPECT_FALSE(tov::test::path_exists(path));
}

}  // namespace
