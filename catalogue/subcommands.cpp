/*
 * Replaces a command's subcommands with the compile-time table and forwards long-help requests to
 * the terminal markdown renderer.
 */
#include "catalogue/subcommands.hpp"

#include "catalogue/markdown_render.hpp"

namespace tov::catalogue {

args::CommandDef args_add_method_subcommands(args::CommandDef command) {
    command.subcommands = kMethodSubcommands;
    return command;
}

std::string method_long_help(Method m, bool escapes) { return render_method_long_help(m, escapes); }

}  // namespace tov::catalogue
