/*
 * Renders markdown help to fit the width the platform reports for the console.
 */
#include "catalogue/markdown_render.hpp"
#include "platform/platform.hpp"

namespace tov {

std::string render_markdown_help(std::string_view markdown, bool escapes) {
    return render_markdown_help(markdown, platform::console_width(), escapes);
}

}  // namespace tov
