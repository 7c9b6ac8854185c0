// The examples of every long-help document, held against the program
// itself: each example command line, read by the program's own command-line
// parser and written by its request writer, is the request posted in the
// document; each example response passes the method's own reply validation.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/long_help.hpp"
#include "cli/command_line.hpp"
#include "doc_reading.hpp"
#include "json_tree.hpp"
#include "messages/request.hpp"
#include "replies/result_types.hpp"

namespace {

using namespace longhelp_test;
using tov::Method;

bool no_colour(int) { return false; }

class LongHelpExamples : public ::testing::TestWithParam<std::size_t> {
protected:
    Method method() const { return static_cast<Method>(GetParam()); }
    std::string_view name() const { return tov::method_name(method()); }
    std::string_view doc() const { return tov::long_help_markdown(method()); }
};

TEST_P(LongHelpExamples, CommandLinesGiveThePostedRequest) {
    const auto requests = example_requests(doc());
    ASSERT_FALSE(requests.empty());
    for (const auto& example : requests) {
        SCOPED_TRACE(example.heading + "\n" + example.command_line);
        const auto words = shell_words(example.command_line);
        ASSERT_GE(words.size(), 2u);
        ASSERT_EQ(words[0], "tovarine-cli");
        const std::vector<std::string_view> args(words.begin() + 1, words.end());

        auto read = tov::cli::args_read_command_line(args, "tovarine-cli", no_colour);
        ASSERT_TRUE(read.ok()) << "exit " << read.error().code << "\n" << read.error().err << read.error().out;
        const tov::cli::Cli& cli = read.value();
        ASSERT_TRUE(cli.method.has_value());
        EXPECT_EQ(cli.method->method, method());

        std::string written;
        const tov::Request request{cli.method->method, &cli.method->params, tov::Id::num(0)};
        ASSERT_TRUE(tov::write_request_compact(request, written).ok());

        std::string error;
        auto ours = parse_json(written, &error);
        ASSERT_TRUE(ours) << error << "\n" << written;
        auto posted = parse_json(example.request_body, &error);
        ASSERT_TRUE(posted) << error << "\n" << example.request_body;

        // The posted request may order the envelope's members its own way;
        // each member, "params" with all its fields in order, is the same.
        EXPECT_EQ(sorted(member_names(*posted)), sorted(member_names(*ours)))
            << "posted: " << example.request_body << "\nwritten: " << written;
        for (const auto& [member, value] : ours->members) {
            const Json* theirs = posted->find(member);
            EXPECT_TRUE(theirs && *theirs == value)
                << "\"" << member << "\" differs\nposted: " << example.request_body << "\nwritten: " << written;
        }
    }
}

TEST_P(LongHelpExamples, ResponsesPassTheMethodsReplyValidation) {
    const auto responses = example_responses(doc());
    ASSERT_FALSE(responses.empty());
    for (const auto& example : responses) {
        SCOPED_TRACE(example.heading);
        // The method's own reader: null for the methods without a result,
        // the method's result type for the others as soon as it has one.
        auto reply = tov::replies::read_reply(method(), example.body);
        ASSERT_TRUE(reply.ok()) << reply.error().display() << "\n" << example.body;
        EXPECT_FALSE(reply.value().is_error());
        EXPECT_EQ(reply.value().id, tov::Id::num(0));
    }
}

INSTANTIATE_TEST_SUITE_P(AllMethods, LongHelpExamples, ::testing::Range<std::size_t>(0, tov::kMethodCount),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(tov::method_name(static_cast<Method>(info.param)));
                         });

}  // namespace
