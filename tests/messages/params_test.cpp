/*
 * Pins the table sizes and, at compile time, the field count and method of one record.
 */
#include "messages/params.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Params, TableCounts) {
    EXPECT_EQ(tov::kMethodCount, 109u);
    EXPECT_EQ(tov::kRecordCount, 64u);
    static_assert(std::tuple_size_v<decltype(tov::params::QueueAddMapSongOwned::fields())> == 7);
    static_assert(tov::params::QueueAddMapSongOwned::kMethod == tov::Method::queue_add_map_song);
}

}  // namespace
