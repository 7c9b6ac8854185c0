#include "platform/files.hpp"

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.hpp"
#include "platform/read_limited.hpp"
#include "platform/text_windows.hpp"

namespace tov::platform {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ERROR_STOPPED_ON_SYMLINK, which not every SDK names: "The create operation
// stopped after reaching a symbolic link."
constexpr DWORD kStoppedAtLink = 681;

bool is_separator(char c) { return c == '/' || c == '\\'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    // Closes now and reports the result, so that a failure the system only
    // reports at close time is not lost.
    bool close_now() { return CloseHandle(release()) != 0; }
    HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }

private:
    HANDLE h_;
};

// Opened for its metadata only, links followed.
HANDLE open_for_metadata(const std::wstring& path) {
    return CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Writes everything, retrying partial writes.
Result<void> write_all_to(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD piece = bytes.size() < (1u << 30) ? static_cast<DWORD>(bytes.size()) : (1u << 30);
        DWORD written = 0;
        if (!WriteFile(h, bytes.data(), piece, &written, nullptr)) return system_failure(GetLastError());
        if (written == 0) return fail("failed to write whole buffer");
        bytes.remove_prefix(written);
    }
    return {};
}

bool is_folder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder that holds the path; empty when it is a root, a drive or a share.
std::wstring parent_of(const std::wstring& path) {
    std::size_t end = path.size();
    while (end > 0 && (path[end - 1] == L'\\' || path[end - 1] == L'/')) --end;
    const std::size_t separator = path.find_last_of(L"\\/", end == 0 ? 0 : end - 1);
    if (separator == std::wstring::npos || separator == 0) return {};
    std::wstring parent = path.substr(0, separator);
    // "C:" alone is the drive's current folder; its root is meant.
    if (parent.back() == L':') parent += L'\\';
    return parent;
}

// Creates the folder, and its parents only when the system says they are
// missing; 0 or the system's error code.
DWORD create_tree(const std::wstring& path) {
    if (CreateDirectoryW(path.c_str(), nullptr) || is_folder(path)) return 0;
    const DWORD err = GetLastError();
    if (err != ERROR_PATH_NOT_FOUND) return err;
    const std::wstring parent = parent_of(path);
    if (parent.empty() || parent == path) return err;
    if (const DWORD parent_err = create_tree(parent); parent_err != 0) return parent_err;
    if (CreateDirectoryW(path.c_str(), nullptr) || is_folder(path)) return 0;
    return GetLastError();
}

// What the open file is: a folder or not, and a link of some kind (a
// symbolic link, a junction or a mount point) or not, a file that merely
// carries a reparse point (a placeholder of a cloud drive, say) being none.
struct Kind {
    bool folder = false;
    bool link = false;
};
// 0 or the system's error code.
DWORD kind_of(HANDLE h, Kind& kind) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &info, sizeof info)) return GetLastError();
    kind.folder = (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    kind.link = (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(info.ReparseTag);
    return 0;
}

// Marks the open file or folder for removal, which happens when the handle
// is closed; a read-only file loses that attribute first.
DWORD remove_open(HANDLE h) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition)) return 0;
    const DWORD err = GetLastError();
    FILE_BASIC_INFO basic{};
    if (err != ERROR_ACCESS_DENIED || !GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) ||
        (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) == 0) {
        return err;
    }
    basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic)) return err;
    if (SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition)) return 0;
    return GetLastError();
}

// The names in the open folder ("." and ".." left out); 0 or the system's
// error code.
DWORD names_in(HANDLE folder, std::vector<std::wstring>& names) {
    std::vector<unsigned char> buffer(64 * 1024);
    FILE_INFO_BY_HANDLE_CLASS query = FileIdBothDirectoryRestartInfo;
    while (GetFileInformationByHandleEx(folder, query, buffer.data(), static_cast<DWORD>(buffer.size()))) {
        query = FileIdBothDirectoryInfo;
        for (std::size_t at = 0;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
            const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(WCHAR));
            if (name != L"." && name != L"..") names.emplace_back(name);
            if (entry->NextEntryOffset == 0) break;
            at += entry->NextEntryOffset;
        }
    }
    const DWORD err = GetLastError();
    return err == ERROR_NO_MORE_FILES ? 0 : err;
}

