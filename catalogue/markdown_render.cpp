/*
 * Turns markdown help into terminal text laid out for a given width, with or without colour
 * sequences. The text is first read line by line into typed lines, whose content is cut into runs
 * that share the same marks. The renderer then takes neighbouring code lines, or neighbouring
 * table lines, as one block, wraps the runs to the columns at hand and hands each styled piece to
 * the writer, where the sequences are added. Control characters are removed while the runs are
 * built, before anything is measured, because wrapping, padding and borders all count columns from
 * the run text. No state is kept from one call to the next.
 */
#include "catalogue/markdown_render.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "catalogue/display_width.hpp"
#include "catalogue/long_help.hpp"
#include "platform/platform.hpp"
#include "support/text.hpp"

namespace tov {
namespace {

// ---- the help style set -------------------------------------------------

struct Colour {
    enum class Kind : std::uint8_t { none, palette, rgb };
    // With none, applying or writing this colour changes nothing, so whatever colour is in force
    // stays.
    Kind kind = Kind::none;
    std::uint8_t r = 0;  // the palette index for a palette colour
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};
constexpr Colour palette(std::uint8_t index) { return {Colour::Kind::palette, index, 0, 0}; }
constexpr Colour rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {Colour::Kind::rgb, r, g, b}; }
constexpr Colour kNoColour{};
constexpr Colour kYellow = palette(11);
constexpr Colour kMagenta = palette(13);

// Attribute bits, in the order their sequences are written.
enum Attribute : std::uint8_t { kBold = 1, kItalic = 2, kUnderlined = 4, kCrossedOut = 8 };
struct AttributeCode {
    Attribute attribute;
    std::string_view parameter;
};
constexpr AttributeCode kAttributeCodes[] = {
    {kBold, "1"}, {kItalic, "3"}, {kUnderlined, "4"}, {kCrossedOut, "9"}};

// The attributes are Attribute bits; a default Style adds no sequence at all to the text it is
// given.
struct Style {
    Colour fg;
    Colour bg;
    std::uint8_t attributes = 0;
};

enum class Align : std::uint8_t { unspecified, left, centre, right };

struct LineStyle {
    Style style;
    Align align = Align::unspecified;
};

struct StyledChar {
    std::string_view text;
    Style style;
};

// The paragraph style also serves for margins, padding and the text of table cells; the table
// style colours only the borders.
struct HelpStyles {
    LineStyle paragraph;
    LineStyle header1;
    LineStyle header;  // levels 2 to 8
    LineStyle code_block;
    LineStyle table;
    Style bold;
    Style italic;
    Style strike_out;
    Style inline_code;
    Style ellipsis;
    StyledChar bullet;
    StyledChar quote_mark;
    StyledChar rule;
};

// Designated initialisers must follow the order in which the members are declared, so a member
// moved in HelpStyles has to move here too.
constexpr HelpStyles kHelpStyles = {
    .paragraph = {{kNoColour, kNoColour, 0}, Align::unspecified},
    .header1 = {{rgb(255, 187, 0), kNoColour, kBold | kUnderlined}, Align::centre},
    .header = {{rgb(255, 187, 0), kNoColour, kUnderlined}, Align::unspecified},
    .code_block = {{palette(249), palette(235), 0}, Align::unspecified},
    .table = {{palette(239), kNoColour, 0}, Align::unspecified},
    .bold = {kYellow, kNoColour, kBold},
    .italic = {kMagenta, rgb(30, 30, 40), kItalic},
    .strike_out = {kNoColour, kNoColour, kCrossedOut},
    .inline_code = {palette(249), palette(235), 0},
    .ellipsis = {kNoColour, kNoColour, 0},
    .bullet = {"\u27E1", {kYellow, kNoColour, 0}},
    .quote_mark = {"\u2590", {kYellow, kNoColour, kBold}},
    .rule = {"\u2015", {palette(238), kNoColour, 0}},
};

constexpr std::string_view kEllipsis = "\u2026";

// Table borders by the rule's place in its table: left, junction, right.
struct RuleChars {
    std::string_view left, junction, right;
};
enum class RulePosition : std::uint8_t { first, inner, last };
// Indexed by the numeric value of RulePosition, so the rows must keep the order of that enum.
constexpr RuleChars kRuleChars[] = {
    {"\u250C", "\u252C", "\u2510"},  // first
    {"\u251C", "\u253C", "\u2524"},  // inner
    {"\u2514", "\u2534", "\u2518"},  // last
};
constexpr std::string_view kTableBar = "\u2502";
constexpr std::string_view kTableLine = "\u2500";

// ---- runs ---------------------------------------------------------------

enum RunFlag : std::uint8_t { kRunBold = 1, kRunItalic = 2, kRunCode = 4, kRunStrike = 8 };

// A stretch of text under one set of marks. The marks themselves are already gone and the text has
// been cleaned, so it can be measured and written as it is.
struct Run {
    std::string text;
    // RunFlag bits, which are not Attribute bits: 4 means inline code here but underline there.
    // The two are related only through compose.
    std::uint8_t flags = 0;
};
using Runs = std::vector<Run>;

// Lays one style over another. A colour of kind none leaves the present one, and attributes are
// only added, so bold inside an underlined header is both bold and underlined.
void apply(Style& style, const Style& entry) {
    if (entry.fg.kind != Colour::Kind::none) style.fg = entry.fg;
    if (entry.bg.kind != Colour::Kind::none) style.bg = entry.bg;
    style.attributes |= entry.attributes;
}

// The entries apply in a fixed order, so a later one's colours win: bold's
// yellow over italic's magenta, while italic's background stays.
Style compose(const Style& line, const Run& run) {
    // A run that is nothing but the ellipsis drops the line's style along with its own marks. This
    // happens when a character too wide for its line stands alone on it; an ellipsis within a
    // longer run is styled like the rest of that run.
    if (run.text == kEllipsis) return kHelpStyles.ellipsis;
    Style style = line;
    if (run.flags & kRunItalic) apply(style, kHelpStyles.italic);
    if (run.flags & kRunStrike) apply(style, kHelpStyles.strike_out);
    if (run.flags & kRunBold) apply(style, kHelpStyles.bold);
    if (run.flags & kRunCode) apply(style, kHelpStyles.inline_code);
    return style;
}

// ---- writing styled pieces ----------------------------------------------

class Writer {
public:
    Writer(std::string& out, bool escapes) : out_(out), escapes_(escapes) {}

