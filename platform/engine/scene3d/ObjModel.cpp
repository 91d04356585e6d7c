/*
 * Turns OBJ text into meshes that can be drawn without an index buffer. The file is read whole and
 * parsed, with material libraries fetched by a callback during the parse; then each shape's
 * indices are expanded into full vertices and its material is applied. Finished meshes wait in a
 * local list and reach the caller only after every shape has passed, so a failed load leaves the
 * caller's list as it was.
 */
#include "engine/scene3d/ObjModel.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/TextureCache.h"

#include <tiny_obj_loader.h>

#include <map>
#include <sstream>

namespace eng {

namespace {

// 4 << 20 is 4,194,304 expanded vertices for the whole file, about 80 MiB at 20 bytes each.
constexpr size_t kMaxVertices = size_t(4) << 20; // a sanity bound, far above any model here

std::string folderOfFile(const std::string& file) {
    // The slash is kept so that names can be appended directly: "models/car.obj" gives "models/",
    // and a bare file name gives an empty folder.
    const size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// Material libraries come through FileUtils (search paths), relative to the model's folder.
class PackMaterialReader : public tinyobj::MaterialReader {
  public:
    explicit PackMaterialReader(std::string dir) : m_dir(std::move(dir)) {}
    bool operator()(const std::string& matId, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* matMap, std::string* warn, std::string* err) override {
        std::string text;
        if (!FileUtils::getInstance()->readFile(m_dir + matId, text)) {
            if (warn) *warn += "material library " + matId + " not found\n";
            // Not fatal: tinyobjloader notes a warning and goes on, so the geometry still loads
            // without these materials.
            return false;
        }
        std::istringstream in(text);
        tinyobj::LoadMtl(matMap, materials, &in, warn, err);
        return true;
    }

  private:
    std::string m_dir;
};

} // namespace

bool loadObjModel(const std::string& file, RefVector<Mesh>& out) {
    std::string text;
    if (file.empty() || !FileUtils::getInstance()->readFile(file, text)) {
        logPrint(LogPriority::Warn, "engine", "3D model %s: file not found", file.c_str());
        return false;
    }
    const std::string dir = folderOfFile(file);
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    std::istringstream in(text);
    PackMaterialReader materialReader(dir);
    // The true asks for triangulation, so a quad arrives as two triangles with six indices. The
    // false keeps the parser from filling in default vertex colours, which are not read here.
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &in, &materialReader, true, false)) {
        logPrint(LogPriority::Warn, "engine", "3D model %s: %s", file.c_str(),
                 err.empty() ? "does not parse" : err.c_str());
        return false;
    }
    if (!warn.empty()) logPrint(LogPriority::Debug, "engine", "3D model %s: %s", file.c_str(), warn.c_str());

    // Both arrays are flat floats, three per position and two per texture coordinate; the
    // divisions give the counts that indices are checked against.
    const size_t positions = attrib.vertices.size() / 3, texcoords = attrib.texcoords.size() / 2;
    size_t total = 0;
    RefVector<Mesh> meshes;
    for (const tinyobj::shape_t& shape : shapes) {
        const std::vector<tinyobj::index_t>& idx = shape.mesh.indices;
        // Shapes holding only lines or points have no mesh indices.
        if (idx.empty()) continue;
        if (idx.size() % 3 != 0) {
            logPrint(LogPriority::Warn, "engine", "3D model %s: mesh %s is not made of triangles", file.c_str(),
                     shape.name.c_str());
            return false;
        }
        // Summed over all shapes and checked before the reserve below, so an oversized model is
        // refused before its vertices are expanded.
        total += idx.size();
        if (total > kMaxVertices) {
            logPrint(LogPriority::Warn, "engine", "3D model %s: more than %zu vertices", file.c_str(), kMaxVertices);
            return false;
        }
        std::vector<Mesh::Vertex> vertices;
        vertices.reserve(idx.size());
        for (const tinyobj::index_t& i : idx) {
            // Indices come from the file and are checked before use. With 8 positions, 0 to 7
            // pass. A texture index of -1 means the corner has none and is accepted; anything
            // lower is refused.
            if (i.vertex_index < 0 || size_t(i.vertex_index) >= positions ||
                (i.texcoord_index >= 0 && size_t(i.texcoord_index) >= texcoords) || i.texcoord_index < -1) {
                logPrint(LogPriority::Warn, "engine", "3D model %s: mesh %s names a vertex it does not have",
                         file.c_str(), shape.name.c_str());
                return false;
            }
            // Zeroed, so a corner without a texture coordinate gets u = v = 0.
            Mesh::Vertex v{};
            const size_t p = size_t(i.vertex_index) * 3;
            v.x = attrib.vertices[p];
            v.y = attrib.vertices[p + 1];
            v.z = attrib.vertices[p + 2];
            if (i.texcoord_index >= 0) {
                const size_t t = size_t(i.texcoord_index) * 2;
                v.u = attrib.texcoords[t];
                v.v = 1 - attrib.texcoords[t + 1]; // OBJ counts v from the image's bottom
            }
            vertices.push_back(v);
        }
        Mesh* mesh = Mesh::create(shape.name, std::move(vertices));
        if (!mesh) continue;
        // Material ids are per face, but a mesh has one colour and one texture, so the first face
        // decides for the whole shape.
        const int matId = shape.mesh.material_ids.empty() ? -1 : shape.mesh.material_ids.front();
        if (matId >= 0 && size_t(matId) < materials.size()) {
            const tinyobj::material_t& mat = materials[size_t(matId)];
            // The reader fills a missing Kd with black; with a texture map that would hide the map.
            const bool noKd = mat.diffuse[0] == 0 && mat.diffuse[1] == 0 && mat.diffuse[2] == 0;
            // Black without a map is kept as real black. When the colour is skipped, the
            // material's dissolve is skipped with it and the mesh keeps its default colour.
            if (!(noKd && !mat.diffuse_texname.empty()))
                mesh->setColor(Rgba8(RgbaF(mat.diffuse[0], mat.diffuse[1], mat.diffuse[2], mat.dissolve)));
            if (!mat.diffuse_texname.empty()) {
                if (Texture2D* tex = TextureCache::getInstance()->addImage(dir + mat.diffuse_texname))
                    mesh->setTexture(tex);
            }
        }
        meshes.pushBack(mesh);
    }
    if (meshes.empty()) {
        logPrint(LogPriority::Warn, "engine", "3D model %s: no faces", file.c_str());
        return false;
    }
    for (Mesh* m : meshes)
        out.pushBack(m);
    return true;
}

} // namespace eng
