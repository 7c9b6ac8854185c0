// Running the built program (or another one) as a child process, with a
// controlled environment, and collecting what it printed and its exit code.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tov::test {

// A fresh folder below $TMPDIR (or /tmp), removed with all its content when
// the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    TempDir(TempDir&& other) noexcept;
    TempDir& operator=(TempDir&& other) noexcept;

    const std::string& path() const { return path_; }
    // path() + "/" + relative.
    std::string join(std::string_view relative) const;

private:
    std::string path_;
};

// Whole-file helpers for tests; they fail the running test on error.
std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view content);
bool path_exists(const std::string& path);

// A user's folders for one or more runs: HOME is <root>/home (created), and
// XDG_CONFIG_HOME and XDG_DATA_HOME are HOME's .config and .local/share
// (not created, so the program makes them itself).
struct TestHome {
    TempDir root;
    std::string home;
    std::string config_home;
    std::string data_home;
    TestHome();
};

// What becomes of one standard stream of the child.
enum class StreamMode {
    Captured,    // a pipe read by the runner
    Closed,      // not open at all in the child
    DevNull,     // /dev/null
    DevFull,     // /dev/full: every write fails with "No space left on device"
    BrokenPipe,  // a pipe whose reading end is already closed
    Terminal,    // the child's pseudo-terminal (see terminal_columns)
};

struct RunOptions {
    // The program to run; empty: the built tovarine-cli.
    std::string program;
    // argv[0]; absent: the program path. no_argv gives the child argc 0.
    std::optional<std::string> argv0;
    bool no_argv = false;
    // The user's folders, owned by the caller (several runs can share one);
    // absent: a fresh TestHome for this run alone, removed after it.
    const TestHome* home = nullptr;
    // Changes to the default environment (PATH, HOME, XDG_CONFIG_HOME,
    // XDG_DATA_HOME and the sanitizer settings of the test process): a value
    // sets or replaces a variable, std::nullopt removes it.
    std::map<std::string, std::optional<std::string>> env;
    // Bytes on standard input; absent: /dev/null, or the terminal when the
    // child has one (see terminal_columns).
    std::optional<std::string> stdin_data;
    StreamMode stdout_mode = StreamMode::Captured;
    StreamMode stderr_mode = StreamMode::Captured;
    // When set (or when a stream is StreamMode::Terminal, then 80 columns),
    // the child runs in a session of its own whose controlling terminal, the
    // one /dev/tty names, is a pseudo-terminal of this many columns in raw
    // mode, also on its standard input unless stdin_data is given. What the
    // child writes to it lands in RunResult::terminal.
    std::optional<std::uint16_t> terminal_columns;
    // Working folder; empty: HOME.
    std::string cwd;
    // The child is killed after this long.
    std::chrono::milliseconds timeout{60'000};
    // The child's stack limit in bytes (the soft and the hard limit), set
    // before the program starts; absent: the test process's own.
    std::optional<std::size_t> stack_limit;
};

struct RunResult {
    std::string out;          // standard output
    std::string err;          // standard error
    std::string terminal;     // what reached the pseudo-terminal, if any
    int exit_code = -1;       // the exit status; 128 + signal when killed by one
    int signal = 0;           // the signal that ended the child, or 0
    bool timed_out = false;   // killed for running past the timeout

    // Exit code and both streams, for failure messages.
    std::string describe() const;
};

// Runs the program with args (after argv[0]) and waits for it. The child's
// other descriptors are closed; nothing goes through a shell.
RunResult run_program(const std::vector<std::string>& args, const RunOptions& options = {});

// Runs body in a forked copy of the test process, with the streams,
// stdin and timeout of options (the other fields don't apply), and ends the
// copy with std::exit of what body returns, as returning from main would.
// For code that ends the process or works on the standard streams. The
// copy holds only the calling thread, so call it while the test process runs
// no other thread (a stand-in daemon's thread could hold a lock forever).
RunResult run_in_child(const std::function<int()>& body, const RunOptions& options = {});

// The path of the built program.
std::string program_path();

}  // namespace tov::test
