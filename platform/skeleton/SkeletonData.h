// Setup data of a skeleton, as read from its JSON file: bones, slots, skins, events, animations.
// Shared (read-only) by every skeleton instance made from it.
#pragma once

#include "skeleton/Animation.h"
#include "skeleton/Attachment.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace skel {

struct BoneData {
    int index = 0;
    std::string name;
    BoneData* parent = nullptr; // always an earlier bone
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    bool inheritRotation = true, inheritScale = true;
};

enum class BlendMode { Normal, Additive, Multiply, Screen };

struct SlotData {
    int index = 0;
    std::string name;
    BoneData* bone = nullptr;
    Color color;
    std::string attachmentName; // setup attachment; empty for none
    BlendMode blendMode = BlendMode::Normal;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// Attachments by (slot index, attachment name), owned.
class Skin {
  public:
    explicit Skin(std::string name) : m_name(std::move(name)) {}
    const std::string& name() const { return m_name; }
    // Takes ownership; an attachment already stored under the key is replaced.
    void addAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> attachment);
    Attachment* getAttachment(int slotIndex, const std::string& name) const;
    // The name under which this skin stores `attachment` for the slot, or null.
    const std::string* findName(int slotIndex, const Attachment* attachment) const;
    const std::map<std::pair<int, std::string>, std::unique_ptr<Attachment>>& attachments() const {
        return m_attachments;
    }

  private:
    std::string m_name;
    std::map<std::pair<int, std::string>, std::unique_ptr<Attachment>> m_attachments;
};

class SkeletonData {
  public:
    std::string name, hash;
    float x = 0, y = 0, width = 0, height = 0; // bounds the editor recorded
    std::vector<std::unique_ptr<BoneData>> bones;
    std::vector<std::unique_ptr<SlotData>> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    Skin* defaultSkin = nullptr;
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<Animation>> animations;

    BoneData* findBone(const std::string& n) const;
    int findBoneIndex(const std::string& n) const;
    SlotData* findSlot(const std::string& n) const;
    int findSlotIndex(const std::string& n) const;
    Skin* findSkin(const std::string& n) const;
    EventData* findEvent(const std::string& n) const;
    Animation* findAnimation(const std::string& n) const;
};

} // namespace skel
