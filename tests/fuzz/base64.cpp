// Base64 text, as tile layers carry it.
#include "FuzzSupport.h"

#include "engine/io/Base64.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    eng::base64Decode(fuzz::text(data, size), out);
    return 0;
}
