// Large buffers ask for huge pages before they are first written: a buffer
// of megabytes otherwise takes a page fault every 4 KiB, and where memory is
// handed to the machine on first touch (as on the virtual machines the
// program runs on) those faults cost more than the writing itself.
#pragma once

#include <cstddef>

namespace qv {

// Advises huge pages for the whole 2 MiB pages inside [data, data + size);
// a smaller buffer is left alone. Advice only: nothing fails.
void advise_huge_pages(void* data, std::size_t size);

}  // namespace qv
