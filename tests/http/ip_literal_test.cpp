/*
 * Checks the IPv4 and IPv6 literal parsers in two ways. Fixed tables pair a text with the address
 * expected from it, and helpers turn the parse result into plain text, so that a refusal and a
 * wrong byte fail the same string comparison. The other tests ask inet_pton about the same text
 * and require equal acceptance and equal bytes, first over all short strings of a small alphabet,
 * then over random joins of longer pieces.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "transport/ip_literal.hpp"

namespace tov::transport {
namespace {

// The address as dotted bytes (IPv4) or as eight hex groups (IPv6), "-" for
// a text that is no address.
std::string v4_outcome(std::string_view text) {
    const auto a = parse_ipv4_literal(text);
    if (!a) return "-";
    std::string out;
    for (unsigned char b : *a) out += (out.empty() ? "" : ".") + std::to_string(b);
    return out;
}

std::string v6_outcome(std::string_view text) {
    const auto a = parse_ipv6_literal(text);
    if (!a) return "-";
    std::string out;
    char group[8];
    for (std::size_t i = 0; i < 16; i += 2) {
        std::snprintf(group, sizeof group, "%s%x", i == 0 ? "" : ":", ((*a)[i] << 8) | (*a)[i + 1]);
        out += group;
    }
    return out;
}

struct Case {
    std::string_view text;
    std::string_view address;
};

constexpr Case kIpv4[] = {
    {"127.0.0.1", "127.0.0.1"},
    {"0.0.0.0", "0.0.0.0"},
    {"255.255.255.255", "255.255.255.255"},
    {"10.0.200.3", "10.0.200.3"},
    {"256.1.1.1", "-"},
    {"1.2.3.1000", "-"},
    {"01.2.3.4", "-"},
    {"1.2.3.00", "-"},
    {"1.2.3", "-"},
    {"1.2.3.", "-"},
    {"1.2.3.4.", "-"},
    {"1.2.3.4.5", "-"},
    {".1.2.3", "-"},
    {"1..2.3", "-"},
    {"", "-"},
    {" 1.2.3.4", "-"},
    {"0x7f.0.0.1", "-"},
    {"1.2.3.4x", "-"},
    {"localhost", "-"},
};

// A "::" may stand for a single zero group, as in 1:2:3:4:5:6:7::, but is refused once eight
// groups are written. A dotted tail fills two groups, so at most six can precede it.
constexpr Case kIpv6[] = {
    {"::", "0:0:0:0:0:0:0:0"},
    {"::1", "0:0:0:0:0:0:0:1"},
    {"1::", "1:0:0:0:0:0:0:0"},
    {"1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8"},
    {"2001:DB8::8:800:200C:417a", "2001:db8:0:0:8:800:200c:417a"},
    {"1:2:3:4:5:6:7::", "1:2:3:4:5:6:7:0"},
    {"::2:3:4:5:6:7:8", "0:2:3:4:5:6:7:8"},
    {"0001:0:0::ffff", "1:0:0:0:0:0:0:ffff"},
    {"::ffff:1.2.3.4", "0:0:0:0:0:ffff:102:304"},
    {"::1.2.3.4", "0:0:0:0:0:0:102:304"},
    {"1:2:3:4:5:6:1.2.3.4", "1:2:3:4:5:6:102:304"},
    {"1:2:3:4:5:6:7:1.2.3.4", "-"},
    {"1:2:3:4:5:6:7:8::", "-"},
    {"1:2:3:4:5:6:7:8:9", "-"},
    {"1:2:3:4:5:6:7", "-"},
    {":1", "-"},
    {"1:", "-"},
    {":::", "-"},
    {"1::2::3", "-"},
    {"12345::", "-"},
    {"g::", "-"},
    {"[::1]", "-"},
    {"fe80::1%1", "-"},
    {"::1.2.3", "-"},
    {"::01.2.3.4", "-"},
    {"::1.2.3.4:5", "-"},
    {"1.2.3.4", "-"},
    {"", "-"},
};

TEST(IpLiteral, Ipv4) {
    for (const auto& c : kIpv4) EXPECT_EQ(v4_outcome(c.text), c.address) << c.text;
}

TEST(IpLiteral, Ipv6) {
    for (const auto& c : kIpv6) EXPECT_EQ(v6_outcome(c.text), c.address) << c.text;
}

// The literals must mean what they mean to the system's resolver, which
// reads them with inet_pton: both readers are asked about every short text
// over a small alphabet and about longer texts built from likely pieces.
void expect_same_as_the_system(const std::string& text) {
    unsigned char want4[4];
    const bool is4 = ::inet_pton(AF_INET, text.c_str(), want4) == 1;
    const auto got4 = parse_ipv4_literal(text);
    // A fatal failure returns from this function only, which is why the callers look at HasFailure
    // themselves. Past this line got4 holds a value whenever is4 is true.
    ASSERT_EQ(got4.has_value(), is4) << "IPv4 '" << text << "'";
    if (is4) {
        EXPECT_EQ(std::memcmp(got4->data(), want4, 4), 0) << text;
    }

    unsigned char want6[16];
    const bool is6 = ::inet_pton(AF_INET6, text.c_str(), want6) == 1;
    const auto got6 = parse_ipv6_literal(text);
    ASSERT_EQ(got6.has_value(), is6) << "IPv6 '" << text << "'";
    if (is6) {
        EXPECT_EQ(std::memcmp(got6->data(), want6, 16), 0) << text;
    }
}

TEST(IpLiteral, ReadsEveryShortTextAsTheSystemDoes) {
    constexpr std::string_view kAlphabet = ":.01fG";
    std::vector<std::string> texts{""};
    // Each round extends the texts of the previous one by each of 6 characters, so length 7 alone
    // gives 6^7 = 279,936 texts. The empty seed is not compared here.
    for (int length = 1; length <= 7; ++length) {
        std::vector<std::string> longer;
        for (const auto& t : texts)
            for (char c : kAlphabet) longer.push_back(t + c);
        for (const auto& t : longer) expect_same_as_the_system(t);
        if (testing::Test::HasFailure()) return;
        texts = std::move(longer);
    }
}

TEST(IpLiteral, ReadsLongerTextsAsTheSystemDoes) {
    constexpr std::string_view kPieces[] = {"::", ":",  ".",   "0",   "1",    "00",    "01",   "255", "256",
                                            "ffff", "FFFF", "12345", "a0", "g",  "1.2.3.4", "9", "1:", "f:", ":0"};
    // The fixed seed repeats the same texts on each run with the same standard library.
    std::mt19937 random(17);
    // Both bounds are inclusive, hence the minus one.
    std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> count(1, 16);
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        for (int n = count(random); n > 0; --n) text += kPieces[piece(random)];
        expect_same_as_the_system(text);
        if (testing::Test::HasFailure()) return;
    }
}

}  // namespace
}  // namespace tov::transport
