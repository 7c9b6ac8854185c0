/*
 * Carries out the actions that need only the program's own data and its folders, writing to the
 * Output they are given and returning the exit code. A step that fails stops the version of events
 * there: the error goes through report, whose result is returned at once. Deletion differs, as it
 * goes on to the second folder after a failed removal and remembers the failure in its code.
 */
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

// Writes the error as an internal failure and passes on the exit code, so that an action can
// report and return in one statement.
int report(Output& output, const Error& error) { return write_failure(output, internal_failure(error)); }

void write_path_line(Output& output, std::string_view path) {
    // A path may hold bytes that are not UTF-8, so it is converted for display only.
    std::string line = text::utf8_lossy(path);
    line += '\n';
    output.err(line);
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

int run_version_action(Output& output) {
    output.err(version_text());
    return 0;
}

int run_path_action(Output& output) {
    auto config = fs_get_config_base_folder();
    if (!config) return report(output, config.error());
    write_path_line(output, *config);
    // Looked up after the configuration line is written, so that line still appears when this
    // lookup fails.
    auto data = fs_get_data_base_folder();
    if (!data) return report(output, data.error());
    write_path_line(output, *data);
    return 0;
}

int run_reset_config_action(Output& output) {
    auto path = config_file_path();
    if (!path) return report(output, path.error());
    // The folder has to exist before the template can be written into it.
    if (auto made = fs_create_config_folder(); !made) return report(output, made.error());
    if (auto written = fs_write_config_template(*path); !written) return report(output, written.error());
    return 0;
}

int run_delete_action(Output& output) {
    // Both folders are found before anything is removed.
    auto config = fs_get_config_base_folder();
    if (!config) return report(output, config.error());
    auto data = fs_get_data_base_folder();
    if (!data) return report(output, data.error());

    int code = 0;
    for (const std::string* folder : {&config.value(), &data.value()}) {
        std::string shown = text::utf8_lossy(*folder);
        // Only a folder that is not there counts as missing; a failure to
        // look is reported like a failed removal.
        auto exists = platform::path_exists(*folder);
        Result<void> removed;
        // A missing folder is named and skipped without changing the exit code, so deleting twice
        // still ends with 0.
        if (exists && !*exists) {
            output.err("tovarine-cli: PATH does not exist ... " + shown + "\n");
            continue;
        }
        if (!exists) {
            // The lookup error takes the place of a removal error, so both share the reporting
            // below and nothing is removed.
            removed = fail(std::move(exists).error());
        } else {
            removed = platform::remove_tree(*folder);
        }
        if (removed) {
            output.err(shown + "\n");
        } else {
            write_error_line(output, shown + " - " + removed.error().message);
            // Stays 1 even if the other folder is then removed.
            code = 1;
        }
    }
    return code;
}

}  // namespace tov::config
