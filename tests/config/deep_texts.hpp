// Texts nested deeper than the configuration reader takes, and the line it
// refuses them with, for the tests of this folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tov::test {

// A dotted key of `parts` parts: "a.a.a...".
inline std::string dotted(std::size_t parts) {
    std::string out = "a";
    out.reserve(parts * 2);
    for (std::size_t i = 1; i < parts; ++i) out += ".a";
    return out;
}

inline std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

inline const std::string kTooDeep =
    "nested more than 100 levels deep: each part of a key or table name counts as a level, and so does each array "
    "and inline table\n";

}  // namespace tov::test
