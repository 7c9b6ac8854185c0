// What a run writes for a configuration failure, and notices that go nowhere,
// for the tests of this folder.
#pragma once

#include <string>

#include "config/config.hpp"
#include "harness/captured_output.hpp"

namespace tov::test {

// The failure as the run writes it on standard error.
inline std::string shown(const config::RunFailure& failure) {
    CapturedOutput output;
    config::write_failure(output, failure);
    return output.err_text;
}

// Notices with debug off, which write nothing.
inline config::Notices no_notices() {
    static CapturedOutput unused;
    return config::Notices(false, unused);
}

}  // namespace tov::test