// Removes what is at the path: a folder with everything in it, anything else
// (a link to a folder included) as it is. Each one is opened without
// following a link and without letting anyone else rename or remove it while
// it is open, so that the one checked is the one removed, and a folder that
// is being emptied can't be swapped for a link to elsewhere; its entries are
// listed through that same handle. With folder_only, a file at the path
// (no link, no folder) is left as it is and fails as no folder. 0 or the
// first failure's code.
DWORD remove_entry(const std::wstring& path, bool folder_only = false) {
    Handle h(CreateFileW(path.c_str(), DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.valid()) return GetLastError();
    Kind kind;
    if (const DWORD err = kind_of(h.get(), kind); err != 0) return err;
    if (folder_only && !kind.folder && !kind.link) return ERROR_DIRECTORY;
    if (kind.folder && !kind.link) {
        std::vector<std::wstring> names;
        if (const DWORD err = names_in(h.get(), names); err != 0) return err;
        for (const std::wstring& name : names) {
            if (const DWORD err = remove_entry(path + L"\\" + name); err != 0) return err;
        }
    }
    if (const DWORD err = remove_open(h.get()); err != 0) return err;
    if (!h.close_now()) return GetLastError();
    return 0;
}

bool same_text_ignoring_case(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() && CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                                        static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Whether the path, as the system resolves it, names a device rather than
// an entry of a file system: a pipe (\\.\pipe\..., or \\machine\pipe\... by
// the name of its machine), a device name such as NUL or CON (in any folder,
// where the system still takes it for the device), a volume or anything
// else of the device namespace. A folder of a drive or a volume written in
// that namespace (\\?\C:\..., \\?\Volume{...}\...) is a file system's path,
// and so is a share's (\\?\UNC\...).
bool names_a_device(const std::wstring& path) {
    const std::wstring full = full_path_of(path);
    if (full.empty()) return false;

    std::wstring_view rest = full;
    const auto take = [&](std::wstring_view prefix) {
        if (rest.size() < prefix.size() || !same_text_ignoring_case(rest.substr(0, prefix.size()), prefix)) {
            return false;
        }
        rest.remove_prefix(prefix.size());
        return true;
    };
    if (take(L"\\\\?\\") || take(L"\\\\.\\")) {
        if (!take(L"UNC\\")) {
            const bool drive_folder = rest.size() >= 3 && rest[0] < 0x80 && is_letter(static_cast<char>(rest[0])) &&
                                      rest[1] == L':' && rest[2] == L'\\';
            const bool volume_folder = take(L"Volume{") && rest.find(L'\\') != std::wstring_view::npos;
            return !drive_folder && !volume_folder;
        }
    } else if (!take(L"\\\\")) {
        return false;
    }
    // A share: \\machine\share\...; the share "pipe" holds the machine's pipes.
    const std::size_t after_machine = rest.find(L'\\');
    if (after_machine == std::wstring_view::npos) return false;
    rest.remove_prefix(after_machine + 1);
    return same_text_ignoring_case(rest.substr(0, rest.find(L'\\')), L"pipe");
}

// Only a regular file is read; a folder keeps the system's own error for
// opening one to read.
Result<void> check_readable_kind(DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return system_failure(ERROR_ACCESS_DENIED);
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return fail("not a regular file");
    return {};
}

}  // namespace

bool is_absolute_path(std::string_view path) {
    // A drive with its root, or a share or device (\\server\share, \\?\...).
    if (path.size() >= 3 && is_letter(path[0]) && path[1] == ':' && is_separator(path[2])) return true;
    return path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
}

std::string join_path(std::string_view base, std::string_view component) {
    std::string out(base);
    if (out.empty() || !is_separator(out.back())) out += '\\';
    out += component;
    return out;
}

bool path_metadata_readable(const char* path) {
    auto wide = wide_path(path);
    if (!wide) return false;
    Handle h(open_for_metadata(*wide));
    return h.valid();
}

Result<bool> path_exists(const std::string& path) {
    auto wide = wide_path(path);
    if (!wide) return fail(std::move(wide).error());
    Handle h(open_for_metadata(*wide));
    if (h.valid()) return true;
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return false;
    return system_failure(err);
}

Result<void> read_file_secret(const char* path, std::size_t max_bytes, SecretString& out) {
    auto wide = wide_path(path);
    if (!wide) return fail(std::move(wide).error());
    // The kind is looked at before opening, so that a device is never opened
    // at all (opening a pipe connects to its server), and again on what was
    // opened, since the path may have changed in between. Nothing that is
    // opened keeps the call waiting: the system does not wait for a pipe's
    // server on opening, and no handle but a file's is ever read.
    if (names_a_device(*wide)) return fail("not a regular file");
    WIN32_FILE_ATTRIBUTE_DATA seen{};
    if (GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &seen)) {
        if (auto kind = check_readable_kind(seen.dwFileAttributes); !kind) return kind;
    }
    // A pipe server at the other end learns nothing of who opened it.
    Handle h(CreateFileW(wide->c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | SECURITY_SQOS_PRESENT | SECURITY_ANONYMOUS, nullptr));
    if (!h.valid()) return system_failure(GetLastError());
    if (GetFileType(h.get()) != FILE_TYPE_DISK) return fail("not a regular file");
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.get(), &info)) return system_failure(GetLastError());
    if (auto kind = check_readable_kind(info.dwFileAttributes); !kind) return kind;

    const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    return detail::read_limited(size, max_bytes, out, [&](char* buffer, std::size_t n) -> Result<std::size_t> {
        DWORD got = 0;
        if (!ReadFile(h.get(), buffer, n < (1u << 30) ? static_cast<DWORD>(n) : (1u << 30), &got, nullptr)) {
            return system_failure(GetLastError());
        }
        return std::size_t{got};
    });
}

