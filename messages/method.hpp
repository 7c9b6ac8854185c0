// The daemon's 109 methods and their names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tov {

enum class Method : std::uint8_t {
#define METHOD(name, Camel, Record, result) name,
#include "messages/methods.def"
#undef METHOD
};

inline constexpr std::size_t kMethodCount = 0
#define METHOD(name, Camel, Record, result) +1
#include "messages/methods.def"
#undef METHOD
    ;

inline constexpr std::array<std::string_view, kMethodCount> kMethodNames = {
#define METHOD(name, Camel, Record, result) #name,
#include "messages/methods.def"
#undef METHOD
};

// Whether the method's result is JSON null (true) or a typed result.
inline constexpr std::array<bool, kMethodCount> kMethodNullResult = {
#define METHOD(name, Camel, Record, result) std::string_view(#result) == "null_result",
#include "messages/methods.def"
#undef METHOD
};

constexpr std::string_view method_name(Method m) { return kMethodNames[static_cast<std::size_t>(m)]; }
constexpr bool method_has_null_result(Method m) { return kMethodNullResult[static_cast<std::size_t>(m)]; }

// Exact, case-sensitive lookup of a method by its name.
constexpr std::optional<Method> method_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kMethodCount; ++i)
        if (kMethodNames[i] == name) return static_cast<Method>(i);
    return std::nullopt;
}

}  // namespace tov
