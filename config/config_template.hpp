// The configuration file the program writes on a first run and on
// --reset-config: 123 lines, each ended by CR LF.
#pragma once

#include <string>
#include <string_view>

namespace tov::config {

inline constexpr std::string_view kConfigFileName = "tovarine-cli.toml";

// The whole template text, made at compile time.
std::string_view config_template_text();
// The same as an owned text.
std::string config_template();

}  // namespace tov::config
