/*
 * Implements the name lookups of the setup data and the attachment store of a skin. Lists are
 * searched linearly and the first match wins, so a later duplicate name is unreachable by name; a
 * miss gives null, or -1 where an index is asked for.
 */
#include "skeleton/SkeletonData.h"

namespace skel {

void Skin::addAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> attachment) {
    // Assigning to the map entry destroys an attachment already held under the key, so raw
    // pointers to it end here.
    m_attachments[{slotIndex, name}] = std::move(attachment);
}

Attachment* Skin::getAttachment(int slotIndex, const std::string& name) const {
    auto it = m_attachments.find({slotIndex, name});
    return it == m_attachments.end() ? nullptr : it->second.get();
}

const std::string* Skin::findName(int slotIndex, const Attachment* attachment) const {
    // Keys sort by slot, then name, and the empty string sorts first, so this lands on the slot's
    // first entry.
    for (auto it = m_attachments.lower_bound({slotIndex, std::string()});
         it != m_attachments.end() && it->first.first == slotIndex; ++it)
        if (it->second.get() == attachment) return &it->first.second;
    return nullptr;
}

template <class T> static T* findByName(const std::vector<std::unique_ptr<T>>& v, const std::string& n) {
    for (auto& p : v)
        if (p->name == n) return p.get();
    return nullptr;
}

BoneData* SkeletonData::findBone(const std::string& n) const { return findByName(bones, n); }
int SkeletonData::findBoneIndex(const std::string& n) const {
    BoneData* b = findBone(n);
    return b ? b->index : -1;
}
SlotData* SkeletonData::findSlot(const std::string& n) const { return findByName(slots, n); }
int SkeletonData::findSlotIndex(const std::string& n) const {
    SlotData* s = findSlot(n);
    return s ? s->index : -1;
}
EventData* SkeletonData::findEvent(const std::string& n) const { return findByName(events, n); }

Skin* SkeletonData::findSkin(const std::string& n) const {
    for (auto& s : skins)
        if (s->name() == n) return s.get();
    return nullptr;
}

Animation* SkeletonData::findAnimation(const std::string& n) const {
    for (auto& a : animations)
        if (a->name() == n) return a.get();
    return nullptr;
}

} // namespace skel