Result<void> create_folder_all(const std::string& path) {
    if (path.empty()) return system_failure(ERROR_PATH_NOT_FOUND);
    auto wide = wide_path(path);
    if (!wide) return fail(std::move(wide).error());
    if (const DWORD err = create_tree(*wide); err != 0) return system_failure(err);
    return {};
}

Result<void> write_file(const std::string& path, std::string_view bytes) {
    auto wide = wide_path(path);
    if (!wide) return fail(std::move(wide).error());
    Handle h(CreateFileW(wide->c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) return system_failure(GetLastError());
    if (auto written = write_all_to(h.get(), bytes); !written) return written;
    if (!h.close_now()) return system_failure(GetLastError());
    return {};
}

Result<OutputFile> OutputFile::create_no_follow(const std::string& path) {
    auto wide = wide_path(path);
    if (!wide) return fail(std::move(wide).error());
    // Opened as what is at the path, a link itself rather than its target,
    // and emptied only once it is known to be no link. (The handle is not
    // inherited: no security attributes ask for that.)
    HANDLE h = CreateFileW(wide->c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return system_failure(GetLastError());
    Handle owner(h);
    Kind kind;
    if (const DWORD err = kind_of(h, kind); err != 0) return system_failure(err);
    if (kind.link) return system_failure(kStoppedAtLink);
    if (!SetEndOfFile(h)) return system_failure(GetLastError());
    return OutputFile(reinterpret_cast<std::intptr_t>(owner.release()));
}

void OutputFile::close_handle(std::intptr_t handle) noexcept { CloseHandle(reinterpret_cast<HANDLE>(handle)); }

Result<void> OutputFile::write_all(std::string_view bytes) { return write_all_to(reinterpret_cast<HANDLE>(handle_), bytes); }

Result<void> OutputFile::close() {
    if (handle_ == kNoFile) return {};
    if (!CloseHandle(reinterpret_cast<HANDLE>(std::exchange(handle_, kNoFile)))) return system_failure(GetLastError());
    return {};
}

Result<void> remove_tree(const std::string& path) {
    auto wide = wide_path(path);
    if (!wide) return fail(std::move(wide).error());
    if (const DWORD err = remove_entry(*wide); err != 0) return system_failure(err);
    return {};
}

Result<void> remove_folder_tree(const std::string& path) {
    auto wide = wide_path(path);
    if (!wide) return fail(std::move(wide).error());
    if (const DWORD err = remove_entry(*wide, true); err != 0) return system_failure(err);
    return {};
}

}  // namespace tov::platform
