// Inside platform/, Windows only: the program's UTF-8 texts and the
// system's UTF-16 ones. What the system gives that is not Unicode (an
// unpaired surrogate) is carried as UTF-8 would encode it (WTF-8), so that it
// comes back unchanged when it is handed to the system again.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "support/result.hpp"

namespace tov::platform {

// UTF-16 to UTF-8; an unpaired surrogate becomes its 3-byte form.
std::string narrow(std::wstring_view text);

// UTF-8 (with the 3-byte forms of surrogates, as narrow makes them) to
// UTF-16. Bytes that are not UTF-8 become U+FFFD, one for each maximal part
// of a sequence that could have been valid.
std::wstring widen(std::string_view text);

// The same for text that is shown: a surrogate's 3-byte form is no UTF-8
// either, and shows as U+FFFD.
std::wstring widen_for_display(std::string_view text);

// A path for the file functions: widened, and in the "\\?\" form when it is
// an absolute path too long for the plain one (as the system resolves it,
// "/" and "." and ".." taken into account). A NUL in the path would cut it
// short: such a path fails as an invalid name.
Result<std::wstring> wide_path(std::string_view path);

// The absolute form of the path as the system resolves it ("/" and "." and
// ".." taken into account); empty when the system can't give it.
std::wstring full_path_of(const std::wstring& path);

// The system's error text of the code, as os_error_text writes it.
Failure<Error> system_failure(DWORD code);

}  // namespace tov::platform
