#include "config/toml_outline.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "support/text.hpp"
#include "transport/credentials.hpp"

namespace tov::config {

namespace {

bool is_bare_key_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A carriage return counts as a line break here: alone it is a fault the
// reader reports, and what follows it looks like a new line on a terminal.
bool is_line_break(char c) { return c == '\n' || c == '\r'; }

// Where the text of a value without structure (a number, a date, a boolean)
// ends.
bool ends_plain_value(char c) {
    switch (c) {
        case ',': case ']': case '}': case '[': case '{': case '#': case '"': case '\'': case '=':
            return true;
        default:
            return is_line_break(c);
    }
}

enum class StringForm : std::uint8_t { basic, literal, multiline_basic, multiline_literal };

// A string's content, as far as it goes. With `decoded`, its text after the
// escapes, and with `from` too, for each byte of it the offset in the
// document of the character or escape it came from. A fault the reader
// reports (an unknown escape, a line break in a one-line string, the end of
// the document) ends the string or is taken as it stands; the reader stops
// there in any case.
class StringReader {
public:
    StringReader(std::string_view s, std::size_t& i, std::string* decoded, std::vector<std::size_t>* from)
        : s_(s), i_(i), decoded_(decoded), from_(from) {}

    // i is just past the opening delimiter; it ends past the closing one.
    // Gives where the content ends: at the closing delimiter, or where the
    // string stopped.
    std::size_t read(StringForm form) {
        const bool multiline = form == StringForm::multiline_basic || form == StringForm::multiline_literal;
        const bool escapes = form == StringForm::basic || form == StringForm::multiline_basic;
        const char quote = escapes ? '"' : '\'';
        // A line break right after the opening delimiter is not part of it.
        if (multiline) {
            if (starts("\r\n")) {
                i_ += 2;
            } else if (starts("\n")) {
                i_ += 1;
            }
        }
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == quote) {
                if (!multiline) return i_++;
                std::size_t run = 0;
                while (i_ + run < s_.size() && s_[i_ + run] == quote) ++run;
                if (run >= 3) {
                    // Up to two quotes right before the closing three belong
                    // to the text.
                    const std::size_t kept = std::min<std::size_t>(run, 5) - 3;
                    for (std::size_t k = 0; k < kept; ++k) put(quote, i_ + k);
                    i_ += kept;
                    const std::size_t content_end = i_;
                    i_ += 3;
                    return content_end;
                }
                for (std::size_t k = 0; k < run; ++k) put(quote, i_ + k);
                i_ += run;
                continue;
            }
            if (!multiline && is_line_break(c)) return i_;
            if (c == '\\' && escapes) {
                escape(multiline);
                continue;
            }
            put(c, i_);
            ++i_;
        }
        return i_;
    }

private:
    bool starts(std::string_view t) const { return s_.substr(std::min(i_, s_.size())).starts_with(t); }

    void put(char c, std::size_t at) {
        if (!decoded_) return;
        decoded_->push_back(c);
        if (from_) from_->push_back(at);
    }

    void escape(bool multiline) {
        const std::size_t at = i_;
        ++i_;
        if (i_ >= s_.size()) return;
        const char c = s_[i_];
        if (multiline && (is_blank(c) || is_line_break(c))) {
            // A backslash that ends a line takes the line break and every
            // blank and line break after it.
            std::size_t k = i_;
            while (k < s_.size() && is_blank(s_[k])) ++k;
            if (k < s_.size() && is_line_break(s_[k])) {
                while (k < s_.size() && (is_blank(s_[k]) || is_line_break(s_[k]))) ++k;
                i_ = k;
                return;
            }
        }
        char simple = 0;
        switch (c) {
            case 'b': simple = '\b'; break;
            case 't': simple = '\t'; break;
            case 'n': simple = '\n'; break;
            case 'f': simple = '\f'; break;
            case 'r': simple = '\r'; break;
            case '"': simple = '"'; break;
            case '\\': simple = '\\'; break;
            default: break;
        }
        if (simple != 0) {
            put(simple, at);
            ++i_;
            return;
        }
        if (c == 'u' || c == 'U') {
            const std::size_t digits = c == 'u' ? 4 : 8;
            char32_t code = 0;
            bool valid = true;
            for (std::size_t k = 1; valid && k <= digits; ++k) {
                const int v = i_ + k < s_.size() ? text::hex_digit_value(s_[i_ + k]) : -1;
                valid = v >= 0;
                code = code * 16 + static_cast<char32_t>(v < 0 ? 0 : v);
            }
            valid = valid && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
            if (valid) {
                std::string bytes;
                text::append_utf8(bytes, code);
                for (char b : bytes) put(b, at);
                i_ += 1 + digits;
                return;
            }
        }
        // Not an escape the reader knows: it stops here. The character after
        // the backslash is taken as the text, the reading that hides more in
        // a URL, where a backslash would end the part that holds a password.
    }

