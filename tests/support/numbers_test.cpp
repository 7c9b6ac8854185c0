/*
 * Checks the number readers and writers of tov::text against tables and against seeded random
 * input. Integer tables go through check_ints, which compares the value or the exact error
 * message, while the float and formatting tables have loops of their own. The random tests tie the
 * halves together: parse_f64 must give the same bits as strtod, and text from format_shortest must
 * lead parse_f64 back to the bits it came from.
 */
#include "support/text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// These messages are compared by full equality, so a reworded error in the parser fails here. The
// empty message belongs to "" alone; a lone "+" or "-" counts as an invalid digit.
constexpr const char* kEmpty = "cannot parse integer from empty string";
constexpr const char* kInvalid = "invalid digit found in string";
constexpr const char* kLarge = "number too large to fit in target type";
constexpr const char* kSmall = "number too small to fit in target type";

// T is the type the parser returns, so a table can state the limits of that type exactly. In a row
// with an error the value is not compared; such rows put 0 there.
template <class T>
struct IntCase {
    const char* text;
    T value;
    const char* error;  // nullptr: accepted with value
};

// Taking the array by reference lets N be deduced from the table. The ASSERT lines guard what
// follows: *r is read only after ok() held, and error() only after it did not. A failed ASSERT
// returns from this helper and skips the remaining rows, while a failed EXPECT lets them run.
template <class T, std::size_t N, class F>
void check_ints(const IntCase<T> (&cases)[N], F parse) {
    for (const auto& c : cases) {
        auto r = parse(c.text);
        if (c.error == nullptr) {
            ASSERT_TRUE(r.ok()) << '"' << c.text << "\": " << r.error().message;
            EXPECT_EQ(*r, c.value) << c.text;
        } else {
            ASSERT_FALSE(r.ok()) << '"' << c.text << '"';
            EXPECT_EQ(r.error().message, c.error) << c.text;
        }
    }
}

// The largest accepted value is 2^64 - 1, and one more is too large. The "+0" form of that maximum
// has 21 digits, so length alone can't decide overflow. A minus is no sign for unsigned types,
// which makes even "-0" an invalid digit.
constexpr IntCase<std::uint64_t> kU64[] = {
    {"0", 0, nullptr},
    {"7", 7, nullptr},
    {"+7", 7, nullptr},
    {"00042", 42, nullptr},
    {"18446744073709551615", 18446744073709551615u, nullptr},
    {"+018446744073709551615", 18446744073709551615u, nullptr},
    {"", 0, kEmpty},
    {"18446744073709551616", 0, kLarge},
    {"99999999999999999999", 0, kLarge},
    {"-7", 0, kInvalid},
    {"-0", 0, kInvalid},
    {"+", 0, kInvalid},
    {"-", 0, kInvalid},
    {"++1", 0, kInvalid},
    {" 1", 0, kInvalid},
    {"1 ", 0, kInvalid},
    {"7.0", 0, kInvalid},
    {"1_000", 0, kInvalid},
    {"0x10", 0, kInvalid},
    // Left to right, the first fault decides.
    {"99999999999999999999x", 0, kLarge},
    {"1x99999999999999999999", 0, kInvalid},
};

TEST(ParseInteger, Unsigned64) { check_ints(kU64, tov::text::parse_u64); }

constexpr IntCase<std::uint32_t> kU32[] = {
    {"4294967295", 4294967295u, nullptr},
    {"+0", 0, nullptr},
    {"4294967296", 0, kLarge},
    {"-1", 0, kInvalid},
    {"", 0, kEmpty},
};

TEST(ParseInteger, Unsigned32) { check_ints(kU32, tov::text::parse_u32); }

// For a parser that builds the value digit by digit, the two overflow rows differ: 256 goes over
// in the addition (250 + 6), 1000 already in the multiplication (100 * 10).
constexpr IntCase<std::uint8_t> kU8[] = {
    {"255", 255, nullptr},
    {"0", 0, nullptr},
    {"256", 0, kLarge},
    {"1000", 0, kLarge},
    {"2a", 0, kInvalid},
};

