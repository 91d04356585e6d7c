/*
 * Poses a 2D skeleton: local bone values become world matrices, and slots choose the attachments
 * those matrices place. Construction builds bones and slots from the shared data, applies the
 * setup pose and computes the matrices once. After that, a change to a bone's local values or to
 * the skeleton's position or scale shows only after updateWorldTransform runs again, and getBounds
 * and worldToLocal read whatever that last run left. Attachment names are looked up in the current
 * skin first and then in the default skin, so the skin in force decides what a name resolves to.
 */
#include "skeleton/Skeleton.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace skel {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.f;
constexpr float kRadToDeg = 180.f / 3.14159265358979f;
} // namespace

// ---- Bone ------------------------------------------------------------------------------------

void Bone::setToSetupPose() {
    x = data.x;
    y = data.y;
    rotation = data.rotation;
    scaleX = data.scaleX;
    scaleY = data.scaleY;
    shearX = data.shearX;
    shearY = data.shearY;
}

// Reads the parent's finished world matrix, so the parent must be updated first. The columns (a,
// c) and (b, d) are the bone's x and y axes in world space.
void Bone::updateWorldTransform(const Skeleton& skeleton) {
    // Each axis has its own angle, so shear can tilt them apart. With rotation 90, scaleX 2 and no
    // shear, rx is 90 degrees, giving la = 0 and lc = 2: the x axis points along +y with length 2.
    const float rx = (rotation + shearX) * kDegToRad, ry = (rotation + 90 + shearY) * kDegToRad;
    const float la = std::cos(rx) * scaleX, lb = std::cos(ry) * scaleY;
    const float lc = std::sin(rx) * scaleX, ld = std::sin(ry) * scaleY;
    if (!parent) {
        // The skeleton's scale and position enter at a root bone and reach its descendants through
        // their parents' matrices.
        const float sx = skeleton.scaleX, sy = skeleton.scaleY;
        a = la * sx;
        b = lb * sx;
        c = lc * sy;
        d = ld * sy;
        worldX = x * sx + skeleton.x;
        worldY = y * sy + skeleton.y;
        return;
    }
    const float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    // The position takes the parent's full matrix whatever the inherit flags say; those affect
    // only the axes below.
    worldX = pa * x + pb * y + parent->worldX;
    worldY = pc * x + pd * y + parent->worldY;
    float ma = pa, mb = pb, mc = pc, md = pd; // the part of the parent's matrix this bone inherits
    if (!data.inheritRotation || !data.inheritScale) {
        float psx = std::sqrt(pa * pa + pc * pc), psy = std::sqrt(pb * pb + pd * pd);
        // A negative determinant means the parent is mirrored, and the sign is carried on the y
        // length. For a parent with a = 1, d = -1, psy is -1: inheriting only scale gives md = -1,
        // while inheriting only rotation divides the sign out and gives md = 1.
        if (pa * pd - pb * pc < 0) psy = -psy; // keep a mirror
        if (!data.inheritRotation && !data.inheritScale) {
            // With neither inherited, the skeleton's own scale still applies, so a flip of the
            // whole skeleton reaches this bone too.
            ma = skeleton.scaleX;
            mb = 0;
            mc = 0;
            md = skeleton.scaleY;
        } else if (!data.inheritRotation) {
            ma = psx;
            mb = 0;
            mc = 0;
            md = psy;
        } else {
            // Dividing each axis by its length leaves direction only. An axis scaled to zero has
            // no direction, so the unit axis stands in and no division by zero occurs.
            ma = psx != 0 ? pa / psx : 1;
            mc = psx != 0 ? pc / psx : 0;
            mb = psy != 0 ? pb / psy : 0;
            md = psy != 0 ? pd / psy : 1;
        }
    }
    a = ma * la + mb * lc;
    b = ma * lb + mb * ld;
    c = mc * la + md * lc;
    d = mc * lb + md * ld;
}

float Bone::worldRotationX() const { return std::atan2(c, a) * kRadToDeg; }
float Bone::worldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::worldScaleY() const { return std::sqrt(b * b + d * d); }

// Applies the inverse of the world matrix. With a = d = 2, b = c = 0 and worldX = 10, wx = 14
// gives dx = 4, det = 4 and lx = 4 * 2 / 4 = 2. A matrix collapsed to zero determinant has no
// inverse and yields 0, 0.
void Bone::worldToLocal(float wx, float wy, float& lx, float& ly) const {
    const float det = a * d - b * c;
    const float inv = det != 0 ? 1 / det : 0;
    const float dx = wx - worldX, dy = wy - worldY;
    lx = (dx * d - dy * b) * inv;
    ly = (dy * a - dx * c) * inv;
}

// ---- Slot ------------------------------------------------------------------------------------

void Slot::setAttachment(Attachment* a) {
    // Setting the attachment already shown keeps its deform; a different one drops it, since those
    // values were made for the old attachment.
    if (a == m_attachment) return;
    m_attachment = a;
    deform.clear();
}

// ---- Skeleton --------------------------------------------------------------------------------

Skeleton::Skeleton(const SkeletonData& data) : m_data(data) {
    m_bones.reserve(data.bones.size());
    for (auto& bd : data.bones) {
        // Indexes the bones built so far, so the data must list each parent before its children.
        // That same order lets updateWorldTransform finish in a single pass.
        Bone* parent = bd->parent ? m_bones[static_cast<size_t>(bd->parent->index)].get() : nullptr;
        m_bones.emplace_back(new Bone(*bd, parent));
        m_bonePtrs.push_back(m_bones.back().get());
    }
    for (auto& sd : data.slots) {
        m_slots.emplace_back(new Slot(*sd, *m_bones[static_cast<size_t>(sd->bone->index)]));
        m_slotPtrs.push_back(m_slots.back().get());
    }
    setToSetupPose();
    updateWorldTransform();
}

