#include "platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "platform/platform.hpp"
#include "platform/read_limited.hpp"

namespace tov::platform {

namespace {

Failure<Error> os_failure(int errnum) { return fail(Error(os_error_text(errnum))); }

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the result, so that a failure the system only
    // reports at close time (a full disk on some file systems) is not lost.
    int close_now() {
        int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

// Writes everything, retrying interrupted and partial writes.
Result<void> write_all_to(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_failure(errno);
        }
        if (n == 0) return fail("failed to write whole buffer");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

// Removes the entries of an open folder, then the folder itself through its
// parent. Works on descriptors so that a link met on the way is unlinked,
// never entered.
int remove_entries(int dir_fd) {
    DIR* dir = ::fdopendir(dir_fd);
    if (!dir) {
        int e = errno;
        ::close(dir_fd);
        return e;
    }
    int result = 0;
    while (true) {
        errno = 0;
        struct dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0) result = errno;
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            result = errno;
            break;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (::unlinkat(::dirfd(dir), name, 0) != 0) {
                result = errno;
                break;
            }
            continue;
        }
        int child = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) {
            result = errno;
            break;
        }
        if (int e2 = remove_entries(child); e2 != 0) {
            result = e2;
            break;
        }
        if (::unlinkat(::dirfd(dir), name, AT_REMOVEDIR) != 0) {
            result = errno;
            break;
        }
    }
    ::closedir(dir);
    return result;
}

}  // namespace

bool is_absolute_path(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string join_path(std::string_view base, std::string_view component) {
    std::string out(base);
    if (out.empty() || out.back() != '/') out += '/';
    out += component;
    return out;
}

bool path_metadata_readable(const char* path) {
    struct stat st;
    return ::stat(path, &st) == 0;
}

Result<bool> path_exists(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return os_failure(errno);
}

namespace {

// Only a regular file is read; a folder keeps the system's own error for
// reading one.
Result<void> check_readable_kind(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return os_failure(EISDIR);
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    return {};
}

}  // namespace

Result<void> read_file_secret(const char* path, std::size_t max_bytes, SecretString& out) {
    // The kind is looked at before opening, so that a device is never
    // opened at all, and again on what was opened, since the path may have
    // changed in between. Opening without waiting keeps a pipe put there in
    // the meantime from blocking until a writer comes.
    struct stat st;
    if (::stat(path, &st) != 0) return os_failure(errno);
    if (auto kind = check_readable_kind(st); !kind) return kind;
    Fd fd(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return os_failure(errno);
    if (::fstat(fd.get(), &st) != 0) return os_failure(errno);
    if (auto kind = check_readable_kind(st); !kind) return kind;

    const auto read_some = [&](char* buffer, std::size_t n) -> Result<std::size_t> {
        while (true) {
            const ssize_t got = ::read(fd.get(), buffer, n);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR) return os_failure(errno);
        }
    };
    return detail::read_limited(static_cast<std::uint64_t>(st.st_size), max_bytes, out, read_some);
}

Result<void> create_folder_all(const std::string& path) {
    if (path.empty()) return os_failure(ENOENT);
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return {};
        return os_failure(EEXIST);
    }
    // Create each missing level from the top down.
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        std::string prefix = path.substr(0, i);
        if (prefix.back() == '/') continue;
        if (::mkdir(prefix.c_str(), 0777) == 0) continue;
        int e = errno;
        if (e == EEXIST && ::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        return os_failure(e);
    }
    return {};
}

Result<void> write_file(const std::string& path, std::string_view bytes) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) return os_failure(errno);
    if (auto written = write_all_to(fd.get(), bytes); !written) return written;
    if (fd.close_now() != 0) return os_failure(errno);
    return {};
}

Result<OutputFile> OutputFile::create_no_follow(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return os_failure(errno);
    return OutputFile(fd);
}

void OutputFile::close_handle(std::intptr_t handle) noexcept { ::close(static_cast<int>(handle)); }

Result<void> OutputFile::write_all(std::string_view bytes) { return write_all_to(static_cast<int>(handle_), bytes); }

Result<void> OutputFile::close() {
    if (handle_ == kNoFile) return {};
    const int rc = ::close(static_cast<int>(std::exchange(handle_, kNoFile)));
    if (rc != 0) return os_failure(errno);
    return {};
}

namespace {

Result<void> remove_tree_at(const std::string& path, bool folder_only) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return os_failure(errno);
    if (!S_ISDIR(st.st_mode)) {
        if (folder_only && !S_ISLNK(st.st_mode)) return os_failure(ENOTDIR);
        if (::unlink(path.c_str()) != 0) return os_failure(errno);
        return {};
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return os_failure(errno);
    if (int e = remove_entries(fd); e != 0) return os_failure(e);
    if (::rmdir(path.c_str()) != 0) return os_failure(errno);
    return {};
}

}  // namespace

Result<void> remove_tree(const std::string& path) { return remove_tree_at(path, false); }

Result<void> remove_folder_tree(const std::string& path) { return remove_tree_at(path, true); }

}  // namespace tov::platform
