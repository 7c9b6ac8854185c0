// The result schema of every method: the rows of results.def, JSON null for
// the methods whose result is null, and any JSON value for a typed result
// whose row is not there yet.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "messages/envelope.hpp"
#include "messages/method.hpp"
#include "messages/schema.hpp"
#include "messages/shared_objects.hpp"

namespace tov::schema {

// Each method's result type name, so that a row can claim it by its name.
namespace result_tag {
#define METHOD(name, Camel, Record, result) struct Camel;
#include "messages/methods.def"
#undef METHOD
}  // namespace result_tag

// A method's declared result: the overload that a row adds, or none. "None"
// is told by its type, not by comparing an address with null: with the
// sanitizers on, the compiler no longer takes an object's address for
// non-null and refuses such a comparison in a constant expression.
constexpr std::nullptr_t declared_result(const void*) { return nullptr; }

#define TOV_DECLARE_RESULT(Name, kind)                                        \
    namespace result_tag {                                                    \
    struct Name;                                                              \
    }                                                                         \
    constexpr const Kind* declared_result(result_tag::Name*) { return &(kind); }

#define TOV_RESULT_RECORD(Name, ...) TOV_RECORD(Name, __VA_ARGS__) TOV_DECLARE_RESULT(Name, k##Name)

#define RECORD(Name, ...) TOV_RESULT_RECORD(Name, __VA_ARGS__)
#define RESULT(Name, kind) TOV_DECLARE_RESULT(Name, kind)
#define ENUM(Name, ...) TOV_ENUM(Name, __VA_ARGS__)
#include "replies/results.def"
#undef ENUM
#undef RESULT
#undef RECORD

}  // namespace tov::schema

namespace tov::replies {

namespace detail {
constexpr const schema::Kind* result_or_any(const schema::Kind* declared) { return declared; }
constexpr const schema::Kind* result_or_any(std::nullptr_t) { return &schema::kAny; }
}  // namespace detail

inline constexpr std::array<const schema::Kind*, kMethodCount> kResultSchemas = {
#define METHOD(name, Camel, Record, result)                                                      \
    std::string_view(#result) == "null_result"                                                    \
        ? &schema::kUnit                                                                          \
        : detail::result_or_any(schema::declared_result(static_cast<schema::result_tag::Camel*>(nullptr))),
#include "messages/methods.def"
#undef METHOD
};

constexpr const schema::Kind& result_schema(Method m) { return *kResultSchemas[static_cast<std::size_t>(m)]; }

// The reply validation of one method: the envelope with its result schema.
Result<Response, ReaderError> read_reply(Method m, std::string_view body);

// The same under each typed method's own name, read_reply_state_audio and
// so on; the methods whose result is null share read_reply_null_result.
#define TOV_READ_REPLY_typed(name)                                                  \
    inline Result<Response, ReaderError> read_reply_##name(std::string_view body) { \
        return read_reply(Method::name, body);                                      \
    }
#define TOV_READ_REPLY_null_result(name)
#define METHOD(name, Camel, Record, result) TOV_READ_REPLY_##result(name)
#include "messages/methods.def"
#undef METHOD
#undef TOV_READ_REPLY_null_result
#undef TOV_READ_REPLY_typed

}  // namespace tov::replies
