// Encoded images (PNG seeds; the decoder picks the format by content).
#include "FuzzSupport.h"

#include "engine/base/RefCounted.h"
#include "engine/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    eng::RefPtr<eng::Image> image(new eng::Image());
    image->release();
    image->initWithImageData(data, size);
    return 0;
}
