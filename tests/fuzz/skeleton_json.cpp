// Skeleton files, read against the demo pack's fixture atlas.
#include "FuzzSupport.h"

#include "engine/io/FileUtils.h"
#include "skeleton/Atlas.h"
#include "skeleton/SkeletonJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    // Static, so the atlas is read on the first input only and outlives each reader given its raw
    // pointer. A failed load is kept too, making every later input return early.
    static std::unique_ptr<skel::Atlas> atlas =
        skel::Atlas::createFromFile(std::string(PEMMY_DEMO_ASSETS) + "/game/skeleton/fixture/gingerbread.atlas");
    if (!atlas) return 0;
    skel::SkeletonJson json(atlas.get());
    json.readSkeletonData(reinterpret_cast<const char*>(data), size);
    return 0;
}
