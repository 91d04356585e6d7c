// Texture atlases of the skeleton runtime.
#include "FuzzSupport.h"

#include "skeleton/Atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    skel::Atlas::createFromText(reinterpret_cast<const char*>(data), size, "");
    return 0;
}
