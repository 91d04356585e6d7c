// Contents:
//   1. reparenting and particles
//   2. marker rectangle and layout rectangles
//   3. hit tests
//   4. play-count report
#include "game/scene_base/PemmyUtils.h"

#include "engine/core/Touch.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Image.h"
#include "engine/scene/LayerColor.h"
#include "framework/core/XKBase.h"
#include "framework/core/XKLayer.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/shell/ToScale.h"
#include "skeleton/SkeletonBounds.h"
#include "skeleton/SkeletonNode.h"

#include <cmath>
#include <cstdint>

using eng::Node;
using eng::Rect;
using eng::Vec2;

// ---- 1. reparenting and particles -----------------------------------------------------------------

void PemmyUtils::layerChange(Node* node, Node* newParent, int zOrder) {
    if (!node || !newParent || !node->getParent()) return;
    // Under itself the node would be taken out together with its new parent and lost.
    for (Node* n = newParent; n; n = n->getParent())
        if (n == node) return;
    // A node's position is given in its parent's space, so the old parent does the conversion, and
    // it has to do so before the removal cuts that link.
    const Vec2 world = node->getParent()->convertToWorldSpace(node->getPosition());
    const Vec2 position = newParent->convertToNodeSpace(world);
    // The old parent's reference goes with the removal; this one keeps the node alive until the
    // new parent has taken it.
    eng::RefPtr<Node> hold(node);
    node->removeFromParentAndCleanup(false); // its actions and schedules stay
    node->setPosition(position);
    newParent->addChild(node, zOrder);
}

ParticleSystemQuadEx* PemmyUtils::playParticle(Node* node, const std::string& file, const Vec2& offset) {
    // Checked before the effect is made, because making it already starts its sound; a later
    // refusal would leave a sound without a picture.
    if (!node || !node->getParent()) return nullptr;
    ParticleSystemQuadEx* particle = ParticleSystemQuadEx::create(file);
    if (!particle) return nullptr;
    particle->setPosition(node->getPosition() + offset);
    particle->setAutoRemoveOnFinish(true);
    node->getParent()->addChild(particle, kParticleZOrder);
    return particle;
}

ParticleSystemQuadEx* PemmyUtils::playParticleInNode(Node* node, const std::string& file, const Vec2& position) {
    if (!node) return nullptr;
    ParticleSystemQuadEx* particle = ParticleSystemQuadEx::create(file);
    if (!particle) return nullptr;
    // Used as given, without adding the node's own position, because the particle becomes a child
    // of the node and moves with it.
    particle->setPosition(position);
    particle->setAutoRemoveOnFinish(true);
    node->addChild(particle, kParticleZOrder);
    return particle;
}

// ---- 2. marker rectangle and layout rectangles ---------------------------------------------------------

void PemmyUtils::createLayerColor(Node* parent, const Rect& rect, int tag, float rotation) {
    if (!parent) return;
    // Whatever child carries the tag is taken for the marker and gets the new size, place and
    // angle, so the tag must not be shared with another child of this parent.
    Node* layer = parent->getChildByTag(tag);
    if (!layer) {
        static const eng::Rgba8 kColors[] = {{255, 0, 0, 50}, {0, 255, 0, 50}, {0, 0, 255, 50}};
        layer = eng::LayerColor::create(kColors[XKUtils::randomInt(3)]);
        if (!layer) return;
        parent->addChild(layer, kParticleZOrder, tag);
    }
    layer->setContentSize(rect.size);
    layer->setPosition(rect.origin);
    layer->setRotation(rotation);
}

Rect PemmyUtils::getContentRectInJson(XKLayer* layout, Node* node, float sx, float sy) {
    if (!layout || !node) return Rect();
    // Only these three kinds go on to the cast below; another node type leaves with an empty
    // rectangle.
    switch (XKBase::nodeXKInstanceType(node)) {
    case XKBase::kTypeSprite:
    case XKBase::kTypeLayer:
    case XKBase::kTypeSkeleton:
        break;
    default:
        return Rect();
    }
    const Rect world = XKBase::convertToXKBase(node)->getContentRectInWorld();
    const Vec2 origin = layout->convertToNodeSpace(world.origin);
    const float w = world.size.width / TO_SCALE_HEIGHT;
    const float h = world.size.height / TO_SCALE_HEIGHT;
    // Half of the width and height lost to scaling is added to the origin, which keeps the centre
    // in place. With w 200 and sx 0.5 the left edge moves right by 50 and the width becomes 100,
    // so the middle stays 100 from the old edge.
    return Rect(origin.x + w * (1 - sx) * 0.5f, origin.y + h * (1 - sy) * 0.5f, w * sx, h * sy);
}

Vec2 PemmyUtils::getPositionFromNode(XKLayer* layout, Node* node) {
    if (!layout || !node) return Vec2();
    // A node without a parent has no space to convert from, so its own position is taken as the
    // world position; a layout without a parent likewise gets the world position back.
    const Vec2 world =
        node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
    return layout->getParent() ? layout->getParent()->convertToNodeSpace(world) : world;
}

