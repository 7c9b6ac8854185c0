// The JSON-RPC identifier.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace tov {

struct Id {
    struct Null {
        bool operator==(const Null&) const = default;
    };
    std::variant<Null, std::uint64_t, std::string> value;

    static Id null() { return Id{Null{}}; }
    static Id num(std::uint64_t n) { return Id{n}; }
    static Id str(std::string s) { return Id{std::move(s)}; }

    bool is_null() const { return value.index() == 0; }
    bool is_num() const { return value.index() == 1; }
    std::uint64_t as_num() const { return std::get<1>(value); }
    const std::string& as_str() const { return std::get<2>(value); }
    bool operator==(const Id&) const = default;
};

// Appends the id as JSON text: null, its decimal digits, or a JSON string.
void write_id(const Id& id, std::string& out);

// The debug text of an id: Null, Num(7) or Str("text") with the text quoted
// by the debug quoting rules.
std::string write_id_debug(const Id& id);

}  // namespace tov
