#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <utility>

#include "cli/dispatch.hpp"
#include "harness/captured_output.hpp"
#include "harness/daemon.hpp"
#include "harness/process.hpp"
#include "replies/result_types.hpp"

namespace tov::test {
namespace {

config::Config make_config(std::string url) {
    config::Config c;
    c.rarodozad = std::move(url);
    c.id = Id::str("tovarine-cli");
    c.confirm_no_tls_auth = true;
    return c;
}

MethodCall no_params(Method m) { return MethodCall{m, params::NoParams{}}; }

struct Run {
    int code;
    std::string err;
    std::string out;
};

Run run(config::Config c, MethodCall call, bool debug = false, bool dry_run = false) {
    CapturedOutput cap;
    int code = cli::run_method_request(std::move(c), debug || dry_run, dry_run, std::move(call), cap);
    return {code, cap.err_text, cap.out_text};
}

const std::string kBar = "=================================================> ";

// ---- the configuration block ---------------------------------------------

TEST(ConfigBlock, Forms) {
    struct Case {
        std::function<void(config::Config&)> set;
        std::string block;
    };
    const Case cases[] = {
        {[](config::Config& c) { c.timeout = transport::TimeLimit{2, 500000000}; },
         "\n" + kBar + "Config\n{\n  \"rarodozad\": \"http://127.0.0.1:18425\",\n  \"timeout\": {\n    \"secs\": 2,\n"
         "    \"nanos\": 500000000\n  },\n  \"id\": \"tovarine-cli\",\n  \"authorization\": null,\n  \"proxy\": null,\n"
         "  \"confirm_no_tls_auth\": true\n}\n\n"},
        {[](config::Config& c) {
             c.timeout = transport::TimeLimit{3, 0};
             c.id = Id::num(42);
             c.confirm_no_tls_auth = false;
         },
         "\n" + kBar + "Config\n{\n  \"rarodozad\": \"http://127.0.0.1:18425\",\n  \"timeout\": {\n    \"secs\": 3,\n"
         "    \"nanos\": 0\n  },\n  \"id\": 42,\n  \"authorization\": null,\n  \"proxy\": null,\n"
         "  \"confirm_no_tls_auth\": false\n}\n\n"},
        {[](config::Config& c) {
             c.id = Id::null();
             c.rarodozad = "http://a\"b\\c\x01";
         },
         "\n" + kBar + "Config\n{\n  \"rarodozad\": \"http://a\\\"b\\\\c\\u0001\",\n  \"timeout\": null,\n  \"id\": null,\n"
         "  \"authorization\": null,\n  \"proxy\": null,\n  \"confirm_no_tls_auth\": true\n}\n\n"},
        {[](config::Config& c) {
             c.authorization.emplace("Basic dXNlcjpzZWNyZXQ=");
             c.proxy = config::Proxy{"socks5://user:secret@127.0.0.1:1080", {}};
         },
         "\n" + kBar + "Config\n{\n  \"rarodozad\": \"http://127.0.0.1:18425\",\n  \"timeout\": null,\n"
         "  \"id\": \"tovarine-cli\",\n  \"authorization\": \"********\",\n"
         "  \"proxy\": \"socks5://user:********@127.0.0.1:1080\",\n  \"confirm_no_tls_auth\": true\n}\n\n"},
        // Each text is masked as the client reads it: the daemon URL as a
        // URL, the proxy in the proxy syntax.
        {[](config::Config& c) {
             c.rarodozad = "http:/u:SECRET@h";
             c.proxy = config::Proxy{"user:pa/ss@127.0.0.1:3128", {}};
         },
         "\n" + kBar + "Config\n{\n  \"rarodozad\": \"http:/u:********@h\",\n  \"timeout\": null,\n"
         "  \"id\": \"tovarine-cli\",\n  \"authorization\": null,\n"
         "  \"proxy\": \"user:********@127.0.0.1:3128\",\n  \"confirm_no_tls_auth\": true\n}\n\n"},
        {[](config::Config& c) { c.proxy = config::Proxy{"http://proxy:3128", {}}; },
         "\n" + kBar + "Config\n{\n  \"rarodozad\": \"http://127.0.0.1:18425\",\n  \"timeout\": null,\n"
         "  \"id\": \"tovarine-cli\",\n  \"authorization\": null,\n  \"proxy\": \"http://proxy:3128\",\n"
         "  \"confirm_no_tls_auth\": true\n}\n\n"},
    };
    for (const auto& c : cases) {
        config::Config cfg = make_config("http://127.0.0.1:18425");
        c.set(cfg);
        EXPECT_EQ(cli::config_block(cfg), c.block);
    }
}

// Text members are written with JSON escapes: the short forms where JSON
// has them, lower-case \u00XX for the other control characters, every
// other character (DEL and non-ASCII too) as it is.
TEST(ConfigBlock, TextEscapes) {
    config::Config cfg = make_config("http://127.0.0.1:18425");
    cfg.id = Id::str("\b\t\n\f\r\x1f\x7f\"\\/caf\xC3\xA9");
    const std::string block = cli::config_block(cfg);
    EXPECT_NE(block.find("\n  \"id\": \"\\b\\t\\n\\f\\r\\u001f\x7f\\\"\\\\/caf\xC3\xA9\",\n"), std::string::npos)
        << block;
}

// ---- the sequence ---------------------------------------------------------

TEST(Dispatch, ReplyIsPrintedUnchanged) {
    StandInDaemon d({reply_with(ok_reply(kStateAudioReply))});
    auto r = run(make_config(d.url()), no_params(Method::state_audio));
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, kStateAudioReply + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(d.requests().at(0).body, R"({"jsonrpc":"2.0","method":"state_audio","id":"tovarine-cli"})");
}

TEST(Dispatch, DebugShowsEveryBlockInOrder) {
    StandInDaemon d({reply_with(ok_reply(kStateAudioReply))});
    auto r = run(make_config(d.url()), no_params(Method::state_audio), true);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, kStateAudioReply + "\n");
    EXPECT_EQ(r.err, "\n" + kBar + "Config\n{\n  \"rarodozad\": \"" + d.url() +
                         "\",\n  \"timeout\": null,\n  \"id\": \"tovarine-cli\",\n  \"authorization\": null,\n"
                         "  \"proxy\": null,\n  \"confirm_no_tls_auth\": true\n}\n\n" +
                         kBar + "Request\n{\n  \"jsonrpc\": \"2.0\",\n  \"method\": \"state_audio\",\n"
                         "  \"id\": \"tovarine-cli\"\n}\n\n" +
                         kBar + "Response Info\n{\n  \"content-type\": \"application/json\",\n  \"content-length\": \"" +
                         std::to_string(kStateAudioReply.size()) + "\",\n  \"status\": \"200\",\n  \"status-text\": \"OK\",\n"
                         "  \"url\": \"" + d.url() + "/\"\n}\n\n" +
                         kBar + "Response\n");
}

TEST(Dispatch, DryRunSendsNothing) {
    StandInDaemon d;
    auto r = run(make_config(d.url()), no_params(Method::state_audio), true, true);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.ends_with(kBar + "Request\n{\n  \"jsonrpc\": \"2.0\",\n  \"method\": \"state_audio\",\n"
                                       "  \"id\": \"tovarine-cli\"\n}\n\n" + kBar + "Aborting due to dry run\n"))
        << r.err;
    EXPECT_EQ(d.connections(), 0u);
}