void Skeleton::updateWorldTransform() {
    for (Bone* b : m_bonePtrs)
        b->updateWorldTransform(*this);
}

void Skeleton::setBonesToSetupPose() {
    for (Bone* b : m_bonePtrs)
        b->setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    m_drawOrder = m_slotPtrs;
    for (size_t i = 0; i < m_slotPtrs.size(); ++i) {
        Slot& s = *m_slotPtrs[i];
        s.color = s.data.color;
        // Resolved through the current skin, so the result depends on the skin set beforehand; a
        // name found in no skin leaves the slot empty.
        s.setAttachment(s.data.attachmentName.empty() ? nullptr
                                                      : getAttachment(static_cast<int>(i), s.data.attachmentName));
        // Needed as well as setAttachment, which returns early and keeps the deform when the
        // attachment is unchanged.
        s.deform.clear();
    }
}

Bone* Skeleton::findBone(const std::string& name) const {
    int i = findBoneIndex(name);
    return i < 0 ? nullptr : m_bonePtrs[static_cast<size_t>(i)];
}
int Skeleton::findBoneIndex(const std::string& name) const { return m_data.findBoneIndex(name); }
Slot* Skeleton::findSlot(const std::string& name) const {
    int i = findSlotIndex(name);
    return i < 0 ? nullptr : m_slotPtrs[static_cast<size_t>(i)];
}
int Skeleton::findSlotIndex(const std::string& name) const { return m_data.findSlotIndex(name); }

// Swaps attachments by name and leaves a slot as it is when the new skin has no match. A null skin
// changes no slot, only later look-ups.
void Skeleton::setSkin(Skin* newSkin) {
    if (newSkin) {
        for (size_t i = 0; i < m_slotPtrs.size(); ++i) {
            Slot& slot = *m_slotPtrs[i];
            const int si = static_cast<int>(i);
            if (m_skin) {
                const Attachment* shown = slot.attachment();
                const std::string* name = shown ? m_skin->findName(si, shown) : nullptr;
                // Skips empty slots and those whose attachment did not come from the old skin,
                // such as one from the default skin.
                if (!name) continue;
                if (Attachment* a = newSkin->getAttachment(si, *name)) slot.setAttachment(a);
            } else if (!slot.data.attachmentName.empty()) {
                if (Attachment* a = newSkin->getAttachment(si, slot.data.attachmentName)) slot.setAttachment(a);
            }
        }
    }
    // Assigned last because the loop still needs the old skin to find names.
    m_skin = newSkin;
}

bool Skeleton::setSkin(const std::string& name) {
    if (name.empty()) {
        setSkin(static_cast<Skin*>(nullptr));
        return true;
    }
    Skin* s = m_data.findSkin(name);
    // An unknown name keeps the current skin, whereas an empty one clears it.
    if (!s) return false;
    setSkin(s);
    return true;
}

Attachment* Skeleton::getAttachment(int slotIndex, const std::string& name) const {
    if (name.empty()) return nullptr;
    if (m_skin)
        if (Attachment* a = m_skin->getAttachment(slotIndex, name)) return a;
    return m_data.defaultSkin ? m_data.defaultSkin->getAttachment(slotIndex, name) : nullptr;
}

Attachment* Skeleton::getAttachment(const std::string& slotName, const std::string& name) const {
    const int i = findSlotIndex(slotName);
    return i < 0 ? nullptr : getAttachment(i, name);
}

bool Skeleton::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    const int i = findSlotIndex(slotName);
    if (i < 0) return false;
    Slot& slot = *m_slotPtrs[static_cast<size_t>(i)];
    if (attachmentName.empty()) {
        slot.setAttachment(nullptr);
        return true;
    }
    Attachment* a = getAttachment(i, attachmentName);
    // A failed look-up leaves the slot's present attachment showing; only an empty name empties
    // the slot.
    if (!a) return false;
    slot.setAttachment(a);
    return true;
}

// Though const, this refills the shared m_scratch for each attachment, so calls on one skeleton
// must not overlap.
bool Skeleton::getBounds(float& bx, float& by, float& bw, float& bh) const {
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (const Slot* slot : m_drawOrder) {
        const Attachment* att = slot->attachment();
        if (!att) continue;
        int n = 0;
        if (att->type() == AttachmentType::Region) {
            m_scratch.resize(8);
            static_cast<const RegionAttachment*>(att)->computeWorldVertices(slot->bone, m_scratch.data());
            n = 8;
        } else if (att->type() == AttachmentType::Mesh) {
            const auto* mesh = static_cast<const MeshAttachment*>(att);
            n = mesh->worldVerticesLength;
            m_scratch.resize(static_cast<size_t>(n));
            mesh->computeWorldVertices(*slot, m_bonePtrs, m_scratch.data());
        }
        // Vertices are x, y pairs; n stays 0 for other attachment types, which therefore add
        // nothing.
        for (int i = 0; i + 1 < n; i += 2) {
            minX = std::min(minX, m_scratch[static_cast<size_t>(i)]);
            maxX = std::max(maxX, m_scratch[static_cast<size_t>(i)]);
            minY = std::min(minY, m_scratch[static_cast<size_t>(i) + 1]);
            maxY = std::max(maxY, m_scratch[static_cast<size_t>(i) + 1]);
        }
    }
    // Still inverted only if no vertex was taken in; a single point gives equal limits and counts
    // as bounds of zero size.
    if (minX > maxX) {
        bx = by = bw = bh = 0;
        return false;
    }
    bx = minX;
    by = minY;
    bw = maxX - minX;
    bh = maxY - minY;
    return true;
}

} // namespace skel
