// Inside platform/: the reading of a whole file up to a limit, the same on
// every system; only the read call itself is each system's (files.cpp,
// files_windows.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "support/result.hpp"
#include "support/secret.hpp"

namespace tov::platform::detail {

// Appends the file's bytes to out, up to max_bytes of them; size is what the
// system says the file holds. read_some(buffer, n) reads at most n bytes
// into the buffer and gives how many (0 at the end of the file). On failure
// out keeps only what it held before.
template <class ReadSome>
Result<void> read_limited(std::uint64_t size, std::size_t max_bytes, SecretString& out, ReadSome read_some) {
    const std::size_t start = out.size();
    const auto too_large = [&] { return fail("file larger than " + std::to_string(max_bytes) + " bytes"); };
    if (size > max_bytes) return too_large();
    if (size > 0) out.reserve(start + static_cast<std::size_t>(size) + 1);
    // One byte more than allowed is enough to know the file is too large.
    while (out.size() - start <= max_bytes) {
        char* room = out.prepare(4096);
        const std::size_t wanted = std::min(out.capacity() - out.size(), max_bytes + 1 - (out.size() - start));
        Result<std::size_t> got = read_some(room, wanted);
        if (!got) {
            out.truncate(start);
            return fail(std::move(got).error());
        }
        if (*got == 0) return {};
        out.commit(*got);
    }
    out.truncate(start);
    return too_large();
}

}  // namespace tov::platform::detail
