/*
 * Reads a JSON text into a tree by recursive descent. value() looks at one byte and hands over to
 * the reader for that kind, and arrays and objects call value() again one level deeper. All
 * readers share one position in the text and move it forward as they accept bytes. A failure is
 * recorded once and then passed up as an empty optional until parse_json hands the message out.
 */
#include "json_tree.hpp"

#include <cstdint>

namespace longhelp_test {
namespace {

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    // One value with blanks around it has to fill the whole text; "1 2" fails with trailing bytes
    // at byte 2.
    std::optional<Json> document() {
        blanks();
        auto v = value(0);
        if (!v) return std::nullopt;
        blanks();
        if (i_ != s_.size()) return fault("trailing bytes");
        return v;
    }
    std::string error;

private:
    // A view only: the text must outlive the parser. The finished tree holds its own strings.
    std::string_view s_;
    std::size_t i_ = 0;

    // Keeps the first message, which is the one nearest the cause. The returned nullopt converts
    // to whichever optional the calling reader returns.
    std::nullopt_t fault(const char* what) {
        if (error.empty()) error = std::string(what) + " at byte " + std::to_string(i_);
        return std::nullopt;
    }
    void blanks() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    // Moves on only after a full match, so callers can try one word after another. Near the end of
    // the text substr gives a shorter piece, which simply doesn't match.
    bool literal(std::string_view word) {
        if (s_.substr(i_, word.size()) != word) return false;
        i_ += word.size();
        return true;
    }
    std::optional<Json> value(int depth) {
        // Bounds the recursion, and with it the use of the stack. The outermost value has depth 0,
        // so a value may lie inside 64 arrays or objects but not inside 65.
        if (depth > 64) return fault("too deep");
        if (i_ >= s_.size()) return fault("end of text");
        Json v;
        char c = s_[i_];
        if (c == '{') return object(depth);
        if (c == '[') return array(depth);
        if (c == '"') {
            auto t = string();
            if (!t) return std::nullopt;
            v.kind = Json::Kind::String;
            v.text = std::move(*t);
            return v;
        }
        // Returned just as constructed, so a fresh Json has to stand for null.
        if (literal("null")) return v;
        if (literal("true") || literal("false")) {
            v.kind = Json::Kind::Bool;
            v.boolean = s_[i_ - 1] == 'e' && s_[i_ - 2] == 'u';  // "true" ends in "ue", "false" in "se"
            return v;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return number();
        return fault("expected value");
    }
    std::optional<Json> number() {
        std::size_t start = i_;
        auto digits = [&] {
            std::size_t from = i_;
            while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
            return i_ - from;
        };
        if (s_[i_] == '-') ++i_;
        // A leading zero stands alone. For "01" the number ends after the 0, and the 1 left over
        // makes the caller fail.
        if (i_ < s_.size() && s_[i_] == '0') {
            ++i_;
        } else if (digits() == 0) {
            return fault("bad number");
        }
        if (i_ < s_.size() && s_[i_] == '.') {
            ++i_;
            if (digits() == 0) return fault("bad fraction");
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
            if (digits() == 0) return fault("bad exponent");
        }
        Json v;
        v.kind = Json::Kind::Number;
        // The number is kept as written, so large integers lose no digits and 1 and 1.0 have
        // different texts.
        v.text = std::string(s_.substr(start, i_ - start));
        return v;
    }
    // Writes one code point in one to four bytes. For 0xE9 the second branch gives 0xC0 | 3 = 0xC3
    // and then 0x80 | 0x29 = 0xA9.
    static void put_utf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    std::optional<std::uint32_t> hex4() {
        // Checked once for all four digits, so the loop needs no test of its own. After a bad
        // digit the position stays past it, which is where the message then points.
        if (i_ + 4 > s_.size()) return std::nullopt;
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            char h = s_[i_++];
            v <<= 4;
            if (h >= '0' && h <= '9') v |= static_cast<std::uint32_t>(h - '0');
            else if (h >= 'a' && h <= 'f') v |= static_cast<std::uint32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') v |= static_cast<std::uint32_t>(h - 'A' + 10);
            else return std::nullopt;
        }
        return v;
    }
    std::optional<std::string> string() {
        ++i_;  // opening quote
        std::string out;
        while (true) {
            if (i_ >= s_.size()) return fault("unterminated string");
            char c = s_[i_++];
            if (c == '"') return out;
            // Without the cast, bytes from 0x80 up would be negative where char is signed and
            // would be refused as control characters. Such bytes are copied as they are.
            if (static_cast<unsigned char>(c) < 0x20) return fault("control character in string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) return fault("unterminated escape");
            char e = s_[i_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    auto cp = hex4();
                    if (!cp) return fault("bad hex escape");
                    if (*cp >= 0xD800 && *cp < 0xDC00) {
                        if (!literal("\\u")) return fault("lone surrogate");
                        auto lo = hex4();
                        if (!lo || *lo < 0xDC00 || *lo >= 0xE000) return fault("lone surrogate");
                        *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*lo - 0xDC00);
                    }
                    put_utf8(out, *cp);
                    break;
                }
                default: return fault("invalid escape");
            }
        }
    }
    std::optional<Json> array(int depth) {
        ++i_;
        Json v;
        v.kind = Json::Kind::Array;
        blanks();
        if (literal("]")) return v;
        while (true) {
            blanks();
            auto item = value(depth + 1);
            if (!item) return std::nullopt;
            v.items.push_back(std::move(*item));
            blanks();
            if (literal("]")) return v;
            // After a comma the loop demands another value, so "[1,]" is refused.
            if (!literal(",")) return fault("expected , or ]");
        }
    }
    std::optional<Json> object(int depth) {
        ++i_;
        Json v;
        v.kind = Json::Kind::Object;
        blanks();
        if (literal("}")) return v;
        while (true) {
            blanks();
            // string() skips its first byte unseen, so the quote has to be checked here.
            if (i_ >= s_.size() || s_[i_] != '"') return fault("key must be a string");
            auto key = string();
            if (!key) return std::nullopt;
            if (v.find(*key)) return fault("repeated member");
            blanks();
            if (!literal(":")) return fault("expected :");
            blanks();
            auto item = value(depth + 1);
            if (!item) return std::nullopt;
            // Members keep the order of the text, which member_names() passes on.
            v.members.emplace_back(std::move(*key), std::move(*item));
            blanks();
            if (literal("}")) return v;
            if (!literal(",")) return fault("expected , or }");
        }
    }
};

}  // namespace

// error may be null. It is written only on failure, so after a success it still holds whatever the
// caller had in it.
std::optional<Json> parse_json(std::string_view text, std::string* error) {
    Parser p(text);
    auto v = p.document();
    if (!v && error) *error = p.error;
    return v;
}

}  // namespace longhelp_test
