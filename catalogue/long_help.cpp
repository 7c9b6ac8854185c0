#include "catalogue/long_help.hpp"

#include <array>
#include <cstddef>

namespace tov {

namespace detail {
// Defined in the source generated from catalogue/help/*.md.
extern constinit const std::array<std::string_view, kMethodCount> kLongHelpMarkdown;
}  // namespace detail

std::string_view long_help_markdown(Method method) {
    return detail::kLongHelpMarkdown[static_cast<std::size_t>(method)];
}

}  // namespace tov
