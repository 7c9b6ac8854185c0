// Hints to the system about how the program uses its memory.
#pragma once

#include <cstddef>

namespace tov::platform {

// Asks the system to back the aligned 2 MiB stretches that lie wholly inside
// [data, data + size) with large pages. A buffer of many MiB that is written
// once from end to end then costs one page fault per 2 MiB rather than one per
// 4 KiB, both while it fills and when the process ends. No memory is taken by
// the call itself, and nothing changes on systems without such pages.
void prefer_large_pages(void* data, std::size_t size) noexcept;

}  // namespace tov::platform
