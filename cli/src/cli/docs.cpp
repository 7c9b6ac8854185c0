/*
 * Replaces a folder with the contents of a zip archive held in memory, and names the page to open
 * in it.
 */
#include "cli/src/cli/docs.hpp"

#include <system_error>

#include "cli/src/cli/zip_reader.hpp"
#include "platform/open_file.hpp"
#include "platform/platform.hpp"

namespace tov::cli {

Result<void> install_docs(std::span<const unsigned char> archive, const std::filesystem::path& folder) {
    // Every run starts from nothing, so files the user added are gone too.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail(Error(platform::os_error_text(ec.value())));

    // Opened only after the removal above, so an archive that cannot be read costs the old
    // contents too.
    auto zip = zip::Archive::open(archive);
    if (!zip) return fail(std::move(zip).error());
    return zip::extract_all(*zip, folder);
}

std::filesystem::path docs_start_document(const std::filesystem::path& folder) {
    return folder / "docs" / "index.html";
}

}  // namespace tov::cli
