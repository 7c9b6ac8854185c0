// How many example requests and responses each document shows: one of each,
// except where a method's examples cover several cases.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "catalogue/long_help.hpp"
#include "doc_reading.hpp"

namespace {

using namespace longhelp_test;
using tov::Method;

// The method is given by the text method_name() returns, and the counts are of sections, not of
// code blocks.
struct Counts {
    std::string_view method;
    std::size_t requests;
    std::size_t responses;
};

// Only methods that differ from one request and one response need a row. A name that matches no
// method is never looked up successfully and so has no effect.
constexpr Counts kSeveral[] = {
    {"collection_new", 3, 1},
    {"state_runtime", 1, 2},
    {"queue_add_key_artist", 3, 1},
    {"queue_add_key_album", 3, 1},
    {"queue_add_key_song", 3, 1},
    {"queue_add_map_artist", 3, 1},
    {"queue_add_map_album", 3, 1},
    {"queue_add_map_song", 3, 1},
    {"queue_add_rand_artist", 3, 1},
    {"queue_add_rand_album", 3, 1},
    {"queue_add_rand_song", 3, 1},
    {"queue_add_rand_entry", 3, 1},
    {"queue_add_playlist", 3, 1},
    {"queue_remove_range", 2, 1},
    {"playlist_new", 1, 3},
    {"playlist_remove", 1, 2},
    {"playlist_clone", 1, 3},
    {"playlist_add_key_artist", 2, 1},
    {"playlist_add_key_album", 2, 1},
    {"playlist_add_key_song", 2, 1},
    {"playlist_add_map_artist", 2, 1},
    {"playlist_add_map_album", 2, 1},
    {"playlist_add_map_song", 2, 1},
    {"playlist_full", 1, 3},
};

// "queue_remove_range" finds its row and gives 2 and 1; a method without a row gets 1 and 1.
Counts expected_counts(std::string_view method) {
    for (const Counts& c : kSeveral)
        if (c.method == method) return c;
    return {method, 1, 1};
}

// The parameter is the number of a Method, cast back in the test.
class LongHelpExampleCounts : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LongHelpExampleCounts, AsTheMethodsCasesNeed) {
    const Method m = static_cast<Method>(GetParam());
    const std::string_view doc = tov::long_help_markdown(m);
    const Counts want = expected_counts(tov::method_name(m));
    EXPECT_EQ(example_requests(doc).size(), want.requests);
    EXPECT_EQ(example_responses(doc).size(), want.responses);
}

// The range stops before kMethodCount, so the Method values must run from 0 without gaps.
INSTANTIATE_TEST_SUITE_P(AllMethods, LongHelpExampleCounts, ::testing::Range<std::size_t>(0, tov::kMethodCount),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             // GoogleTest needs these names to be unique and made of letters,
                             // digits and underscores.
                             return std::string(tov::method_name(static_cast<Method>(info.param)));
                         });

}  // namespace
