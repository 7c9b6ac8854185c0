/*
 * Builds the whole error line first, then passes it on in one call.
 */
#include "support/output.hpp"

#include <string>

namespace tov {

void write_error_line(Output& output, std::string_view message) {
    constexpr std::string_view kPrefix = "tovarine-cli error: ";
    std::string line;
    // The 1 is for the line feed.
    line.reserve(kPrefix.size() + message.size() + 1);
    line += kPrefix;
    line += message;
    line += '\n';
    output.err(line);
}

}  // namespace tov
