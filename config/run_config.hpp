// The configuration steps of a run, between the command line and the
// method check: the file, the command line laid over it, the "Config Info"
// banner with debug on, and the resolution with its notices.
#pragma once

#include <optional>

#include "config/config.hpp"

namespace tov::config {

// Writes the banner and the notices (debug only) on standard error as it
// goes. On failure nothing more has been written: the caller writes the
// failure and ends the run with its exit code.
Result<Config, RunFailure> load_and_resolve_config(std::optional<ConfigBuilder> from_command_line, bool debug,
                                                   Output& output);

}  // namespace tov::config
