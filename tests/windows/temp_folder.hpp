// A fresh folder below the user's temporary folder for one test, removed
// with everything in it afterwards; its path as UTF-8 and as UTF-16.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/files.hpp"
#include "platform/text_windows.hpp"

namespace tov::test {

class TempFolder {
public:
    TempFolder() {
        wchar_t base[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, base);
        std::wstring path(base, length);
        // A name no earlier run left behind.
        static unsigned counter = 0;
        const std::wstring stem = path + L"tovarine-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(GetTickCount64()) + L"-";
        for (int attempt = 0; attempt < 100; ++attempt) {
            path = stem + std::to_wstring(++counter);
            if (CreateDirectoryW(path.c_str(), nullptr)) break;
            if (GetLastError() != ERROR_ALREADY_EXISTS) ADD_FAILURE() << "CreateDirectoryW: " << GetLastError();
        }
        wide_ = path;
        path_ = platform::narrow(path);
    }
    ~TempFolder() { (void)platform::remove_tree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    const std::wstring& wide() const { return wide_; }
    std::string join(std::string_view name) const { return path_ + "\\" + std::string(name); }
    std::wstring wjoin(std::wstring_view name) const { return wide_ + L"\\" + std::wstring(name); }

private:
    std::string path_;
    std::wstring wide_;
};

}  // namespace tov::test