// The whole of standard error in a dry run, through a proxy that cannot
// be reached: nothing is connected.
TEST(Dispatch, DryRunBlocksByteForByte) {
    config::Config c = make_config("http://127.0.0.1:18425");
    c.timeout = transport::TimeLimit{2, 0};
    c.proxy = config::Proxy{"socks5://127.0.0.1:1", {}};
    params::KeyArtist rec;
    rec.key = 123;
    auto r = run(std::move(c), MethodCall{Method::key_artist, rec}, true, true);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "\n"
              "=================================================> Config\n"
              "{\n"
              "  \"rarodozad\": \"http://127.0.0.1:18425\",\n"
              "  \"timeout\": {\n"
              "    \"secs\": 2,\n"
              "    \"nanos\": 0\n"
              "  },\n"
              "  \"id\": \"tovarine-cli\",\n"
              "  \"authorization\": null,\n"
              "  \"proxy\": \"socks5://127.0.0.1:1\",\n"
              "  \"confirm_no_tls_auth\": true\n"
              "}\n"
              "\n"
              "=================================================> Request\n"
              "{\n"
              "  \"jsonrpc\": \"2.0\",\n"
              "  \"method\": \"key_artist\",\n"
              "  \"params\": {\n"
              "    \"key\": 123\n"
              "  },\n"
              "  \"id\": \"tovarine-cli\"\n"
              "}\n"
              "\n"
              "=================================================> Aborting due to dry run\n");
}

