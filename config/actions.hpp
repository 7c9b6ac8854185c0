// The local actions behind --version, --path, --reset-config and --delete.
// Each writes its own output on standard error and returns the exit code
// the run ends with; none reads the configuration file.
#pragma once

#include <string>

#include "support/output.hpp"

namespace tov::config {

// "tovarine-cli v1.0.0", the platform, the build's commit, an empty line
// and the eight-line notice, each line ended by a line feed.
std::string version_text();

// Prints version_text(); 0.
int run_version_action(Output& output);
// Prints the configuration base folder and the data base folder, one a
// line, whether they exist or not; 0, or 101 when a folder can't be found.
int run_path_action(Output& output);
// Writes the template over the configuration file, creating its folder;
// prints nothing; 0, or 101 on any failure.
int run_reset_config_action(Output& output);
// Removes the configuration base folder and the data base folder with
// everything in them, naming each one removed or missing; 0, 1 when one
// could not be removed, 101 when a folder can't be found.
int run_delete_action(Output& output);

}  // namespace tov::config
