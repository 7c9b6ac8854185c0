// A member as it mostly stands in a reply, `"name":` without blanks, held as
// the bytes of two words so that it is matched where it stands in the body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tov::json {

// The bytes as two little-endian words with the mask of the bytes that
// count; an empty mask for a name too long for them.
struct MemberKey {
    std::uint64_t bytes[2];
    std::uint64_t mask[2];
    std::size_t size;

    // Left unset, as the keys of object forms that are learnt while reading
    // are: nothing is spent on them before they are written.
    MemberKey() = default;
    constexpr explicit MemberKey(std::string_view name) : bytes{0, 0}, mask{0, 0}, size(0) {
        if (name.size() + 3 > 16) return;
        size = name.size() + 3;
        auto put = [&](std::size_t i, char c) {
            bytes[i / 8] |= std::uint64_t{static_cast<unsigned char>(c)} << (8 * (i % 8));
            mask[i / 8] |= std::uint64_t{0xFF} << (8 * (i % 8));
        };
        put(0, '"');
        for (std::size_t i = 0; i < name.size(); ++i) put(i + 1, name[i]);
        put(name.size() + 1, '"');
        put(name.size() + 2, ':');
    }

    // Whether the member stands at p, where sixteen bytes can be read. A key
    // without bytes (size 0) compares nothing and so matches anywhere: where
    // one may be held, its size is tested first.
    bool matches(const char* p) const {
        std::uint64_t a, b;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + 8, 8);
        return (((a ^ bytes[0]) & mask[0]) | ((b ^ bytes[1]) & mask[1])) == 0;
    }
};

}  // namespace tov::json
