// The buffering of the standard streams and the report of a failed write,
// the same on every system; the writes themselves are write_standard_stream.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.hpp"
#include "platform/standard_stream.hpp"

namespace tov::platform {

namespace {

constexpr int kStdout = 1;
constexpr int kStderr = 2;
constexpr int kInternalFailure = 101;

// Standard output is line-buffered: whole lines go out at once, the text
// after the last line feed waits here for the next line or the exit.
std::string g_stdout_tail;
constexpr std::size_t kStdoutBufferSize = 1024;
bool g_flush_at_exit_registered = false;

std::string write_error_text(int err) {
    return err == -1 ? std::string("failed to write whole buffer") : os_error_text(err);
}

// Reports a failed write on standard error (itself possibly failing, which
// changes nothing) and ends the run as an internal failure.
[[noreturn]] void fail_printing(std::string_view stream, int err) {
    g_stdout_tail.clear();
    std::string report = "failed printing to ";
    report.append(stream);
    report.append(": ");
    report.append(write_error_text(err));
    report.push_back('\n');
    (void)write_standard_stream(kStderr, report);
    std::fflush(nullptr);
    std::_Exit(kInternalFailure);
}

// Sends the waiting partial line; 0 or the error number.
int flush_stdout_tail() {
    if (g_stdout_tail.empty()) return 0;
    std::string tail;
    tail.swap(g_stdout_tail);
    return write_standard_stream(kStdout, tail);
}

// For runs that end by returning from main rather than through exit_process.
void flush_stdout_at_exit() {
    if (const int err = flush_stdout_tail(); err != 0) fail_printing("stdout", err);
}

}  // namespace

void print_stdout(std::string_view text) {
    const std::size_t last_newline = text.rfind('\n');
    if (last_newline == std::string_view::npos) {
        // A partial line waits, but only up to the buffer's size: a longer one
        // goes out at once rather than being held in memory whole.
        if (g_stdout_tail.size() + text.size() > kStdoutBufferSize) {
            if (const int err = flush_stdout_tail(); err != 0) fail_printing("stdout", err);
            if (text.size() >= kStdoutBufferSize) {
                if (const int err = write_standard_stream(kStdout, text); err != 0) fail_printing("stdout", err);
                return;
            }
        }
        if (!g_flush_at_exit_registered) {
            g_flush_at_exit_registered = std::atexit(flush_stdout_at_exit) == 0;
        }
        g_stdout_tail.append(text);
        return;
    }
    const std::string_view lines = text.substr(0, last_newline + 1);
    int err = 0;
    if (g_stdout_tail.empty()) {
        err = write_standard_stream(kStdout, lines);
    } else {
        g_stdout_tail.append(lines);
        err = flush_stdout_tail();
    }
    if (err != 0) fail_printing("stdout", err);
    const std::string_view rest = text.substr(last_newline + 1);
    if (!rest.empty()) print_stdout(rest);
}

void print_stderr(std::string_view text) {
    if (const int err = write_standard_stream(kStderr, text); err != 0) fail_printing("stderr", err);
}

void exit_process(int code) {
    if (const int err = flush_stdout_tail(); err != 0) fail_printing("stdout", err);
    std::fflush(nullptr);
    std::exit(code);
}

}  // namespace tov::platform
