#include "platform/open_file.hpp"

#include <windows.h>
// After <windows.h>, which they need.
#include <objbase.h>
#include <shellapi.h>

#include "platform/platform.hpp"
#include "platform/text_windows.hpp"

namespace tov::platform {

namespace {

// ".html files", or "the file" for a name without an extension.
std::string file_type(const std::string& path) {
    const std::size_t name = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (name != std::string::npos && dot < name)) return "the file";
    return path.substr(dot) + " files";
}

}  // namespace

// The shell looks the file's type up and starts the program associated with
// it, with the file in the place its registered command line has for it: no
// command line is written here and no command interpreter parses one, so no
// character of the path can turn into a command or an option.
Result<void> open_with_default_application(const std::string& path) {
    if (path.find('\0') != std::string::npos) return system_failure(ERROR_INVALID_NAME);
    const std::wstring file = widen(path);
    // Some associations are carried out by shell extensions, which want COM;
    // a thread that has it already keeps it as it was.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    // Carried out before the call returns, since the process ends right
    // after it; a failure comes back as an error code, never as a dialog.
    request.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    request.lpVerb = nullptr;  // the type's default verb, "open" for a page
    request.lpFile = file.c_str();
    request.nShow = SW_SHOWNORMAL;
    const BOOL started = ShellExecuteExW(&request);
    const DWORD err = started ? 0 : GetLastError();
    if (SUCCEEDED(com)) CoUninitialize();
    // The shell does not say which program it could not start, only the
    // type whose program it is.
    if (!started)
        return fail(Error("could not start the program associated with " + file_type(path) + ": " + os_error_text(static_cast<int>(err))));
    return {};
}

}  // namespace tov::platform
