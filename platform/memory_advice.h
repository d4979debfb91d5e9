// Hints to the operating system about large buffers that the program is about to fill.
//
// Filling a fresh buffer of tens of megabytes (a firmware file's text, its decoded images)
// costs one page fault per 4 KiB page, which is most of the time such a read takes. Where the
// system offers large pages on request, asking for them turns thousands of faults into a few.
//
// Thread-safe: yes.
#pragma once

#include <cstddef>

namespace platform {

// Asks that the buffer at `data`, `bytes` long, be backed by large pages where the system
// offers them. Only a hint: it never fails, changes no contents, and does nothing for buffers
// too small to hold a large page.
void AdviseLargeBuffer(void* data, std::size_t bytes);

}  // namespace platform
