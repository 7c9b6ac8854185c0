/*
 * Decides whether a stream gets styled text by putting the environment and the terminal check
 * through a fixed precedence, where the first test that applies wins.
 */
#include "cli/colour.hpp"

#include <cstdlib>

#include "platform/platform.hpp"

namespace tov::cli {

bool colour_allowed(const ColourEnv& env, bool terminal) {
    if (env.clicolor_force && *env.clicolor_force != "0") return true;
    if (env.no_color && !env.no_color->empty()) return false;
    if (env.clicolor && *env.clicolor == "0") return false;
    if (!terminal) return false;
    // An unset TERM passes. With TERM=dumb, colour still needs CLICOLOR (not "0") or CI to be
    // present, even if empty.
    const bool term_ok = !env.term || *env.term != "dumb";
    return term_ok || env.clicolor.has_value() || env.ci.has_value();
}

bool colour_for_stream(int fd) {
    auto var = [](const char* name) -> std::optional<std::string_view> {
        const char* v = std::getenv(name);
        if (!v) return std::nullopt;
        return std::string_view(v);
    };
    ColourEnv env{var("NO_COLOR"), var("CLICOLOR"), var("CLICOLOR_FORCE"), var("CI"), var("TERM")};
    return colour_allowed(env, platform::is_terminal(fd));
}

}  // namespace tov::cli
