// A hint that memory is about to be read. Loops over nodes and render commands, which lie
// scattered on the heap, ask for the next one while they work on the current one.
#pragma once

namespace eng {

inline void prefetchForRead(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p, 0, 3);
#else
    static_cast<void>(p);
#endif
}

} // namespace eng
