#include "platform/memory.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace tov::platform {

void prefer_large_pages(void* data, std::size_t size) noexcept {
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (begin + size) & ~(kLargePage - 1);
    if (last <= first) return;
#ifdef MADV_HUGEPAGE
    // Only a hint: where the system refuses it, the small pages stay.
    (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace tov::platform
