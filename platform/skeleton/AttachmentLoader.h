// Makes attachments for the skeleton reader. The atlas loader finds each region and mesh picture in
// an atlas by the attachment's path (its name when no path is given).
#pragma once

#include "skeleton/Atlas.h"
#include "skeleton/Attachment.h"

#include <memory>
#include <string>

namespace skel {

class Skin;

class AttachmentLoader {
  public:
    virtual ~AttachmentLoader() = default;
    // Null with `error` set when the attachment cannot be made.
    virtual std::unique_ptr<RegionAttachment> newRegionAttachment(Skin* skin, const std::string& name,
                                                                  const std::string& path, std::string& error) = 0;
    virtual std::unique_ptr<MeshAttachment> newMeshAttachment(Skin* skin, const std::string& name,
                                                              const std::string& path, std::string& error) = 0;
    virtual std::unique_ptr<BoundingBoxAttachment> newBoundingBoxAttachment(Skin* skin, const std::string& name,
                                                                            std::string& error) {
        return std::unique_ptr<BoundingBoxAttachment>(new BoundingBoxAttachment(name));
    }
};

class AtlasAttachmentLoader : public AttachmentLoader {
  public:
    explicit AtlasAttachmentLoader(const Atlas* atlas) : m_atlas(atlas) {}
    std::unique_ptr<RegionAttachment> newRegionAttachment(Skin* skin, const std::string& name, const std::string& path,
                                                          std::string& error) override;
    std::unique_ptr<MeshAttachment> newMeshAttachment(Skin* skin, const std::string& name, const std::string& path,
                                                      std::string& error) override;

  private:
    const Atlas* m_atlas;
};

} // namespace skel
