// A stand-in for the program that opens a web page, for the tests of --docs:
// registered in the test's Wine prefix as the program for .html files, it
// writes the command line it was started with, as UTF-8, to the file that
// TOVARINE_TEST_OPENER_RECORD names (written whole under another name first,
// so that the test never reads half of it), and ends.
#include <windows.h>

#include <string>

int main() {
    wchar_t record[4096];
    const DWORD length = GetEnvironmentVariableW(L"TOVARINE_TEST_OPENER_RECORD", record, 4096);
    if (length == 0 || length >= 4096) return 2;
    const std::wstring target(record, length);
    const std::wstring part = target + L".part";

    const wchar_t* line = GetCommandLineW();
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
    std::string text(bytes > 0 ? static_cast<std::size_t>(bytes - 1) : 0, '\0');
    if (bytes > 1) WideCharToMultiByte(CP_UTF8, 0, line, -1, text.data(), bytes, nullptr, nullptr);

    const HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != text.size()) return 4;
    return MoveFileExW(part.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 5;
}
