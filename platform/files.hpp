// Files and folders: the few file-system services the configuration, the
// early actions and the extraction of the book need. Every failure carries
// the operating system's error text, "{description} (os error N)".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "support/result.hpp"
#include "support/secret.hpp"

namespace tov::platform {

bool is_absolute_path(std::string_view path);

// Joins one path component with the system's separator.
std::string join_path(std::string_view base, std::string_view component);

// Whether the path's metadata can be read (links followed).
bool path_metadata_readable(const char* path);

// Whether something is at the path: true when its metadata can be read
// (links followed), false when nothing is there (no such entry, or a
// component of the path is not a folder); any other failure is an error.
Result<bool> path_exists(const std::string& path);

// Reads the whole of a regular file into out (appended), so that its bytes
// only ever lie in memory that is wiped. A link to a regular file is
// followed. Anything else is refused before a byte is read: a folder with
// the system's error for reading one, any other kind (a pipe, a device, a
// socket) with "not a regular file"; nothing that is opened on the way can
// keep the call waiting. A file of more than max_bytes stops the reading with
// "file larger than {max_bytes} bytes", so that no file can exhaust memory.
Result<void> read_file_secret(const char* path, std::size_t max_bytes, SecretString& out);

// Creates the folder and every missing parent; an existing folder is fine.
Result<void> create_folder_all(const std::string& path);

// Creates the file or empties it, then writes all bytes. An interrupted
// write is retried; a write that makes no progress fails with "failed to
// write whole buffer".
Result<void> write_file(const std::string& path, std::string_view bytes);

// A file open for writing, closed with the object.
class OutputFile {
public:
    // Creates the file (readable by everyone, writable by its owner) or
    // empties an existing one. A link at the path is not followed: the
    // creation fails instead of writing where the link points. The file is
    // not inherited by programs started later.
    static Result<OutputFile> create_no_follow(const std::string& path);

    ~OutputFile() {
        if (handle_ != kNoFile) close_handle(handle_);
    }
    OutputFile(OutputFile&& other) noexcept : handle_(std::exchange(other.handle_, kNoFile)) {}
    OutputFile& operator=(OutputFile&& other) noexcept {
        if (this != &other) {
            if (handle_ != kNoFile) close_handle(handle_);
            handle_ = std::exchange(other.handle_, kNoFile);
        }
        return *this;
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes all bytes. An interrupted write is retried; a write that makes
    // no progress fails with "failed to write whole buffer".
    Result<void> write_all(std::string_view bytes);
    // Closes now and reports the result, so that a failure the system only
    // reports at close time (a full disk on some file systems) is not lost.
    Result<void> close();

private:
    // The system's handle, wide enough for every system's file handle type.
    static constexpr std::intptr_t kNoFile = -1;
    explicit OutputFile(std::intptr_t handle) noexcept : handle_(handle) {}
    static void close_handle(std::intptr_t handle) noexcept;
    std::intptr_t handle_ = kNoFile;
};

// Removes the folder with everything in it; links are removed as links,
// never followed. A link or file at the path itself is removed too.
Result<void> remove_tree(const std::string& path);

// The same for a path that must be a folder: a link at the path is removed
// as a link, but a file there is left alone and fails with the system's
// "not a directory" error.
Result<void> remove_folder_tree(const std::string& path);

}  // namespace tov::platform
