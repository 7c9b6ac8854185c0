// The banner line that opens each debug block on standard error: 49 "="
// characters, "> " and the block's title. The configuration layer writes the
// first block and the run the others, so the titles are kept here, below both.
#pragma once

#include <cstdint>
#include <string>

namespace tov {

#define TOV_DEBUG_TITLES(X)                       \
    X(ConfigInfo, "Config Info")                  \
    X(Config, "Config")                           \
    X(Request, "Request")                         \
    X(DryRun, "Aborting due to dry run")          \
    X(ResponseInfo, "Response Info")              \
    X(Response, "Response")                       \
    X(ErrorResponse, "Error Response")

enum class DebugTitle : std::uint8_t {
#define TOV_X(name, text) name,
    TOV_DEBUG_TITLES(TOV_X)
#undef TOV_X
};

// The banner line with its line feed.
std::string banner(DebugTitle title);

}  // namespace tov
