// The Type column of every Inputs table, held against the parameter record
// of the method: each field's row names the type the field carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "catalogue/long_help.hpp"
#include "doc_reading.hpp"
#include "messages/params.hpp"

namespace {

using namespace longhelp_test;
using tov::Method;

// Tells std::optional from other types, so that type_text can unwrap it.
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The words an Inputs row uses for each type a record field has.
template <class T>
std::string type_text() {
    namespace p = tov::params;
    // An optional field puts its words before those of the type inside, so an optional
    // std::uint32_t reads "optional (maybe-null) unsigned integer".
    if constexpr (IsOptional<T>::value) {
        return "optional (maybe-null) " + type_text<typename T::value_type>();
    } else if constexpr (std::is_same_v<T, bool>) {
        return "boolean";
    } else if constexpr (std::is_same_v<T, std::uint64_t> || std::is_same_v<T, std::uint32_t> ||
                         std::is_same_v<T, std::uint8_t>) {
        // The width of the integer is not part of the documented text.
        return "unsigned integer";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "string";
    } else if constexpr (std::is_same_v<T, p::Paths>) {
        return "array of PATH strings";
    } else if constexpr (std::is_same_v<T, tov::Append>) {
        return "string, one of `front`, `back`, `index`";
    } else if constexpr (std::is_same_v<T, tov::RepeatMode>) {
        return "string, one of `off`, `song`, `queue`";
    } else if constexpr (std::is_same_v<T, tov::SeekKind>) {
        return "string, one of `forward`, `backward`, `absolute`";
    } else if constexpr (std::is_same_v<T, tov::SearchKind>) {
        return "string, one of `all`, `sim60`, `sim70`, `sim80`, `top25`, `top5`, `top1`";
    } else {
        // The condition depends on T, so it fails only when a type without a branch is really
        // used. A new field type thus stops the build until its words are added above.
        static_assert(sizeof(T) == 0, "a field type without its words");
    }
}

struct FieldType {
    std::string name, type;
};

template <class R>
std::vector<FieldType> field_types() {
    std::vector<FieldType> out;
    // The fold over the comma operator keeps the order of R::fields(). Each f is taken by value,
    // because decltype(f) would otherwise be a reference and have no member Type.
    std::apply([&](auto... f) { (out.push_back({std::string(f.name), type_text<typename decltype(f)::Type>()}), ...); },
               R::fields());
    return out;
}

const std::vector<FieldType>& record_field_types(Method m) {
    // Built once, on first use, with one entry for each METHOD line. The entries are picked by the
    // number of the Method, so methods.def and the enum must keep the same order.
    static const std::vector<FieldType> kTypes[] = {
#define METHOD(name, Camel, Record, result) field_types<tov::params::Record>(),
#include "messages/methods.def"
#undef METHOD
    };
    return kTypes[static_cast<std::size_t>(m)];
}

// Field name to type text, from the body rows of the Inputs table.
std::vector<FieldType> input_rows(const std::vector<std::string>& lines) {
    std::vector<FieldType> rows;
    for (const std::string& line : lines) {
        const std::vector<std::string> cells = table_cells(line);
        // Lines outside a table give no cells and fall out here, as does the header row, known by
        // its first cell "Field".
        if (cells.size() < 2 || cells[0] == "Field") continue;
        rows.push_back({cells[0], cells[1]});
    }
    return rows;
}

class LongHelpInputs : public ::testing::TestWithParam<std::size_t> {
protected:
    Method method() const { return static_cast<Method>(GetParam()); }
};

// The check starts from the record: each of its fields needs a row with the right words, in any
// order. Rows that match no field are not compared.
TEST_P(LongHelpInputs, RowsNameTheFieldTypes) {
    const auto secs = sections(split_lines(tov::long_help_markdown(method())));
    auto in = std::find_if(secs.begin(), secs.end(), [](const Section& s) { return s.heading == "#### Inputs"; });
    // Stops the test before the iterator is used when a document has no "#### Inputs" section. A
    // method whose record has no fields needs that heading as well.
    ASSERT_NE(in, secs.end());
    const std::vector<FieldType> rows = input_rows(in->lines);
    for (const FieldType& field : record_field_types(method())) {
        auto row = std::find_if(rows.begin(), rows.end(), [&](const FieldType& r) { return r.name == field.name; });
        // Must be an ASSERT, since the next line reads through row.
        ASSERT_NE(row, rows.end()) << field.name;
        EXPECT_EQ(row->type, field.type) << field.name;
    }
}

INSTANTIATE_TEST_SUITE_P(AllMethods, LongHelpInputs, ::testing::Range<std::size_t>(0, tov::kMethodCount),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             // A failing case then shows the method's name instead of its number.
                             return std::string(tov::method_name(static_cast<Method>(info.param)));
                         });

}  // namespace
