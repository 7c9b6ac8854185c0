// The program's per-user folders: the configuration folder, which holds
// tovarine-cli.toml, and the data folder, which holds the extracted
// documentation. Both sit below an application folder that programs of the
// same family share, so everything of this program lies in its own "cli"
// sub-folder. Every call looks the folders up anew and returns a new path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace tov::config {

enum class UserFolderKind : std::uint8_t { config, data };

// The family's folder of that kind, below the system's per-user folder.
// Fails with "User directories could not be found" when either of the
// per-user folders is unknown, whichever kind is asked for.
Result<std::string> fs_get_user_folder(UserFolderKind kind);

// The configuration folder (every component of its sub-folder text).
Result<std::string> fs_get_config_folder();
// The folders --path prints and --delete removes whole: the first
// component of each sub-folder text.
Result<std::string> fs_get_config_base_folder();
Result<std::string> fs_get_data_base_folder();
// The folder the documentation is extracted into.
Result<std::string> fs_get_docs_folder();
// The configuration folder, created with every missing parent.
Result<std::string> fs_create_config_folder();

// The configuration file's path, which must be absolute ("Aborting:
// dangerous PATH detected" otherwise).
Result<std::string> config_file_path();

// Joins a sub-folder text below a folder: components are separated by "/"
// or a backslash; a leading separator joins an empty component, a trailing
// one joins nothing. With first_only, only the text before the first
// separator is joined.
std::string join_sub_folder(std::string folder, std::string_view sub_folder, bool first_only);

}  // namespace tov::config
