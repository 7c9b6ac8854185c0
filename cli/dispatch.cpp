#include "cli/dispatch.hpp"

#include <memory>
#include <variant>

#include "cli/debug_blocks.hpp"
#include "cli/send_request.hpp"
#include "cli/standard_streams.hpp"
#include "messages/request.hpp"
#include "platform/platform.hpp"
#include "replies/result_types.hpp"
#include "support/secret.hpp"
#include "transport/credentials.hpp"

namespace tov::cli {

std::string config_block(const config::Config& config) {
    std::string out = "\n" + banner(DebugTitle::Config) + "{\n";
    out += "  \"rarodozad\": ";
    write_json_string(transport::mask_credentials(config.rarodozad, transport::CredentialSyntax::url), out);
    out += ",\n  \"timeout\": ";
    if (config.timeout) {
        out += "{\n    \"secs\": " + std::to_string(config.timeout->secs) + ",\n    \"nanos\": " +
               std::to_string(config.timeout->nanos) + "\n  }";
    } else {
        out += "null";
    }
    out += ",\n  \"id\": ";
    write_id(config.id, out);
    out += ",\n  \"authorization\": ";
    if (config.authorization) write_json_string(transport::kCredentialMask, out);
    else out += "null";
    out += ",\n  \"proxy\": ";
    if (config.proxy) {
        std::string shown = transport::mask_credentials(config.proxy->string, transport::CredentialSyntax::proxy);
        write_json_string(shown, out);
        secure_wipe(shown);
    } else {
        out += "null";
    }
    out += ",\n  \"confirm_no_tls_auth\": ";
    out += config.confirm_no_tls_auth ? "true" : "false";
    out += "\n}\n\n";
    return out;
}

int run_method_request(config::Config config, bool debug, bool dry_run, MethodCall method, Output& output) {
    if (debug) {
        std::string block = config_block(config);
        output.err(block);
        secure_wipe(block);
    }

    // The agent and the prepared POST. From here on the header line is the
    // only copy of the credential.
    auto agent = std::make_shared<transport::HttpAgent>();
    agent->timeout = config.timeout;
    if (config.proxy) {
        agent->proxy = std::move(config.proxy->proxy);
        // A move leaves the bytes of a short text behind in the object it
        // came from.
        secure_wipe(config.proxy->string);
        if (config.proxy->proxy.password) secure_wipe(*config.proxy->proxy.password);
    }
    transport::PreparedRequest prepared = transport::http_post(std::move(agent), config.rarodozad);
    if (config.authorization) {
        transport::http_set_header(prepared, "authorization", config.authorization->view());
        config.authorization->release();
        config.authorization.reset();
    }

    // The row of the method: its own name, its own record (none for the
    // methods without parameters) and its own reply reader.
    const Method m = method.method;
    Request request{m, std::holds_alternative<params::NoParams>(method.params) ? nullptr : &method.params,
                    std::move(config.id)};

    if (debug) {
        auto pretty = write_request_pretty(request);
        // A path that is not UTF-8 cannot be shown or sent: the run ends
        // here, before any block of the request and before any connection.
        if (!pretty) {
            write_error_line(output, pretty.error().display());
            return 1;
        }
        output.err(request_block(pretty.value()));
    }
    if (dry_run) {
        output.err(banner(DebugTitle::DryRun));
        return 0;
    }

    auto sent = send_request(std::move(prepared), request);
    if (!sent) {
        write_error_line(output, sent.error().text);
        return 1;
    }
    if (debug) output.err(response_info_block(sent.value()));

    auto body = transport::http_read_body(std::move(sent.value()));
    if (!body) {
        write_error_line(output, body.error().display());
        return 1;
    }
    ByteBuffer& text = body.value();
    if (debug) output.err(banner(DebugTitle::Response));
    auto checked = replies::read_reply(m, text.view());
    if (!checked) {
        if (debug) output.err(error_response_block(text.view()));
        write_error_line(output, checked.error().display());
        return 1;
    }
    // The daemon's own bytes, unchanged, and the line feed in one write
    // from the buffer they were read into (its spare byte takes the line
    // feed).
    text.push_back('\n');
    output.out(text.view());
    return 0;
}

void dispatch_method_request(config::Config config, bool debug, bool dry_run, MethodCall method) {
    const int code = run_method_request(std::move(config), debug, dry_run, std::move(method), standard_streams());
    platform::exit_process(code);
}

}  // namespace tov::cli
