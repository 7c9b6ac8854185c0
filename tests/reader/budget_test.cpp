// The nesting budget in typed reading: every container kind takes one level,
// so 127 may be open at once, the envelope counted.
#include <gtest/gtest.h>

#include <string>

#include "check.hpp"
#include "messages/shared_objects.hpp"

namespace budget {
using namespace tov::schema;
TOV_RECORD(One, ("o", optional<kU32>))
// N lists around K.
template <int N, const Kind& K>
struct Nest {
    static constexpr const Kind& kind = list<Nest<N - 1, K>::kind>;
};
template <const Kind& K>
struct Nest<0, K> {
    static constexpr const Kind& kind = K;
};
}  // namespace budget

namespace {

using reader_test::outcome;
using namespace tov::schema;

// The value opens `levels` containers; `last_open` is the offset in it of
// the bracket that opens the innermost one.
template <const Kind& Inner, int Levels>
void check_at_the_limit(std::string_view value, std::size_t last_open) {
    constexpr int kLists = 126 - Levels;
    const Kind& fits = budget::Nest<kLists, Inner>::kind;
    const Kind& too_deep = budget::Nest<kLists + 1, Inner>::kind;
    auto body = [&](int lists) {
        return R"({"jsonrpc":"2.0","result":)" + std::string(lists, '[') + std::string(value) + std::string(lists, ']') + "}";
    };
    EXPECT_EQ(outcome(fits, body(kLists)), "ok") << value;
    EXPECT_EQ(outcome(too_deep, body(kLists + 1)),
              "recursion limit exceeded at line 1 column " + std::to_string(26 + kLists + 1 + last_open + 1))
        << value;
}

TEST(Budget, EveryContainerKindTakesALevel) {
    check_at_the_limit<budget::kOne, 1>("{}", 0);
    check_at_the_limit<budget::kOne, 1>("[null]", 0);
    check_at_the_limit<kSongJson, 1>(R"(["t",0,0,1,48000,null,null,"audio/mpeg","mp3"])", 0);
    check_at_the_limit<list<kU32>, 1>("[]", 0);
    check_at_the_limit<set<kText>, 1>("[]", 0);
    check_at_the_limit<map<kU32>, 1>("{}", 0);
    check_at_the_limit<kAny, 1>("{}", 0);
    check_at_the_limit<kRepeatMode, 1>(R"({"off":null})", 0);
    // The union's object and its variant's record are two levels.
    check_at_the_limit<kPlaylistEntry, 2>(R"({"invalid":["a","b","c"]})", 11);
    check_at_the_limit<kAny, 2>(R"({"a":[]})", 5);
}

}  // namespace
