// Opening a file with the user's default application.
#pragma once

#include <string>

#include "support/result.hpp"

namespace tov::platform {

// POSIX: starts `xdg-open` (found on PATH) with the path as its one argument:
// no shell, in a session of its own, standard streams on /dev/null and no
// other descriptor inherited, so that a caller reading this program's output
// is not kept waiting by it. Returns once the program has started; it is not
// waited for. A program that can't be started gives "could not start
// {program}: " and the operating system's error text ("could not start
// xdg-open: No such file or directory (os error 2)").
// Windows: asks the shell to open the file with the program associated with
// its type (ShellExecuteExW, its default verb; no command line is built and
// no command interpreter runs), without any error dialog; a failure gives
// "could not start the program associated with {.ext} files: " and the
// system's error text ("... (os error 1155)" when no program is associated).
Result<void> open_with_default_application(const std::string& path);

}  // namespace tov::platform
