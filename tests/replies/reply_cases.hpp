// Shared by the reply tests: each case runs the method's own validator and
// compares the whole outcome, "ok" or the error text as the user sees it.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "harness/daemon.hpp"
#include "harness/process.hpp"
#include "reader/check.hpp"
#include "replies/result_types.hpp"

namespace replies_test {

using tov::Method;

inline std::string outcome(Method m, std::string_view body) {
    auto r = tov::replies::read_reply(m, body);
    return r.ok() ? std::string("ok") : r.error().display();
}

// A result text R as it stands in {"jsonrpc":"2.0","result":R,"id":0}: one
// line, R beginning at column 27.
inline std::string result_body(std::string_view result) {
    return R"({"jsonrpc":"2.0","result":)" + std::string(result) + R"(,"id":0})";
}

struct ResultCase {
    std::string_view result;
    std::string_view outcome;
};

inline void expect_results(Method m, std::initializer_list<ResultCase> cases) {
    for (const auto& c : cases)
        EXPECT_EQ(outcome(m, result_body(c.result)), c.outcome) << tov::method_name(m) << ": " << c.result;
}

// Whole bodies, for the cases whose envelope is part of the point.
inline void expect_bodies(Method m, std::initializer_list<reader_test::Case> cases) {
    for (const auto& c : cases) EXPECT_EQ(outcome(m, c.body), c.outcome) << tov::method_name(m) << ": " << c.body;
}

// One case for several methods of one shape, each with its own texts.
struct MethodCase {
    Method method;
    std::string_view result;
    std::string_view outcome;
};

// Each result in the body that `body` makes of it (result_body unless the
// table has a form of its own).
inline void expect_method_results(std::span<const MethodCase> cases,
                                  std::string (*body)(std::string_view) = result_body) {
    for (const auto& c : cases)
        EXPECT_EQ(outcome(c.method, body(c.result)), c.outcome) << tov::method_name(c.method) << ": " << c.result;
}

inline void expect_method_results(std::initializer_list<MethodCase> cases) {
    expect_method_results(std::span(cases.begin(), cases.size()));
}

// The same for tables whose cases hold whole bodies.
inline void expect_method_bodies(std::span<const MethodCase> cases) {
    expect_method_results(cases, [](std::string_view body) { return std::string(body); });
}

// One reply through the whole program: the stand-in daemon answers the
// command with it. A reply that fits (error empty) is printed as it came with
// exit code 0; one that does not ends the run with exit code 1, nothing on
// standard output and the error line.
inline void expect_program_reply(const std::vector<std::string>& command, std::string_view reply,
                                 std::string_view error) {
    using namespace tov::test;
    SCOPED_TRACE(command.front() + ": " + std::string(reply));
    StandInDaemon d({reply_with(raw_reply("HTTP/1.1 200 OK", {"Content-Type: application/json"}, reply))});
    std::vector<std::string> args = {"--rarodozad", d.url()};
    args.insert(args.end(), command.begin(), command.end());
    const RunResult r = run_program(args);
    if (error.empty()) {
        EXPECT_EQ(r.exit_code, 0) << r.describe();
        EXPECT_EQ(r.out, std::string(reply) + "\n");
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_EQ(r.exit_code, 1) << r.describe();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "tovarine-cli error: " + std::string(error) + "\n");
    }
    ASSERT_EQ(d.requests().size(), 1u);
    EXPECT_NE(d.requests()[0].body.find("\"method\":\"" + command.front() + "\""), std::string::npos)
        << d.requests()[0].body;
}

}  // namespace replies_test
