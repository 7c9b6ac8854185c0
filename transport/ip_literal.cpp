/*
 * Turns the text of an address into its bytes in network order, in one pass from left to right and
 * without calling the system. The IPv6 reader hands a dotted tail to the IPv4 reader, so both
 * forms share one rule for decimal parts. Neither function keeps state, and any text that breaks a
 * rule yields an empty result, not a partial address.
 */
#include "transport/ip_literal.hpp"

#include <cstddef>
#include <cstring>

#include "support/text.hpp"

namespace tov::transport {

std::optional<std::array<unsigned char, 4>> parse_ipv4_literal(std::string_view text) {
    std::array<unsigned char, 4> out{};
    std::size_t part = 0;
    unsigned value = 0;
    bool digit_seen = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            // A digit after a part that is still 0 means a leading zero, so "0" passes while "00"
            // and "01" fail.
            if (digit_seen && value == 0) return std::nullopt;
            value = value * 10 + static_cast<unsigned>(c - '0');
            if (value > 255) return std::nullopt;
            digit_seen = true;
        } else if (c == '.' && digit_seen && part < 3) {
            out[part++] = static_cast<unsigned char>(value);
            value = 0;
            digit_seen = false;
        } else {
            return std::nullopt;
        }
    }
    // Three dots and a digit after the last one are required: "1.2.3" stops with part at 2, and
    // "1.2.3." with no digit seen.
    if (part != 3 || !digit_seen) return std::nullopt;
    out[3] = static_cast<unsigned char>(value);
    return out;
}

std::optional<std::array<unsigned char, 16>> parse_ipv6_literal(std::string_view text) {
    std::array<unsigned char, 16> out{};
    std::size_t filled = 0;
    // Where "::" stood, in bytes written before it.
    std::optional<std::size_t> gap;
    if (text.empty()) return std::nullopt;
    std::size_t i = 0;
    // A leading colon must be the first half of "::".
    if (text[0] == ':') {
        if (text.size() < 2 || text[1] != ':') return std::nullopt;
        // Only the first colon is skipped; the loop meets the second with no digits read and
        // records the gap at 0.
        i = 1;
    }
    std::size_t group_start = i;
    std::size_t digits = 0;
    unsigned value = 0;
    while (i < text.size()) {
        const char c = text[i++];
        if (const int d = text::hex_digit_value(c); d >= 0) {
            if (digits == 4) return std::nullopt;
            value = (value << 4) | static_cast<unsigned>(d);
            ++digits;
            continue;
        }
        if (c == ':') {
            group_start = i;
            if (digits == 0) {
                if (gap) return std::nullopt;
                gap = filled;
                continue;
            }
            // A group may not end the text with a lone colon after it.
            if (i == text.size() || filled + 2 > out.size()) return std::nullopt;
            out[filled++] = static_cast<unsigned char>(value >> 8);
            out[filled++] = static_cast<unsigned char>(value & 0xFF);
            digits = 0;
            value = 0;
            continue;
        }
        // The group read so far was the start of an IPv4 tail, which must
        // run to the end of the text.
        if (c == '.' && filled + 4 <= out.size()) {
            // The digits before the dot were read as hex, so the tail is parsed again from the
            // start of its group. Clearing digits then keeps that half-read group from being
            // written after the loop.
            if (const auto tail = parse_ipv4_literal(text.substr(group_start))) {
                std::memcpy(out.data() + filled, tail->data(), 4);
                filled += 4;
                digits = 0;
                break;
            }
        }
        return std::nullopt;
    }
    if (digits > 0) {
        if (filled + 2 > out.size()) return std::nullopt;
        out[filled++] = static_cast<unsigned char>(value >> 8);
        out[filled++] = static_cast<unsigned char>(value & 0xFF);
    }
    if (gap) {
        // "::" stands for at least one zero group.
        if (filled == out.size()) return std::nullopt;
        // The bytes written after the gap move to the end and zeros fill the hole. For "1::2",
        // filled is 4 and the gap 2, so two bytes move to offset 14 and twelve zeros go in from
        // offset 2.
        const std::size_t after = filled - *gap;
        std::memmove(out.data() + out.size() - after, out.data() + *gap, after);
        std::memset(out.data() + *gap, 0, out.size() - after - *gap);
        filled = out.size();
    }
    if (filled != out.size()) return std::nullopt;
    return out;
}

}  // namespace tov::transport