    std::string_view s_;
    std::size_t& i_;
    std::string* decoded_;
    std::vector<std::size_t>* from_;
};

// Reads the string that starts at i, whichever its form; false (i
// unchanged) when no string starts there. content_end: as StringReader::read.
bool read_string(std::string_view s, std::size_t& i, std::string* decoded = nullptr,
                 std::vector<std::size_t>* from = nullptr, std::size_t* content_end = nullptr) {
    const std::string_view rest = s.substr(i);
    StringForm form;
    std::size_t open = 1;
    if (rest.starts_with("\"\"\"")) {
        form = StringForm::multiline_basic;
        open = 3;
    } else if (rest.starts_with("'''")) {
        form = StringForm::multiline_literal;
        open = 3;
    } else if (rest.starts_with("\"")) {
        form = StringForm::basic;
    } else if (rest.starts_with("'")) {
        form = StringForm::literal;
    } else {
        return false;
    }
    i += open;
    const std::size_t end = StringReader(s, i, decoded, from).read(form);
    if (content_end) *content_end = end;
    return true;
}

std::optional<SecretValue> secret_named(std::string_view name) {
    if (name == "authorization") return SecretValue::authorization;
    if (name == "rarodozad") return SecretValue::url;
    if (name == "proxy") return SecretValue::proxy;
    return std::nullopt;
}

class Outliner {
public:
    explicit Outliner(std::string_view s) : s_(s) {}

    TomlOutline run() {
        std::size_t table_level = 0;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (is_blank(c) || is_line_break(c)) {
                ++i_;
                continue;
            }
            if (c == '#') {
                skip_to_line_end();
                continue;
            }
            if (c == '[') {
                table_level = header();
            } else {
                key_value(table_level);
            }
            rest_of_line(table_level);
        }
        return std::move(out_);
    }

private:
    struct Key {
        std::size_t parts = 0;
        std::optional<SecretValue> secret;  // named by the last part
    };

    // Whether `level` is past the limit; the first place where one is, `at`,
    // is kept.
    bool too_deep(std::size_t level, std::size_t at) {
        if (level <= kMaxTomlNesting) return false;
        if (!out_.too_deep) out_.too_deep = at;
        return true;
    }

    // An array or inline table past the limit is gone over without
    // descending into it, so that the look itself stays within the limit.
    void skip_nested() {
        std::size_t open = 0;
        while (i_ < s_.size()) {
            if (read_string(s_, i_)) continue;
            const char c = s_[i_];
            if (c == '#') {
                skip_to_line_end();
                continue;
            }
            ++i_;
            if (c == '[' || c == '{') {
                ++open;
            } else if ((c == ']' || c == '}') && --open == 0) {
                return;
            }
        }
    }

    void skip_blanks() {
        while (i_ < s_.size() && is_blank(s_[i_])) ++i_;
    }

    void skip_to_line_end() {
        while (i_ < s_.size() && !is_line_break(s_[i_])) ++i_;
    }

    // After a header or a pair only a comment may follow on the line. Else
    // the reader stops there with a fault, and its display shows the line:
    // pairs on the rest of it are looked for, so that a credential in one is
    // hidden too.
    void rest_of_line(std::size_t table_level) {
        while (i_ < s_.size()) {
            skip_blanks();
            if (i_ >= s_.size() || is_line_break(s_[i_])) return;
            if (s_[i_] == '#') {
                skip_to_line_end();
                return;
            }
            const std::size_t before = i_;
            key_value(table_level);
            if (i_ == before) ++i_;
        }
    }

    // "[a.b]" or "[[a.b]]"; gives the level the keys below it start from.
    std::size_t header() {
        const std::size_t begin = i_;
        ++i_;
        const bool array = i_ < s_.size() && s_[i_] == '[';
        if (array) ++i_;
        const Key k = key(0);
        if (array) too_deep(k.parts + 1, begin);
        return k.parts + (array ? 1 : 0);
    }

    // A dotted key whose parts nest below `base`.
    Key key(std::size_t base) {
        Key k;
        while (true) {
            skip_blanks();
            if (i_ >= s_.size()) return k;
            const std::size_t begin = i_;
            std::string decoded;
            std::string_view name;
            if (read_string(s_, i_, &decoded)) {
                name = decoded;
            } else {
                while (i_ < s_.size() && is_bare_key_char(s_[i_])) ++i_;
                if (i_ == begin) return k;
                name = s_.substr(begin, i_ - begin);
            }
            ++k.parts;
            too_deep(base + k.parts, begin);
            k.secret = secret_named(name);
            skip_blanks();
            if (i_ >= s_.size() || s_[i_] != '.') return k;
            ++i_;
        }
    }

    void key_value(std::size_t base) {
        const Key k = key(base);
        if (k.parts == 0) return;
        skip_blanks();
        if (i_ >= s_.size() || s_[i_] != '=') {
            // Not a pair the reader can take, but what follows the name may
            // still be the credential.
            if (k.secret == SecretValue::authorization) out_.secrets.push_back({i_, i_, *k.secret});
            return;
        }
        ++i_;
        skip_blanks();
        const std::size_t begin = i_;
        value(base + k.parts);
        if (k.secret) out_.secrets.push_back({begin, i_, *k.secret});
    }

    // The value of something at `level`.
    void value(std::size_t level) {
        if (i_ >= s_.size()) return;
        if (read_string(s_, i_)) return;
        const char c = s_[i_];
        if (c == '[') {
            array(level + 1);
        } else if (c == '{') {
            inline_table(level + 1);
        } else {
            plain_value();
        }
    }

    // A number, a boolean or a date and time. Only a date may have a blank
    // in it, as the one between date and time.
    void plain_value() {
        const std::size_t begin = i_;
        while (i_ < s_.size() && !ends_plain_value(s_[i_])) {
            if (is_blank(s_[i_]) && !(is_full_date(s_.substr(begin, i_ - begin)) && i_ + 1 < s_.size() &&
                                      s_[i_ + 1] >= '0' && s_[i_ + 1] <= '9')) {
                return;
            }
            ++i_;
        }
    }

    static bool is_full_date(std::string_view t) {
        if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
        for (std::size_t k = 0; k < t.size(); ++k) {
            if (k != 4 && k != 7 && (t[k] < '0' || t[k] > '9')) return false;
        }
        return true;
    }

    void array(std::size_t level) {
        if (too_deep(level, i_)) return skip_nested();
        ++i_;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (is_blank(c) || is_line_break(c) || c == ',') {
                ++i_;
            } else if (c == '#') {
                skip_to_line_end();
            } else if (c == ']') {
                ++i_;
                return;
            } else {
                const std::size_t before = i_;
                value(level);
                // No value starts with that character: the reader stops
                // there, and the look goes on past it.
                if (i_ == before) ++i_;
            }
        }
    }

    // Inline tables stand on one line.
    void inline_table(std::size_t level) {
        if (too_deep(level, i_)) return skip_nested();
        ++i_;
        while (i_ < s_.size()) {
            skip_blanks();
            if (i_ >= s_.size() || is_line_break(s_[i_])) return;
            if (s_[i_] == '}') {
                ++i_;
                return;
            }
            if (s_[i_] == ',') {
                ++i_;
                continue;
            }
            const std::size_t before = i_;
            key_value(level);
            if (i_ == before) return;
        }
    }

    std::string_view s_;
    std::size_t i_ = 0;
    TomlOutline out_;
};

