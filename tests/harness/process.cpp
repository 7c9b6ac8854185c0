#include "harness/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace tov::test {

// ==== files ==============================================================

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = (base != nullptr && base[0] == '/') ? base : "/tmp";
    pattern += "/tovarine-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed: " << std::strerror(errno);
        return;
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    std::error_code ec;
    // Tests may leave folders without permissions behind; give them back so
    // that the removal can go through them.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
    }
    std::filesystem::remove_all(path_, ec);
}

TempDir::TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

TempDir& TempDir::operator=(TempDir&& other) noexcept {
    if (this != &other) {
        TempDir old(std::move(*this));
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

std::string TempDir::join(std::string_view relative) const {
    std::string out = path_;
    out.push_back('/');
    out.append(relative);
    return out;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_file(const std::string& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

bool path_exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

TestHome::TestHome()
    : home(root.join("home")), config_home(home + "/.config"), data_home(home + "/.local/share") {
    if (mkdir(home.c_str(), 0700) != 0) ADD_FAILURE() << "mkdir " << home << ": " << std::strerror(errno);
}

std::string program_path() { return TOVARINE_BINARY; }

std::string RunResult::describe() const {
    std::string text = "exit code " + std::to_string(exit_code);
    if (signal != 0) text += " (signal " + std::to_string(signal) + ")";
    if (timed_out) text += " (timed out)";
    text += "\n--- stdout ---\n" + out + "\n--- stderr ---\n" + err;
    return text;
}

// ==== running ============================================================

namespace {

// Variables of the test process that reach the child: the sanitizers'
// settings, so that a sanitizer build reports the same way in children.
constexpr const char* kPassedThrough[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};

std::vector<std::string> child_environment(const TestHome& home, const RunOptions& options) {
    std::map<std::string, std::string> vars;
    const char* path = std::getenv("PATH");
    vars["PATH"] = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    vars["HOME"] = home.home;
    vars["XDG_CONFIG_HOME"] = home.config_home;
    vars["XDG_DATA_HOME"] = home.data_home;
    for (const char* name : kPassedThrough) {
        if (const char* value = std::getenv(name)) vars[name] = value;
    }
    for (const auto& [name, value] : options.env) {
        if (value) {
            vars[name] = *value;
        } else {
            vars.erase(name);
        }
    }
    std::vector<std::string> out;
    out.reserve(vars.size());
    for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
    return out;
}

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
};

// The child's end of one standard stream and the runner's end (for a pipe
// the runner reads or writes), set up before the fork.
struct StreamPlan {
    Fd child;
    Fd parent;
    bool closed = false;
};

bool make_pipe(Fd& read_end, Fd& write_end) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    read_end.fd = fds[0];
    write_end.fd = fds[1];
    return true;
}

// Everything the child gets, prepared before the fork: its three streams
// and, when asked for, a pseudo-terminal that becomes its controlling
// terminal in a session of its own.
struct ChildPlan {
    StreamPlan streams[3];
    Fd terminal_master;  // the runner's end
    Fd terminal_slave;   // the child's end
};

bool plan_terminal(ChildPlan& plan, std::uint16_t columns) {
    plan.terminal_master.fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (plan.terminal_master.fd < 0 || grantpt(plan.terminal_master.fd) != 0 ||
        unlockpt(plan.terminal_master.fd) != 0) {
        return false;
    }
    char name[128];
    if (ptsname_r(plan.terminal_master.fd, name, sizeof name) != 0) return false;
    plan.terminal_slave.fd = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (plan.terminal_slave.fd < 0) return false;
    // Raw mode: the bytes arrive as written, without "\r" before each "\n".
    termios mode{};
    if (tcgetattr(plan.terminal_slave.fd, &mode) != 0) return false;
    cfmakeraw(&mode);
    if (tcsetattr(plan.terminal_slave.fd, TCSANOW, &mode) != 0) return false;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    return ioctl(plan.terminal_master.fd, TIOCSWINSZ, &size) == 0;
}

bool plan_output(StreamMode mode, StreamPlan& plan, const Fd& terminal) {
    switch (mode) {
        case StreamMode::Terminal: plan.child.fd = fcntl(terminal.fd, F_DUPFD_CLOEXEC, 3); return plan.child.fd >= 0;
        case StreamMode::Captured: return make_pipe(plan.parent, plan.child);
        case StreamMode::Closed: plan.closed = true; return true;
        case StreamMode::DevNull: plan.child.fd = open("/dev/null", O_WRONLY | O_CLOEXEC); return plan.child.fd >= 0;
        case StreamMode::DevFull: plan.child.fd = open("/dev/full", O_WRONLY | O_CLOEXEC); return plan.child.fd >= 0;
        case StreamMode::BrokenPipe: {
            Fd read_end;
            if (!make_pipe(read_end, plan.child)) return false;
            return true;  // read_end closes here: every write gets EPIPE
        }
    }
    return false;
}

// Moves a descriptor above the standard ones, so that putting the child's
// streams in place never overwrites one that is still to be placed.
bool lift_above_standard(Fd& fd) {
    if (fd.fd < 0 || fd.fd > 2) return true;
    const int lifted = fcntl(fd.fd, F_DUPFD_CLOEXEC, 3);
    if (lifted < 0) return false;
    fd.reset();
    fd.fd = lifted;
    return true;
}

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// In the child after the fork: takes the terminal, puts the planned streams
// on 0, 1 and 2, closes every other descriptor and restores what the test
// process changed. Only async-signal-safe calls.
void place_child_streams(const ChildPlan& plan) {
    if (plan.terminal_slave.fd >= 0) {
        if (setsid() < 0 || ioctl(plan.terminal_slave.fd, TIOCSCTTY, 0) != 0) _exit(126);
    }
    for (int target = 0; target < 3; ++target) {
        if (plan.streams[target].closed) {
            close(target);
        } else if (dup2(plan.streams[target].child.fd, target) < 0) {
            _exit(126);
        }
    }
#ifdef SYS_close_range
    syscall(SYS_close_range, 3u, ~0u, 0u);
#endif
    // The test process ignores SIGPIPE; the child starts with the default.
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

bool plan_child(ChildPlan& plan, const RunOptions& options) {
    const bool wants_terminal = options.terminal_columns || options.stdout_mode == StreamMode::Terminal ||
                                options.stderr_mode == StreamMode::Terminal;
    bool planned = !wants_terminal || plan_terminal(plan, options.terminal_columns.value_or(80));
    auto& streams = plan.streams;
    if (options.stdin_data) {
        planned = planned && make_pipe(streams[0].child, streams[0].parent);
    } else if (wants_terminal) {
        // As in a terminal session, and so that the terminal stays open in
        // the child: its last descriptor closing would hang it up.
        planned = planned && plan_output(StreamMode::Terminal, streams[0], plan.terminal_slave);
    } else {
        streams[0].child.fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        planned = planned && streams[0].child.fd >= 0;
    }
    planned = planned && plan_output(options.stdout_mode, streams[1], plan.terminal_slave) &&
              plan_output(options.stderr_mode, streams[2], plan.terminal_slave);
    for (auto& stream : streams) {
        planned = planned && lift_above_standard(stream.child) && lift_above_standard(stream.parent);
    }
    planned = planned && lift_above_standard(plan.terminal_master) && lift_above_standard(plan.terminal_slave);
    if (!planned) ADD_FAILURE() << "cannot set up the child's streams: " << std::strerror(errno);
    return planned;
}

// The runner's side once the child runs: feeds stdin, collects both output
// streams, and waits for the end or the timeout.
RunResult supervise(pid_t pid, ChildPlan& plan, const RunOptions& options) {
    RunResult result;
    for (auto& stream : plan.streams) stream.child.reset();
    plan.terminal_slave.reset();
    Fd pidfd(open_pidfd(pid));
    Fd& in = plan.streams[0].parent;
    Fd& out = plan.streams[1].parent;
    Fd& err = plan.streams[2].parent;
    Fd& tty = plan.terminal_master;
    for (Fd* fd : {&in, &out, &err, &tty}) {
        if (fd->fd >= 0) set_nonblocking(fd->fd);
    }
    std::string_view pending_in = options.stdin_data ? std::string_view(*options.stdin_data) : std::string_view();
    if (in.fd >= 0 && pending_in.empty()) in.reset();

    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    int status = 0;
    bool reaped = false;
    auto drain = [](Fd& fd, std::string& into) {
        char buffer[65536];
        while (fd.fd >= 0) {
            const ssize_t n = read(fd.fd, buffer, sizeof buffer);
            if (n > 0) {
                into.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0) {
                fd.reset();
            } else if (errno == EINTR) {
                continue;
            } else {
                // A terminal whose other end is closed everywhere reports EIO.
                if (errno != EAGAIN) fd.reset();
                return;
            }
        }
    };

    while (!reaped) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            kill(pid, SIGKILL);
            result.timed_out = true;
            waitpid(pid, &status, 0);
            break;
        }
        std::vector<pollfd> fds;
        if (in.fd >= 0) fds.push_back({in.fd, POLLOUT, 0});
        if (out.fd >= 0) fds.push_back({out.fd, POLLIN, 0});
        if (err.fd >= 0) fds.push_back({err.fd, POLLIN, 0});
        if (tty.fd >= 0) fds.push_back({tty.fd, POLLIN, 0});
        if (pidfd.fd >= 0) fds.push_back({pidfd.fd, POLLIN, 0});
        auto wait_ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        // Without a process descriptor the child's end is found by polling.
        if (pidfd.fd < 0) wait_ms = std::min<long long>(wait_ms, 10);
        if (poll(fds.data(), fds.size(), static_cast<int>(wait_ms)) < 0 && errno != EINTR) {
            ADD_FAILURE() << "poll failed: " << std::strerror(errno);
            kill(pid, SIGKILL);
        }
        if (in.fd >= 0) {
            const ssize_t n = write(in.fd, pending_in.data(), pending_in.size());
            if (n > 0) pending_in.remove_prefix(static_cast<std::size_t>(n));
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || pending_in.empty()) in.reset();
        }
        drain(out, result.out);
        drain(err, result.err);
        drain(tty, result.terminal);
        if (waitpid(pid, &status, WNOHANG) == pid) reaped = true;
    }
    // What the child wrote before it ended is still in the pipes; a process
    // it left behind may hold them open, so take only what is there now.
    drain(out, result.out);
    drain(err, result.err);
    drain(tty, result.terminal);

    if (WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
        result.exit_code = 128 + result.signal;
    }
    return result;
}

}  // namespace

