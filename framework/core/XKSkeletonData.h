// XKSkeletonData: one parsed skeleton (its setup data and the atlas it was read with), shared by
// every skeleton node that shows it.
//
// Made with reference count 1, which belongs to the skeleton data cache entry that stores it; each
// node built on it holds one more. Reference counts change on the engine thread only.
// Destruction disposes the skeleton data first (its attachments point into the atlas) and then
// the atlas, whose pages give back their textures.
#pragma once

#include "engine/base/RefCounted.h"

#include <memory>

namespace skel {
class Atlas;
class SkeletonData;
} // namespace skel

class XKSkeletonData : public eng::RefCounted {
  public:
    // Takes ownership of both; the atlas may be null for data that needs none.
    XKSkeletonData(std::unique_ptr<skel::SkeletonData> skeletonData, std::unique_ptr<skel::Atlas> atlas);
    ~XKSkeletonData() override;

    skel::SkeletonData* getSkeletonData() const { return m_skeletonData.get(); }
    skel::Atlas* getAtlas() const { return m_atlas.get(); }

  private:
    std::unique_ptr<skel::SkeletonData> m_skeletonData;
    std::unique_ptr<skel::Atlas> m_atlas;
};