// Each flag acts by itself: a dry run without debug output writes only
// its own line; debug output without a dry run sends.
TEST(Dispatch, FlagsActEachByItself) {
    StandInDaemon d;
    CapturedOutput cap;
    EXPECT_EQ(cli::run_method_request(make_config(d.url()), false, true, no_params(Method::state_audio), cap), 0);
    EXPECT_EQ(cap.err_text, "=================================================> Aborting due to dry run\n");
    EXPECT_EQ(cap.out_text, "");
    EXPECT_EQ(d.connections(), 0u);
}

TEST(Dispatch, Outcomes) {
    struct Case {
        std::string raw;
        Method method;
        bool debug;
        int code;
        std::string out;
        std::string err_tail;  // how standard error ends
    };
    const std::string html = "<html>oops</html>";
    const Case cases[] = {
        {ok_reply(R"({"jsonrpc":"2.0","error":{"code":-32601,"message":"no"},"id":"other"})"), Method::state_audio,
         false, 0, R"({"jsonrpc":"2.0","error":{"code":-32601,"message":"no"},"id":"other"})" "\n", ""},
        {ok_reply(R"({"jsonrpc":"2.0","result":[[],0,null,false,null,0,0,"off",25,null]})"), Method::state_audio, false, 0,
         R"({"jsonrpc":"2.0","result":[[],0,null,false,null,0,0,"off",25,null]})" "\n", ""},
        {ok_reply(R"({"jsonrpc":"2.0","result":[[],0,null,false,null,0,0,"off",25,null],"id":null})"), Method::state_audio,
         false, 0, R"({"jsonrpc":"2.0","result":[[],0,null,false,null,0,0,"off",25,null],"id":null})" "\n", ""},
        {"HTTP/1.1 304 Not Modified\r\n\r\n", Method::state_audio, false, 1, "",
         "tovarine-cli error: EOF while parsing a value at line 1 column 0\n"},
        {ok_reply(""), Method::state_audio, false, 1, "", "tovarine-cli error: EOF while parsing a value at line 1 column 0\n"},
        // A 307 to the POST is not followed: its own body is the reply.
        {raw_reply("HTTP/1.1 307 Temporary Redirect", {"Location: /x"}, kNullReply), Method::next, false, 0,
         kNullReply + "\n", ""},
        {raw_reply("HTTP/1.1 308 Permanent Redirect", {"Location: /x"}, "moved"), Method::next, false, 1, "",
         "tovarine-cli error: expected value at line 1 column 1\n"},

        {ok_reply(kNullReply + "\n"), Method::next, false, 0, kNullReply + "\n\n", ""},
        {ok_reply(R"({"jsonrpc":"2.0","result":{"queue":[],"queue_len":0,"playing":false,"elapsed":0,"runtime":0,)"
                  "\"repeat\":\"off\",\"volume\":25,\"x\":\"a\xFF" "b\"},\"id\":1}"),
         Method::state_audio, false, 0,
         R"({"jsonrpc":"2.0","result":{"queue":[],"queue_len":0,"playing":false,"elapsed":0,"runtime":0,)"
         "\"repeat\":\"off\",\"volume\":25,\"x\":\"a\xEF\xBF\xBD" "b\"},\"id\":1}\n", ""},
        {ok_reply(kStateAudioReply), Method::next, false, 1, "", "tovarine-cli error: invalid type: map, expected unit at line 1 column 26\n"},
        {ok_reply(html), Method::state_audio, false, 1, "", "tovarine-cli error: expected value at line 1 column 1\n"},
        {ok_reply(html), Method::state_audio, true, 1, "",
         kBar + "Response\n" + kBar + "Error Response\n" + html + "\ntovarine-cli error: expected value at line 1 column 1\n"},
        {"HTTP/1.1 204 No Content\r\n\r\n", Method::state_audio, false, 1, "",
         "tovarine-cli error: EOF while parsing a value at line 1 column 0\n"},
        {ok_reply("[" + kStateAudioReply + "]"), Method::state_audio, false, 1, "", ""},
        {ok_reply(kStateAudioReply + " x"), Method::state_audio, false, 1, "", "tovarine-cli error: trailing characters at line 1 column 187\n"},
        {ok_reply("\xEF\xBB\xBF" + kStateAudioReply), Method::state_audio, false, 1, "", "tovarine-cli error: expected value at line 1 column 1\n"},
        {raw_reply("HTTP/1.1 404 Not Found", {}, "gone"), Method::state_audio, true, 1, "", "/: status code 404\n"},
        {raw_reply("HTTP/1.1 200 OK", {"Content-Length: 99"}, "{"), Method::state_audio, true, 1, "",
         "\"\n}\n\ntovarine-cli error: response body closed before all bytes were read\n"},
    };
    for (const auto& c : cases) {
        StandInDaemon d({reply_with(c.raw)});
        auto r = run(make_config(d.url()), no_params(c.method), c.debug);
        EXPECT_EQ(r.code, c.code) << c.raw;
        EXPECT_EQ(r.out, c.out) << c.raw;
        EXPECT_TRUE(r.err.ends_with(c.err_tail)) << c.raw << "\n---\n" << r.err;
        if (c.code == 1 && c.err_tail.find("status code") != std::string::npos) {
            EXPECT_EQ(r.err.find("Response Info"), std::string::npos);
        }
    }
}

