/*
 * Reads a JSON-RPC reply in one forward pass, checking the result against a schema without keeping
 * its values and keeping the error and the id. Validation builds a Reader over the body and a
 * Response, then loops: a key reader names the next member and stops after its name, and the
 * reader of that member goes on from the colon. They share the Reader's cursor and its recorded
 * failure, so a false return means the failure is already noted there. The error's data stays a
 * view of the body, which has to outlive the Response.
 */
#include "messages/envelope.hpp"

#include <array>

namespace tov {

// The number is kept beside the kind, so a code outside the list loses nothing: -32000 becomes
// ServerError with code -32000.
ErrorCode ErrorCode::from(std::int32_t code) {
    ErrorCodeKind kind = ErrorCodeKind::ServerError;
    switch (code) {
    case -32700: kind = ErrorCodeKind::ParseError; break;
    case -32600: kind = ErrorCodeKind::InvalidRequest; break;
    case -32601: kind = ErrorCodeKind::MethodNotFound; break;
    case -32602: kind = ErrorCodeKind::InvalidParams; break;
    case -32603: kind = ErrorCodeKind::InternalError; break;
    default: break;
    }
    return {kind, code};
}

ReaderError build_id_mismatch_error() { return ReaderError{"data did not match any variant of untagged enum Id"}; }

namespace json {

namespace {

// The order must follow EnvelopeKey, because read_envelope_key casts the index found here to that
// enum: "error" at index 2 is EnvelopeKey::Error.
constexpr std::array<std::string_view, 4> kEnvelopeKeys = {"jsonrpc", "result", "error", "id"};

// The envelope's names are lower case; the name read may use any case of
// the ASCII letters.
bool equal_envelope_key(std::string_view key, std::string_view name) {
    if (key.size() != name.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        char c = name[i];
        // Only the name read is folded, so the two arguments can't be swapped: "Result" matches
        // the key "result", but a key with capitals would match nothing.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        if (c != key[i]) return false;
    }
    return true;
}

// Called back by schema::read_record; the field numbers are the positions in the ErrorObject
// table, so reordering that table means reordering these cases.
void keep_error_field(void* context, std::size_t field, Reader& r, std::size_t value_begin) {
    auto& out = *static_cast<ErrorObject*>(context);
    switch (field) {
    case 0: out.code = ErrorCode::from(static_cast<std::int32_t>(r.last_integer)); break;
    case 1: out.message.assign(r.last_text); break;
    case 2: {
        // The slice runs from the value's first byte to the cursor just after it, giving the raw
        // JSON text, such as {"a":1} with its braces.
        const std::string_view text = r.body().substr(value_begin, r.index() - value_begin);
        if (text == "null")
            out.data.reset();
        else
            out.data = text;
        break;
    }
    default: break;
    }
}

}  // namespace

bool read_envelope_key(Reader& r, bool& first, EnvelopeKey& key) {
    int c = r.skip_ws();
    // Tested before the comma, so both an empty object and the end after a member get here; a "}"
    // after a comma is caught below as a trailing comma.
    if (c == '}') {
        key = EnvelopeKey::End;
        return true;
    }
    if (c < 0) return r.fail_next(Syntax::EofObject);
    if (!first) {
        if (c != ',') return r.fail_next(Syntax::ExpectedObjectCommaOrEnd);
        r.bump();
        c = r.skip_ws();
        if (c < 0) return r.fail_next(Syntax::EofValue);
        if (c == '}') return r.fail_next(Syntax::TrailingComma);
    }
    first = false;
    if (c != '"') return r.fail_next(Syntax::KeyMustBeString);
    r.bump();
    std::string_view name;
    if (!r.read_string(name)) return false;
    for (std::size_t i = 0; i < kEnvelopeKeys.size(); ++i) {
        if (equal_envelope_key(kEnvelopeKeys[i], name)) {
            key = static_cast<EnvelopeKey>(i);
            return true;
        }
    }
    // Members of other names are refused, never skipped.
    return r.fail_later(invalid_value(Found::string(name), kEnvelopeKeyExpecting));
}

bool read_envelope_version(Reader& r) {
    if (!r.parse_colon()) return false;
    const int c = r.skip_ws();
    if (c < 0) return r.fail_next(Syntax::EofValue);
    if (c != '"') return r.invalid_type_here(kVersionExpecting);
    r.bump();
    std::string_view text;
    if (!r.read_string(text)) return false;
    // The string is compared, so the number 2.0 has already been refused above as a wrong type,
    // and "2" is a wrong value.
    if (text == "2.0") return true;
    return r.fail_now(invalid_value(Found::string(text), kVersionExpecting));
}

bool read_error_object(Reader& r, ErrorObject& out) {
    if (!r.parse_colon()) return false;
    const schema::FieldSink sink{keep_error_field, &out};
    return schema::read_record(r, schema::kErrorObjectRecord, &sink);
}

bool read_envelope_id(Reader& r, std::optional<Id>& out) {
    if (!r.parse_colon()) return false;
    const int c = r.skip_ws();
    if (c == 'n') {
        r.bump();
        if (!r.parse_ident("ull")) return false;
        // Clears the id of an earlier "id" member, as the last one wins even when it is null.
        out.reset();
        return true;
    }
    if (c == '"') {
        r.bump();
        std::string_view text;
        if (!r.read_string(text)) return false;
        out = Id::str(std::string(text));
        return true;
    }
    if (c >= '0' && c <= '9') {
        Number n;
        if (!r.read_number(n)) return false;
        // Only whole numbers that fit 64 bits unsigned pass: 12 is an id, while 1.5, 1e2 and
        // 20000000000000000000 are read as floats and end in the mismatch below, as does -1 by way
        // of read_any.
        if (n.cls == Number::Class::Unsigned) {
            out = Id::num(n.u);
            return true;
        }
    } else if (!r.read_any()) {
        // The value is read whole first, so that its syntax errors are
        // reported as such.
        return false;
    }
    return r.fail_later(build_id_mismatch_error().message);
}

bool read_envelope(Reader& r, const schema::Kind& result, Response& out) {
    int c = r.skip_ws();
    if (c < 0) return r.fail_next(Syntax::EofValue);
    if (c == '[') {
        // The envelope has no array form; its elements are not looked at.
        if (!r.enter()) return false;
        r.bump();
        // The return value is dropped because the failure still needs its place, which
        // close_seq_after_error gives it after this call.
        r.fail_later(invalid_type(Found::of(Found::Kind::Sequence), kResponseExpecting));
        r.leave();
        r.close_seq_after_error();
        return false;
    }
    if (c != '{') return r.invalid_type_here(kResponseExpecting);
    if (!r.enter()) return false;
    r.bump();

    bool first = true;
    // Set by a good "jsonrpc"; repeating that member is allowed, but each value is checked.
    bool version = false;
    bool payload = false;
    bool ok = true;
    while (ok) {
        EnvelopeKey key;
        if (!read_envelope_key(r, first, key)) {
            ok = false;
            break;
        }
        if (key == EnvelopeKey::End) break;
        switch (key) {
        case EnvelopeKey::Jsonrpc:
            ok = read_envelope_version(r);
            version = version || ok;
            break;
        case EnvelopeKey::Result:
            // Tested before the value is read. Two "result" members are refused as well, with the
            // same text as a result beside an error.
            if (payload) {
                ok = r.fail_later(duplicate_field("both result and error found"));
                break;
            }
            ok = r.parse_colon() && schema::read_kind(r, result);
            // Set even when the read failed; that does no harm, since validate_reply drops the
            // Response on failure.
            out.payload = ResultRead{};
            payload = true;
            break;
        case EnvelopeKey::Error: {
            if (payload) {
                ok = r.fail_later(duplicate_field("both result and error found"));
                break;
            }
            ErrorObject error;
            ok = read_error_object(r, error);
            out.payload = std::move(error);
            payload = true;
            break;
        }
        case EnvelopeKey::Id: ok = read_envelope_id(r, out.id); break;
        case EnvelopeKey::End: break;
        }
    }
    // Members come in any order, so what is missing is known only at the "}". {"id":1} lacks both
    // and is reported as "jsonrpc + result/error"; a missing id is no failure.
    if (ok) {
        if (version && !payload) {
            ok = r.fail_later(missing_field("result/error"));
        } else if (!version && payload) {
            ok = r.fail_later(missing_field("jsonrpc"));
        } else if (!version) {
            ok = r.fail_later(missing_field("jsonrpc + result/error"));
        }
    }
    // Undoes enter() on success and failure alike, before either path goes on.
    r.leave();
    if (!ok) {
        // Places a failure that has no position yet, stepping over a "}" at the cursor; one that
        // already has its place is left alone.
        r.close_map_after_error();
        return false;
    }
    r.bump();  // the "}" that ended the members

    // Only blanks may follow the object; a second value after it fails the whole reply.
    if (r.skip_ws() >= 0) return r.fail_next(Syntax::TrailingCharacters);
    return true;
}

}  // namespace json

Result<Response, ReaderError> validate_reply(const schema::Kind& result, std::string_view body) {
    json::Reader reader(body);
    Response response;
    // The line and column are counted here, by scanning the body again up to the failure, so a
    // good reply doesn't pay for them.
    if (!json::read_envelope(reader, result, response)) return fail(reader.error());
    return response;
}

Result<Response, ReaderError> read_reply_null_result(std::string_view body) {
    // The schema binds only the "result" member, so an error reply passes here too and callers
    // need is_error() to tell.
    return validate_reply(schema::kUnit, body);
}

}  // namespace tov