    // One styled piece: background, foreground, attributes, the text, then
    // the sequences that undo them. Without escapes only the text is written,
    // so the help keeps every character.
    void piece(const Style& style, std::string_view text) {
        // Without this an empty piece would still write its sequences around nothing.
        if (text.empty()) return;
        if (!escapes_) {
            out_ += text;
            return;
        }
        // Each call writes its sequence at once and returns whether it wrote one, which decides
        // below what has to be undone.
        const bool has_bg = colour(style.bg, "48");
        const bool has_fg = colour(style.fg, "38");
        for (const AttributeCode& code : kAttributeCodes)
            if (style.attributes & code.attribute) sequence(code.parameter);
        out_ += text;
        if (style.attributes != 0) {
            // Parameter 0 resets colours as well as attributes, so 49 and 39 are needed only when
            // no attribute was set. The bullet, yellow without attributes, comes out as 38;5;11,
            // the character, then 39.
            sequence("0");
        } else {
            if (has_bg) sequence("49");
            if (has_fg) sequence("39");
        }
    }

    // Builds the whole stretch first, so that a border or rule carries one pair of sequences and
    // not one per character. A count of 0 writes nothing.
    void repeated(const Style& style, std::string_view text, std::size_t count) {
        std::string stretch;
        stretch.reserve(text.size() * count);
        for (std::size_t i = 0; i < count; ++i) stretch += text;
        piece(style, stretch);
    }

    void spaces(const Style& style, std::size_t count) { piece(style, std::string(count, ' ')); }

    void end_line() { out_ += '\n'; }

private:
    void sequence(std::string_view parameters) {
        out_ += "\x1b[";
        out_ += parameters;
        out_ += 'm';
    }
    void number(unsigned value) { text::append_decimal(out_, value); }
    // Writes the sequence that selects a colour for one layer, 48 for the background and 38 for
    // the foreground. Red 255, green 187, blue 0 as foreground gives 38;2;255;187;0, while palette
    // index 11 gives 38;5;11. Returns false, having written nothing, for no colour.
    bool colour(const Colour& c, std::string_view layer) {
        switch (c.kind) {
            case Colour::Kind::none:
                return false;
            case Colour::Kind::palette:
                out_ += "\x1b[";
                out_ += layer;
                out_ += ";5;";
                number(c.r);
                out_ += 'm';
                return true;
            case Colour::Kind::rgb:
                out_ += "\x1b[";
                out_ += layer;
                out_ += ";2;";
                number(c.r);
                out_ += ';';
                number(c.g);
                out_ += ';';
                number(c.b);
                out_ += 'm';
                return true;
        }
        return false;
    }

