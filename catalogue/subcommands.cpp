#include "catalogue/subcommands.hpp"

namespace tov::catalogue {

args::CommandDef args_add_method_subcommands(args::CommandDef command) {
    command.subcommands = kMethodSubcommands;
    return command;
}

// The rendered markdown reference of each method takes this place once it is
// in the program; until then the short help stands for it.
std::string method_long_help(Method m) { return std::string(method_subcommand(m).about); }

}  // namespace tov::catalogue
