#include "platform/platform.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.hpp"
#include "support/text.hpp"

namespace tov::platform {

// ==== user folders =======================================================

namespace {

bool is_absolute(const char* path) { return path != nullptr && path[0] == '/'; }

// A trailing "/" would double the separator once sub-folders are joined.
std::string without_trailing_slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// HOME when it is absolute, else the home directory the password database
// gives for the real user; empty when neither exists.
std::string home_folder() {
    const char* home = std::getenv("HOME");
    if (is_absolute(home)) return without_trailing_slashes(home);
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    while (true) {
        const int rc = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (rc == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (rc != 0 || found == nullptr || !is_absolute(found->pw_dir)) return {};
        return without_trailing_slashes(found->pw_dir);
    }
}

// $VARIABLE when it is absolute, else the home folder joined with the
// fallback; empty when neither can be had.
std::string xdg_folder(const char* variable, std::string_view fallback, const std::string& home) {
    const char* value = std::getenv(variable);
    if (is_absolute(value)) return without_trailing_slashes(value);
    if (home.empty()) return {};
    return join_path(home, fallback);
}

}  // namespace

Result<KnownFolders> known_folders() {
    // The home folder is looked up only when one of the variables is unusable.
    const char* config_var = std::getenv("XDG_CONFIG_HOME");
    const char* data_var = std::getenv("XDG_DATA_HOME");
    const std::string home = is_absolute(config_var) && is_absolute(data_var) ? std::string() : home_folder();
    KnownFolders folders{xdg_folder("XDG_CONFIG_HOME", ".config", home),
                         xdg_folder("XDG_DATA_HOME", ".local/share", home)};
    if (folders.config_home.empty() || folders.data_home.empty()) {
        return fail("User directories could not be found");
    }
    return folders;
}

// ==== console ============================================================

std::uint16_t console_width() {
    constexpr std::uint16_t kFallbackWidth = 50;
    const int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return kFallbackWidth;
    winsize size{};
    const int rc = ioctl(fd, TIOCGWINSZ, &size);
    close(fd);
    if (rc != 0 || size.ws_col == 0) return kFallbackWidth;
    return size.ws_col;
}

bool is_terminal(int fd) { return isatty(fd) == 1; }

// ==== standard streams ===================================================

namespace {

constexpr int kInternalFailure = 101;

// Standard output is line-buffered: whole lines go out at once, the text
// after the last line feed waits here for the next line or the exit.
std::string g_stdout_tail;
constexpr std::size_t kStdoutBufferSize = 1024;
bool g_flush_at_exit_registered = false;

// Writes everything, retrying interrupted and partial writes. Returns 0 or
// the error number; -1 stands for a write that made no progress.
int write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            // A stream the process does not have at all swallows the text.
            if (errno == EBADF) return 0;
            return errno;
        }
        if (n == 0) return -1;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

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
    (void)write_all(STDERR_FILENO, report);
    std::fflush(nullptr);
    std::_Exit(kInternalFailure);
}

// Sends the waiting partial line; 0 or the error number.
int flush_stdout_tail() {
    if (g_stdout_tail.empty()) return 0;
    std::string tail;
    tail.swap(g_stdout_tail);
    return write_all(STDOUT_FILENO, tail);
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
                if (const int err = write_all(STDOUT_FILENO, text); err != 0) fail_printing("stdout", err);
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
        err = write_all(STDOUT_FILENO, lines);
    } else {
        g_stdout_tail.append(lines);
        err = flush_stdout_tail();
    }
    if (err != 0) fail_printing("stdout", err);
    const std::string_view rest = text.substr(last_newline + 1);
    if (!rest.empty()) print_stdout(rest);
}

void print_stderr(std::string_view text) {
    if (const int err = write_all(STDERR_FILENO, text); err != 0) fail_printing("stderr", err);
}

void init_process() {
    // A closed pipe must come back from write() as EPIPE, to be reported,
    // rather than kill the process without a word.
    std::signal(SIGPIPE, SIG_IGN);
    // A standard stream that is not open would otherwise be handed out as
    // the descriptor of the next file opened, and its output would land in
    // that file. On /dev/null the output is dropped, as for a missing stream.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int null_fd = open("/dev/null", O_RDWR);
            if (null_fd >= 0 && null_fd != fd) close(null_fd);
        }
    }
}

void exit_process(int code) {
    if (const int err = flush_stdout_tail(); err != 0) fail_printing("stdout", err);
    std::fflush(nullptr);
    std::exit(code);
}

// ==== system errors ======================================================

std::string os_error_text(int errnum) {
    char buffer[256];
    // The GNU strerror_r returns the message, which may or may not be the buffer.
    const char* message = strerror_r(errnum, buffer, sizeof buffer);
    std::string out = message != nullptr ? message : "Unknown error";
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n' || out.back() == '\r' || out.back() == '\t')) {
        out.pop_back();
    }
    out.append(" (os error ");
    out.append(std::to_string(errnum));
    out.push_back(')');
    return out;
}

// ==== program name =======================================================

std::string program_file_name(int argc, char** argv) {
    if (argc < 1 || argv == nullptr || argv[0] == nullptr) return std::string(kProgramName);
    // The last normal component: "." components and trailing slashes don't
    // count, and a path that ends in ".." or is only "/" has no file name.
    std::string_view path(argv[0]);
    std::string_view last;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view component = path.substr(0, slash);
        if (!component.empty() && component != ".") last = component;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    if (last.empty() || last == ".." || !text::is_utf8(last)) return std::string(kProgramName);
    return std::string(last);
}

// ==== command line =======================================================

std::vector<std::string> split_command_line(std::string_view line, std::string_view executable_path) {
    std::vector<std::string> words;
    if (line.empty()) {
        words.emplace_back(executable_path);
        return words;
    }
    auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t i = 0;

    // The program path: quotes only toggle, backslashes are plain characters.
    std::string word;
    bool quoted = false;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (is_blank(c) && !quoted) {
            break;
        } else {
            word.push_back(c);
        }
    }
    while (i < line.size() && is_blank(line[i])) ++i;
    words.push_back(std::move(word));
    word.clear();

    quoted = false;
    // A pair of quotes makes a word even when nothing stands between them,
    // also at the very end of the line.
    bool opened = false;
    while (i < line.size()) {
        const char c = line[i];
        if (is_blank(c) && !quoted) {
            words.push_back(std::move(word));
            word.clear();
            opened = false;
            while (i < line.size() && is_blank(line[i])) ++i;
            continue;
        }
        if (c == '\\') {
            std::size_t run = 0;
            while (i < line.size() && line[i] == '\\') {
                ++run;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                word.append(run / 2, '\\');
                // An odd run escapes the quote; an even one leaves it to the
                // quoting rules on the next turn.
                if (run % 2 == 1) {
                    word.push_back('"');
                    ++i;
                }
            } else {
                word.append(run, '\\');
            }
            continue;
        }
        if (c == '"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                word.push_back('"');
                i += 2;
                continue;
            }
            quoted = !quoted;
            opened = true;
            ++i;
            continue;
        }
        word.push_back(c);
        ++i;
    }
    if (!word.empty() || quoted || opened) words.push_back(std::move(word));
    return words;
}

}  // namespace tov::platform