    // The caller's string, which has to outlive the writer; pieces are appended to what it already
    // holds.
    std::string& out_;
    bool escapes_;
};

// ---- cleaning text ------------------------------------------------------

constexpr std::size_t kTabStop = 4;
constexpr std::string_view kReplacement = "\uFFFD";

// Control characters would move the cursor or start sequences of their own,
// and break every width computed here, so none reaches the output: a tab
// becomes spaces (to the next stop of four columns in code, one space in
// text), the others are dropped. Bytes that are not UTF-8 are shown as the
// replacement character.
std::string clean(std::string_view text, bool code) {
    std::string out;
    out.reserve(text.size());
    std::size_t column = 0;
    for (std::size_t i = 0; i < text.size();) {
        const text::Utf8Char c = text::decode_utf8(text, i);
        if (!c.valid) {
            out += kReplacement;
            ++column;
        } else if (c.code == '\t') {
            // In code at column 5 this gives 4 - 5 % 4 = 3 spaces and reaches column 8; at column
            // 4 it gives a full 4. Columns count from the start of the text passed in, so an
            // indent that marked the code and was cut off has no part in it.
            const std::size_t n = code ? kTabStop - column % kTabStop : 1;
            out.append(n, ' ');
            column += n;
        } else if (c.code < 0x20 || c.code == 0x7F || (c.code >= 0x80 && c.code < 0xA0)) {
            // dropped
        } else {
            out.append(text.substr(i, c.length));
            // Counted in terminal columns, not bytes, so that tab stops still line up after wide
            // characters.
            column += static_cast<std::size_t>(char_width(c.code));
        }
        i += c.length;
    }
    return out;
}

// ---- inline marks -------------------------------------------------------

bool escapable(char c) { return c == '\\' || c == '*' || c == '`' || c == '|' || c == '~'; }

// Closes the text gathered so far as one run and empties it for the next. Text that is empty, or
// becomes so when cleaned, makes no run, and text with the same flags as the last run joins it. So
// no run is empty and no two neighbours share their flags: in "a****b" bold opens and closes
// around nothing, leaving the single run "ab".
void push_run(Runs& runs, std::string& text, std::uint8_t flags) {
    if (text.empty()) return;
    std::string cleaned = clean(text, false);
    text.clear();
    if (cleaned.empty()) return;
    if (!runs.empty() && runs.back().flags == flags) {
        runs.back().text += cleaned;
    } else {
        runs.push_back({std::move(cleaned), flags});
    }
}

// In a table cell an escaped bar inside inline code is a bar: the cell was
// cut at the unescaped ones, and the backslash only kept this one whole.
Runs parse_inline(std::string_view s, bool table_cell) {
    Runs runs;
    std::string text;
    std::uint8_t flags = 0;
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\\' && i + 1 < s.size() && escapable(s[i + 1])) {
            // Only the characters listed in escapable lose their backslash; before anything else,
            // or at the end of the text, the backslash is kept as content.
            text += s[i + 1];
            i += 2;
        } else if (c == '`') {
            push_run(runs, text, flags);
            ++i;
            // Stars and tildes inside inline code are plain content, and so are backslashes, apart
            // from the one before a bar in a table cell.
            while (i < s.size() && s[i] != '`') {
                if (table_cell && s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '|') ++i;
                text += s[i++];
            }
            // The marks around the code still hold: code within bold gets both flags. Since
            // compose applies the code style last, its colours win and only the bold attribute
            // remains.
            push_run(runs, text, flags | kRunCode);
            // With no closing backquote, the rest of the text has been taken as code and there is
            // nothing to skip.
            if (i < s.size()) ++i;  // the closing backquote
        } else if (c == '*') {
            push_run(runs, text, flags);
            const bool two = i + 1 < s.size() && s[i + 1] == '*';
            // A mark is a toggle, with no check that it is ever closed or what stands beside it;
            // one left open holds to the end of the text. "***x***" turns on bold, then italic,
            // shows x with both, then turns them off in the same order.
            flags ^= two ? kRunBold : kRunItalic;
            i += two ? 2 : 1;
        } else if (c == '~' && i + 1 < s.size() && s[i + 1] == '~') {
            push_run(runs, text, flags);
            flags ^= kRunStrike;
            i += 2;
        } else {
            // Copies byte by byte. The marks are all ASCII, and no byte of a longer UTF-8
            // character equals an ASCII one, so no character is split by a mark.
            text += c;
            ++i;
        }
    }
    push_run(runs, text, flags);
    return runs;
}

// ---- lines --------------------------------------------------------------

enum class LineKind : std::uint8_t { paragraph, header, list_item, quote, code, table_row, table_rule, rule };

// The kind decides which fields are filled: a table row has cells, a table rule has aligns, a rule
// has neither, and the other kinds have runs. A blank source line is a paragraph without runs.
struct Line {
    LineKind kind = LineKind::paragraph;
    std::uint8_t level = 0;  // header level 1 to 8, or list depth 0 to 3
    Runs runs;
    std::vector<Runs> cells;    // table row
    std::vector<Align> aligns;  // table rule
};

bool is_table(const Line& line) { return line.kind == LineKind::table_row || line.kind == LineKind::table_rule; }

std::string_view trim(std::string_view s) {
    constexpr std::string_view kBlank = " \t\v\f";
    const std::size_t first = s.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlank) - first + 1);
}

// Cuts a line that begins with "|" at every unescaped "|"; an escape keeps
// its two characters for the inline reading of the cell.
std::vector<std::string_view> split_cells(std::string_view s) {
    std::vector<std::string_view> cells;
    // Starts behind the opening bar, which the caller has already checked for.
    std::size_t start = 1;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && escapable(s[i + 1])) {
            // Steps over the escaped character as well, so it can't cut. After two backslashes a
            // bar does cut, because the first backslash escapes the second.
            ++i;
        } else if (s[i] == '|') {
            cells.push_back(trim(s.substr(start, i - start)));
            start = i + 1;
        }
    }
    cells.push_back(trim(s.substr(start)));
    // The closing bar leaves one empty piece behind it, which is no cell. "|a|b|" splits into a, b
    // and an empty piece, giving two cells; "|a||" keeps its second, empty cell. A row without a
    // closing bar keeps its last text.
    if (cells.back().empty()) cells.pop_back();
    return cells;
}

