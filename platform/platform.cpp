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
#include "platform/standard_stream.hpp"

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

Result<FamilyFolders> family_folders() {
    auto known = known_folders();
    if (!known) return fail(std::move(known).error());
    // The base folders already keep the two kinds apart, so no further level
    // names the kind.
    constexpr std::string_view kFamilyFolder = "tovarine";
    return FamilyFolders{join_path(known->config_home, kFamilyFolder), join_path(known->data_home, kFamilyFolder)};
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

int write_standard_stream(int fd, std::string_view text) {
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

// ==== command line =======================================================

std::vector<std::string> command_line_words(int argc, char** argv) {
    std::vector<std::string> words;
    if (argv == nullptr) return words;
    for (int i = 0; i < argc && argv[i] != nullptr; ++i) words.emplace_back(argv[i]);
    return words;
}

}  // namespace tov::platform