TEST(ParseInteger, Unsigned8) { check_ints(kU8, tov::text::parse_u8); }

// The negative side reaches one further: 9223372036854775808 is too large, yet with a minus it is
// the minimum and is accepted. The sign also picks the message for an overflow, too small or too
// large. The minimum comes from numeric_limits because its digits without the sign don't fit a
// signed 64-bit literal.
constexpr IntCase<std::int64_t> kI64[] = {
    {"0", 0, nullptr},
    {"-0", 0, nullptr},
    {"+5", 5, nullptr},
    {"-5", -5, nullptr},
    {"9223372036854775807", std::numeric_limits<std::int64_t>::max(), nullptr},
    {"-9223372036854775808", std::numeric_limits<std::int64_t>::min(), nullptr},
    {"9223372036854775808", 0, kLarge},
    {"-9223372036854775809", 0, kSmall},
    {"-99999999999999999999", 0, kSmall},
    {"", 0, kEmpty},
    {"-", 0, kInvalid},
    {"+", 0, kInvalid},
    {"--1", 0, kInvalid},
    {"+-1", 0, kInvalid},
    {"-1-", 0, kInvalid},
    {"1e3", 0, kInvalid},
};

TEST(ParseInteger, Signed64) { check_ints(kI64, tov::text::parse_i64); }

// Both bounds belong to the range: 100 is accepted in 0..=100 and 101 is not.
struct RangeCase {
    const char* text;
    std::int64_t lo, hi;
    std::int64_t value;
    const char* error;
};
// The range message is for numbers that fit 64 bits: "-1" is reported as outside 0..=100, but
// "-99999999999999999999" fails as too small before the bounds matter. "-00" reads as 0 and is
// inside.
constexpr RangeCase kRanges[] = {
    {"100", 0, 100, 100, nullptr},
    {"+0", 0, 100, 0, nullptr},
    {"101", 0, 100, 0, "101 is not in 0..=100"},
    {"-1", 0, 100, 0, "-1 is not in 0..=100"},
    {"4294967295", 0, 4294967295, 4294967295, nullptr},
    {"4294967296", 0, 4294967295, 0, "4294967296 is not in 0..=4294967295"},
    {"-00", 0, 100, 0, nullptr},
    {"x", 0, 100, 0, kInvalid},
    {"", 0, 100, 0, kEmpty},
    {"-99999999999999999999", 0, 100, 0, kSmall},
    {"99999999999999999999", 0, 100, 0, kLarge},
};

TEST(ParseInteger, SignedWithinARange) {
    for (const auto& c : kRanges) {
        auto r = tov::text::parse_i64_in_range(c.text, c.lo, c.hi);
        if (c.error == nullptr) {
            ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().message;
            EXPECT_EQ(*r, c.value);
        } else {
            ASSERT_FALSE(r.ok()) << c.text;
            EXPECT_EQ(r.error().message, c.error);
        }
    }
}

// ---- floats -------------------------------------------------------------

constexpr double kInf = std::numeric_limits<double>::infinity();

struct FloatCase {
    const char* text;
    double value;
};
// Values out of reach are no errors: 1e400 becomes infinity and 1e-400 becomes zero. Exponents may
// be longer than an integer type holds, and a zero mantissa stays zero whatever follows, as in
// 0e999999999999. In the rounding rows 9007199254740993 is 2^53 + 1, midway between the doubles
// ending in 992 and 994; the tiny fraction in the last row lifts it off the midpoint, so it goes
// to 994.
constexpr FloatCase kFloats[] = {
    {"0", 0.0},
    {"1.5", 1.5},
    {"+1.5", 1.5},
    {"-3", -3.0},
    {".5", 0.5},
    {"-.5", -0.5},
    {"5.", 5.0},
    {"1e3", 1000.0},
    {"1E3", 1000.0},
    {"1e+3", 1000.0},
    {"1e-3", 0.001},
    {"2.5E-3", 0.0025},
    {"1.e2", 100.0},
    {".5e1", 5.0},
    {"0.1", 0.1},
    {"00.100", 0.1},
    {"1e0000000000000000000003", 1000.0},
    {"0e999999999999", 0.0},
    {"inf", kInf},
    {"INF", kInf},
    {"+Infinity", kInf},
    {"-iNfInItY", -kInf},
    {"-inf", -kInf},
    {"1e400", kInf},
    {"-1e400", -kInf},
    {"1e99999999999999999999", kInf},
    {"1e-400", 0.0},
    {"0.0000000000000000000000000000000000000000000000000000000000000000000001e-300", 0.0},
    {"2.2250738585072014e-308", 2.2250738585072014e-308},
    {"4.9e-324", 4.9e-324},
    {"1.7976931348623157e308", 1.7976931348623157e308},
    {"0.0000001", 1e-7},
    // Correct rounding: halfway goes to even, anything above it goes up.
    {"9007199254740993", 9007199254740992.0},
    {"9007199254740993.0000000000000000001", 9007199254740994.0},
};

