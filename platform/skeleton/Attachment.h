// Attachments: what a slot shows. Region (a quad), mesh (triangles, optionally weighted to several
// bones) and bounding box (a polygon for hit tests). Setup data, shared by every skeleton instance.
#pragma once

#include "skeleton/Atlas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace skel {

class Bone;
class Slot;

enum class AttachmentType { Region, Mesh, BoundingBox };

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
};

class Attachment {
  public:
    Attachment(std::string name, AttachmentType type) : m_name(std::move(name)), m_type(type) {}
    virtual ~Attachment() = default;
    const std::string& name() const { return m_name; }
    AttachmentType type() const { return m_type; }

  private:
    std::string m_name;
    AttachmentType m_type;
};

// Corner order everywhere: bottom-left, top-left, top-right, bottom-right.
class RegionAttachment : public Attachment {
  public:
    explicit RegionAttachment(std::string name) : Attachment(std::move(name), AttachmentType::Region) {}

    std::string path;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 32, height = 32; // in the bone, degrees
    Color color;
    AtlasRegion* region = nullptr;
    float offset[8] = {}; // corners in the bone's space (updateOffset)
    float uvs[8] = {};    // uvs[0], uvs[3]: the unrotated top-left u, v

    // Takes the region's texture coordinates and size data.
    void setRegion(AtlasRegion* r);
    // Recomputes the corners from the placement and the region's original size and offset.
    void updateOffset();
    // 8 floats: corners in skeleton space.
    void computeWorldVertices(const Bone& bone, float* out) const;
};

// Vertices either in one bone's space (unweighted: x, y per vertex) or weighted: per vertex the bone
// count n, then n times bone index; `weights` then holds x, y, weight per bone influence.
class VertexAttachment : public Attachment {
  public:
    using Attachment::Attachment;
    std::vector<int> bones;      // empty for unweighted
    std::vector<float> vertices; // unweighted: x, y; weighted: x, y, weight per influence
    int worldVerticesLength = 0; // 2 per vertex

    bool isWeighted() const { return !bones.empty(); }
    // Writes worldVerticesLength floats. `deform` (2 per vertex, or empty) moves unweighted vertices to
    // the given positions and offsets weighted ones in each bone's space.
    void computeWorldVertices(const Slot& slot, const std::vector<Bone*>& skeletonBones, float* out) const;
};

class MeshAttachment : public VertexAttachment {
  public:
    explicit MeshAttachment(std::string name) : VertexAttachment(std::move(name), AttachmentType::Mesh) {}
    std::string path;
    Color color;
    AtlasRegion* region = nullptr;
    std::vector<float> regionUVs; // 0..1 inside the original picture, v down
    std::vector<float> uvs;       // page coordinates (updateUVs)
    std::vector<uint16_t> triangles;
    int hullLength = 0;
    float width = 0, height = 0;
    // The linked mesh this one takes its vertices from, or null (deform keys of the parent apply when
    // `inheritDeform`).
    MeshAttachment* parentMesh = nullptr;
    bool inheritDeform = false;

    void setRegion(AtlasRegion* r) {
        region = r;
        updateUVs();
    }
    void updateUVs();
    bool appliesDeformOf(const Attachment* a) const {
        return a == this || (inheritDeform && parentMesh && a == parentMesh);
    }
};

class BoundingBoxAttachment : public VertexAttachment {
  public:
    explicit BoundingBoxAttachment(std::string name) : VertexAttachment(std::move(name), AttachmentType::BoundingBox) {}
};

} // namespace skel
