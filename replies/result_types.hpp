// The result schema of every method: JSON null for the methods whose result
// is null, and for every other method the row of its own name in the result
// table (results.def). A typed method without a row does not compile.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "messages/envelope.hpp"
#include "messages/method.hpp"
#include "messages/schema.hpp"
#include "messages/shared_objects.hpp"

namespace tov::schema {

// A record row defines the kind kName; a result that is no record of its
// own names its kind under the method's type name.
#define RECORD(Name, ...) TOV_RECORD(Name, __VA_ARGS__)
#define RESULT(Name, kind) inline constexpr const Kind& k##Name = kind;
#define ENUM(Name, ...) TOV_ENUM(Name, __VA_ARGS__)
#include "replies/results.def"
#undef ENUM
#undef RESULT
#undef RECORD

}  // namespace tov::schema

namespace tov::replies {

// Indexed by Method. The method table's last column picks the entry: the
// null result, or the result type named after the method.
inline constexpr std::array<const schema::Kind*, kMethodCount> kResultSchemas = {
#define TOV_RESULT_SCHEMA_null_result(Camel) &schema::kUnit
#define TOV_RESULT_SCHEMA_typed(Camel) &schema::k##Camel
#define METHOD(name, Camel, Record, result) TOV_RESULT_SCHEMA_##result(Camel),
#include "messages/methods.def"
#undef METHOD
#undef TOV_RESULT_SCHEMA_typed
#undef TOV_RESULT_SCHEMA_null_result
};

constexpr const schema::Kind& result_schema(Method m) { return *kResultSchemas[static_cast<std::size_t>(m)]; }

// The reply validation of one method: the envelope with its result schema.
Result<Response, ReaderError> read_reply(Method m, std::string_view body);

}  // namespace tov::replies
