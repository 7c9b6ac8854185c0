// Inside platform/: the one system call the standard streams need of each
// system, below the buffering and the failure report that all systems share
// (streams.cpp).
#pragma once

#include <string_view>

namespace tov::platform {

// Writes the whole text to standard output (1) or standard error (2),
// retrying interrupted and partial writes. Returns 0, the system's error
// number, or -1 for a write that made no progress. A stream the process does
// not have at all swallows the text (0).
int write_standard_stream(int fd, std::string_view text);

}  // namespace tov::platform
