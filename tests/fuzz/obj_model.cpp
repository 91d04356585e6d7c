// Wavefront OBJ models.
#include "FuzzSupport.h"

#include "engine/base/RefCounted.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/ObjModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    eng::RefVector<eng::Mesh> meshes;
    eng::loadObjModel(fuzz::writeInput(data, size, "model.obj"), meshes);
    // Drained on each input so autoreleased objects do not pile up over a run; the mesh list
    // itself lasts until the return.
    eng::AutoreleasePool::instance().drain();
    return 0;
}