// The cell must not be empty, which holds because it is the text of a run. ":--" is left, "--:"
// right, ":-:" centre, and a single ":" counts as left.
Align rule_align(std::string_view cell) {
    const bool first = cell.front() == ':';
    const bool later = cell.find(':', 1) != std::string_view::npos;
    if (first && later) return Align::centre;
    if (first) return Align::left;
    if (later) return Align::right;
    return Align::unspecified;
}

// A line whose every cell reads as one run of "-" and ":" is the rule under
// a table's heading; its cells give the columns their alignment.
Line parse_table_line(std::string_view s) {
    Line line;
    line.kind = LineKind::table_row;
    for (std::string_view c : split_cells(s)) line.cells.push_back(parse_inline(c, true));
    // The check for no cells is needed because all_of is true of an empty list, and a lone "|"
    // would pass as a rule. An empty cell has no run, so a line with one stays a row.
    const bool rule = !line.cells.empty() && std::all_of(line.cells.begin(), line.cells.end(), [](const Runs& c) {
        return c.size() == 1 && c[0].text.find_first_not_of("-:") == std::string::npos;
    });
    if (rule) {
        line.kind = LineKind::table_rule;
        for (const Runs& c : line.cells) line.aligns.push_back(rule_align(c[0].text));
        line.cells.clear();
    }
    return line;
}

Line code_line(std::string_view text) {
    Line line;
    line.kind = LineKind::code;
    std::string cleaned = clean(text, true);
    // A blank code line gets no run but remains a line of its kind, so it doesn't split the block
    // it stands in.
    if (!cleaned.empty()) line.runs.push_back({std::move(cleaned), kRunCode});
    return line;
}

Line text_line(LineKind kind, std::uint8_t level, std::string_view text) {
    Line line;
    line.kind = kind;
    line.level = level;
    line.runs = parse_inline(text, false);
    return line;
}

// substr stops at the end of the text, so a text shorter than the prefix compares unequal and
// nothing is read past its end.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The position in this list is the depth, equal to the spaces before the star. It ends at three
// spaces because four make a code line.
constexpr std::string_view kListMarks[] = {"* ", " * ", "  * ", "   * "};
constexpr std::size_t kMaxHeaderLevel = 8;

// The order of the tests decides. Code comes before the list marks, so a star behind four spaces
// is code, and list marks come before inline reading, which would take their star for italic. Each
// source line is read alone: neighbouring paragraph lines are not joined.
Line classify(std::string_view s) {
    if (starts_with(s, "|")) return parse_table_line(s);
    if (starts_with(s, "    ")) return code_line(s.substr(4));
    if (starts_with(s, "\t")) return code_line(s.substr(1));
    for (std::size_t depth = 0; depth < std::size(kListMarks); ++depth)
        if (starts_with(s, kListMarks[depth]))
            return text_line(LineKind::list_item, static_cast<std::uint8_t>(depth), s.substr(kListMarks[depth].size()));
    if (starts_with(s, "> ")) return text_line(LineKind::quote, 0, s.substr(2));
    if (s == ">") return text_line(LineKind::quote, 0, {});
    // For a line of nothing but "#" the search finds no end, and min turns that into the length of
    // the line.
    const std::size_t hashes = std::min(s.find_first_not_of('#'), s.size());
    // Asks for one to eight "#", a space and at least one more character. The length is tested
    // before s[hashes] is read, which keeps the index in range. "## " alone, or nine "#", falls
    // through to a paragraph.
    if (hashes >= 1 && hashes <= kMaxHeaderLevel && hashes + 1 < s.size() && s[hashes] == ' ')
        return text_line(LineKind::header, static_cast<std::uint8_t>(hashes), s.substr(hashes + 1));
    Line line = text_line(LineKind::paragraph, 0, s);
    // Looks at the text after inline reading: one run of three or more "-" and nothing else. "--"
    // stays a paragraph.
    if (line.runs.size() == 1 && line.runs[0].text.size() >= 3 &&
        line.runs[0].text.find_first_not_of('-') == std::string::npos) {
        line.kind = LineKind::rule;
        line.runs.clear();
    }
    return line;
}

constexpr std::string_view kFence = "```";

