// The program's Output: the process's standard streams.
#pragma once

#include "support/output.hpp"

namespace tov::cli {

Output& standard_streams();

}  // namespace tov::cli