bool PemmyUtils::isNodeInOtherNode(XKLayer* layout, Node* a, Node* b, float sx, float sy, int mode) {
    if (!a || !b) return false;
    switch (mode) {
    case 0:
        return getContentRectInJson(layout, b, sx, sy).containsPoint(getPositionFromNode(layout, a));
    case 1:
        return getContentRectInJson(layout, a, 1, 1).intersectsRect(getContentRectInJson(layout, b, sx, sy));
    default:
        return false;
    }
}

// ---- 3. hit tests ----------------------------------------------------------------------------------------

bool PemmyUtils::isClickInSkeleton(skel::SkeletonNode* skeleton, const char* slotName, XKTouchEvent* touch) {
    if (!skeleton || !slotName || !touch || !touch->touch) return false;
    // The skeleton's world space is the node's own space.
    const Vec2 p = skeleton->convertToNodeSpace(touch->touch->getLocation());
    skel::SkeletonBounds bounds; // built from the current pose and disposed on return
    bounds.update(skeleton->skeleton(), true);
    const skel::Slot* slot = skeleton->findSlot(slotName);
    // The type test has to come before the static_cast, which checks nothing itself. A slot that
    // currently shows a picture, or nothing, therefore counts as not hit.
    if (!slot || !slot->attachment() || slot->attachment()->type() != skel::AttachmentType::BoundingBox) return false;
    const auto* box = static_cast<const skel::BoundingBoxAttachment*>(slot->attachment());
    // The lookup goes by attachment and can come back empty, hence the null test before the
    // polygon is asked.
    const skel::Polygon* polygon = bounds.getPolygon(box);
    return polygon && polygon->containsPoint(p.x, p.y);
}

bool PemmyUtils::isClickSpriteHaveColor(XKSprite* node, XKTouchEvent* touch) {
    if (!node || !touch || !touch->touch) return false;
    const Vec2 p = node->convertToNodeSpace(touch->touch->getLocation());
    const eng::Size& size = node->getContentSize();
    // The far edges still pass here: a touch at exactly p.x == size.width is let through and is
    // turned away by the column test once the image size is known.
    if (p.x < 0 || p.x > size.width || p.y < 0 || p.y > size.height) return false;

    // Decoded anew, not through the texture cache, and with the stored values: premultiplying
    // would turn a colour over alpha 0, which counts as not empty, into nothing.
    eng::RefPtr<eng::Image> image(new eng::Image());
    image->release(); // the RefPtr holds the only reference
    // The switch is static and so affects other image loading too; it is turned on again right
    // after decoding, before a failed load can return.
    eng::Image::setPremultiplyAlphaOff();
    const bool decoded = image->initWithImageFile(node->getSpriteFileName());
    eng::Image::setPremultiplyAlphaOn();
    if (!decoded || !image->getData()) return false;

    const int w = image->getWidth(), h = image->getHeight();
    const int column = static_cast<int>(std::trunc(p.x));
    // Node space counts upwards and image rows count downwards. In an image 100 high, p.y 30.5
    // gives row 69 and p.y 100 gives row 0, while p.y 0 gives row 100, which the next test
    // rejects.
    const int row = static_cast<int>(std::trunc(h - p.y)); // row 0 is the image's top row
    if (column < 0 || column >= w || row < 0 || row >= h) return false;
    const int channels = image->hasAlpha() ? 4 : 3;
    // Rows are stored one after another: in an RGBA image 10 wide, row 2 and column 3 start at
    // byte (2 * 10 + 3) * 4 = 92. The cast makes the product size_t, so a large image does not
    // overflow int.
    const size_t at = (static_cast<size_t>(row) * w + column) * channels;
    // Guards the reads below against a buffer shorter than its width, height and channels suggest.
    if (at + channels > image->getDataLen()) return false;
    const uint8_t* px = image->getData() + at;
    if (channels == 3) return true; // no alpha channel: every pixel is opaque
    return px[0] || px[1] || px[2] || px[3];
}

// ---- 4. play-count report --------------------------------------------------------------------------------

void PemmyUtils::umengCount() {
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    const int count = store->getInt("lastSendUmengGameCount", 0);
    double start = store->getDouble("lastSendUmengTime", 0);
    const double now = static_cast<double>(XKUtils::millisecond());
    // Zero stands for no window yet: the first call opens one at the present time, so days is 0
    // below and the count becomes 1.
    if (start == 0) {
        start = now;
        store->setDouble("lastSendUmengTime", start);
    }
    // The fraction is cut off, so 47 hours give 1 and the window stays open, while 48 hours give 2
    // and close it. A clock set back gives a negative or zero value and merely goes on counting.
    const long long days = static_cast<long long>((now - start) / 1000 / 60 / 60 / 24); // toward zero
    if (days < 2) {
        store->setInt("lastSendUmengGameCount", count + 1);
        return;
    }
    // The bounds are tried in rising order and the first that fits wins, so a count of 6 reports
    // "gametime_3to6". The present play is not in this count; it is the 1 that the new window
    // starts with.
    const char* event = count <= 2    ? "gametime_lessthan3"
                        : count <= 6  ? "gametime_3to6"
                        : count <= 9  ? "gametime_7to9"
                        : count <= 14 ? "gametime_10to14"
                        : count <= 19 ? "gametime_15to19"
                        : count <= 24 ? "gametime_20to24"
                                      : "gametime_morethan24";
    XKUtils::umengEvent0(event);
    store->setInt("lastSendUmengGameCount", 1);
    store->setDouble("lastSendUmengTime", now);
}
