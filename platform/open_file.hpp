// Opening a file with the user's default application.
#pragma once

#include <filesystem>

#include "support/result.hpp"

namespace tov::platform {

// Starts `xdg-open` (found on PATH) with the path as its one argument: no
// shell, in a session of its own, standard streams on /dev/null and no other
// descriptor inherited, so that a caller reading this program's output is not
// kept waiting by it. Returns once the program has started; it is not waited
// for. A program that can't be started gives "could not start {program}: "
// and the operating system's error text ("could not start xdg-open: No such
// file or directory (os error 2)").
Result<void> open_with_default_application(const std::filesystem::path& path);

}  // namespace tov::platform