std::vector<Line> parse(std::string_view markdown) {
    std::vector<Line> lines;
    bool fenced = false;
    std::size_t at = 0;
    while (at < markdown.size()) {
        std::size_t end = markdown.find('\n', at);
        // The last line may lack its line feed. A text that does end in one gives no extra blank
        // line, since the loop stops at the end.
        const std::size_t next = end == std::string_view::npos ? markdown.size() : end + 1;
        if (end == std::string_view::npos) end = markdown.size();
        std::string_view s = markdown.substr(at, end - at);
        at = next;
        // A carriage return is never content: the one that ends a CR LF line
        // and any stray one go, before the line is read, so that a text reads
        // the same with either line end.
        std::string without_cr;
        if (s.find('\r') != std::string_view::npos) {
            for (char c : s)
                if (c != '\r') without_cr += c;
            // From here s points into without_cr, which lasts only for this pass; the lines built
            // below copy the text they need.
            s = without_cr;
        }
        if (starts_with(s, kFence)) {
            // Whatever follows the three backquotes, such as a language name, is dropped too. A
            // fence left open makes the rest of the text code. As a fence leaves no line behind,
            // code directly before and after it ends up in one block.
            fenced = !fenced;  // the fence lines themselves are not shown
        } else if (fenced) {
            // Keeps all leading spaces, unlike a line indented to mark it as code, which loses its
            // first four.
            lines.push_back(code_line(s));
        } else {
            lines.push_back(classify(s));
        }
    }
    return lines;
}

// ---- wrapping -----------------------------------------------------------

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// One character as it is placed: a slice of a run, given by run index and byte offsets. It holds
// no text, so the runs it was made from must still be there when the lines are put together.
struct Glyph {
    std::uint32_t run;
    std::uint32_t begin;
    std::uint32_t length;
    std::uint8_t width;
    bool space;
    bool replaced = false;  // too wide for any line: shown as an ellipsis
};

// Characters of the runs, a zero-width one joined to the character before.
std::vector<Glyph> glyphs_of(const Runs& runs) {
    std::vector<Glyph> glyphs;
    for (std::uint32_t r = 0; r < runs.size(); ++r) {
        const std::string& t = runs[r].text;
        for (std::size_t i = 0; i < t.size();) {
            const text::Utf8Char c = text::decode_utf8(t, i);
            const int width = char_width(c.code);
            // Joined only within the same run, since a glyph is a slice of one run. A zero-width
            // character that opens a run becomes a glyph of width 0.
            if (width == 0 && !glyphs.empty() && glyphs.back().run == r) {
                glyphs.back().length += c.length;
            } else {
                glyphs.push_back({r, static_cast<std::uint32_t>(i), c.length, static_cast<std::uint8_t>(width),
                                  c.code == ' '});
            }
            i += c.length;
        }
    }
    return glyphs;
}

using GlyphLine = std::vector<Glyph>;

std::size_t width_of(std::span<const Glyph> glyphs) {
    std::size_t w = 0;
    for (const Glyph& g : glyphs) w += g.width;
    return w;
}

// Fills lines of at most avail_ columns from glyphs. One instance serves one text, because the
// result is moved out of it. There is one line from the start, so empty text gives one empty line.
class Wrapper {
public:
    explicit Wrapper(std::size_t avail) : avail_(avail) { lines_.emplace_back(); }

    // Words move whole to the next line; the spaces at a break are dropped;
    // a word longer than a line is cut between characters.
    std::vector<GlyphLine> wrap_words(const std::vector<Glyph>& glyphs) {
        GlyphLine pending;  // spaces before the next word
        for (std::size_t i = 0; i < glyphs.size();) {
            // Cuts the text into stretches of spaces and stretches of anything else. Runs play no
            // part, so a word that is half bold still moves as a whole.
            std::size_t j = i;
            while (j < glyphs.size() && glyphs[j].space == glyphs[i].space) ++j;
            std::span<const Glyph> token(glyphs.data() + i, j - i);
            i = j;
            if (token.front().space) {
                pending.assign(token.begin(), token.end());
                continue;
            }
            const std::size_t word = width_of(token);
            // The spaces before a word count only if the word stays on the line. With 10 columns,
            // "alpha beta" takes 5 + 1 + 4 = 10 and fits; "gamma" would need 10 + 1 + 5 = 16, so
            // it opens the next line and its space is dropped.
            if (width_ + width_of(pending) + word <= avail_) {
                append(pending);
                append(token);
            } else {
                if (width_ > 0) {
                    new_line();
                } else {
                    // Spaces that open the text stay, as far as they fit.
                    for (const Glyph& g : pending)
                        if (width_ + g.width <= avail_) add(g);
                }
                if (width_ + word <= avail_) {
                    append(token);
                } else {
                    for (const Glyph& g : token) fit(g);
                }
            }
            pending.clear();
        }
        // Spaces that end the text stay on the last line while there is room; they don't open a
        // new one.
        for (const Glyph& g : pending)
            if (width_ + g.width <= avail_) add(g);
        return std::move(lines_);
    }

    // Treats spaces like any other character and drops none, so the indentation and inner spacing
    // of code survive.
    std::vector<GlyphLine> wrap_chars(const std::vector<Glyph>& glyphs) {
        for (const Glyph& g : glyphs) fit(g);
        return std::move(lines_);
    }

private:
    void new_line() {
        lines_.emplace_back();
        width_ = 0;
    }
    void add(const Glyph& g) {
        lines_.back().push_back(g);
        width_ += g.width;
    }
    void append(std::span<const Glyph> glyphs) {
        for (const Glyph& g : glyphs) add(g);
    }
    // Places one character, on a new line when this one is full.
    void fit(Glyph g) {
        // The test for a line already begun avoids leaving an empty line behind when the character
        // is wider than any line.
        if (width_ + g.width > avail_ && width_ > 0) new_line();
        // A character of 2 columns on lines of 1 can't be placed, so it is marked for the ellipsis
        // and counts 1 from here on. The glyph is a copy; the caller's stays as it was.
        if (g.width > avail_) {
            g.replaced = true;
            g.width = 1;
        }
        add(g);
    }

