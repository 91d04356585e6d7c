// Particle files: the property list made into a particle system.
#include "FuzzSupport.h"

#include "engine/base/RefCounted.h"
#include "engine/io/PropertyList.h"
#include "engine/particles/ParticleSystemQuad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const eng::Value v = eng::PropertyList::readBuffer(reinterpret_cast<const char*>(data), size);
    // A list whose top value is an array or a plain scalar is skipped, because the particle system
    // is made from a map.
    if (v.getType() == eng::Value::Type::MAP)
        eng::ParticleSystemQuad::createWithDictionary(v.asValueMap(), "particles/");
    // Run for skipped inputs too.
    eng::AutoreleasePool::instance().drain();
    return 0;
}
