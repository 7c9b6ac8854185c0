// A time limit as the configuration resolves it and the HTTP client applies
// it to a whole request: whole seconds and the nanoseconds beyond them.
#pragma once

#include <cstdint>

namespace tov::transport {

struct TimeLimit {
    std::uint64_t secs = 0;
    std::uint32_t nanos = 0;  // below 1,000,000,000
    bool operator==(const TimeLimit&) const = default;
};

}  // namespace tov::transport
