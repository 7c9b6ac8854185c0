#pragma once

namespace tov::cli {

// The program's whole run: parse, early actions, configuration, hand-off.
// Returns the process exit code.
int run_main(int argc, char** argv);

}  // namespace tov::cli
