// Running the built program (or another one) as a child process, with a
// controlled environment, and collecting what it printed and its exit code.
#pragma once

#include <chrono>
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
};

struct RunOptions {
    // The program to run; empty: the built tovarine-cli.
    std::string program;
    // argv[0]; absent: the program path. no_argv gives the child argc 0.
    std::optional<std::string> argv0;
    bool no_argv = false;
    // The user's folders; absent: a fresh TestHome for this run alone.
    const TestHome* home = nullptr;
    // Changes to the default environment (PATH, HOME, XDG_CONFIG_HOME,
    // XDG_DATA_HOME and the sanitizer settings of the test process): a value
    // sets or replaces a variable, std::nullopt removes it.
    std::map<std::string, std::optional<std::string>> env;
    // Bytes on standard input; absent: /dev/null.
    std::optional<std::string> stdin_data;
    StreamMode stdout_mode = StreamMode::Captured;
    StreamMode stderr_mode = StreamMode::Captured;
    // Working folder; empty: HOME.
    std::string cwd;
    // The child is killed after this long.
    std::chrono::milliseconds timeout{60'000};
};

struct RunResult {
    std::string out;          // standard output
    std::string err;          // standard error
    int exit_code = -1;       // the exit status; 128 + signal when killed by one
    int signal = 0;           // the signal that ended the child, or 0
    bool timed_out = false;   // killed for running past the timeout
};

// Runs the program with args (after argv[0]) and waits for it. The child's
// other descriptors are closed; nothing goes through a shell.
RunResult run_program(const std::vector<std::string>& args, const RunOptions& options = {});

// Runs body in a forked copy of the test process, with the streams,
// stdin and timeout of options (the other fields don't apply), and ends the
// copy with std::exit of what body returns, as returning from main would.
// For code that ends the process or works on the standard streams.
RunResult run_in_child(const std::function<int()>& body, const RunOptions& options = {});

// The path of the built program.
std::string program_path();

}  // namespace tov::test
