/*
 * Checks that a function can return a plain value or tov::fail as a tov::Result, and that
 * display() joins an error and its causes in the order they were added.
 */
#include "support/result.hpp"

#include <gtest/gtest.h>

namespace {

tov::Result<int> half(int n) {
    if (n % 2 != 0) return tov::fail("odd number");
    return n / 2;
}

TEST(Result, CarriesValueOrError) {
    auto a = half(8);
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(*a, 4);
    auto b = half(3);
    ASSERT_FALSE(b.ok());
    EXPECT_EQ(b.error().message, "odd number");
}

TEST(Result, ErrorDisplayJoinsCauses) {
    tov::Error e("Could not create docs");
    e.caused_by("invalid Zip archive").caused_by("bad CRC");
    EXPECT_EQ(e.display(), "Could not create docs: invalid Zip archive: bad CRC");
}

}  // namespace
