/*
 * Merges the configuration file with the command line's builder and resolves the result into one
 * Config, stopping at the first failure.
 */
#include "config/run_config.hpp"

#include "config/config_file.hpp"
#include "support/debug_banner.hpp"

namespace tov::config {

Result<Config, RunFailure> load_and_resolve_config(std::optional<ConfigBuilder> from_command_line, bool debug,
                                                   Output& output) {
    auto file = load_config_file();
    // Returning before the banner is written keeps a load failure from appearing under a "Config
    // Info" heading.
    if (!file) return fail(std::move(file).error());
    ConfigBuilder merged = merge_config_builders(std::move(file).value(), std::move(from_command_line));
    Notices notices(debug, output);
    if (notices.debug()) notices.note(banner(DebugTitle::ConfigInfo));
    return resolve_config(std::move(merged), notices);
}

}  // namespace tov::config