// The reply in many small pieces, by length, in chunks and to the end of
// the connection: printed whole and unchanged, in one piece, with its line
// feed.
TEST(Dispatch, ReplyInManyPieces) {
    auto in_pieces = [](const std::string& raw) {
        ConnectionScript script{Step::read_request()};
        for (std::size_t at = 0; at < raw.size(); at += 17) {
            script.push_back(Step::send(raw.substr(at, 17)));
            script.push_back(Step::wait(std::chrono::milliseconds(1)));
        }
        script.push_back(Step::close());
        return script;
    };
    std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t at = 0; at < kStateAudioReply.size(); at += 40) {
        const std::string part = kStateAudioReply.substr(at, 40);
        char size[8];
        std::snprintf(size, sizeof size, "%zx", part.size());
        chunked += size + std::string("\r\n") + part + "\r\n";
    }
    chunked += "0\r\n\r\n";
    for (const std::string& raw : {ok_reply(kStateAudioReply), chunked, "HTTP/1.1 200 OK\r\n\r\n" + kStateAudioReply}) {
        StandInDaemon d({in_pieces(raw)});
        auto r = run(make_config(d.url()), no_params(Method::state_audio));
        EXPECT_EQ(r.code, 0) << raw;
        EXPECT_EQ(r.out, kStateAudioReply + "\n") << raw;
        EXPECT_EQ(r.err, "") << raw;
    }
}

