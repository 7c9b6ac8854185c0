#include "platform/memory.hpp"

namespace tov::platform {

// Large pages on Windows need a privilege that an ordinary user's process
// lacks and memory taken for them from the start (VirtualAlloc with
// MEM_LARGE_PAGES); a buffer already allocated cannot be moved onto them,
// so the small pages stay.
void prefer_large_pages(void*, std::size_t) noexcept {}

}  // namespace tov::platform