std::size_t line_end(std::string_view s, std::size_t at) {
    const std::size_t lf = s.find('\n', std::min(at, s.size()));
    return lf == std::string_view::npos ? s.size() : lf;
}

}  // namespace

TomlOutline outline_toml(std::string_view document) { return Outliner(document).run(); }

std::vector<HiddenRange> hidden_ranges(std::string_view document, const TomlOutline& outline) {
    std::vector<HiddenRange> ranges;
    for (const SecretSpan& span : outline.secrets) {
        if (span.kind == SecretValue::authorization) {
            const std::size_t end = line_end(document, std::max(span.begin, span.end));
            if (end > span.begin) ranges.push_back({span.begin, end});
            continue;
        }
        // Only a string can hold a password; it is found in the text the
        // client would get, after the escapes.
        std::size_t i = span.begin;
        std::string decoded;
        std::vector<std::size_t> from;
        std::size_t content_end = 0;
        if (!read_string(document, i, &decoded, &from, &content_end)) continue;
        const auto syntax = span.kind == SecretValue::url ? transport::CredentialSyntax::url
                                                          : transport::CredentialSyntax::proxy;
        const auto password = transport::find_password(decoded, syntax);
        if (!password) continue;
        // The password's end is where the character after it starts, or,
        // after the last one, where the string's content ends.
        auto raw = [&](std::size_t at) { return at < from.size() ? from[at] : content_end; };
        ranges.push_back({raw(password->begin), raw(password->end)});
    }
    merge_hidden_ranges(ranges);
    return ranges;
}

void merge_hidden_ranges(std::vector<HiddenRange>& ranges) {
    std::sort(ranges.begin(), ranges.end(), [](const HiddenRange& a, const HiddenRange& b) {
        return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
    });
    std::vector<HiddenRange> merged;
    for (const HiddenRange& r : ranges) {
        if (!merged.empty() && (r.begin < merged.back().end || (r.begin == merged.back().begin && r.end == r.begin))) {
            merged.back().end = std::max(merged.back().end, r.end);
        } else {
            merged.push_back(r);
        }
    }
    ranges = std::move(merged);
}

}  // namespace tov::config
