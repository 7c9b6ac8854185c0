// How many terminal columns text takes, for laying help text out.
#pragma once

#include <cstddef>
#include <string_view>

namespace tov {


// Columns of one character: 0 for combining marks and other zero-width
// characters (joiners, variation selectors), 2 for East Asian wide and
// full-width characters and the emoji shown in colour (the stability marks
// of the help texts among them), 1 for everything else printable. Control
// characters count 0; callers that lay text out drop them beforehand.
int char_width(char32_t code);

// Sum of the character widths; an invalid byte counts as one column (it is
// shown as a replacement character).
std::size_t display_width(std::string_view utf8);

}  // namespace tov