    std::size_t avail_;
    std::size_t width_ = 0;
    std::vector<GlyphLine> lines_;
};

// Turns placed glyphs back into runs with the flags of their source. Neighbouring glyphs of one
// run are merged, so that a line carries one set of sequences per run and not per character.
Runs runs_of(const Runs& source, const GlyphLine& line) {
    Runs out;
    std::uint32_t last = std::numeric_limits<std::uint32_t>::max();
    for (const Glyph& g : line) {
        const Run& run = source[g.run];
        std::string_view text =
            g.replaced ? kEllipsis : std::string_view(run.text).substr(g.begin, g.length);
        if (g.run == last && !out.empty()) {
            out.back().text += text;
        } else {
            out.push_back({std::string(text), run.flags});
            last = g.run;
        }
    }
    return out;
}

struct Wrapped {
    Runs runs;
    // Counted from the glyphs, with an ellipsis as 1, so callers can pad without measuring the
    // text again.
    std::size_t width;
};

// Returns at least one piece, even for no runs. That is how a blank line of the source still ends
// up as a line of the output.
std::vector<Wrapped> wrap(const Runs& runs, std::size_t avail, bool words) {
    const std::vector<Glyph> glyphs = glyphs_of(runs);
    Wrapper wrapper(avail);
    std::vector<GlyphLine> lines = words ? wrapper.wrap_words(glyphs) : wrapper.wrap_chars(glyphs);
    std::vector<Wrapped> out;
    out.reserve(lines.size());
    for (const GlyphLine& line : lines) out.push_back({runs_of(runs, line), width_of(line)});
    return out;
}

// ---- layout and output --------------------------------------------------

class Renderer {
public:
    // Below 3 columns nothing is wrapped and lines run at full length. Three is the least that
    // leaves a column of text beside a quote mark and its space, or between the two bars of a
    // one-column table.
    Renderer(std::uint16_t width, bool escapes, std::string& out)
        : width_(width), wraps_(width >= 3), out_(out, escapes) {}

    void render(const std::vector<Line>& lines) {
        for (std::size_t i = 0; i < lines.size();) {
            // Code lines and table lines are gathered before drawing, because their widths depend
            // on the whole block. Other lines are drawn one by one.
            std::size_t j = i + 1;
            if (lines[i].kind == LineKind::code) {
                while (j < lines.size() && lines[j].kind == LineKind::code) ++j;
                code_block({lines.data() + i, j - i});
            } else if (is_table(lines[i])) {
                while (j < lines.size() && is_table(lines[j])) ++j;
                table({lines.data() + i, j - i});
            } else if (lines[i].kind == LineKind::rule) {
                out_.repeated(kHelpStyles.rule.style, kHelpStyles.rule.text, width_);
                out_.end_line();
            } else {
                text(lines[i]);
            }
            i = j;
        }
    }

private:
    void write_runs(const Style& line_style, const Runs& runs) {
        for (const Run& run : runs) out_.piece(compose(line_style, run), run.text);
    }

    // A code block is drawn as a rectangle of its background: every line is
    // padded to the widest one. Code is cut at the width, not at spaces, so
    // that no character of it is lost.
    void code_block(std::span<const Line> lines) {
        std::vector<Wrapped> pieces;
        for (const Line& line : lines) {
            std::vector<Wrapped> cut = wrap(line.runs, wraps_ ? width_ : kNoLimit, false);
            pieces.insert(pieces.end(), cut.begin(), cut.end());
        }
        std::size_t block = 0;
        for (const Wrapped& p : pieces) block = std::max(block, p.width);
        // Code runs get the inline code style on top of this one, while the padding gets only this
        // one. Both have the same two colours; if one changed alone, the padding would stand out
        // from the text.
        const Style& style = kHelpStyles.code_block.style;
        for (const Wrapped& p : pieces) {
            write_runs(style, p.runs);
            out_.spaces(style, block - p.width);
            out_.end_line();
        }
    }

