/*
 * Asks the kernel for huge pages over a buffer's whole 2 MiB pages.
 */
#include "common/huge_pages.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace qv {

void advise_huge_pages(void* data, std::size_t size) {
    constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // The start rounds up and the end rounds down, so only whole 2 MiB pages get advice.
    const std::uintptr_t first = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const std::uintptr_t end = (start + size) & ~(HUGE_PAGE - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace qv
