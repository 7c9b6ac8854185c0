// What a run writes for a configuration failure, and notices that go nowhere,
// for the tests of this folder.
#pragma once

#include <string>
#include <string_view>

#include "config/config.hpp"
#include "harness/captured_output.hpp"

namespace tov::test {

// The failure as the run writes it on standard error.
inline std::string shown(const config::RunFailure& failure) {
    CapturedOutput output;
    config::write_failure(output, failure);
    return output.err_text;
}

// What a run writes for a configuration file that is there but does not
// read: the file's error text between the heading and the tip.
inline std::string invalid_file(std::string_view error) {
    return "tovarine-cli error: tovarine-cli.toml exists but is invalid:\n\n" + std::string(error) +
           "\ntip: use `tovarine-cli --reset-config` to reset it\n";
}

// Notices with debug off, which write nothing.
inline config::Notices no_notices() {
    static CapturedOutput unused;
    return config::Notices(false, unused);
}

}  // namespace tov::test
