/*
 * Builds a cloud from a layout, hangs an icon on one of its bones and drives both through appear,
 * idle and vanish animations. Each factory ends in build, which ties three skeleton callbacks to
 * the bubble. show and hide only start an animation and return; the completion callback later
 * moves an appearing cloud to idle and hides a vanished one. A tap is first tested against the
 * skeleton's click polygon and then handed on to the owner's callback. The showing and icon
 * methods use the skeleton and icon unchecked, so they need a build that succeeded.
 */
#include "game/scene_base/ThoughtBubble.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Touch.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "game/shell/ShellLog.h"
#include "skeleton/SkeletonBounds.h"

namespace {
const char* const kLayoutFile = "game/json/bubble.json";
const char* const kIconPlaceholder = "base/none.png";
} // namespace

// ---- creation -------------------------------------------------------------------------------------

ThoughtBubble* ThoughtBubble::create() { return create(1.0f); }

ThoughtBubble* ThoughtBubble::create(float iconScale) {
    return eng::createAutoreleased<ThoughtBubble>([&](ThoughtBubble* bubble) {
        // Set before init, because build reads the scale when it binds the icon to the bone.
        bubble->m_iconScale = iconScale;
        return bubble->init();
    });
}

ThoughtBubble* ThoughtBubble::create(const std::string& model, float iconScale, bool right, bool flag) {
    return eng::createAutoreleased<ThoughtBubble>([&](ThoughtBubble* bubble) {
        bubble->m_modelName = model;
        // The direction has to be stored before initEx: build picks the placement node and mirrors
        // the icon by it. The model name is only kept; this placement does not use it.
        bubble->m_facingRight = right;
        bubble->m_iconScale = iconScale;
        return bubble->initEx(flag);
    });
}

ThoughtBubble::~ThoughtBubble() {
    // The skeleton's callbacks point back here; the skeleton may outlive the bubble when a caller
    // holds it (the children are still alive while this body runs).
    if (m_skeleton) {
        m_skeleton->completeListener = nullptr;
        m_skeleton->setOnTouchAble(nullptr);
        m_skeleton->setOnClick(nullptr);
    }
}

bool ThoughtBubble::init() { return build(false); }

bool ThoughtBubble::initEx(bool) { return build(true); }

bool ThoughtBubble::build(bool placed) {
    if (!XKLayer::init()) return false;

    // Each step needs the one before: the layout supplies the skeleton, and the skeleton supplies
    // the bone and the draw order for the icon.
    m_layout = XKLayerJson::create(kLayoutFile);
    if (!m_layout) return false;
    m_layout->setPosition(0, 0);
    addChild(m_layout);

    m_skeleton = m_layout->getSubSkeleton("bubble");
    if (!m_skeleton) {
        shellLog("ThoughtBubble::init", std::string("no skeleton \"bubble\" in ") + kLayoutFile);
        return false;
    }
    m_skeleton->setVisible(true);
    // These lambdas hold a plain pointer to the bubble, so a callback added here must also be
    // cleared in the destructor.
    m_skeleton->setOnTouchAble([this](eng::Node* n, XKTouchEvent* e) { return onThoughtTouchable(n, e); });
    m_skeleton->setOnClick([this](eng::Node* n, XKTouchEvent* e) { onThoughtClick(n, e); });
    m_skeleton->completeListener = [this](int track, int loops) { onSkeletonCompleted(track, loops); };
    if (placed) placeSkeleton(m_facingRight ? "bubble_right" : "bubble_left", true);

    // The placeholder gives the binding a sprite to hold before setToughtContent loads a real
    // picture.
    m_icon = XKSprite::create(kIconPlaceholder, true);
    if (!m_icon) {
        shellLog("ThoughtBubble::init", std::string("icon not made from ") + kIconPlaceholder);
        return false;
    }
    if (placed) m_icon->setFlippedX(!m_facingRight);
    // One step above the skeleton's order, so the picture is drawn over the cloud.
    m_layout->addChild(m_icon, m_skeleton->getLocalZOrder() + 1);
    m_skeleton->bindNodeToBone(m_icon, "icon", eng::Vec2(0, 0), false, 0, true, m_iconScale);

    setVisible(false);
    return true;
}

