/*
 * Takes over a parsed skeleton with its atlas and fixes the order in which the two are destroyed.
 */
#include "framework/core/XKSkeletonData.h"

#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"

XKSkeletonData::XKSkeletonData(std::unique_ptr<skel::SkeletonData> skeletonData, std::unique_ptr<skel::Atlas> atlas)
    : m_skeletonData(std::move(skeletonData)), m_atlas(std::move(atlas)) {}

XKSkeletonData::~XKSkeletonData() {
    // Members would otherwise be destroyed in reverse order of declaration, atlas first, with
    // attachments still pointing into it.
    m_skeletonData.reset();
    m_atlas.reset();
}
