// XKSkeletonAnimation, slot pictures: replacing what a slot shows by a picture from a file or a
// texture, and painting pixels into the atlas region an attachment occupies.
//
// A replacement is made the way the runtime makes every picture: the node writes a one-page,
// one-region atlas description, has the runtime parse it (the page-texture hook finds the picture
// in the slot-attachment registry or the texture cache and takes a reference), makes a region
// attachment from it with the placement of the slot's setup picture and puts it on the slot.
#include "framework/core/XKLog.h"
#include "framework/core/XKSkeletonAnimation.h"

#include "framework/core/XKSlotAttachmentTexture.h"

#include "android/AndroidLog.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "skeleton/AttachmentLoader.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr const char* kRegionName = "xkattachment";
constexpr const char* kTextureKey = "_slotTextureKey_";

std::string number(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", v);
    return buf;
}

// The one-page, one-region description of a picture of w x h points. Flipped, the original's
// height and the offset are negative, which mirrors the region top to bottom.
std::string atlasDescription(const std::string& imagePath, const std::string& format, float w, float h, bool flip) {
    std::string text;
    text.reserve(256 + imagePath.size() + format.size());
    text += "\n";
    text += imagePath + "\n";
    text += "format: " + format + "\n";
    text += "filter: Linear,Linear\n";
    text += "repeat: none\n";
    text += std::string(kRegionName) + "\n";
    text += "  rotate: false\n";
    text += "  xy: 0, 0\n";
    text += "  size: " + number(w) + ", " + number(h) + "\n";
    if (!flip) {
        text += "  orig: " + number(w) + ", " + number(h) + "\n";
        text += "  offset: 0, 0\n";
    } else {
        text += "  orig: " + number(w) + ", " + number(-h) + "\n";
        text += "  offset: 0, " + number(-h) + "\n";
    }
    text += "  index: -1\n";
    return text;
}

struct Placement {
    float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, width = 0, height = 0;
};

eng::Texture2D* pageTexture(const skel::AtlasRegion* region) {
    return region && region->page ? dynamic_cast<eng::Texture2D*>(region->page->texture) : nullptr;
}
} // namespace

// ---- replacing a slot's picture -----------------------------------------------------------------------

void XKSkeletonAnimation::setSlotTexture(const std::string& slotName, const std::string& imagePath,
                                         const std::string& pixelFormat, bool flipVertically) {
    skel::Slot* slot = findSlot(slotName);
    if (!slot) return;

    // The placement of the setup picture, else of the one shown now; read before anything goes.
    const skel::Attachment* reference = nullptr;
    if (!slot->data.attachmentName.empty()) reference = skeleton().getAttachment(slotName, slot->data.attachmentName);
    if (!reference) reference = slot->attachment();

    // The picture first: without one, the slot keeps what it shows.
    eng::Texture2D* texture = _getSlotAttachmentTexture(imagePath);
    if (!texture) texture = eng::TextureCache::getInstance()->addImage(imagePath);
    if (!texture) {
        xkLog("setSlotTexture", "no picture " + imagePath);
        return;
    }
    const float w = texture->getContentSize().width, h = texture->getContentSize().height;

    Placement place;
    if (reference && reference->type() == skel::AttachmentType::Region) {
        const auto* r = static_cast<const skel::RegionAttachment*>(reference);
        place = {r->x, r->y, r->scaleX, r->scaleY, r->rotation, r->width, r->height};
    } else if (reference && reference->type() == skel::AttachmentType::Mesh &&
               static_cast<const skel::MeshAttachment*>(reference)->width > 0) {
        // A mesh has a size but no placement of its own: centred on the bone.
        const auto* m = static_cast<const skel::MeshAttachment*>(reference);
        place.width = m->width;
        place.height = m->height;
    } else {
        // Nothing to take the placement from: the picture's own size, centred on the bone.
        place.width = w;
        place.height = h;
    }

    disposeSlotAttachment(slot);

    const std::string text = atlasDescription(imagePath, pixelFormat, w, h, flipVertically);
    SlotTextureRecord record;
    record.atlas = skel::Atlas::createFromText(text.data(), text.size(), std::string());
    if (!record.atlas) {
        xkLog("setSlotTexture", "atlas not made for " + imagePath);
        slot->setAttachment(nullptr);
        return;
    }
    std::string error;
    skel::AtlasAttachmentLoader loader(record.atlas.get());
    record.attachment = loader.newRegionAttachment(nullptr, kRegionName, kRegionName, error);
    if (!record.attachment) {
        xkLog("setSlotTexture", error);
        slot->setAttachment(nullptr);
        return;
    }
    skel::RegionAttachment& a = *record.attachment;
    a.x = place.x;
    a.y = place.y;
    a.scaleX = place.scaleX;
    a.scaleY = place.scaleY;
    a.rotation = place.rotation;
    a.width = place.width;
    a.height = place.height;
    a.updateOffset();
    slot->setAttachment(&a);
    m_slotTextures.push_back(std::move(record));
}

