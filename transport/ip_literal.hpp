// Address literals in host names: the dotted IPv4 form and the IPv6 text
// form, read by the rules of the system resolver's own reader so that a
// host means the same on every system. IPv4: exactly four decimal parts of
// 0 to 255, none with a leading zero. IPv6: eight groups of one to four hex
// digits separated by ":", one "::" standing for one or more zero groups,
// and an IPv4 literal in place of the last two groups; no brackets, no zone.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tov::transport {

// The address in network byte order, or none when the text is not one.
std::optional<std::array<unsigned char, 4>> parse_ipv4_literal(std::string_view text);
std::optional<std::array<unsigned char, 16>> parse_ipv6_literal(std::string_view text);

}  // namespace tov::transport
