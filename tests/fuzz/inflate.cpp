// zlib and gzip streams.
#include "FuzzSupport.h"

#include "engine/io/Inflate.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    // The last argument works out as 16 x 1,048,576 = 16,777,216, computed in size_t.
    eng::inflateBytes(data, size, out, size_t(16) << 20);
    return 0;
}
