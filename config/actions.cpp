#include "config/actions.hpp"

#include "build_commit.hpp"
#include "config/config.hpp"
#include "config/config_file.hpp"
#include "config/folders.hpp"
#include "config/links.hpp"
#include "platform/files.hpp"
#include "platform/platform.hpp"
#include "support/text.hpp"

namespace tov::config {

namespace {

int report(const RunFailure& failure) {
    platform::print_stderr(failure.text);
    return failure.exit_code;
}

void print_path_line(std::string_view path) {
    std::string line = text::utf8_lossy(path);
    line += '\n';
    platform::print_stderr(line);
}

}  // namespace

std::string version_text() {
    std::string out = "tovarine-cli v";
    out += kProgramVersion;
    out += '\n';
    out += platform::kPlatformName;
    out += '\n';
    out += kBuildCommit;
    out += "\n\n";
    // The notice: eight lines, the first of them empty.
    out += "\nFor more information on the project, see below:\n<";
    out += kProjectAddress;
    out += ">\n\n";
    out += kAudioLibraryName;
    out += ", the audio decoding/demuxing/metadata\n\nFor more details and source code, see below:\n<";
    out += kAudioLibrarySource;
    out += ">\n";
    return out;
}

int run_version_action() {
    platform::print_stderr(version_text());
    return 0;
}

int run_path_action() {
    auto config = fs_get_config_base_folder();
    if (!config) return report(internal_failure(config.error()));
    print_path_line(*config);
    auto data = fs_get_data_base_folder();
    if (!data) return report(internal_failure(data.error()));
    print_path_line(*data);
    return 0;
}

int run_reset_config_action() {
    auto path = config_file_path();
    if (!path) return report(internal_failure(path.error()));
    if (auto made = fs_create_config_folder(); !made) return report(internal_failure(made.error()));
    if (auto written = fs_write_config_template(*path); !written) return report(internal_failure(written.error()));
    return 0;
}

int run_delete_action() {
    // Both folders are found before anything is removed.
    auto config = fs_get_config_base_folder();
    if (!config) return report(internal_failure(config.error()));
    auto data = fs_get_data_base_folder();
    if (!data) return report(internal_failure(data.error()));

    int code = 0;
    for (const std::string* folder : {&config.value(), &data.value()}) {
        std::string shown = text::utf8_lossy(*folder);
        // Only a folder that is not there counts as missing; a failure to
        // look is reported like a failed removal.
        auto exists = platform::path_exists(*folder);
        Result<void> removed;
        if (exists && !*exists) {
            platform::print_stderr("tovarine-cli: PATH does not exist ... " + shown + "\n");
            continue;
        }
        if (!exists) {
            removed = fail(std::move(exists).error());
        } else {
            removed = platform::remove_tree(*folder);
        }
        if (removed) {
            platform::print_stderr(shown + "\n");
        } else {
            platform::print_stderr("tovarine-cli error: " + shown + " - " + removed.error().message + "\n");
            code = 1;
        }
    }
    return code;
}

}  // namespace tov::config
