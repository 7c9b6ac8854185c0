/*
 * Converts between UTF-8 and UTF-16 and prepares paths for the Windows file functions. widen and
 * widen_for_display share decode and differ only in whether the 3-byte form of a surrogate is
 * accepted; narrow goes the other way. wide_path widens a path and, when it is long, resolves it
 * with full_path_of before adding the prefix that lifts the length limit.
 */
#include "platform/text_windows.hpp"

#include <cstdint>

#include "platform/platform.hpp"
#include "support/text.hpp"

namespace tov::platform {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool is_high_surrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void append_utf16(std::wstring& out, std::uint32_t c) {
    if (c < 0x10000) {
        out += static_cast<wchar_t>(c);
    } else {
        // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200,
        // give DE00.
        c -= 0x10000;
        out += static_cast<wchar_t>(0xD800 | (c >> 10));
        out += static_cast<wchar_t>(0xDC00 | (c & 0x3FF));
    }
}

// The range the second byte of a sequence must lie in, by its first byte
// (0 when the first byte starts no sequence); the later bytes are 80..BF.
struct Lead {
    int length;
    unsigned char low, high;
};
// The narrowed ranges keep out overlong forms (E0 from A0, F0 from 90) and values above U+10FFFF
// (F4 up to 8F). C0 and C1 could only start overlong forms. After ED, A0..BF would encode a
// surrogate, so the flag decides.
Lead lead_of(unsigned char b, bool surrogates) {
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, static_cast<unsigned char>(surrogates ? 0xBF : 0x9F)};
    if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

std::wstring decode(std::string_view text, bool surrogates) {
    std::wstring out;
    // Enough for any input: sequences of one to three bytes give one unit, those of four bytes
    // give two.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        const Lead lead = lead_of(b, surrogates);
        // Keeps the lead byte's payload bits: mask 0x1F for length 2, 0x0F for 3, 0x07 for 4.
        std::uint32_t c = b & (0x7F >> lead.length);
        std::size_t taken = 1;
        bool whole = lead.length != 0;
        for (; whole && taken < static_cast<std::size_t>(lead.length); ++taken) {
            if (i + taken >= text.size()) {
                whole = false;
                break;
            }
            const auto next = static_cast<unsigned char>(text[i + taken]);
            const unsigned char low = taken == 1 ? lead.low : 0x80;
            const unsigned char high = taken == 1 ? lead.high : 0xBF;
            if (next < low || next > high) {
                whole = false;
                break;
            }
            c = (c << 6) | (next & 0x3F);
        }
        if (!whole) {
            out += kReplacement;
            // Skips only the bytes that fitted; the one that broke the sequence is looked at
            // afresh. E2 82 41 gives one U+FFFD and then "A".
            i += taken;
            continue;
        }
        append_utf16(out, c);
        i += taken;
    }
    return out;
}

}  // namespace

std::string narrow(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint32_t u = static_cast<std::uint16_t>(text[i]);
        // Only a high surrogate directly followed by a low one is joined: D83D DE00 becomes
        // U+1F600. Any other surrogate is encoded by itself below.
        if (is_high_surrogate(u) && i + 1 < text.size() && is_low_surrogate(static_cast<std::uint16_t>(text[i + 1]))) {
            const std::uint32_t low = static_cast<std::uint16_t>(text[i + 1]);
            text::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
            ++i;
        } else {
            text::append_utf8(out, u);
        }
    }
    return out;
}

std::wstring widen(std::string_view text) { return decode(text, true); }

std::wstring widen_for_display(std::string_view text) { return decode(text, false); }

Result<std::wstring> wide_path(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return system_failure(ERROR_INVALID_NAME);
    std::wstring wide = widen(path);
    // The plain form is limited to MAX_PATH characters, a folder to 12 fewer
    // (room for a file name of 8.3 characters in it).
    constexpr std::size_t kLongestPlain = MAX_PATH - 12;
    // A path already in this form is left alone, as the prefix must not be added twice.
    const bool verbatim = wide.rfind(L"\\\\?\\", 0) == 0;
    if (wide.size() < kLongestPlain || verbatim) return wide;
    const std::wstring full = full_path_of(wide);
    if (full.empty()) return wide;
    if (full.rfind(L"\\\\", 0) == 0) {
        // \\server\share\... and \\.\device\... paths.
        if (full.size() > 2 && (full[2] == L'.' || full[2] == L'?')) return wide;
        // The two leading backslashes give way to the prefix: \\server\share becomes
        // \\?\UNC\server\share.
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
    return wide;
}

std::wstring full_path_of(const std::wstring& path) {
    // With no buffer the call returns the size needed including the final NUL; on success the
    // second call returns the length without it.
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    // A length that no longer fits means the result grew between the calls, as when the current
    // folder changed.
    if (length == 0 || length >= needed) return {};
    full.resize(length);
    return full;
}

Failure<Error> system_failure(DWORD code) { return fail(Error(os_error_text(static_cast<int>(code)))); }

}  // namespace tov::platform
