#include "cli/src/cli/run.hpp"

namespace tov::cli {

int run_main(int, char**) { return 0; }

}  // namespace tov::cli
