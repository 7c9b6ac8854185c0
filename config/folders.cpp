/*
 * Works out where the program's configuration and documentation folders lie, and the path of the
 * configuration file. Each path starts from a user folder given by the platform layer, to which a
 * fixed sub-folder is joined part by part. Lookup failures are passed on to the caller. Only
 * fs_create_config_folder changes the disk; the others just compute paths.
 */
#include "config/folders.hpp"

#include "config/config_template.hpp"
#include "platform/files.hpp"
#include "platform/platform.hpp"

namespace tov::config {

namespace {

constexpr std::string_view kConfigSubFolder = "cli";
constexpr std::string_view kDocsSubFolder = "cli/docs";

// With first_only the path stops after the first part, which gives the program's own folder: "cli"
// instead of "cli/docs".
Result<std::string> sub_folder(UserFolderKind kind, std::string_view text, bool first_only) {
    auto base = fs_get_user_folder(kind);
    if (!base) return base;
    return join_sub_folder(std::move(*base), text, first_only);
}

}  // namespace

std::string join_sub_folder(std::string folder, std::string_view sub_folder, bool first_only) {
    while (true) {
        std::size_t sep = sub_folder.find_first_of("/\\");
        if (sep == std::string_view::npos) {
            // An empty rest, as after a trailing separator, adds nothing.
            if (!sub_folder.empty()) folder = platform::join_path(folder, sub_folder);
            return folder;
        }
        // Splitting lets the platform join each part its own way: "cli/docs" is joined as "cli",
        // then "docs".
        folder = platform::join_path(folder, sub_folder.substr(0, sep));
        if (first_only) return folder;
        sub_folder.remove_prefix(sep + 1);
    }
}

Result<std::string> fs_get_user_folder(UserFolderKind kind) {
    auto family = platform::family_folders();
    if (!family) return fail(std::move(family).error());
    return kind == UserFolderKind::config ? std::move(family->config) : std::move(family->data);
}

Result<std::string> fs_get_config_folder() { return sub_folder(UserFolderKind::config, kConfigSubFolder, false); }
Result<std::string> fs_get_config_base_folder() { return sub_folder(UserFolderKind::config, kConfigSubFolder, true); }
Result<std::string> fs_get_data_base_folder() { return sub_folder(UserFolderKind::data, kDocsSubFolder, true); }
Result<std::string> fs_get_docs_folder() { return sub_folder(UserFolderKind::data, kDocsSubFolder, false); }

Result<std::string> fs_create_config_folder() {
    auto folder = fs_get_config_folder();
    if (!folder) return folder;
    if (auto made = platform::create_folder_all(*folder); !made) return fail(std::move(made).error());
    return folder;
}

Result<std::string> config_file_path() {
    auto folder = fs_get_config_folder();
    if (!folder) return folder;
    std::string path = platform::join_path(*folder, kConfigFileName);
    // A relative path would depend on the working directory, so it is refused before any caller
    // opens the file.
    if (!platform::is_absolute_path(path)) return fail("Aborting: dangerous PATH detected");
    return path;
}

}  // namespace tov::config
