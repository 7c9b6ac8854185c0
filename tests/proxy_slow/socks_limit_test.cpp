#include <gtest/gtest.h>

#include <regex>

#include "harness/peers.hpp"
#include "harness/process.hpp"

namespace tov::test {
namespace {

using namespace std::chrono_literals;

// A SOCKS proxy that takes the connection and never answers ends the run
// after the 30-second set-up limit, also with a shorter time limit; the
// text names the daemon's host and port, not the proxy's.
TEST(SocksLimit, ProxyThatNeverAnswers) {
    ScriptedPeer proxy({{PeerStep::hang()}});
    const auto start = std::chrono::steady_clock::now();
    RunResult r = run_program({"--timeout", "2", "--proxy", "socks5://127.0.0.1:" + std::to_string(proxy.port()),
                               "--rarodozad", "http://127.0.0.1:18425", "play"});
    const auto took = std::chrono::steady_clock::now() - start;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.err, m,
                                 std::regex("tovarine-cli error: http://127.0.0.1:18425/: Connection Failed: Connect "
                                            "error: SOCKS proxy: 127.0.0.1:18425 timed out connecting after "
                                            "([0-9]+)ms.\n")))
        << r.err;
    EXPECT_GT(std::stoi(m[1]), 29000);
    EXPECT_LE(std::stoi(m[1]), 30000);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_GE(took, 30s);
    EXPECT_LT(took, 33s);
}

}  // namespace
}  // namespace tov::test
