#include "cli/standard_streams.hpp"

#include "platform/platform.hpp"

namespace tov::cli {

namespace {

class StandardStreams final : public Output {
public:
    void out(std::string_view text) override { platform::print_stdout(text); }
    void err(std::string_view text) override { platform::print_stderr(text); }
};

// Constant-initialised: nothing runs for it at start-up.
constinit StandardStreams streams;

}  // namespace

Output& standard_streams() { return streams; }

}  // namespace tov::cli
