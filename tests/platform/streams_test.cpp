/*
 * Runs the print functions in child processes whose standard streams are captured, closed, full or
 * broken, and judges them by exit code and by what came out. A child is needed because the code
 * under test ends its process and changes the standard descriptors. Bodies that leave through
 * exit_process or by returning show what gets flushed at the end, while those that call _exit show
 * what had been written before it.
 */
#include "harness/process.hpp"
#include "platform/platform.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using tov::test::RunOptions;
using tov::test::run_in_child;
using tov::test::StreamMode;

// Standard error is captured unless a test says otherwise, because the report of a failed write to
// standard output arrives there.
RunOptions streams(StreamMode out, StreamMode err = StreamMode::Captured) {
    RunOptions o;
    o.stdout_mode = out;
    o.stderr_mode = err;
    return o;
}

struct WriteFailureCase {
    StreamMode out;
    StreamMode err;
    bool to_stderr;  // which stream the text is printed on
    int exit_code;
    // The whole of what standard error must hold, so "" also demands that nothing was reported.
    const char* report;
};
constexpr WriteFailureCase kWriteFailures[] = {
    {StreamMode::DevFull, StreamMode::Captured, false, 101,
     "failed printing to stdout: No space left on device (os error 28)\n"},
    {StreamMode::BrokenPipe, StreamMode::Captured, false, 101, "failed printing to stdout: Broken pipe (os error 32)\n"},
    // A stream the process does not have at all swallows the text.
    {StreamMode::Closed, StreamMode::Captured, false, 0, ""},
    {StreamMode::Captured, StreamMode::Closed, true, 0, ""},
    // The report itself can't be written then; the exit code still tells.
    {StreamMode::Captured, StreamMode::DevFull, true, 101, ""},
};

TEST(Streams, FailedWritesEndTheRunWithCode101) {
    for (const auto& c : kWriteFailures) {
        auto r = run_in_child(
            [&]() -> int {
                // Comes before any printing, so that a stream closed at the start is dealt with
                // first.
                tov::platform::init_process();
                if (c.to_stderr) {
                    tov::platform::print_stderr("text\n");
                } else {
                    tov::platform::print_stdout("text\n");
                }
                // The body asks for 0, so a 101 can only come from the failed write.
                tov::platform::exit_process(0);
            },
            streams(c.out, c.err));
        EXPECT_EQ(r.exit_code, c.exit_code) << c.report;
        EXPECT_EQ(r.err, c.report);
        EXPECT_EQ(r.out, "");
    }
}

TEST(Streams, ClosedStandardStreamsAreNotReusedForFiles) {
    // With stdout closed, the next file opened would get descriptor 1 and
    // the program's output would land in it.
    tov::test::TempDir dir;
    const std::string file = dir.join("f");
    auto r = run_in_child(
        [&]() -> int {
            // Has to run before open: the system hands out the lowest free descriptor number, and
            // 1 is free until init_process has filled it.
            tov::platform::init_process();
            const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            tov::platform::print_stdout("text\n");
            close(fd);
            // Gives 1 when open failed as well as when it got one of the numbers 0 to 2, which
            // belong to the standard streams.
            tov::platform::exit_process(fd > 2 ? 0 : 1);
        },
        streams(StreamMode::Closed));
    EXPECT_EQ(r.exit_code, 0);
    // The file was opened after the start and "text" was printed while it was open, yet none of it
    // may land there.
    EXPECT_EQ(tov::test::read_file(file), "");
}

struct BufferCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything. A body may end
    // the process itself, as the one with exit code 3 does.
    void (*body)();
    const char* out;
    int exit_code;
};
const BufferCase kBufferCases[] = {
    {"whole lines", [] { tov::platform::print_stdout("a\nb\n"); }, "a\nb\n", 0},
    {"a partial line waits for exit_process",
     [] {
         tov::platform::print_stdout("abc");
         tov::platform::print_stdout("def");
         tov::platform::exit_process(3);
     },
     "abcdef", 3},
    {"a partial line waits for the end of main", [] { tov::platform::print_stdout("tail"); }, "tail", 0},
    {"a line feed sends what waits",
     [] {
         tov::platform::print_stdout("ab");
         tov::platform::print_stdout("c\nd");
     },
     "abc\nd", 0},
};

TEST(Streams, StandardOutputIsLineBuffered) {
    for (const auto& c : kBufferCases) {
        auto r = run_in_child([&] {
            tov::platform::init_process();
            c.body();
            // Reached only when the body did not call exit_process. The partial line "tail" must
            // then be flushed by the normal end of the child.
            return 0;
        });
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
    }
}

TEST(Streams, OnlyShortPartialLinesWait) {
    // _exit skips the flush: what got out was written before.
    auto short_line = run_in_child([]() -> int {
        tov::platform::print_stdout("short");
        _exit(0);
    });
    EXPECT_EQ(short_line.out, "");
    auto long_line = run_in_child([]() -> int {
        // None of these pieces has a line feed, yet all 3200 bytes must be out when _exit comes. A
        // partial line may wait only while it is short, so just the "d" printed after them is
        // lost.
        tov::platform::print_stdout(std::string(600, 'a'));
        tov::platform::print_stdout(std::string(600, 'b'));
        tov::platform::print_stdout(std::string(2000, 'c'));
        tov::platform::print_stdout("d");
        _exit(0);
    });
    EXPECT_EQ(long_line.out, std::string(600, 'a') + std::string(600, 'b') + std::string(2000, 'c'));
}

TEST(Streams, APartialLineThatCannotBeWrittenAtExitIsReported) {
    auto r = run_in_child(
        []() -> int {
            tov::platform::init_process();
            // The text is short and has no line feed, so it only waits here. The full device is
            // met when exit_process flushes, and the 0 asked for there must still turn into 101.
            tov::platform::print_stdout("no line feed");
            tov::platform::exit_process(0);
        },
        streams(StreamMode::DevFull));
    EXPECT_EQ(r.exit_code, 101);
    EXPECT_EQ(r.err, "failed printing to stdout: No space left on device (os error 28)\n");
}

TEST(Streams, StandardErrorIsUnbuffered) {
    auto r = run_in_child([]() -> int {
        // No line feed and no flush follow, so the text gets out only if print_stderr writes it at
        // once.
        tov::platform::print_stderr("no line feed");
        _exit(4);  // nothing left to flush
    });
    EXPECT_EQ(r.err, "no line feed");
    EXPECT_EQ(r.exit_code, 4);
}

}  // namespace

namespace {

TEST(Streams, WritesToAStreamThatIsNotOpenAreDropped) {
    // Without init_process the descriptor stays closed and write() reports
    // that it does not exist.
    auto r = run_in_child(
        [] {
            tov::platform::print_stdout("lost\n");
            tov::platform::print_stderr("kept\n");
            // A code of its own shows that the child went on after the dropped write: neither 101
            // nor an early end took its place.
            return 5;
        },
        streams(StreamMode::Closed));
    EXPECT_EQ(r.exit_code, 5);
    EXPECT_EQ(r.err, "kept\n");
}

}  // namespace
