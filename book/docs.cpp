#include "book/docs.hpp"

#include "book/zip_reader.hpp"
#include "platform/files.hpp"
#include "platform/open_file.hpp"

namespace tov::book {

Result<void> install_docs(std::span<const unsigned char> archive, const std::string& folder) {
    // Every run starts from nothing, so files the user added are gone too;
    // a folder that is not there (or can't go) is no reason to stop here.
    // Only a folder is removed: a file of the user's in its place stays, and
    // the creation below then says why the book can't go there.
    (void)platform::remove_folder_tree(folder);

    auto made = platform::create_folder_all(folder);
    if (!made) return made;

    auto zip = zip::Archive::open(archive);
    if (!zip) return fail(std::move(zip).error());
    return zip::extract_all(*zip, folder);
}

std::string docs_start_document(const std::string& folder) {
    return platform::join_path(platform::join_path(folder, "docs"), "index.html");
}

Result<void> extract_and_open_docs(const std::string& folder) {
    auto installed = install_docs(embedded_docs_archive(), folder);
    if (!installed) return installed;
    return platform::open_with_default_application(docs_start_document(folder));
}

}  // namespace tov::book
