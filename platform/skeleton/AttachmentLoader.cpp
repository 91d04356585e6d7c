/*
 * Builds region and mesh attachments around a region looked up in the atlas by path. They keep a
 * plain pointer to a region the atlas owns, so the atlas must outlive them.
 */
#include "skeleton/AttachmentLoader.h"

namespace skel {

std::unique_ptr<RegionAttachment> AtlasAttachmentLoader::newRegionAttachment(Skin*, const std::string& name,
                                                                             const std::string& path,
                                                                             std::string& error) {
    AtlasRegion* region = m_atlas ? m_atlas->findRegion(path) : nullptr;
    // A loader without an atlas ends here too, with the same message.
    if (!region) {
        error = "region not found in atlas: " + path + " (region attachment: " + name + ")";
        return nullptr;
    }
    std::unique_ptr<RegionAttachment> a(new RegionAttachment(name));
    a->path = path;
    // This fills the uvs only: size and placement still hold their defaults, so updateOffset has
    // to run once they are set.
    a->setRegion(region);
    return a;
}

std::unique_ptr<MeshAttachment> AtlasAttachmentLoader::newMeshAttachment(Skin*, const std::string& name,
                                                                         const std::string& path, std::string& error) {
    AtlasRegion* region = m_atlas ? m_atlas->findRegion(path) : nullptr;
    if (!region) {
        error = "region not found in atlas: " + path + " (mesh attachment: " + name + ")";
        return nullptr;
    }
    std::unique_ptr<MeshAttachment> a(new MeshAttachment(name));
    a->path = path;
    a->region = region; // uvs follow once the reader has the mesh's own uvs
    return a;
}

} // namespace skel