// A 3xx reply without a location is handled as the reply, its head shown
// with its own code.
TEST(Dispatch, UnfollowedRedirectIsTheReply) {
    StandInDaemon d({reply_with(raw_reply("HTTP/1.1 302 Found", {}, kNullReply))});
    auto r = run(make_config(d.url()), no_params(Method::next), true);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, kNullReply + "\n");
    EXPECT_TRUE(r.err.ends_with(kBar + "Response Info\n{\n  \"content-length\": \"51\",\n  \"status\": \"302\",\n"
                                       "  \"status-text\": \"Found\",\n  \"url\": \"" + d.url() + "/\"\n}\n\n" +
                                kBar + "Response\n"))
        << r.err;
}

TEST(Dispatch, InvalidUtf8PathEndsTheRunBeforeAnything) {
    for (bool debug : {false, true}) {
        StandInDaemon d;
        params::CollectionNew rec;
        rec.paths = params::Paths{"/music/ok", "/music/bad\xFF"};
        auto r = run(make_config(d.url()), MethodCall{Method::collection_new, rec}, debug);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.ends_with("}\n\ntovarine-cli error: path contains invalid UTF-8 characters\n") ||
                    r.err == "tovarine-cli error: path contains invalid UTF-8 characters\n")
            << r.err;
        EXPECT_EQ(r.err.find("Request\n"), std::string::npos);
        EXPECT_EQ(d.connections(), 0u);
    }
}

// The configured time limit and proxy reach the client.
TEST(Dispatch, TimeLimitEndsAWaitForTheReply) {
    StandInDaemon d({{Step::read_request(), Step::hang()}});
    config::Config c = make_config(d.url());
    c.timeout = transport::TimeLimit{0, 200'000'000};
    const auto start = std::chrono::steady_clock::now();
    auto r = run(std::move(c), no_params(Method::state_audio));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tovarine-cli error: " + d.url() +
                         "/: Network Error: Network Error: Error encountered in the status line: "
                         "Connection timed out (os error 110)\n");
}

TEST(Dispatch, HttpProxyGetsTheRequest) {
    StandInDaemon proxy({reply_with(ok_reply(kStateAudioReply))});
    config::Config c = make_config("http://daemon.invalid:18425");
    transport::ParsedProxy parsed;
    parsed.server = "127.0.0.1";
    parsed.port = proxy.port();
    c.proxy = config::Proxy{"http://127.0.0.1:" + std::to_string(proxy.port()), parsed};
    auto r = run(std::move(c), no_params(Method::state_audio));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, kStateAudioReply + "\n");
    const auto head = proxy.requests().at(0).head;
    EXPECT_TRUE(head.starts_with("POST http://daemon.invalid:18425/ HTTP/1.1\r\nHost: daemon.invalid:18425\r\n")) << head;
}

TEST(Dispatch, AuthorizationTravelsOnlyInTheHeader) {
    StandInDaemon d({reply_with(ok_reply(kStateAudioReply))});
    config::Config c = make_config(d.url());
    c.authorization.emplace("Basic dXNlcjpzZWNyZXQ=");
    auto r = run(std::move(c), no_params(Method::state_audio), true);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err.find("dXNlcjpzZWNyZXQ="), std::string::npos);
    const auto head = d.requests().at(0).head;
    EXPECT_NE(head.find("\r\nAccept: */*\r\nauthorization: Basic dXNlcjpzZWNyZXQ=\r\nContent-Type: application/json\r\n"),
              std::string::npos)
        << head;
}

// ---- one row per method ---------------------------------------------------

struct Row {
    Method method;
    bool has_params;
    bool null_result;
    MethodCall call;
};

template <std::size_t... I>
std::vector<Row> all_rows(std::index_sequence<I...>) {
    return {Row{static_cast<Method>(I), !std::is_same_v<RecordOf_t<static_cast<Method>(I)>, params::NoParams>,
                method_has_null_result(static_cast<Method>(I)),
                MethodCall{static_cast<Method>(I), RecordOf_t<static_cast<Method>(I)>{}}}...};
}

