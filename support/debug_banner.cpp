/*
 * Builds a banner line from the fixed rule and the title's text.
 */
#include "support/debug_banner.hpp"

#include <array>
#include <string_view>

namespace tov {
namespace {

// Expanded from the same list as DebugTitle, so an enumerator's value is its title's index.
constexpr std::array kTitles = {
#define TOV_X(name, text) std::string_view(text),
    TOV_DEBUG_TITLES(TOV_X)
#undef TOV_X
};

constexpr std::string_view kBannerRule = "=================================================> ";
static_assert(kBannerRule.size() == 51);

}  // namespace

std::string banner(DebugTitle title) {
    std::string out(kBannerRule);
    out += kTitles[static_cast<std::size_t>(title)];
    out += '\n';
    return out;
}

}  // namespace tov
