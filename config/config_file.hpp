// Reading the configuration file, and writing its template.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "config/config.hpp"
#include "support/result.hpp"

namespace tov::config {

// The configuration file and the authorization file are read up to this
// size and refused beyond it: the template is 4 KiB and a credential is one
// line, so no real file comes near it, and yet no file can exhaust memory or
// keep the reader busy.
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{1} << 20;

// The file's settings. A missing file is created from the template (with
// its folder) and the built-in defaults stand for it. A file that is there
// but can't be read or parsed, or holds a value of the wrong kind, gives the
// invalid-file message (exit code 1) and is left as it is; a folder that
// can't be found or created, or a template that can't be written, is an
// internal failure (exit code 101). Prints nothing.
Result<ConfigBuilder, RunFailure> load_config_file();

// The steps after reading: the UTF-8 check, the TOML document and its
// top-level keys. The failure's message is the text shown in the
// invalid-file message (for TOML errors the position display, ending in a
// line feed). A document nested deeper than the reader can take is refused
// in the same form. The display never shows a credential: an authorization
// value, and a password in a daemon URL or a proxy, show as the mask.
Result<ConfigBuilder> parse_config_text(std::string_view text);

// The error line's message for a file that is there but invalid: several
// lines, the last one the tip to reset it.
std::string invalid_config_file_message(std::string_view error);

// Creates the file or empties it, then writes the whole template.
Result<void> fs_write_config_template(const std::string& path);

}  // namespace tov::config
