// An Output that keeps what is written to each stream, for tests that run a
// piece of the program in the test process.
#pragma once

#include <string>
#include <string_view>

#include "support/output.hpp"

namespace tov::test {

struct CapturedOutput final : Output {
    std::string out_text;
    std::string err_text;
    void out(std::string_view text) override { out_text += text; }
    void err(std::string_view text) override { err_text += text; }
};

}  // namespace tov::test
