// Property lists, and every value they hold read as each type.
#include "FuzzSupport.h"

#include "engine/base/Value.h"
#include "engine/io/PropertyList.h"

namespace {
// Converts the value to each scalar type first, containers included, then walks down into maps and
// arrays.
void touch(const eng::Value& v, int depth) {
    (void)v.asInt();
    (void)v.asFloat();
    (void)v.asBool();
    (void)v.asString();
    // Bounds the recursion: with the root at 0, a container at depth 50 is still opened, but its
    // children at 51 are only converted.
    if (depth > 50) return;
    if (v.getType() == eng::Value::Type::MAP)
        for (const auto& entry : v.asValueMap())
            touch(entry.second, depth + 1);
    if (v.getType() == eng::Value::Type::VECTOR)
        for (const eng::Value& item : v.asValueVector())
            touch(item, depth + 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    touch(eng::PropertyList::readBuffer(reinterpret_cast<const char*>(data), size), 0);
    return 0;
}
