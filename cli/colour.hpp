// Whether the parser's texts on a stream are styled.
#pragma once

#include <optional>
#include <string_view>

namespace tov::cli {

// The environment variables that decide; absent ones are nullopt.
struct ColourEnv {
    std::optional<std::string_view> no_color = std::nullopt;
    std::optional<std::string_view> clicolor = std::nullopt;
    std::optional<std::string_view> clicolor_force = std::nullopt;
    std::optional<std::string_view> ci = std::nullopt;
    std::optional<std::string_view> term = std::nullopt;
};

// Colour on a terminal that the environment allows, or wherever
// CLICOLOR_FORCE asks for it.
bool colour_allowed(const ColourEnv& env, bool terminal);

// The decision for standard output (1) or standard error (2) of this process.
bool colour_for_stream(int fd);

}  // namespace tov::cli
