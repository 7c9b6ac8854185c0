#include "platform/platform.hpp"

#include <windows.h>
// After <windows.h>, which they need.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <optional>

#include "platform/files.hpp"
#include "platform/standard_stream.hpp"
#include "platform/text_windows.hpp"

namespace tov::platform {

// ==== user folders =======================================================

namespace {

// A known folder's path, or nothing when the system has none (it checks that
// the folder is there). The string the system hands over is freed in both
// cases.
std::optional<std::string> known_folder_path(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(id, 0, nullptr, &path);
    std::optional<std::string> out;
    if (SUCCEEDED(hr) && path != nullptr) out = narrow(std::wstring_view(path, static_cast<std::size_t>(lstrlenW(path))));
    CoTaskMemFree(path);
    return out;
}

}  // namespace

Result<KnownFolders> known_folders() {
    // Both, on every call, whichever of them the caller is after.
    std::optional<std::string> local = known_folder_path(FOLDERID_LocalAppData);
    std::optional<std::string> roaming = known_folder_path(FOLDERID_RoamingAppData);
    if (!local || !roaming) return fail("User directories could not be found");
    return KnownFolders{std::move(*roaming), std::move(*local)};
}

Result<FamilyFolders> family_folders() {
    auto known = known_folders();
    if (!known) return fail(std::move(known).error());
    // Configuration and data both roam with the user: the kind is a level
    // below the family's folder.
    const std::string family = join_path(known->config_home, "Tovarine");
    return FamilyFolders{join_path(family, "config"), join_path(family, "data")};
}

// ==== console ============================================================

namespace {

HANDLE standard_handle(int fd) { return GetStdHandle(fd == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE); }

bool is_missing(HANDLE h) { return h == nullptr || h == INVALID_HANDLE_VALUE; }

// The terminals of MSYS2 and Cygwin hand their programs pipes named like
// \msys-1888ae32e00d56aa-pty0-from-master or \cygwin-...-pty1-to-master.
bool is_msys_terminal(HANDLE h) {
    if (GetFileType(h) != FILE_TYPE_PIPE) return false;
    union {
        FILE_NAME_INFO info;
        char bytes[sizeof(FILE_NAME_INFO) + MAX_PATH * sizeof(WCHAR)];
    } buffer{};
    if (!GetFileInformationByHandleEx(h, FileNameInfo, &buffer, sizeof buffer)) return false;
    const std::wstring_view name(buffer.info.FileName, buffer.info.FileNameLength / sizeof(WCHAR));
    const bool terminal_pipe = name.find(L"msys-") != std::wstring_view::npos || name.find(L"cygwin-") != std::wstring_view::npos;
    return terminal_pipe && name.find(L"-pty") != std::wstring_view::npos;
}

}  // namespace

std::uint16_t console_width() {
    constexpr std::uint16_t kFallbackWidth = 50;
    // The process's console, wherever its standard streams go.
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return kFallbackWidth;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const BOOL read = GetConsoleScreenBufferInfo(console, &info);
    CloseHandle(console);
    if (!read) return kFallbackWidth;
    return static_cast<std::uint16_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

bool is_terminal(int fd) {
    if (fd != 1 && fd != 2) return false;
    const HANDLE h = standard_handle(fd);
    if (is_missing(h)) return false;
    DWORD mode = 0;
    if (!GetConsoleMode(h, &mode)) return is_msys_terminal(h);
    // Styles are escape sequences, which a console shows as styles only with
    // virtual-terminal processing; it is switched on here and never off.
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
    return SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

// ==== standard streams ===================================================

namespace {

// The start of a UTF-8 sequence that a write ended in the middle of, per
// console stream, joined to the next write to the same stream.
std::string g_console_pending[2];

// How many bytes at the end of the text are the start of a sequence that
// the next write may complete.
std::size_t incomplete_tail(std::string_view text) {
    const std::size_t lookback = text.size() < 3 ? text.size() : 3;
    for (std::size_t back = 1; back <= lookback; ++back) {
        const auto b = static_cast<unsigned char>(text[text.size() - back]);
        if ((b & 0xC0) == 0x80) continue;
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// A console takes UTF-16; what is not UTF-8 shows as U+FFFD.
int write_console(HANDLE h, std::string& pending, std::string_view text) {
    std::string joined = std::move(pending);
    pending.clear();
    joined.append(text);
    const std::size_t tail = incomplete_tail(joined);
    pending.assign(joined, joined.size() - tail, tail);
    joined.resize(joined.size() - tail);
    const std::wstring wide = widen_for_display(joined);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
        // Pieces of a size every console takes, never splitting a pair.
        std::size_t piece = rest.size() < 8192 ? rest.size() : 8192;
        if (piece < rest.size() && rest[piece - 1] >= 0xD800 && rest[piece - 1] <= 0xDBFF) --piece;
        DWORD written = 0;
        if (!WriteConsoleW(h, rest.data(), static_cast<DWORD>(piece), &written, nullptr)) {
            return static_cast<int>(GetLastError());
        }
        if (written == 0) return -1;
        rest.remove_prefix(written);
    }
    return 0;
}

}  // namespace

int write_standard_stream(int fd, std::string_view text) {
    const HANDLE h = standard_handle(fd);
    // A stream the process does not have at all swallows the text.
    if (is_missing(h)) return 0;
    DWORD mode = 0;
    if (GetConsoleMode(h, &mode)) return write_console(h, g_console_pending[fd == 2 ? 1 : 0], text);
    // A pipe or a file gets the bytes as they are.
    while (!text.empty()) {
        const DWORD piece = text.size() < (1u << 30) ? static_cast<DWORD>(text.size()) : (1u << 30);
        DWORD written = 0;
        if (!WriteFile(h, text.data(), piece, &written, nullptr)) {
            const DWORD err = GetLastError();
            // What Wine hands a program for a descriptor that is not open.
            if (err == ERROR_INVALID_HANDLE) return 0;
            return static_cast<int>(err);
        }
        if (written == 0) return -1;
        text.remove_prefix(written);
    }
    return 0;
}

// No signal ends a process for a closed pipe (the write fails instead), and
// a handle of the process is never the number of a standard stream.
void init_process() {}

// ==== system errors ======================================================

namespace {

bool is_valid_utf16(std::wstring_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<std::uint16_t>(text[i]);
        if (u >= 0xDC00 && u <= 0xDFFF) return false;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= text.size()) return false;
            const auto low = static_cast<std::uint16_t>(text[++i]);
            if (low < 0xDC00 || low > 0xDFFF) return false;
        }
    }
    return true;
}

std::string system_message(int errnum) {
    DWORD code = static_cast<DWORD>(errnum);
    DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    HMODULE module = nullptr;
    // A status code of the kernel with the bit that marks it as one: its
    // text is in ntdll's message table, under the code without the bit.
    constexpr DWORD kFacilityNtBit = 0x10000000;
    if ((code & kFacilityNtBit) != 0) {
        module = GetModuleHandleW(L"ntdll.dll");
        if (module != nullptr) {
            flags |= FORMAT_MESSAGE_FROM_HMODULE;
            code ^= kFacilityNtBit;
        }
    }
    wchar_t buffer[2048];
    const DWORD length = FormatMessageW(flags, module, code, 0, buffer, 2048, nullptr);
    if (length == 0) {
        return "OS Error " + std::to_string(static_cast<int>(code)) + " (FormatMessageW() returned error " +
               std::to_string(static_cast<int>(GetLastError())) + ")";
    }
    const std::wstring_view message(buffer, length);
    if (!is_valid_utf16(message)) {
        return "OS Error " + std::to_string(static_cast<int>(code)) + " (FormatMessageW() returned invalid UTF-16)";
    }
    std::string out = narrow(message);
    // The system's texts end in a line break.
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t' || out.back() == '\r' || out.back() == '\n' ||
                            out.back() == '\v' || out.back() == '\f')) {
        out.pop_back();
    }
    return out;
}

}  // namespace

std::string os_error_text(int errnum) {
    std::string out = system_message(errnum);
    out.append(" (os error ");
    out.append(std::to_string(errnum));
    out.push_back(')');
    return out;
}

// ==== command line =======================================================

namespace {

// The path of the running program; empty when the system can't say.
std::string executable_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return narrow(buffer);
        }
        // The longest path the system has.
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::vector<std::string> command_line_words(int, char**) {
    const wchar_t* line = GetCommandLineW();
    const std::string text = line != nullptr ? narrow(line) : std::string();
    if (!text.empty()) return split_command_line(text);
    return split_command_line(text, executable_path());
}

}  // namespace tov::platform
