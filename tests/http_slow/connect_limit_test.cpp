#include <gtest/gtest.h>

#include "http/http_test_support.hpp"

namespace tov::test {
namespace {

using namespace std::chrono_literals;

// The connection set-up limit of 30 seconds holds also when the configured
// time limit is shorter.
TEST(ConnectLimit, ThirtySecondsDespiteAShorterTimeLimit) {
    SilentListener silent;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(send_error(silent.url(), make_agent(transport::TimeLimit{2, 0})),
              silent.url() + "/: Connection Failed: Connect error: connection timed out");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 30s);
    EXPECT_LT(took, 32s);
}

}  // namespace
}  // namespace tov::test
