// The terminal renderer of the methods' long help. The help documents are
// markdown of a small, fixed dialect (headers, rules, tables, fenced code,
// inline marks); a general markdown reader would take their underscores,
// links and lists differently, so this one reads exactly that dialect.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "messages/method.hpp"

namespace tov {

// Lays one markdown text out for a terminal `width` columns wide and returns
// it with every line ended by a single "\n" (a CR LF input reads as its LF
// form). With `escapes` on, styles are written as SGR escape sequences; with
// them off the very same text comes back with no escape sequence at all.
// Lines are wrapped and tables narrowed to the width when it is 3 or more.
// Takes any text; nothing is rejected.
std::string render_markdown_help(std::string_view markdown, std::uint16_t width, bool escapes);

// The same, laid out at the width of the console the program runs in (50
// columns when there is none). Whether escapes may be written is the
// caller's decision, the one it makes for colour on standard output.
std::string render_markdown_help(std::string_view markdown, bool escapes);

// The long help of one method as its `--help` display shows it: only the
// document that is asked for is rendered, at the console's width.
std::string render_method_long_help(Method method, bool escapes);

// Keeps a width given without the escape decision from silently turning
// into `escapes == true`.
template <class T>
    requires(!std::same_as<T, bool>)
std::string render_markdown_help(std::string_view, T) = delete;

}  // namespace tov
