// Pieces shared by the TLS tests: a TLS server that answers a null result,
// and runs of the release program and of the test build against it.
#pragma once

#include <string>
#include <vector>

#include "harness/daemon.hpp"
#include "harness/peers.hpp"
#include "harness/process.hpp"

namespace tov::test {

inline std::string http_reply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

inline TlsServerOptions server_with(const std::string& cert) {
    TlsServerOptions o;
    o.cert_file = cert;
    o.key_file = test_certificates().key;
    o.reply = http_reply(kNullReply);
    return o;
}

enum class Build { Release, TestRoot };

// `tovarine-cli [extra...] --rarodozad URL play`, a method whose result is
// null.
inline RunResult run_play(Build build, const std::string& url, std::vector<std::string> extra = {},
                          RunOptions options = {}) {
    if (build == Build::TestRoot) options.program = testroot_program_path();
    extra.push_back("--rarodozad");
    extra.push_back(url);
    extra.push_back("play");
    return run_program(extra, options);
}

}  // namespace tov::test
