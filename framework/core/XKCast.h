// dynamic_cast remembered per dynamic type. The layout reader, the saved properties and the
// timelines cast every node several times, and a cross-cast walks the whole class hierarchy,
// comparing type names as it goes; a remembered answer is one table probe.
//
// Sound because no node or mixin class inherits virtually: for one dynamic type, the cast either
// fails or moves the pointer by the same offset every time. A type seen while an object is being
// built or destroyed is that partial type, and gets that type's own answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>

template <class To, class From> To* xkCast(From* from) {
    if (!from) return nullptr;
    struct Entry {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool castable = false;
    };
    constexpr size_t kEntries = 64; // a power of two, far above the kinds one scene holds
    static thread_local Entry entries[kEntries];
    const std::type_info* type = &typeid(*from);
    const auto bits = reinterpret_cast<std::uintptr_t>(type);
    Entry& e = entries[((bits >> 3) ^ (bits >> 9)) & (kEntries - 1)];
    char* base = reinterpret_cast<char*>(from);
    if (e.type != type) {
        To* to = dynamic_cast<To*>(from);
        e.type = type;
        e.castable = to != nullptr;
        e.offset = to ? reinterpret_cast<char*>(to) - base : 0;
        return to;
    }
    return e.castable ? reinterpret_cast<To*>(base + e.offset) : nullptr;
}
