/*
 * Turns settings from the file and the command line into the one checked Config a request is sent
 * with, or into a RunFailure that ends the run. Builders are merged field by field, then
 * resolve_config parses the id, the timeout and the proxy, fills in what is absent, and has the
 * daemon URL and the authorization checked together. Failures travel back as values; write_failure
 * is the step that prints one and gives the exit code. Notices carries the debug switch and the
 * output through these steps.
 */
#include "config/config.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

#include "config/authorization.hpp"
#include "support/text.hpp"

namespace tov::config {

RunFailure reported_error(std::string message) { return RunFailure{RunFailure::Kind::reported, std::move(message)}; }

RunFailure internal_failure(const Error& error) { return RunFailure{RunFailure::Kind::internal, error.display()}; }

int write_failure(Output& output, const RunFailure& failure) {
    if (failure.kind == RunFailure::Kind::reported) {
        write_error_line(output, failure.message);
    } else {
        output.err("tovarine-cli: internal failure: " + failure.message + "\n");
    }
    return failure.exit_code();
}

void Notices::note(std::string_view text) const {
    if (debug_) output_->err(text);
}

ConfigBuilder make_default_config_builder() {
    ConfigBuilder b;
#define CONFIG_FIELD(name, type, kind, expected, fallback) b.name.emplace(defaults::name);
#include "config/config_fields.def"
    // The fields hold values here rather than being absent, so merging these defaults over another
    // builder would replace everything in it.
    return b;
}

// Presence alone decides: an empty text given on the command line still replaces the file's value,
// which is how a configured proxy can be switched off for one run.
ConfigBuilder merge_config_builders(ConfigBuilder file, std::optional<ConfigBuilder> command_line) {
    if (!command_line) return file;
#define CONFIG_FIELD(name, type, kind, expected, fallback) \
    if (command_line->name) file.name = std::move(command_line->name);
#include "config/config_fields.def"
    return file;
}

Id parse_id_text(std::string text) {
    // A view into text, so text may be moved from only after the last use of digits.
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    // Starts false for empty text and for a lone "+", so both end up as string ids.
    bool all_digits = !digits.empty();
    for (char c : digits) all_digits = all_digits && c >= '0' && c <= '9';
    if (all_digits) {
        // Digits too large for 64 bits fall through and stay a string: "+007" becomes the number
        // 7, but "18446744073709551616" is kept as text. A string id keeps its leading "+".
        if (auto n = text::parse_u64(digits)) return Id::num(*n);
    }
    if (text == "null" || text == "Null" || text == "NULL") return Id::null();
    return Id::str(std::move(text));
}

transport::TimeLimit time_limit_from_seconds(double seconds) {
    // seconds = mantissa * 2^exponent exactly; the nanoseconds are then
    // mantissa * 10^9 * 2^exponent, rounded once at the end.
    // Taken from the bits of the double (a finite, non-negative value), so
    // that the run needs no mathematics library.
    const auto bits = std::bit_cast<std::uint64_t>(seconds);
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
    // Normal doubles have an implicit top bit that is not stored. Subnormals (biased 0) lack it
    // and use the exponent of biased 1.
    if (biased != 0) significand |= std::uint64_t{1} << 52;
    auto mantissa = static_cast<unsigned __int128>(significand);
    // 1075 is the bias 1023 plus the 52 fraction bits. For 0.5, biased is 1022, so the exponent is
    // -53 and the significand 2^52; the product shifted right by 53 is 500000000 ns.
    int exponent = (biased != 0 ? biased : 1) - 1075;
    unsigned __int128 nanos = mantissa * 1'000'000'000u;
    if (exponent >= 0) {
        // Below 2^64 seconds the exponent is at most 11 and the product is under 2^83, so the
        // shift stays within 128 bits.
        nanos <<= exponent;
    } else {
        int shift = -exponent;
        if (shift >= 127) {
            nanos = 0;  // far below half a nanosecond
        } else {
            unsigned __int128 one = 1;
            unsigned __int128 rest = nanos & ((one << shift) - 1);
            unsigned __int128 half = one << (shift - 1);
            nanos >>= shift;
            // Rounding comes before the split into seconds and nanoseconds, so a carry reaches the
            // seconds: 0.9999999999 gives 1 s and 0 ns.
            if (rest > half || (rest == half && (nanos & 1) != 0)) ++nanos;
        }
    }
    return transport::TimeLimit{static_cast<std::uint64_t>(nanos / 1'000'000'000u),
                    static_cast<std::uint32_t>(nanos % 1'000'000'000u)};
}

namespace {

// The time limit, or nothing for none.
Result<std::optional<transport::TimeLimit>, RunFailure> resolve_timeout(std::optional<double> timeout) {
    if (!timeout) return std::optional<transport::TimeLimit>{};
    double t = *timeout;
    if (t < 0) return fail(reported_error("[timeout] must not be negative: " + text::format_shortest(t)));
    // NaN compares false with everything, so without this test it would pass the range checks and
    // reach the bit conversion.
    if (std::isnan(t)) return fail(reported_error("[timeout] must be a number: " + text::format_shortest(t)));
    if (t >= 0x1p64) {
        return fail(
            reported_error("[timeout] must be less than 18446744073709551616 seconds: " + text::format_shortest(t)));
    }
    // Zero means no limit, and negative zero lands here too, since it is not less than 0.
    if (t == 0) return std::optional<transport::TimeLimit>{};
    return std::optional<transport::TimeLimit>{time_limit_from_seconds(t)};
}

void note_default(const Notices& notices, std::string_view key, std::string_view value) {
    if (!notices.debug()) return;
    std::string line = "missing config [";
    line += key;
    line += "], using default [";
    line += value;
    line += "]\n";
    notices.note(line);
}

}  // namespace

Result<Config, RunFailure> resolve_config(ConfigBuilder merged, const Notices& notices) {
    std::optional<Id> id;
    if (merged.id) id = parse_id_text(std::move(*merged.id));

    auto timeout = resolve_timeout(merged.timeout);
    if (!timeout) return fail(std::move(timeout).error());

    std::optional<Proxy> proxy;
    if (merged.proxy && !merged.proxy->empty()) {
        // Parsed before the text is moved into Proxy, because the parser reads that same text.
        auto parsed = transport::parse_proxy(*merged.proxy);
        if (!parsed) return fail(reported_error("[proxy] error: " + parsed.error().message));
        proxy = Proxy{std::move(*merged.proxy), std::move(*parsed)};
    }

    if (!merged.rarodozad) {
        note_default(notices, "tovarined", defaults::rarodozad);
        merged.rarodozad = std::string(defaults::rarodozad);
    }
    if (!timeout->has_value()) note_default(notices, "timeout", "None");
    if (!merged.proxy) note_default(notices, "proxy", "None");
    // A configured "null" is a present id holding null, so it does not get the default.
    if (!id) {
        id = Id::str(std::string(defaults::id));
        note_default(notices, "id", write_id_debug(*id));
    }
    if (!merged.confirm_no_tls_auth) {
        note_default(notices, "confirm_no_tls_auth", defaults::confirm_no_tls_auth ? "true" : "false");
        merged.confirm_no_tls_auth = defaults::confirm_no_tls_auth;
    }

    // The URL and the flag are dereferenced here, which is why their defaults are filled in first.
    // The proxy is lent by pointer and moved into the Config only after this call.
    auto checked = resolve_daemon_and_authorization(*merged.rarodozad, std::move(merged.authorization),
                                                    *merged.confirm_no_tls_auth,
                                                    proxy ? &proxy->proxy : nullptr, notices);
    if (!checked) return fail(std::move(checked).error());

    Config config;
    config.rarodozad = std::move(*merged.rarodozad);
    config.timeout = timeout.value();
    config.id = std::move(*id);
    config.authorization = std::move(checked->authorization);
    config.proxy = std::move(proxy);
    // Taken from the result of the check, not from merged, so a value settled there is the one
    // that counts.
    config.confirm_no_tls_auth = checked->confirm_no_tls_auth;
    return config;
}

}  // namespace tov::config
