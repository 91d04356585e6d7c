// Generation-1 layouts: the build with its animations, and the preloader's scan.
#include "FuzzSupport.h"

#include "engine/base/RefCounted.h"
#include "framework/core/XKLayerJson1x.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKLayerJsonPreloadScan.h"
#include "skeleton/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    std::unique_ptr<skel::JsonDocument> doc = skel::JsonDocument::parse(reinterpret_cast<const char*>(data), size);
    // Text that does not parse ends here, since both the scan and the build start from the
    // document's root.
    if (!doc) return 0;
    PreloadJsonResourceInfo info;
    XKLayerJson1xPreloadScan::parseJsonPreloadRoot(&info, doc->root());
    {
        // The inner block destroys the RefPtr before the pool is drained, while the document it
        // was built from lives until the return.
        eng::RefPtr<XKLayerJson1x> layout(new XKLayerJson1x());
        layout->release();
        layout->initFromJson(doc->root(), "fuzz.json");
    }
    eng::AutoreleasePool::instance().drain();
    return 0;
}
