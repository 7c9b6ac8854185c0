// A look over the configuration text before the TOML reader builds its
// tables: how deep keys, tables and arrays nest, and where the values stand
// that may carry a credential. The reader recurses once per level of
// nesting while it builds and frees its tables, so a file nested deeply
// enough would exhaust the stack; and an error display must be able to hide
// a credential also where the reader could not make sense of the text.
//
// The look follows TOML's lexical structure (comments, the four kinds of
// string with their escapes, arrays, inline tables, dotted keys and table
// headers) without checking the grammar: on text that the reader accepts it
// sees the keys and values the reader sees, and on any text it ends after
// one pass, without descending deeper than the limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tov::config {

// Levels of nesting the configuration file may use: each part of a key or
// table name is one level, and so is each array and inline table (an array
// of tables too). Real configurations use a handful.
inline constexpr std::size_t kMaxTomlNesting = 100;

// What a value may carry: the whole of it is the credential, or a password
// may stand in it as the HTTP client reads one from a URL or a proxy text.
enum class SecretValue : std::uint8_t { authorization, url, proxy };

struct SecretSpan {
    std::size_t begin = 0;  // the value's first byte
    std::size_t end = 0;    // past its last byte, as far as it could be read
    SecretValue kind = SecretValue::authorization;
};

struct TomlOutline {
    // The first key part, "[" or "{" that goes deeper than kMaxTomlNesting.
    // The look goes on past it, over what lies deeper without descending.
    std::optional<std::size_t> too_deep;
    // The values of the keys whose last part is authorization, rarodozad or
    // proxy, in whichever table, in document order. A key of those names that
    // no "=" follows stands for a value from where the "=" should be.
    std::vector<SecretSpan> secrets;
};

// The document is the text after any byte-order mark (or one line of it,
// read as if it stood alone).
TomlOutline outline_toml(std::string_view document);

// The bytes [begin, end) of the document that an error display shows as the
// credential mask; empty where a password is empty.
struct HiddenRange {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Every authorization value, from its first byte to the end of the line on
// which it ends (so that what the reader could not take for the value is
// hidden too); in a daemon URL or proxy string, the password the HTTP client
// would read from it. In document order, without overlaps.
std::vector<HiddenRange> hidden_ranges(std::string_view document, const TomlOutline& outline);

// Puts ranges in document order and joins those that overlap, and empty
// ones that stand at the start of another, into one.
void merge_hidden_ranges(std::vector<HiddenRange>& ranges);

}  // namespace tov::config
