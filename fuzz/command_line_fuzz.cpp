// libFuzzer target: the command-line parser and the reading of its result,
// on the program's own definition (the options and every method's
// subcommand). The input is the words after the program path, each ended by
// a NUL byte. Checks that every stop is a help display (exit 0, standard
// output) or a usage error (exit 2, standard error), never an internal
// failure, and that a plain display holds no control byte and no byte that is
// not UTF-8, whatever the words hold: the words it shows are escaped.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cli/command_line.hpp"
#include "fuzz/fuzz_checks.hpp"
#include "support/text.hpp"

namespace {

bool no_colour(int) { return false; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> words;
    while (!rest.empty() && words.size() < 64) {
        const std::size_t end = std::min(rest.find('\0'), rest.size());
        words.push_back(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    auto read = tov::cli::args_read_command_line(words, "tovarine-cli", no_colour);
    if (read.ok()) return 0;
    const tov::cli::Stop& stop = read.error();
    if (stop.code == 0) {
        fuzz::require(!stop.out.empty() && stop.err.empty(), "a help display goes to standard output alone");
    } else {
        fuzz::require(stop.code == 2, "a command line stops with a help display or a usage error");
        fuzz::require(stop.out.empty() && stop.err.ends_with('\n'), "a usage error is whole lines on standard error");
    }
    fuzz::require(!fuzz::has_control_byte(stop.out) && !fuzz::has_control_byte(stop.err),
                  "a display without colour holds no control byte");
    fuzz::require(tov::text::is_utf8(stop.out) && tov::text::is_utf8(stop.err), "a display is UTF-8");
    return 0;
}
