// The built-in HTML book: the archive linked into the program, its
// extraction into the documentation folder, and opening its start document.
#pragma once

#include <span>
#include <string>

#include "support/result.hpp"

namespace tov::book {

// The zip archive of the book, packed from docs/ at build time. Every entry
// lies under "docs/"; the start document is "docs/index.html".
std::span<const unsigned char> embedded_docs_archive();

// Rebuilds the folder from the archive: removes it with everything in it
// (any failure of the removal is ignored), creates it with its missing
// parents and extracts every entry into it. The first failure is returned.
Result<void> install_docs(std::span<const unsigned char> archive, const std::string& folder);

// {folder}/docs/index.html (with the system's separator): the archive's own
// "docs" folder holds the book.
std::string docs_start_document(const std::string& folder);

// The `--docs` action: installs the built-in book into the documentation
// folder the caller found and opens its start document with the default
// application. Prints nothing; the caller reports a failure in the error
// line "Could not create docs: {message}" with the error's message (not its
// causes) and exit code 1.
Result<void> extract_and_open_docs(const std::string& folder);

}  // namespace tov::book