// Without scale, the skeleton keeps the scale it had; changeModel uses it that way and so moves
// the cloud without resizing it.
bool ThoughtBubble::placeSkeleton(const std::string& nodeName, bool withScale) {
    eng::Node* place = m_layout ? m_layout->getSubNode(nodeName) : nullptr;
    if (!place || !m_skeleton) return false;
    if (withScale) {
        m_skeleton->setScaleX(place->getScaleX());
        m_skeleton->setScaleY(place->getScaleY());
    }
    m_skeleton->setPosition(place->getPosition());
    return true;
}

// ---- showing ----------------------------------------------------------------------------------------

std::string ThoughtBubble::animationName(const char* base) const {
    // A flipped bubble turns "aniStart" into "aniStartF".
    return m_flipped ? std::string(base) + "F" : std::string(base);
}

void ThoughtBubble::show() {
    setVisible(true);
    m_skeleton->playAnimation(animationName("aniStart"), false, 0);
    m_icon->setVisible(true);
}

void ThoughtBubble::showDirect() {
    setVisible(true);
    // The idle loops, and its name matches neither branch of onSkeletonCompleted, so the cloud
    // stays until hide.
    m_skeleton->playAnimation(animationName("aniIdle"), true, 0);
    m_icon->setVisible(true);
}

void ThoughtBubble::hide() {
    m_skeleton->playAnimation(animationName("aniEnd"), false, 0);
    // The icon goes at once, but the bubble itself stays visible until the vanish animation
    // completes, or that animation would not be seen.
    m_icon->setVisible(false);
}

void ThoughtBubble::onSkeletonCompleted(int, int) {
    const std::string name = m_skeleton->getAnimationName(0);
    if (name == "aniStart" || name == "aniStartF") {
        // The idle variant follows the animation that just ended, not m_flipped, so a setFlipX
        // call during the appearance does not turn the cloud over halfway.
        m_skeleton->playAnimation(name == "aniStart" ? "aniIdle" : "aniIdleF", true, 0);
        m_icon->setVisible(true);
    } else if (name == "aniEnd" || name == "aniEndF") {
        setVisible(false);
    }
}

// ---- icon and placement -------------------------------------------------------------------------------

void ThoughtBubble::setToughtContent(const std::string& path) {
    m_icon->loadSpriteTexture(path.c_str(), false, true);
    m_icon->setFlippedX(!m_facingRight);
}

void ThoughtBubble::scaleThoughtThing(float scale) { m_icon->setScale(scale); }

void ThoughtBubble::changeModel(const std::string& model, bool right) {
    m_modelName = model;
    m_facingRight = right;
    // Model "cat" facing right looks up "bubble_cat_right".
    placeSkeleton("bubble_" + model + (right ? "_right" : "_left"), false);
}

void ThoughtBubble::changeDirection(bool right) {
    m_facingRight = right;
    placeSkeleton(right ? "bubble_right" : "bubble_left", true);
    m_icon->setFlippedX(!right);
}

// ---- taps ---------------------------------------------------------------------------------------------

bool ThoughtBubble::onThoughtTouchable(eng::Node*, XKTouchEvent* event) {
    if (!XKUtils::canClick("thoughtClick", 500)) return false;
    if (!event || !event->touch) return false;
    // The polygon is in the skeleton's own space, so the touch is converted before the test.
    const eng::Vec2 p = m_skeleton->convertToNodeSpace(event->touch->getLocation());
    skel::SkeletonBounds bounds;
    // Computed anew for each touch, because the click box moves with the animation.
    bounds.update(m_skeleton->skeleton(), true);
    const skel::Slot* slot = m_skeleton->findSlot("clickBox");
    const skel::Attachment* shown = slot ? slot->attachment() : nullptr;
    // The slot can be empty or show another kind of attachment; this test is what makes the cast
    // below valid.
    if (!shown || shown->type() != skel::AttachmentType::BoundingBox) return false;
    const skel::Polygon* polygon = bounds.getPolygon(static_cast<const skel::BoundingBoxAttachment*>(shown));
    return polygon && polygon->containsPoint(p.x, p.y);
}

void ThoughtBubble::onThoughtClick(eng::Node* node, XKTouchEvent* event) {
    // Calling an empty std::function throws, so a bubble without a callback ignores the tap here.
    if (m_onTap) m_onTap(node, event);
}
