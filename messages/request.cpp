/*
 * Turns a Request into JSON-RPC text by walking the record's constexpr field list, appending to a
 * single string as it goes. The two public writers differ in the Layout they set up;
 * write_envelope then emits the members in a fixed order, and write_record and write_value handle
 * the parameters. A false result travels back up to the public writer, which turns it into the
 * error and discards what was appended so far.
 */
#include "messages/request.hpp"

#include <tuple>
#include <type_traits>

#include "support/text.hpp"

namespace tov {

namespace {

// The layout differs between the two forms only in the whitespace around
// members and elements; one writer walks the record for both.
struct Layout {
    bool pretty;
    // Counts the open brackets; open and close must be paired or later lines are indented wrongly.
    int depth = 0;
    std::string& out;

    void indent() {
        if (pretty) out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }
    void open(char c) {
        out.push_back(c);
        ++depth;
    }
    // Before each member or element: the separator, then (indented form) a
    // line break and the indentation.
    void item(bool first) {
        if (!first) out.push_back(',');
        if (pretty) out.push_back('\n');
        indent();
    }
    // The depth drops before the indentation is written, so the bracket lines up with the line
    // that opened it. An empty container gets no line break and comes out as [] in both forms.
    void close(char c, bool empty) {
        --depth;
        if (pretty && !empty) {
            out.push_back('\n');
            indent();
        }
        out.push_back(c);
    }
    void name(std::string_view n) {
        write_json_string(n, out);
        out.push_back(':');
        if (pretty) out.push_back(' ');
    }
};

template <class T>
bool write_value(const T& v, Layout& l);

// The one source of failure in the whole walk, which is why both public writers can report the
// same path error. On failure the array is left unclosed in the output.
bool write_paths(const params::Paths& paths, Layout& l) {
    l.open('[');
    bool first = true;
    for (const auto& p : paths) {
        if (!text::is_utf8(p)) return false;
        l.item(first);
        first = false;
        write_json_string(p, l.out);
    }
    l.close(']', paths.empty());
    return true;
}

template <class T>
bool write_value(const T& v, Layout& l) {
    // Must come before the integral test: bool is an integral type too and would otherwise be
    // written as a number.
    if constexpr (std::is_same_v<T, bool>) {
        l.out.append(v ? "true" : "false");
    } else if constexpr (std::is_integral_v<T>) {
        text::append_decimal(l.out, v);
    } else if constexpr (std::is_same_v<T, params::Text>) {
        write_json_string(v, l.out);
    } else if constexpr (std::is_same_v<T, params::Paths>) {
        return write_paths(v, l);
    } else if constexpr (ParamEnum<T>) {
        write_json_string(enum_text(v), l.out);
    } else {
        // Optional members: an absent one is written as null, never left out.
        if (!v) {
            l.out.append("null");
            return true;
        }
        return write_value(*v, l);
    }
    return true;
}

template <class Record>
bool write_record(const Record& r, Layout& l) {
    l.open('{');
    bool ok = true;
    bool first = true;
    std::apply(
        [&](const auto&... field) {
            ((ok = ok && (l.item(first), first = false, l.name(field.name), write_value(r.*(field.member), l))),
             ...);
        },
        Record::fields());
    l.close('}', first);
    return ok;
}

bool write_envelope(const Request& req, Layout& l) {
    l.open('{');
    l.item(true);
    l.name("jsonrpc");
    write_json_string("2.0", l.out);
    l.item(false);
    l.name("method");
    write_json_string(method_name(req.method), l.out);
    // A null pointer and a held NoParams are treated alike: the member is left out.
    if (req.params != nullptr && !std::holds_alternative<params::NoParams>(*req.params)) {
        l.item(false);
        l.name("params");
        bool ok = std::visit(
            [&](const auto& record) {
                using R = std::decay_t<decltype(record)>;
                if constexpr (std::is_same_v<R, params::NoParams>) return true;
                else return write_record(record, l);
            },
            *req.params);
        if (!ok) return false;
    }
    // An unset id leaves the member out, whereas an Id that is null is written as "id":null.
    if (req.id) {
        l.item(false);
        l.name("id");
        write_id(*req.id, l.out);
    }
    l.close('}', false);
    return true;
}

}  // namespace

void write_json_string(std::string_view s, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    // Read as unsigned so that bytes of multi-byte characters, 0x80 and up, are not negative where
    // char is signed; they would then pass the test below 0x20 and be escaped.
    for (unsigned char c : s) {
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\b': out.append("\\b"); break;
            case '\t': out.append("\\t"); break;
            case '\n': out.append("\\n"); break;
            case '\f': out.append("\\f"); break;
            case '\r': out.append("\\r"); break;
            default:
                if (c < 0x20) {
                    out.append("\\u00");
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
}

void write_id(const Id& id, std::string& out) {
    if (id.is_null()) out.append("null");
    else if (id.is_num()) text::append_decimal(out, id.as_num());
    else write_json_string(id.as_str(), out);
}

// Names the kind of id around its value, so the number 7 gives Num(7) and the string "7" stays
// distinct as Str(...).
std::string write_id_debug(const Id& id) {
    if (id.is_null()) return "Null";
    std::string out;
    if (id.is_num()) {
        out = "Num(";
        text::append_decimal(out, id.as_num());
    } else {
        out = "Str(";
        text::append_debug_quoted(out, id.as_str());
    }
    out.push_back(')');
    return out;
}

Result<std::string> write_request_pretty(const Request& request) {
    std::string out;
    out.reserve(128);
    Layout l{true, 0, out};
    if (!write_envelope(request, l)) return fail(std::string(kInvalidPathError));
    return out;
}

Result<void> write_request_compact(const Request& request, std::string& out) {
    // Text already in out belongs to the caller, so a failure cuts back to this length rather than
    // clearing.
    const auto start = out.size();
    Layout l{false, 0, out};
    if (!write_envelope(request, l)) {
        out.resize(start);
        return fail(std::string(kInvalidPathError));
    }
    return {};
}

}  // namespace tov
