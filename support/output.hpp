// Where the program's texts go. Standard output carries only the reply, the
// method list and the help display; standard error everything else. Every
// layer writes through an Output it is given: the program hands down the
// standard streams, a test its own capture.
#pragma once

#include <string_view>

namespace tov {

class Output {
public:
    virtual ~Output() = default;
    virtual void out(std::string_view text) = 0;
    virtual void err(std::string_view text) = 0;
};

// "tovarine-cli error: {message}\n" on standard error, in one write. The one
// place that makes the line: the layers below hand up the message alone.
void write_error_line(Output& output, std::string_view message);

}  // namespace tov
