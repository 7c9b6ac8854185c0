// Reading the parts of a stored long-help document that the tests check:
// its lines, its "#### " sections, its code blocks, its tables, and the
// example requests and responses with the texts they hold.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json_tree.hpp"

namespace longhelp_test {

// The lines of a CR LF text, without their line ends.
std::vector<std::string> split_lines(std::string_view doc);

struct Section {
    std::string heading;
    std::vector<std::string> lines;
};

// The "#### " sections in order; lines outside fences only start sections.
std::vector<Section> sections(const std::vector<std::string>& lines);

struct Fence {
    std::string lang;
    std::string body;  // lines joined by LF
};

std::vector<Fence> fences(const std::vector<std::string>& lines);

std::string trim(std::string_view s);

// The cells of one table line that begins with "| ", trimmed, split at
// " | "; empty for any other line.
std::vector<std::string> table_cells(std::string_view line);

// The first column of a table's body rows, without code marks.
std::vector<std::string> table_first_column(const std::vector<std::string>& lines);

// Splits a shell command line into words: blanks separate words; single
// quotes keep everything; double quotes keep all but \" \\ \$ \`; a
// backslash outside quotes keeps the next byte.
std::vector<std::string> shell_words(std::string_view line);

// The transfer tool's command that posts a request to the daemon: the
// request is the one single-quoted argument after this prefix.
inline constexpr std::string_view kCurlPrefix = "curl http://127.0.0.1:18425 -d '";

// The request text of such a command, or nothing when the line has not
// that form.
std::optional<std::string> curl_request_body(std::string_view command);

std::vector<std::string> member_names(const Json& object);

std::vector<std::string> sorted(std::vector<std::string> v);

bool is_request_heading(std::string_view heading);
bool is_response_heading(std::string_view heading);

// One example request: this program's command line and the JSON-RPC request
// posted directly, both as written (empty when the section lacks them).
struct ExampleRequest {
    std::string heading;
    std::string command_line;
    std::string request_body;
};
std::vector<ExampleRequest> example_requests(std::string_view doc);

// One example response: the reply body as written.
struct ExampleResponse {
    std::string heading;
    std::string body;
};
std::vector<ExampleResponse> example_responses(std::string_view doc);

}  // namespace longhelp_test
