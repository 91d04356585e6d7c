// Generation-2 layouts: the build with its timeline, and the preloader's scan.
#include "FuzzSupport.h"

#include "engine/base/RefCounted.h"
#include "framework/core/XKLayerJson2x.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKLayerJsonPreloadScan.h"
#include "skeleton/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    std::unique_ptr<skel::JsonDocument> doc = skel::JsonDocument::parse(reinterpret_cast<const char*>(data), size);
    // Without a document there is no root to hand to the scan or the build, so the input is done.
    if (!doc) return 0;
    PreloadJsonResourceInfo info;
    XKLayerJson2xPreloadScan::parseJsonPreloadRoot(&info, doc->root());
    {
        // Scoped so that the RefPtr lets go of the layout first, then the pool drains, and the
        // document goes last, at the return.
        eng::RefPtr<XKLayerJson2x> layout(new XKLayerJson2x());
        layout->release();
        layout->initFromJson(doc->root(), "fuzz.json");
    }
    eng::AutoreleasePool::instance().drain();
    return 0;
}
