// BMFont text files (their pages named relative to the label fixture folder).
#include "FuzzSupport.h"

#include "engine/base/RefCounted.h"
#include "engine/text/BitmapFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    eng::BitmapFont::createFromText(fuzz::text(data, size), std::string(PEMMY_DEMO_ASSETS) + "/test/label/");
    eng::AutoreleasePool::instance().drain();
    return 0;
}
