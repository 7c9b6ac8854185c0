// Parameter records of the daemon methods and the parameter enumerations.
// The records are expanded from params.def; each carries a constexpr list of
// its members that the request writers and the command-line reader walk.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "messages/method.hpp"
#include "support/for_each.hpp"
#include "support/result.hpp"

namespace tov {

// ---- enumerations -------------------------------------------------------
// Each enumeration lists its text forms once; the text form is the only
// accepted spelling, on the command line and on the wire.
enum class Append : std::uint8_t { Front, Back, Index };
enum class RepeatMode : std::uint8_t { Song, Queue, Off };
enum class SeekKind : std::uint8_t { Forward, Backward, Absolute };
enum class SearchKind : std::uint8_t { All, Sim60, Sim70, Sim80, Top25, Top5, Top1 };

template <class E>
struct EnumTexts;
template <>
struct EnumTexts<Append> {
    static constexpr std::array<std::string_view, 3> texts = {"front", "back", "index"};
};
template <>
struct EnumTexts<RepeatMode> {
    static constexpr std::array<std::string_view, 3> texts = {"song", "queue", "off"};
};
template <>
struct EnumTexts<SeekKind> {
    static constexpr std::array<std::string_view, 3> texts = {"forward", "backward", "absolute"};
};
template <>
struct EnumTexts<SearchKind> {
    static constexpr std::array<std::string_view, 7> texts = {"all",   "sim60", "sim70", "sim80",
                                                              "top25", "top5",  "top1"};
};

template <class E>
concept ParamEnum = requires { EnumTexts<E>::texts; };

template <ParamEnum E>
constexpr std::string_view enum_text(E e) {
    return EnumTexts<E>::texts[static_cast<std::size_t>(e)];
}

// Whole-text, case-sensitive match against the enumeration's text forms.
template <ParamEnum E>
Result<E> parse_enum(std::string_view s) {
    const auto& texts = EnumTexts<E>::texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == s) return static_cast<E>(i);
    return fail("Matching variant not found");
}

namespace params {

// Member types. Size and U64 are both written as plain decimal digits.
using Size = std::uint64_t;
using U64 = std::uint64_t;
using U32 = std::uint32_t;
using U8 = std::uint8_t;
using Text = std::string;
// File-system paths as the system gave them (bytes; not always UTF-8).
using Paths = std::vector<std::string>;
template <class T>
using Optional = std::optional<T>;

// A member of a record: its name (JSON member and command-line flag) and
// where it lives.
template <class R, class T>
struct Field {
    std::string_view name;
    T R::*member;
    using Type = T;
};

// The methods without parameters carry this empty record.
struct NoParams {
    static constexpr auto fields() { return std::tuple<>{}; }
};

#define TOV_PARAM_MEMBER(T, n) T n{};
#define TOV_PARAM_FIELD(T, n) ::tov::params::Field<Self, T>{#n, &Self::n},
#define RECORD(Rec, method_, ...)                                      \
    struct Rec {                                                       \
        TOV_FOR_EACH(TOV_PARAM_MEMBER, __VA_ARGS__)                    \
        static constexpr ::tov::Method kMethod = ::tov::Method::method_; \
        static constexpr auto fields() {                               \
            using Self = Rec;                                          \
            return std::tuple{TOV_FOR_EACH(TOV_PARAM_FIELD, __VA_ARGS__)}; \
        }                                                              \
    };
#include "messages/params.def"
#undef RECORD
#undef TOV_PARAM_FIELD
#undef TOV_PARAM_MEMBER

}  // namespace params

// The record type of each method (NoParams for the 45 without parameters).
template <Method M>
struct RecordOf;
#define METHOD(name, Camel, Record, result)     \
    template <>                                 \
    struct RecordOf<Method::name> {             \
        using type = params::Record;            \
    };
#include "messages/methods.def"
#undef METHOD
template <Method M>
using RecordOf_t = typename RecordOf<M>::type;

// The method subcommand value: the matched method and its record. The
// variant holds NoParams or the one record the method carries.
using ParamsVariant = std::variant<params::NoParams
#define RECORD(Rec, method_, ...) , params::Rec
#include "messages/params.def"
#undef RECORD
                                   >;

struct MethodCall {
    Method method;
    ParamsVariant params;
};

// Number of parameter records.
inline constexpr std::size_t kRecordCount = std::variant_size_v<ParamsVariant> - 1;

}  // namespace tov