void XKSkeletonAnimation::setSlotTexture(const std::string& slotName, eng::Texture2D* texture, bool flipVertically) {
    if (!texture) return;
    _addSlotAttachmentTexture(kTextureKey, texture);
    setSlotTexture(slotName, kTextureKey, "RGBA8888", flipVertically);
    _removeSlotAttachmentTexture(kTextureKey);
}

void XKSkeletonAnimation::clearSlotTexture(const std::string& slotName) {
    skel::Slot* slot = findSlot(slotName);
    if (!slot) return;
    disposeSlotAttachment(slot);
    slot->setAttachment(nullptr);
}

void XKSkeletonAnimation::disposeSlotAttachment(skel::Slot* slot) {
    if (!slot) return;
    const skel::Attachment* shown = slot->attachment();
    if (!shown) return;
    for (auto it = m_slotTextures.begin(); it != m_slotTextures.end(); ++it)
        if (it->attachment.get() == shown) {
            m_slotTextures.erase(it);
            return;
        }
}

// ---- painting into an atlas region ----------------------------------------------------------------------

bool XKSkeletonAnimation::setSlotAttachmentTexture(const std::string& slotName, const char* attachmentName,
                                                   eng::Image* image) {
    skel::Slot* slot = findSlot(slotName);
    if (!slot) return false;
    const skel::Attachment* att = nullptr;
    if (attachmentName) att = skeleton().getAttachment(slotName, attachmentName);
    if (!att) att = slot->attachment();
    if (!att && !slot->data.attachmentName.empty()) att = skeleton().getAttachment(slotName, slot->data.attachmentName);
    if (!att) return false;

    const skel::AtlasRegion* region = nullptr;
    float u = 0, v = 0;
    if (att->type() == skel::AttachmentType::Region) {
        const auto* r = static_cast<const skel::RegionAttachment*>(att);
        region = r->region;
        u = r->uvs[0];
        v = r->uvs[3];
    } else if (att->type() == skel::AttachmentType::Mesh) {
        region = static_cast<const skel::MeshAttachment*>(att)->region;
        if (region) {
            u = region->u;
            v = region->v;
        }
    } else {
        return false; // a bounding box has no picture
    }
    eng::Texture2D* texture = pageTexture(region);
    if (!region || !texture) return false;
    if (region->rotate) {
        xkLog("setSlotAttachmentTexture", "region stored turned on its page: " + region->name);
        return false;
    }
    if (texture->getPixelFormat() != eng::PixelFormat::RGBA8888) {
        xkLog("setSlotAttachmentTexture", "page is not RGBA8888: " + region->page->name);
        return false;
    }
    const int width = region->width, height = region->height;
    if (width <= 0 || height <= 0) return false;
    const int x = static_cast<int>(texture->getPixelsWide() * u);
    const int y = static_cast<int>(texture->getPixelsHigh() * v);
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;

    if (!image) {
        const std::vector<uint8_t> clear(bytes, 0);
        return texture->updateWithData(clear.data(), clear.size(), x, y, width, height);
    }
    // The upload reads width x height RGBA pixels: anything smaller or of another format would be
    // read past its end.
    if (image->getPixelFormat() != eng::PixelFormat::RGBA8888 || image->getWidth() < width ||
        image->getHeight() < height || !image->getData()) {
        xkLog("setSlotAttachmentTexture", "image must be RGBA8888 and at least the region's size");
        return false;
    }
    if (image->getWidth() == width) return texture->updateWithData(image->getData(), bytes, x, y, width, height);
    // A wider image: its top-left block, row by row.
    std::vector<uint8_t> block(bytes);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int row = 0; row < height; ++row)
        std::copy_n(image->getData() + static_cast<size_t>(row) * image->getRowBytes(), rowBytes,
                    block.data() + static_cast<size_t>(row) * rowBytes);
    return texture->updateWithData(block.data(), block.size(), x, y, width, height);
}

bool XKSkeletonAnimation::setSlotAttachmentTexture(const std::string& slotName, const char* attachmentName,
                                                   const std::string& imagePath) {
    auto* image = new eng::Image();
    bool painted = false;
    if (image->initWithImageFile(imagePath))
        painted = setSlotAttachmentTexture(slotName, attachmentName, image);
    else
        xkLog("setSlotAttachmentTexture", "image not decoded: " + imagePath);
    image->release();
    return painted;
}