TEST(MethodTable, EveryRowSendsItsOwnMethodAndParams) {
    auto rows = all_rows(std::make_index_sequence<kMethodCount>{});
    ASSERT_EQ(rows.size(), 109u);
    std::size_t with_params = 0, nulls = 0;
    for (auto& row : rows) {
        with_params += row.has_params;
        nulls += row.null_result;
        const std::string name(method_name(row.method));
        auto r = run(make_config("http://127.0.0.1:1"), row.call, true, true);
        EXPECT_EQ(r.code, 0) << name;
        EXPECT_NE(r.err.find("  \"method\": \"" + name + "\",\n"), std::string::npos) << name;
        EXPECT_EQ(r.err.find("\"params\": ") != std::string::npos, row.has_params) << name;
    }
    EXPECT_EQ(with_params, 64u);
    EXPECT_EQ(nulls, 17u);
}

// The rows whose reply must carry a null result, written out by name.
TEST(MethodTable, NullResultRowsByName) {
    const std::set<std::string_view> nulls = {
        "daemon_save",          "toggle",              "play",
        "pause",                "next",                "previous",
        "seek",                 "skip",                "back",
        "shuffle",              "queue_add_key_artist", "queue_add_key_album",
        "queue_add_key_song",   "queue_add_map_artist", "queue_add_map_album",
        "queue_add_map_song",   "queue_add_playlist",
    };
    for (auto& row : all_rows(std::make_index_sequence<kMethodCount>{}))
        EXPECT_EQ(row.null_result, nulls.contains(method_name(row.method))) << method_name(row.method);
}

// An optional member left out is still sent, as null.
TEST(MethodTable, PreviousWithoutThresholdSendsNull) {
    auto r = run(make_config("http://127.0.0.1:1"), MethodCall{Method::previous, params::Previous{}}, true, true);
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.err.find("  \"method\": \"previous\",\n  \"params\": {\n    \"threshold\": null\n  },\n"),
              std::string::npos)
        << r.err;
}

TEST(MethodTable, NullResultRowsAcceptOnlyNull) {
    for (auto& row : all_rows(std::make_index_sequence<kMethodCount>{})) {
        if (!row.null_result) continue;
        const std::string name(method_name(row.method));
        {
            StandInDaemon d({reply_with(ok_reply(kNullReply))});
            auto call = row.call;
            EXPECT_EQ(run(make_config(d.url()), std::move(call)).code, 0) << name;
            EXPECT_NE(d.requests().at(0).body.find("\"method\":\"" + name + "\""), std::string::npos) << name;
        }
        {
            StandInDaemon d({reply_with(ok_reply(R"({"jsonrpc":"2.0","result":0,"id":"tovarine-cli"})"))});
            auto call = row.call;
            EXPECT_EQ(run(make_config(d.url()), std::move(call)).code, 1) << name;
        }
    }
}

TEST(MethodTable, TypedRowsRejectANullResultOnceTheirTypeIsThere) {
    // A typed row whose result type has not landed yet reads any value.
    for (auto& row : all_rows(std::make_index_sequence<kMethodCount>{})) {
        if (row.null_result || &replies::result_schema(row.method) == &schema::kAny) continue;
        StandInDaemon d({reply_with(ok_reply(kNullReply))});
        EXPECT_EQ(run(make_config(d.url()), std::move(row.call)).code, 1) << method_name(row.method);
    }
}

// ---- the whole program ------------------------------------------------------

