// Reading Wavefront OBJ models (with their MTL materials) into meshes, through tinyobjloader.
//
// One mesh per object or group of the file, named after it, holding its faces as triangles.
// Files are read through FileUtils; material libraries and their diffuse texture maps are taken
// relative to the model's folder. A material's diffuse colour becomes the mesh colour and its
// diffuse map the mesh texture (when it loads). Lines and points are left out.
#pragma once

#include "engine/base/RefCounted.h"
#include "engine/scene3d/Mesh.h"

#include <string>

namespace eng {

// Appends the model's meshes to `out`. False, with a log line, when the file is missing, does not
// parse, names vertices or texture coordinates it does not have, or has no faces at all.
bool loadObjModel(const std::string& file, RefVector<Mesh>& out);

} // namespace eng
