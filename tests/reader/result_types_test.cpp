// The per-method result schemas: the null result for the 17 methods whose
// result is null, and the rows of the result table for the others.
#include <gtest/gtest.h>

#include "check.hpp"
#include "replies/result_types.hpp"

namespace {

using tov::Method;
using tov::replies::result_schema;

// Schemas are compared by address, not by content, so a method counts as having a null result just
// when its row is the one kUnit object. The count over the whole enum and the list below work
// together: kNull holds 17 distinct methods, so with a total of 17 no method outside it can share
// kUnit.
TEST(ResultTypes, NullResultMethods) {
    constexpr Method kNull[] = {
        Method::daemon_save,          Method::toggle,
        Method::play,                 Method::pause,
        Method::next,                 Method::previous,
        Method::seek,                 Method::skip,
        Method::back,                 Method::shuffle,
        Method::queue_add_key_artist, Method::queue_add_key_album,
        Method::queue_add_key_song,   Method::queue_add_map_artist,
        Method::queue_add_map_album,  Method::queue_add_map_song,
        Method::queue_add_playlist,
    };
    std::size_t unit = 0;
    // The cast relies on the Method values running from 0 to kMethodCount - 1 without gaps.
    for (std::size_t i = 0; i < tov::kMethodCount; ++i)
        if (&result_schema(static_cast<Method>(i)) == &tov::schema::kUnit) ++unit;
    EXPECT_EQ(unit, 17u);
    for (Method m : kNull) EXPECT_EQ(&result_schema(m), &tov::schema::kUnit) << tov::method_name(m);
}

TEST(ResultTypes, EveryMethodHasASchema) {
    for (std::size_t i = 0; i < tov::kMethodCount; ++i) {
        const Method m = static_cast<Method>(i);
        const auto& k = result_schema(m);
        // method_has_null_result and the schema table state the same fact in two places; the two
        // branches fail when they drift apart in either direction.
        if (tov::method_has_null_result(m)) {
            EXPECT_EQ(&k, &tov::schema::kUnit) << tov::method_name(m);
        } else {
            EXPECT_NE(&k, &tov::schema::kUnit) << tov::method_name(m);
        }
    }
}

TEST(ResultTypes, ReadReplyUsesTheMethodsSchema) {
    EXPECT_TRUE(tov::replies::read_reply(Method::play, R"({"jsonrpc":"2.0","result":null})").ok());
    // The value 1 is the 27th byte, right after the 26 bytes of `{"jsonrpc":"2.0","result":`.
    EXPECT_EQ(tov::replies::read_reply(Method::play, R"({"jsonrpc":"2.0","result":1})").error().display(),
              "invalid type: integer `1`, expected unit at line 1 column 27");
    // Each method reads by its own row.
    EXPECT_EQ(tov::replies::read_reply(Method::state_audio, R"({"jsonrpc":"2.0","result":{"any":[1]}})").error().display(),
              "missing field `queue` at line 1 column 37");
    EXPECT_TRUE(tov::replies::read_reply(Method::state_volume, R"({"jsonrpc":"2.0","result":{"volume":7}})").ok());
    // The error member passes whatever the result type.
    for (std::size_t i = 0; i < tov::kMethodCount; ++i)
        EXPECT_TRUE(tov::replies::read_reply(static_cast<Method>(i),
                                             R"({"jsonrpc":"2.0","error":{"code":-32601,"message":"m"},"id":1})")
                        .ok());
}

}  // namespace

namespace {

// Pins three rows to concrete schemas, which the null checks above cannot do: two swapped non-null
// rows would still pass those.
TEST(ResultTypes, ARowClaimsItsMethod) {
    using namespace tov::schema;
    EXPECT_EQ(&tov::replies::result_schema(Method::state_volume), &kStateVolume);
    EXPECT_EQ(&tov::replies::result_schema(Method::collection_full), &kCollectionJson);
    EXPECT_EQ(&tov::replies::result_schema(Method::daemon_seen_ips), &list<kDaemonSeenIpsInner>);
}

}  // namespace