RunResult run_program(const std::vector<std::string>& args, const RunOptions& options) {
    // Writing stdin to a child that has gone must not kill the test.
    std::signal(SIGPIPE, SIG_IGN);

    std::optional<TestHome> own_home;
    const TestHome* home = options.home;
    if (home == nullptr) home = &own_home.emplace();

    const std::string program = options.program.empty() ? program_path() : options.program;
    std::vector<std::string> argv_text;
    if (!options.no_argv) {
        argv_text.push_back(options.argv0.value_or(program));
        argv_text.insert(argv_text.end(), args.begin(), args.end());
    }
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = child_environment(*home, options);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string cwd = options.cwd.empty() ? home->home : options.cwd;

    ChildPlan plan;
    if (!plan_child(plan, options)) return {};
    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed: " << std::strerror(errno);
        return {};
    }
    if (pid == 0) {
        place_child_streams(plan);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        if (options.stack_limit) {
            const rlimit limit{static_cast<rlim_t>(*options.stack_limit), static_cast<rlim_t>(*options.stack_limit)};
            if (setrlimit(RLIMIT_STACK, &limit) != 0) _exit(126);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return supervise(pid, plan, options);
}

RunResult run_in_child(const std::function<int()>& body, const RunOptions& options) {
    std::signal(SIGPIPE, SIG_IGN);
    ChildPlan plan;
    if (!plan_child(plan, options)) return {};
    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed: " << std::strerror(errno);
        return {};
    }
    if (pid == 0) {
        place_child_streams(plan);
        std::exit(body());
    }
    return supervise(pid, plan, options);
}

}  // namespace tov::test
