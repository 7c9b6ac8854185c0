// Reading the configuration file, and writing its template.
#pragma once

#include <string>
#include <string_view>

#include "config/config.hpp"
#include "support/result.hpp"

namespace tov::config {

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
// line feed).
Result<ConfigBuilder> parse_config_text(std::string_view text);

// The error line's message for a file that is there but invalid: several
// lines, the last one the tip to reset it.
std::string invalid_config_file_message(std::string_view error);

// Creates the file or empties it, then writes the whole template.
Result<void> fs_write_config_template(const std::string& path);

// "TOML parse error at line L, column C", the line with its gutter, carets
// under the offending bytes, and the reason; every line ends in a line feed.
// The column counts characters; span_bytes is the length of the offending
// part, of which only what lies on that line is marked (always one caret at
// least). The text is the document after any byte-order mark. The value on
// a line that sets the authorization is masked.
std::string format_toml_error(std::string_view document, std::size_t line, std::size_t column,
                              std::size_t span_bytes, std::string_view reason);

}  // namespace tov::config