TEST(DispatchProgram, StateAudioAgainstTheStandIn) {
    StandInDaemon d({reply_with(ok_reply(kStateAudioReply))});
    auto r = run_program({"--rarodozad", d.url(), "state_audio"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, kStateAudioReply + "\n");
    EXPECT_EQ(r.err, "");
}

TEST(DispatchProgram, DebugBlocksInOrder) {
    StandInDaemon d({reply_with(ok_reply(kStateAudioReply))});
    auto r = run_program({"--debug", "--rarodozad", d.url(), "state_audio"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, kStateAudioReply + "\n");
    std::size_t at = 0;
    for (std::string_view title : {"Config Info\n", "Config\n", "Request\n", "Response Info\n", "Response\n"}) {
        std::size_t next = r.err.find(kBar + std::string(title), at);
        ASSERT_NE(next, std::string::npos) << title << "\n" << r.err;
        at = next + 1;
    }
    EXPECT_TRUE(r.err.ends_with(kBar + "Response\n")) << r.err;
}

TEST(DispatchProgram, FailedStdoutWriteIsAnInternalFailure) {
    StandInDaemon d({reply_with(ok_reply(kStateAudioReply))});
    RunOptions o;
    o.stdout_mode = StreamMode::DevFull;
    auto r = run_program({"--rarodozad", d.url(), "state_audio"}, o);
    EXPECT_EQ(r.exit_code, 101);
    EXPECT_NE(r.err.find("failed printing to stdout: "), std::string::npos) << r.err;
}

// The exit code of a run whose reply passed, by what the standard streams
// are: a failed write is an internal failure, a missing stream swallows.
TEST(DispatchProgram, ExitCodeByStreams) {
    struct Case {
        StreamMode out, err;
        bool debug;
        int code;
        std::string_view err_text;
    };
    const Case cases[] = {
        {StreamMode::BrokenPipe, StreamMode::Captured, false, 101, "failed printing to stdout: Broken pipe (os error 32)\n"},
        {StreamMode::Closed, StreamMode::Captured, false, 0, ""},
        {StreamMode::Captured, StreamMode::Closed, true, 0, ""},
        {StreamMode::Captured, StreamMode::DevFull, true, 101, ""},
    };
    for (const auto& c : cases) {
        StandInDaemon d({reply_with(ok_reply(kStateAudioReply))});
        RunOptions o;
        o.stdout_mode = c.out;
        o.stderr_mode = c.err;
        std::vector<std::string> args = {"--rarodozad", d.url(), "state_audio"};
        if (c.debug) args.insert(args.begin(), "--debug");
        auto r = run_program(args, o);
        EXPECT_EQ(r.exit_code, c.code) << static_cast<int>(c.out) << "/" << static_cast<int>(c.err);
        if (c.err == StreamMode::Captured) {
            EXPECT_TRUE(r.err.ends_with(c.err_text)) << r.err;
        }
        if (c.out == StreamMode::Captured && c.code == 0) {
            EXPECT_EQ(r.out, kStateAudioReply + "\n");
        }
    }
}

TEST(DispatchProgram, TransportFailureLine) {
    const std::string url = "http://127.0.0.1:" + std::to_string(closed_port());
    auto r = run_program({"--rarodozad", url, "state_audio"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tovarine-cli error: " + url + "/: Connection Failed: Connect error: Connection refused (os error 111)\n");
}

// A password written into the daemon URL travels only in the authorization
// header: every place that shows the URL masks it.
TEST(DispatchProgram, PasswordInTheUrlIsNeverShown) {
    StandInDaemon d({reply_with("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n")});
    const std::string port = std::to_string(d.port());
    auto r = run_program({"--debug", "--rarodozad", "http://user:s3cret@127.0.0.1:" + port, "state_audio"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err.find("s3cret"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"rarodozad\": \"http://user:********@127.0.0.1:" + port + "\""), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.ends_with("tovarine-cli error: http://user:********@127.0.0.1:" + port +
                                "/: status code 500\n"))
        << r.err;

    const std::string closed = std::to_string(closed_port());
    auto refused = run_program({"--rarodozad", "http://user:s3cret@127.0.0.1:" + closed, "state_audio"});
    EXPECT_EQ(refused.err, "tovarine-cli error: http://user:********@127.0.0.1:" + closed +
                               "/: Connection Failed: Connect error: Connection refused (os error 111)\n");
}

}  // namespace
}  // namespace tov::test
