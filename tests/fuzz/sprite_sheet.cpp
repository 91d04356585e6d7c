// Sprite-sheet property lists, cut from a 64 x 32 demo texture.
#include "FuzzSupport.h"

#include "engine/base/RefCounted.h"
#include "engine/io/PropertyList.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    // Looked up once, after the first setUp has put the demo pack on the search path. A null
    // result stays for the whole run, and sheets are then parsed but not cut.
    static eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage("test/render/rect_red_64x32.png");
    const eng::Value v = eng::PropertyList::readBuffer(reinterpret_cast<const char*>(data), size);
    if (texture && v.getType() == eng::Value::Type::MAP) {
        eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
        cache->addSpriteFramesWithDictionary(v.asValueMap(), texture, "fuzz.plist");
        // Uses the same name as the add above, so one input's frames are not left for the next.
        cache->removeSpriteFramesFromFile("fuzz.plist");
    }
    eng::AutoreleasePool::instance().drain();
    return 0;
}
