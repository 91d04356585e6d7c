// TMX maps, with the demo pack's tile map fixture folder for their tile set images.
#include "FuzzSupport.h"

#include "engine/base/RefCounted.h"
#include "engine/tilemap/TMXTiledMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    eng::TMXTiledMap::createWithXML(fuzz::text(data, size), "test/tilemap");
    eng::AutoreleasePool::instance().drain();
    return 0;
}