// The comparison uses ==, which takes 0.0 and -0.0 as equal and NaN as unequal to itself. Both are
// therefore left to the next test.
TEST(ParseFloat, AcceptsTheGrammar) {
    for (const auto& c : kFloats) {
        auto r = tov::text::parse_f64(c.text);
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().message;
        EXPECT_EQ(*r, c.value) << c.text;
    }
}

// A negative number too small for a double still keeps its sign: -1e-400 must give -0, not 0.
TEST(ParseFloat, SignsOfZeroAndNotANumber) {
    EXPECT_TRUE(std::signbit(*tov::text::parse_f64("-0")));
    EXPECT_TRUE(std::signbit(*tov::text::parse_f64("-0.0e5")));
    EXPECT_TRUE(std::signbit(*tov::text::parse_f64("-1e-400")));
    EXPECT_FALSE(std::signbit(*tov::text::parse_f64("0")));
    for (const char* nan : {"nan", "NaN", "NAN", "+nan", "-nAn"}) EXPECT_TRUE(std::isnan(*tov::text::parse_f64(nan))) << nan;
}

// strtod takes some of these at least in part, such as " 5", "0x1p3" and "nan(1)", so the grammar
// here is narrower. The mantissa needs a digit on one side of the point, and an exponent needs one
// after its sign. The last entry is the fullwidth digit one, U+FF11.
constexpr const char* kFloatRejected[] = {
    ".", "e5", "1e", "1e+", "1e-", "1.5.2", "5s", " 5", "5 ", "+", "-", "+-1", "++1", "infinit", "infinityy", "in",
    "nan(1)", "inf ", "0x1p3", "1_0", ".e1", "1,5", "1e1.5", "--inf", "\xef\xbc\x91",
};

TEST(ParseFloat, RejectsEverythingElse) {
    for (const char* text : kFloatRejected) {
        auto r = tov::text::parse_f64(text);
        ASSERT_FALSE(r.ok()) << text;
        EXPECT_EQ(r.error().message, "invalid float literal") << text;
    }
    auto empty = tov::text::parse_f64("");
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().message, "cannot parse float from empty string");
}

// ---- shortest text ------------------------------------------------------

struct ShortestCase {
    double value;
    std::string text;
};
// The text never uses an exponent, so large values are filled with zeros: the largest double has
// 17 significant digits and 292 zeros. The literal 9007199254740993.0 is already rounded to the
// even neighbour before the call, which is why its text ends in 992.
const ShortestCase kShortest[] = {
    {0.0, "0"},
    {-0.0, "-0"},
    {1.0, "1"},
    {2.0, "2"},
    {-1.0, "-1"},
    {0.5, "0.5"},
    {-0.5, "-0.5"},
    {0.1, "0.1"},
    {2.5, "2.5"},
    {10.111, "10.111"},
    {0.30000000000000004, "0.30000000000000004"},
    {-1e-7, "-0.0000001"},
    {0.0025, "0.0025"},
    {123456.789, "123456.789"},
    {1e15, "1000000000000000"},
    {1e20, "100000000000000000000"},
    {1e21, "1000000000000000000000"},
    {9007199254740993.0, "9007199254740992"},
    {1e300, "1" + std::string(300, '0')},
    {1.7976931348623157e308, "17976931348623157" + std::string(292, '0')},
    {5e-324, "0." + std::string(323, '0') + "5"},
    {kInf, "inf"},
    {-kInf, "-inf"},
    {std::numeric_limits<double>::quiet_NaN(), "NaN"},
};

