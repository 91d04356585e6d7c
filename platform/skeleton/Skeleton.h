// A skeleton instance: the current pose of bones and slots on shared setup data.
//
// World transform of a bone (y up, degrees counter-clockwise): the local matrix is
//   [cos(r + shx) * sx, cos(r + 90 + shy) * sy; sin(r + shx) * sx, sin(r + 90 + shy) * sy]
// and world = parent * local; the root bone uses the skeleton's position and scale (a negative scale
// mirrors). A bone that does not inherit rotation (or scale) takes only the parent's scale (or
// rotation) into its matrix; its position always follows the parent.
#pragma once

#include "skeleton/Attachment.h"
#include "skeleton/SkeletonData.h"

#include <memory>
#include <string>
#include <vector>

namespace skel {

class Skeleton;

class Bone {
  public:
    Bone(const BoneData& data, Bone* parent) : data(data), parent(parent) { setToSetupPose(); }
    const BoneData& data;
    Bone* parent;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0; // local pose
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;                         // world matrix

    void setToSetupPose();
    void updateWorldTransform(const Skeleton& skeleton);
    float worldRotationX() const; // degrees
    float worldScaleX() const;
    float worldScaleY() const;
    // Skeleton-space point of a bone-space point, and back.
    void localToWorld(float lx, float ly, float& wx, float& wy) const {
        wx = a * lx + b * ly + worldX;
        wy = c * lx + d * ly + worldY;
    }
    void worldToLocal(float wx, float wy, float& lx, float& ly) const;
};

class Slot {
  public:
    Slot(const SlotData& data, Bone& bone) : data(data), bone(bone) {}
    const SlotData& data;
    Bone& bone;
    Color color;
    std::vector<float> deform; // vertices set by a deform timeline; cleared when the attachment changes

    Attachment* attachment() const { return m_attachment; }
    // Also clears the deform vertices when the attachment changes.
    void setAttachment(Attachment* a);

  private:
    Attachment* m_attachment = nullptr;
};

class Skeleton {
  public:
    // The data must outlive the skeleton.
    explicit Skeleton(const SkeletonData& data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& data() const { return m_data; }
    const std::vector<Bone*>& bones() const { return m_bonePtrs; }
    const std::vector<Slot*>& slots() const { return m_slotPtrs; }
    std::vector<Slot*>& drawOrder() { return m_drawOrder; }
    const std::vector<Slot*>& drawOrder() const { return m_drawOrder; }
    Bone* rootBone() const { return m_bonePtrs.empty() ? nullptr : m_bonePtrs[0]; }

    float x = 0, y = 0, scaleX = 1, scaleY = 1;
    Color color;

    void updateWorldTransform();
    void setToSetupPose() {
        setBonesToSetupPose();
        setSlotsToSetupPose();
    }
    void setBonesToSetupPose();
    // Colours, setup attachments (from the current skin, then the default skin) and draw order.
    void setSlotsToSetupPose();

    Bone* findBone(const std::string& name) const;
    int findBoneIndex(const std::string& name) const;
    Slot* findSlot(const std::string& name) const;
    int findSlotIndex(const std::string& name) const;

    Skin* skin() const { return m_skin; }
    // Null removes the skin. With a skin already set, every slot that shows an attachment of the old
    // skin takes the new skin's attachment of the same name (or keeps its own when the new skin has
    // none); without one, every slot takes the new skin's attachment for its setup name, if any.
    void setSkin(Skin* skin);
    // False (and nothing changes) for an unknown skin name; an empty name removes the skin.
    bool setSkin(const std::string& name);
    // From the current skin, else the default skin; null when neither has it.
    Attachment* getAttachment(int slotIndex, const std::string& name) const;
    Attachment* getAttachment(const std::string& slotName, const std::string& name) const;
    // An empty attachment name shows nothing. False for an unknown slot or attachment.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);

    // Axis-aligned box of the region and mesh attachments of the current pose (skeleton space, after
    // updateWorldTransform). False, and a zero box, when nothing is shown.
    bool getBounds(float& x, float& y, float& width, float& height) const;

  private:
    const SkeletonData& m_data;
    std::vector<std::unique_ptr<Bone>> m_bones;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::vector<Bone*> m_bonePtrs;
    std::vector<Slot*> m_slotPtrs;
    std::vector<Slot*> m_drawOrder;
    Skin* m_skin = nullptr;
    mutable std::vector<float> m_scratch;
};

} // namespace skel
