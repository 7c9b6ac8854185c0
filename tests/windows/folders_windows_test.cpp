// The user folders on Windows: the known folders asked for on every call,
// the family's layout below the roaming one, and the failure when either
// known folder is missing. The known folders are moved by the per-user
// registry values that name them (put back afterwards); ctest runs nothing
// else in the same Wine prefix meanwhile.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "config/folders.hpp"
#include "platform/platform.hpp"
#include "windows/temp_folder.hpp"

namespace tov {
namespace {

using test::TempFolder;

constexpr const wchar_t* kShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// Points one known folder elsewhere for the object's lifetime.
class MovedKnownFolder {
public:
    MovedKnownFolder(const wchar_t* value, const std::wstring& path) : value_(value) {
        wchar_t old[4096];
        DWORD size = sizeof old;
        DWORD type = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, kShellFolders, value, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                         &type, old, &size) == ERROR_SUCCESS) {
            saved_ = std::wstring(old);
            type_ = type;
        }
        set(path, REG_EXPAND_SZ);
    }
    ~MovedKnownFolder() {
        if (saved_) {
            set(*saved_, type_);
        } else {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kShellFolders, value_);
        }
    }
    MovedKnownFolder(const MovedKnownFolder&) = delete;
    MovedKnownFolder& operator=(const MovedKnownFolder&) = delete;

private:
    void set(const std::wstring& path, DWORD type) {
        const LSTATUS rc = RegSetKeyValueW(HKEY_CURRENT_USER, kShellFolders, value_, type, path.c_str(),
                                           static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
        if (rc != ERROR_SUCCESS) ADD_FAILURE() << "RegSetKeyValueW: " << rc;
    }

    const wchar_t* value_;
    std::optional<std::wstring> saved_;
    DWORD type_ = REG_EXPAND_SZ;
};

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

TEST(UserFolders, LieBelowTheRoamingFolder) {
    // The system's own names of the two folders, from the environment.
    const std::string roaming = environment("APPDATA");
    const std::string local = environment("LOCALAPPDATA");
    ASSERT_FALSE(roaming.empty());
    auto known = platform::known_folders();
    ASSERT_TRUE(known.ok()) << known.error().message;
    EXPECT_EQ(known->config_home, roaming);
    EXPECT_EQ(known->data_home, local);

    EXPECT_EQ(*config::fs_get_user_folder(config::UserFolderKind::config), roaming + "\\Tovarine\\config");
    EXPECT_EQ(*config::fs_get_user_folder(config::UserFolderKind::data), roaming + "\\Tovarine\\data");
    EXPECT_EQ(*config::fs_get_config_folder(), roaming + "\\Tovarine\\config\\cli");
    EXPECT_EQ(*config::fs_get_config_base_folder(), roaming + "\\Tovarine\\config\\cli");
    EXPECT_EQ(*config::fs_get_data_base_folder(), roaming + "\\Tovarine\\data\\cli");
    EXPECT_EQ(*config::fs_get_docs_folder(), roaming + "\\Tovarine\\data\\cli\\docs");
    EXPECT_EQ(*config::config_file_path(), roaming + "\\Tovarine\\config\\cli\\tovarine-cli.toml");
}

TEST(UserFolders, AreAskedForOnEveryCall) {
    TempFolder tmp;
    const std::string before = *config::fs_get_config_folder();
    {
        MovedKnownFolder moved(L"AppData", tmp.wide());
        EXPECT_EQ(*config::fs_get_config_folder(), tmp.path() + "\\Tovarine\\config\\cli");
        auto created = config::fs_create_config_folder();
        ASSERT_TRUE(created.ok()) << created.error().message;
        EXPECT_EQ(*created, tmp.path() + "\\Tovarine\\config\\cli");
        EXPECT_NE(GetFileAttributesW(tmp.wjoin(L"Tovarine\\config\\cli").c_str()), INVALID_FILE_ATTRIBUTES);
        // Once more, with the folder there.
        EXPECT_TRUE(config::fs_create_config_folder().ok());
    }
    EXPECT_EQ(*config::fs_get_config_folder(), before);
}

TEST(UserFolders, AMissingLocalFolderFailsThemAll) {
    TempFolder tmp;
    // Only a folder that is there counts as known.
    MovedKnownFolder moved(L"Local AppData", tmp.wjoin(L"not-there"));
    EXPECT_FALSE(platform::known_folders().ok());
    for (auto* get : {config::fs_get_config_folder, config::fs_get_config_base_folder, config::fs_get_data_base_folder,
                      config::fs_get_docs_folder, config::fs_create_config_folder}) {
        auto r = get();
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message, "User directories could not be found");
    }
    auto r = config::fs_get_user_folder(config::UserFolderKind::config);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "User directories could not be found");
}

TEST(UserFolders, AMissingRoamingFolderFailsToo) {
    TempFolder tmp;
    MovedKnownFolder moved(L"AppData", tmp.wjoin(L"not-there"));
    auto r = config::fs_get_data_base_folder();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "User directories could not be found");
}

}  // namespace
}  // namespace tov
