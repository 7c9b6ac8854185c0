// A small strict JSON reader for the long-help tests: it turns an example
// request or response into a tree so that its members can be compared with
// the method's parameter record and result. Test-only; the program's own
// reply readers check replies by their result types.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace longhelp_test {

struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text;  // the number as written, or the decoded string
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;  // in document order

    // Same kind and value; members compare in document order, numbers by
    // the text written.
    bool operator==(const Json&) const = default;

    const Json* find(std::string_view name) const {
        for (const auto& [k, v] : members)
            if (k == name) return &v;
        return nullptr;
    }
};

// Parses one JSON text (blanks around it allowed). Gives nothing on any
// syntax error, a repeated member name, or trailing bytes; `error` then says
// what went wrong and at which byte offset.
std::optional<Json> parse_json(std::string_view text, std::string* error = nullptr);

}  // namespace longhelp_test
