/*
 * Turns a subcommand name into a Method and uses the method table to pick the read_record
 * instantiation for that method's record type. read_record walks the record's field descriptors
 * and has take_field move each matching entry into its member. The matches are used up along the
 * way, so a reading that fails part way leaves them without the entries already taken. Failures
 * come back as ReadError values with their text complete.
 */
#include "catalogue/read_method.hpp"

#include <tuple>
#include <type_traits>
#include <utility>

namespace tov::catalogue {

namespace {

// void marks a field type that is not optional. No std::optional can hold void, so take_field can
// use this one alias both as the test and as the type to look for.
template <class T>
struct OptionalInner {
    using type = void;
};
template <class T>
struct OptionalInner<std::optional<T>> {
    using type = T;
};

// Names for the mismatch report; only a faulty build ever shows them.
template <class T>
constexpr std::string_view type_name() {
    if constexpr (std::is_same_v<T, bool>) return "bool";
    else if constexpr (std::is_same_v<T, double>) return "f64";
    else if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
    else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
    else if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
    else if constexpr (std::is_same_v<T, std::string>) return "String";
    else if constexpr (std::is_same_v<T, std::vector<std::string>>) return "Vec<OsString>";
    else if constexpr (std::is_same_v<T, Append>) return "Append";
    else if constexpr (std::is_same_v<T, RepeatMode>) return "RepeatMode";
    else if constexpr (std::is_same_v<T, SeekKind>) return "SeekKind";
    else if constexpr (std::is_same_v<T, SearchKind>) return "SearchKind";
    else return "unknown";
}

// The name follows the alternative held at run time, while the other half of the mismatch text
// comes from the type the field wants.
std::string_view stored_type_name(const args::Value& v) {
    return std::visit([](const auto& x) { return type_name<std::decay_t<decltype(x)>>(); }, v);
}

ReadError missing(std::string_view id) {
    return {ReadError::Kind::MissingRequired,
            "The following required argument was not provided: " + std::string(id)};
}

template <class Want>
ReadError mismatch(std::string_view id, const args::Value& got) {
    std::string msg = "Mismatch between definition and access of `";
    msg += id;
    msg += "`. Could not downcast to ";
    msg += type_name<Want>();
    msg += ", need to downcast to ";
    msg += stored_type_name(got);
    return {ReadError::Kind::Mismatch, std::move(msg)};
}

// Takes the field's entry out of the matches into `out`.
template <class T>
Result<void, ReadError> take_field(args::Matches& matches, std::string_view id, T& out) {
    // Entries are found by id with a linear search that stops at the first hit.
    auto it = matches.entries.begin();
    for (; it != matches.entries.end(); ++it)
        if (it->arg->id == id) break;
    using Inner = typename OptionalInner<T>::type;
    if (it == matches.entries.end()) {
        // Optional fields stay absent; required values and switches (which
        // the parser always stores) fail.
        if constexpr (!std::is_void_v<Inner>) return {};
        else return fail(missing(id));
    }
    // The value has to leave the entry before erase, which destroys the entry and invalidates the
    // iterator. The entry is gone even when the type check below then fails.
    args::Value value = std::move(it->value);
    matches.entries.erase(it);
    if constexpr (!std::is_void_v<Inner>) {
        auto* v = std::get_if<Inner>(&value);
        // get_if only looks at the value, so it is still intact when mismatch asks for its stored
        // type.
        if (!v) return fail(mismatch<Inner>(id, value));
        out = std::move(*v);
    } else {
        auto* v = std::get_if<T>(&value);
        if (!v) return fail(mismatch<T>(id, value));
        out = std::move(*v);
    }
    return {};
}

template <class Record>
Result<MethodCall, ReadError> read_record(Method method, args::Matches& matches) {
    if constexpr (std::is_same_v<Record, params::NoParams>) {
        return MethodCall{method, params::NoParams{}};
    } else {
        // Value-initialised, so an optional field with no entry ends up empty.
        Record record{};
        Result<void, ReadError> status;
        // The comma makes status.ok() the operand of the && fold. If the second of three fields
        // fails, the third is never looked up and status keeps the second's error.
        std::apply(
            [&](const auto&... field) {
                // Declared order; the first failure stops the reading.
                (void)((status = take_field(matches, field.name, record.*(field.member)), status.ok()) && ...);
            },
            Record::fields());
        if (!status.ok()) return fail(std::move(status).error());
        return MethodCall{method, std::move(record)};
    }
}

}  // namespace

Result<MethodCall, ReadError> args_read_method(std::optional<std::string_view> name, args::Matches&& matches) {
    if (!name) return fail(ReadError{ReadError::Kind::MissingSubcommand,
                                     "A subcommand is required but one was not provided."});
    auto method = method_from_name(*name);
    if (!method)
        return fail(ReadError{ReadError::Kind::UnrecognizedSubcommand,
                              "The subcommand '" + std::string(*name) + "' wasn't recognized"});
    switch (*method) {
#define METHOD(name_, Camel, Record, result) \
    case Method::name_: return read_record<params::Record>(Method::name_, matches);
#include "messages/methods.def"
#undef METHOD
    }
    // Reached only if the value matches no case of the table, since each case returns.
    return fail(ReadError{ReadError::Kind::UnrecognizedSubcommand,
                          "The subcommand '" + std::string(*name) + "' wasn't recognized"});
}

}  // namespace tov::catalogue
