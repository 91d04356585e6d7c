/*
 * Turns setup data and atlas regions into page texture coordinates and vertex positions in
 * skeleton space. For a quad, setRegion and updateOffset prepare the uvs and bone-space corners
 * ahead, and computeWorldVertices only runs those corners through the bone. setRegion leaves the
 * corners as they were, so updateOffset has to follow it and each change of placement. Weighted
 * and unweighted vertices skip that stage and go straight to skeleton space, with the slot's
 * deform mixed in.
 */
#include "skeleton/Attachment.h"

#include "skeleton/Skeleton.h"

#include <cmath>

namespace skel {

void RegionAttachment::setRegion(AtlasRegion* r) {
    region = r;
    if (!r) return;
    // A clockwise turn carries the picture's bottom-left corner to the top-left of the stored
    // rectangle, so (u, v) comes first here.
    if (r->rotate) {
        uvs[0] = r->u;
        uvs[1] = r->v; // bottom-left
        uvs[2] = r->u2;
        uvs[3] = r->v; // top-left
        uvs[4] = r->u2;
        uvs[5] = r->v2; // top-right
        uvs[6] = r->u;
        uvs[7] = r->v2; // bottom-right
    } else {
        uvs[0] = r->u;
        uvs[1] = r->v2;
        uvs[2] = r->u;
        uvs[3] = r->v;
        uvs[4] = r->u2;
        uvs[5] = r->v;
        uvs[6] = r->u2;
        uvs[7] = r->v2;
    }
}

void RegionAttachment::updateOffset() {
    float regionW = width, regionH = height, origW = width, origH = height, offX = 0, offY = 0;
    if (region) {
        regionW = static_cast<float>(region->width);
        regionH = static_cast<float>(region->height);
        // An original size of zero falls back to the packed size, as if nothing had been trimmed.
        origW = region->originalWidth ? static_cast<float>(region->originalWidth) : regionW;
        origH = region->originalHeight ? static_cast<float>(region->originalHeight) : regionH;
        offX = static_cast<float>(region->offsetX);
        offY = static_cast<float>(region->offsetY);
    }
    // Scale from original-picture pixels to attachment units; a negative original size mirrors.
    const float rsx = origW != 0 ? width / origW * scaleX : scaleX;
    const float rsy = origH != 0 ? height / origH * scaleY : scaleY;
    // The original picture is centred on the origin and the packed part shifted inside it: width
    // 100, original 200, offset 50, packed 100 at scale 1 give rsx 0.5, lx -25, lx2 25.
    const float lx = -width / 2 * scaleX + offX * rsx;
    // Mirrored case: height 100, original and offset -100, packed 100 give rsy -1, ly 50, ly2 -50.
    const float ly = -height / 2 * scaleY + offY * rsy;
    const float lx2 = lx + regionW * rsx;
    const float ly2 = ly + regionH * rsy;
    const float rad = rotation * 3.14159265358979f / 180.f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const float corners[8] = {lx, ly, lx, ly2, lx2, ly2, lx2, ly};
    for (int i = 0; i < 8; i += 2) {
        offset[i] = x + corners[i] * cs - corners[i + 1] * sn;
        offset[i + 1] = y + corners[i] * sn + corners[i + 1] * cs;
    }
}

void RegionAttachment::computeWorldVertices(const Bone& bone, float* out) const {
    for (int i = 0; i < 8; i += 2)
        bone.localToWorld(offset[i], offset[i + 1], out[i], out[i + 1]);
}

void VertexAttachment::computeWorldVertices(const Slot& slot, const std::vector<Bone*>& skeletonBones,
                                            float* out) const {
    const std::vector<float>& deform = slot.deform;
    // A deform of another length is ignored and the setup vertices are used.
    const bool useDeform = static_cast<int>(deform.size()) == worldVerticesLength;
    if (!isWeighted()) {
        const float* src = useDeform ? deform.data() : vertices.data();
        const int n = std::min(worldVerticesLength, static_cast<int>(useDeform ? deform.size() : vertices.size()));
        for (int i = 0; i + 1 < n; i += 2)
            slot.bone.localToWorld(src[i], src[i + 1], out[i], out[i + 1]);
        return;
    }
    // b walks the bone list and w the influences: bones {2, 0, 3, 1, 0} is one vertex on bones 0
    // and 3 (six floats), then one on bone 0 (three).
    size_t b = 0, w = 0;
    const size_t boneCount = skeletonBones.size();
    for (int v = 0; v + 1 < worldVerticesLength; v += 2) {
        float wx = 0, wy = 0;
        int n = b < bones.size() ? bones[b++] : 0;
        for (; n > 0 && b < bones.size() && w + 2 < vertices.size() + 0; --n, w += 3) {
            const int bi = bones[b++];
            // The loop step still moves w on, so later influences stay aligned; the skipped weight
            // is not shared out.
            if (bi < 0 || static_cast<size_t>(bi) >= boneCount) continue;
            const Bone& bone = *skeletonBones[static_cast<size_t>(bi)];
            float vx = vertices[w], vy = vertices[w + 1];
            const float weight = vertices[w + 2];
            if (useDeform) {
                vx += deform[static_cast<size_t>(v)];
                vy += deform[static_cast<size_t>(v) + 1];
            }
            float px, py;
            bone.localToWorld(vx, vy, px, py);
            wx += px * weight;
            wy += py * weight;
        }
        out[v] = wx;
        out[v + 1] = wy;
    }
}

void MeshAttachment::updateUVs() {
    uvs.resize(regionUVs.size());
    if (!region) {
        uvs = regionUVs;
        return;
    }
    const float u = region->u, v = region->v, du = region->u2 - region->u, dv = region->v2 - region->v;
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        const float ru = regionUVs[i], rv = regionUVs[i + 1];
        // Bottom-left (ru 0, rv 1) lands on (u, v), matching the rotated quad.
        if (region->rotate) { // stored turned 90 degrees clockwise
            uvs[i] = u + (1 - rv) * du;
            uvs[i + 1] = v + ru * dv;
        } else {
            uvs[i] = u + ru * du;
            uvs[i + 1] = v + rv * dv;
        }
    }
}

} // namespace skel