    void text(const Line& line) {
        const LineStyle& style = line.kind != LineKind::header ? kHelpStyles.paragraph
                                 : line.level == 1             ? kHelpStyles.header1
                                                               : kHelpStyles.header;
        const Style& plain = kHelpStyles.paragraph.style;
        std::size_t depth = line.level;
        std::size_t prefix = 0;
        if (line.kind == LineKind::list_item) {
            // On a very narrow screen the indent gives way before the text.
            if (wraps_) depth = std::min<std::size_t>(depth, width_ - 3u);
            // The indent, the bullet and one space. At depth 3 on a screen of 4 columns the indent
            // shrinks to 4 - 3 = 1, the prefix is 3 and one column remains for text.
            prefix = depth + 2;
        } else if (line.kind == LineKind::quote) {
            prefix = 2;
        }
        const std::vector<Wrapped> pieces = wrap(line.runs, wraps_ ? width_ - prefix : kNoLimit, true);
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const std::size_t used = prefix + pieces[k].width;
            // Also guards the unsigned subtractions below, since unwrapped text may be wider than
            // the screen. Each wrapped line is placed on its own: a centred line of 11 columns on
            // a screen of 80 gets 69 / 2 = 34 spaces before it. They are plain, so a header's
            // underline doesn't run into the margin.
            if (used < width_) {
                if (style.align == Align::centre) out_.spaces(plain, (width_ - used) / 2);
                if (style.align == Align::right) out_.spaces(plain, width_ - used);
            }
            if (line.kind == LineKind::list_item) {
                if (k == 0) {
                    out_.spaces(plain, depth);
                    out_.piece(kHelpStyles.bullet.style, kHelpStyles.bullet.text);
                    out_.spaces(plain, 1);
                } else {
                    out_.spaces(plain, prefix);  // continuation lines line up with the text
                }
            } else if (line.kind == LineKind::quote) {
                // Repeated on each wrapped line, unlike the bullet, so the quote keeps an unbroken
                // bar.
                out_.piece(kHelpStyles.quote_mark.style, kHelpStyles.quote_mark.text);
                out_.spaces(plain, 1);
            }
            write_runs(style.style, pieces[k].runs);
            out_.end_line();
        }
    }

    // What the cells of one column ask for, in terminal columns. A single cell "see foo" gives
    // natural 7, word 3 and least 1.
    struct Column {
        std::size_t natural = 0;  // widest cell
        std::size_t word = 0;     // widest word
        std::size_t least = 0;    // widest single character
        Align align = Align::unspecified;
    };

    // Measures the columns over all lines of the table, then picks the first layout that fits:
    // natural widths, narrowed widths, or one cell under another.
    void table(std::span<const Line> lines) {
        std::vector<Column> columns;
        bool aligned = false;
        for (const Line& line : lines) {
            const std::size_t n = line.kind == LineKind::table_rule ? line.aligns.size() : line.cells.size();
            // Rows may differ in length, so the table gets as many columns as its longest line;
            // shorter rows are filled up when drawn.
            if (columns.size() < n) columns.resize(n);
            if (line.kind == LineKind::table_rule) {
                // The first rule of a table gives its columns their alignment.
                if (!aligned)
                    for (std::size_t c = 0; c < n; ++c) columns[c].align = line.aligns[c];
                aligned = true;
                continue;
            }
            for (std::size_t c = 0; c < n; ++c) {
                const std::vector<Glyph> glyphs = glyphs_of(line.cells[c]);
                Column& column = columns[c];
                column.natural = std::max(column.natural, width_of(glyphs));
                std::size_t word = 0;
                for (const Glyph& g : glyphs) {
                    // A space sets the count back to 0. The end of a run doesn't, so a word made
                    // of several runs is measured whole, just as the wrapper places it.
                    word = g.space ? 0 : word + g.width;
                    column.word = std::max(column.word, word);
                    if (!g.space) column.least = std::max<std::size_t>(column.least, g.width);
                }
            }
        }
        // One bar before each column and one after the last.
        const std::size_t borders = columns.size() + 1;
        std::vector<std::size_t> widths;
        std::size_t natural = 0, least = 0;
        for (const Column& c : columns) {
            widths.push_back(c.natural);
            natural += c.natural;
            least += c.least;
        }
        if (!wraps_ || natural + borders <= width_) {
            draw_table(lines, columns, widths);
        } else if (least + borders <= width_) {
            // Words are cut only when the table can't fit otherwise.
            narrow(widths, width_ - borders, [&](std::size_t c) { return columns[c].word; });
            // Does nothing if the first pass already made the table fit. Otherwise it goes on from
            // those widths, and the condition above guarantees that it gets there.
            narrow(widths, width_ - borders, [&](std::size_t c) { return columns[c].least; });
            draw_table(lines, columns, widths);
        } else {
            stacked_table(lines, columns);
        }
    }

    // Takes one column off the widest column that is still above its floor,
    // until the table fits: short columns keep their width, long texts wrap.
    template <class Floor>
    static void narrow(std::vector<std::size_t>& widths, std::size_t room, Floor floor) {
        // Widths 5, 40 and 30 in a room of 56 are 19 too many. The second column gives 10 until it
        // equals the third, then the two take turns, the left one first, and end at 25 and 26; the
        // 5 is untouched. This supposes floors below those widths.
        std::size_t total = 0;
        for (std::size_t w : widths) total += w;
        while (total > room) {
            std::size_t widest = widths.size();
            for (std::size_t c = 0; c < widths.size(); ++c)
                if (widths[c] > floor(c) && (widest == widths.size() || widths[c] > widths[widest])) widest = c;
            // All columns stand at their floor, so the loop has to stop although the table is
            // still too wide.
            if (widest == widths.size()) break;
            --widths[widest];
            --total;
        }
    }

    // Counts among all lines of the table, not among its rules. Top and bottom borders therefore
    // appear only where the markdown has a rule as the first or last line; a rule under the
    // heading row is an inner one.
    static RulePosition position(std::size_t index, std::size_t count) {
        if (index == 0) return RulePosition::first;
        if (index + 1 == count) return RulePosition::last;
        return RulePosition::inner;
    }

    void draw_table(std::span<const Line> lines, const std::vector<Column>& columns,
                    const std::vector<std::size_t>& widths) {
        std::vector<Align> aligns;
        for (const Column& c : columns) aligns.push_back(c.align);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == LineKind::table_rule) {
                table_rule(widths, position(i, lines.size()));
            } else {
                // Pointers avoid copying the cells. A cell the row lacks points at kNoRuns, so the
                // row still draws all its bars.
                std::vector<const Runs*> cells;
                for (std::size_t c = 0; c < columns.size(); ++c)
                    cells.push_back(c < lines[i].cells.size() ? &lines[i].cells[c] : &kNoRuns);
                table_row(cells, widths, aligns);
            }
        }
    }

    // Too narrow for one character per column: each cell becomes a row of a
    // one-column table, in the order the cells are read.
    void stacked_table(std::span<const Line> lines, const std::vector<Column>& columns) {
        // The two bars take the other 2 columns. At least one is left, because screens under 3
        // columns are handled before this layout is considered.
        const std::vector<std::size_t> width{width_ - 2u};
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == LineKind::table_rule) {
                table_rule(width, position(i, lines.size()));
                continue;
            }
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const Runs* cell = c < lines[i].cells.size() ? &lines[i].cells[c] : &kNoRuns;
                // Passes a row of one cell that keeps the alignment of its original column. A cell
                // missing from the row is drawn as a blank line, so each row takes up all the
                // columns of the table.
                table_row({&cell, 1}, width, {&columns[c].align, 1});
            }
        }
    }

    // Writes as many columns as a row of the same widths, with a corner or junction wherever the
    // row has a bar, so the borders meet.
    void table_rule(std::span<const std::size_t> widths, RulePosition at) {
        const Style& style = kHelpStyles.table.style;
        const RuleChars& chars = kRuleChars[static_cast<std::size_t>(at)];
        out_.piece(style, chars.left);
        for (std::size_t c = 0; c < widths.size(); ++c) {
            if (c > 0) out_.piece(style, chars.junction);
            out_.repeated(style, kTableLine, widths[c]);
        }
        out_.piece(style, chars.right);
        out_.end_line();
    }

    // The three spans must be of equal length, as one index runs through them all. Cells are
    // wrapped first, because the tallest one sets how many screen lines the row needs.
    void table_row(std::span<const Runs* const> cells, std::span<const std::size_t> widths,
                   std::span<const Align> aligns) {
        const Style& border = kHelpStyles.table.style;
        const Style& plain = kHelpStyles.paragraph.style;
        std::vector<std::vector<Wrapped>> wrapped;
        std::size_t height = 1;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            wrapped.push_back(wrap(*cells[c], wraps_ ? widths[c] : kNoLimit, true));
            height = std::max(height, wrapped.back().size());
        }
        for (std::size_t k = 0; k < height; ++k) {
            for (std::size_t c = 0; c < cells.size(); ++c) {
                out_.piece(border, kTableBar);
                // A cell with fewer lines than the tallest is filled up with blanks below its
                // text.
                const Wrapped* piece = k < wrapped[c].size() ? &wrapped[c][k] : nullptr;
                const std::size_t used = piece ? piece->width : 0;
                const std::size_t pad = widths[c] > used ? widths[c] - used : 0;
                // An odd space goes to the right when centring: a pad of 5 puts 2 before the text
                // and 3 after it. Left and unspecified both put the whole pad after it.
                const std::size_t left = aligns[c] == Align::centre ? pad / 2 : aligns[c] == Align::right ? pad : 0;
                out_.spaces(plain, left);
                if (piece) write_runs(plain, piece->runs);
                out_.spaces(plain, pad - left);
            }
            out_.piece(border, kTableBar);
            out_.end_line();
        }
    }

    // Stands for a cell that a short row doesn't have. It is static because the rows keep its
    // address while they are drawn.
    static inline const Runs kNoRuns{};

    std::size_t width_;
    bool wraps_;
    Writer out_;
};

}  // namespace

std::string render_markdown_help(std::string_view markdown, std::uint16_t width, bool escapes) {
    std::string out;
    // Only a starting size, since sequences and padding make the output longer than the source;
    // the string grows if it needs more.
    out.reserve(markdown.size() * 2);
    Renderer(width, escapes, out).render(parse(markdown));
    return out;
}

std::string render_markdown_help(std::string_view markdown, bool escapes) {
    return render_markdown_help(markdown, platform::console_width(), escapes);
}

std::string render_method_long_help(Method method, bool escapes) {
    // The stored text ends its lines in CR LF; the carriage returns are dropped when it is parsed,
    // so the result has bare line feeds.
    return render_markdown_help(long_help_markdown(method), escapes);
}

}  // namespace tov