TEST(FormatShortest, PlainDecimalWithTheFewestDigits) {
    for (const auto& c : kShortest) EXPECT_EQ(tov::text::format_shortest(c.value), c.text);
}

struct ShortestFloatCase {
    float value;
    std::string text;
};
// Digits are chosen for float precision. Widened to double, 0.1f would need 0.10000000149011612,
// but "0.1" is enough to find the same float again. Likewise 1e-45 is nearest to the smallest
// float, so one digit serves for 1.4e-45f.
const ShortestFloatCase kShortestFloat[] = {
    {0.1f, "0.1"},
    {-0.0f, "-0"},
    {16777217.0f, "16777216"},
    {1e-7f, "0.0000001"},
    {3.4028235e38f, "340282350000000000000000000000000000000"},
    {1.4e-45f, "0." + std::string(44, '0') + "1"},
    {std::numeric_limits<float>::infinity(), "inf"},
};

TEST(FormatShortest, SinglePrecision) {
    for (const auto& c : kShortestFloat) EXPECT_EQ(tov::text::format_shortest(c.value), c.text);
}

struct PointCase {
    double value;
    const char* text;
};
// ".0" is expected only after a finite value whose text has no point yet; infinities and NaN stay
// as they are.
const PointCase kWithPoint[] = {
    {2.0, "2.0"}, {0.5, "0.5"}, {-0.0, "-0.0"}, {1e20, "100000000000000000000.0"}, {-3.25, "-3.25"},
    {kInf, "inf"}, {-kInf, "-inf"}, {std::numeric_limits<double>::quiet_NaN(), "NaN"},
};

TEST(FormatWithPoint, FiniteValuesAlwaysShowAPoint) {
    for (const auto& c : kWithPoint) EXPECT_EQ(tov::text::format_with_point(c.value), c.text);
}

}  // namespace

namespace {

// Generated decimal texts read the same as the C library reads them, and the
// shortest text of random doubles reads back to the same bits.
TEST(ParseFloat, AgreesWithTheCLibraryOnGeneratedDecimals) {
    // The fixed seed lets a failing run be repeated.
    std::mt19937_64 rng(20261221);
    for (int n = 0; n < 20000; ++n) {
        std::string s = rng() % 2 ? "-" : "";
        // The loop runs one to three times and adds up to 14 digits each time. Up to 42 digits
        // reach far past what a double holds, so rounding is put to work.
        for (int i = static_cast<int>(rng() % 3); i >= 0; --i) s += std::to_string(rng() % 100000000000000ull);
        if (rng() % 2) s += "." + std::to_string(rng() % 10000000000000000ull);
        // Exponents up to 399 in both directions also lead to infinity and to zero.
        if (rng() % 2) s += (rng() % 2 ? "e-" : "e") + std::to_string(rng() % 400);
        auto r = tov::text::parse_f64(s);
        ASSERT_TRUE(r.ok()) << s;
        const double expected = std::strtod(s.c_str(), nullptr);
        // Comparing bytes tells -0 from 0, which == would not.
        EXPECT_EQ(std::memcmp(&*r, &expected, sizeof expected), 0) << s;
    }
}

TEST(FormatShortest, ReadsBackToTheSameValue) {
    std::mt19937_64 rng(42);
    for (int n = 0; n < 20000; ++n) {
        const std::uint64_t bits = rng();
        double v;
        // Random bits spread evenly over the exponents, so tiny and huge values come up as often
        // as ordinary ones. About one pattern in 2048 has the exponent of infinity or NaN and is
        // skipped.
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        const std::string text = tov::text::format_shortest(v);
        ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        auto back = tov::text::parse_f64(text);
        ASSERT_TRUE(back.ok()) << text;
        EXPECT_EQ(std::memcmp(&*back, &v, sizeof v), 0) << text;
    }
}

}  // namespace
