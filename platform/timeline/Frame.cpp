/*
 * Implements what each kind of keyframe does to its node. Interpolating frames write a blend of
 * their own value and the next keyframe's in apply(), while entered frames write one fixed state
 * in applyState() or send an event from onEnter(). The progress given to apply() must already have
 * gone through tweenPercent(), since apply() does no easing. Node and timeline pointers are set
 * from outside, and a frame without the pointer it needs does nothing. Each clone() copies the
 * frame's value and common properties but leaves those two pointers null.
 */
#include "timeline/Frame.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "timeline/ActionTimeline.h"
#include "timeline/Timeline.h"
#include "timeline/TweenCurve.h"

#include <cmath>

namespace timeline {

namespace {
// A sprite shows the named frame of the sprite-frame cache, or else the image file of that path.
void applyToSprite(eng::Node* node, const std::string& name) {
    auto* sprite = dynamic_cast<eng::Sprite*>(node);
    if (!sprite) return;
    // The cache is asked first, so a sprite frame wins over an image file of the same name. If
    // neither is found, the sprite keeps what it shows.
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        sprite->setSpriteFrame(frame);
        return;
    }
    if (eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(name)) {
        sprite->setTexture(texture);
        const eng::Size& size = texture->getContentSize();
        // Covers the whole image, so that a smaller rect from an earlier sprite frame does not
        // crop it.
        sprite->setTextureRect(eng::Rect(0, 0, size.width, size.height));
    }
}

// One applier shared by all texture frames, including those created before setApplier() was
// called.
TextureFrame::Applier g_textureApplier = applyToSprite;

// t is not clamped: a value above 1 goes past b, so a curve that overshoots moves the node beyond
// the next keyframe.
float lerp(float a, float b, float t) { return a + (b - a) * t; }
// Rounds to the nearest step, so 0 to 255 at 0.5 gives 127.5 and then 128. The clamp is needed for
// overshoot: 100 to 240 at 1.2 gives 268, held at 255, as converting an out-of-range float to a
// byte is undefined.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    float v = lerp(static_cast<float>(a), static_cast<float>(b), t);
    return static_cast<uint8_t>(eng::clampf(std::round(v), 0.0f, 255.0f));
}
} // namespace

// The keyframe that starts a segment decides its curve; the next keyframe's tween type plays no
// part.
float Frame::tweenPercent(float percent) const { return tweenCurve(m_tweenType, m_easingParams, percent); }

// Leaves out m_node and m_timeline, so a copy cannot act on the original's node or report to its
// action before it is attached itself.
void Frame::cloneProperty(const Frame* from) {
    m_frameIndex = from->m_frameIndex;
    m_tween = from->m_tween;
    m_tweenType = from->m_tweenType;
    m_easingParams = from->m_easingParams;
}

// ---- visibility ----------------------------------------------------------------------------
VisibleFrame* VisibleFrame::create() { return eng::createAutoreleased<VisibleFrame>(); }
void VisibleFrame::applyState() {
    if (m_node) m_node->setVisible(m_visible);
}
// The result is autoreleased: a caller that wants to keep it must retain it or put it in a
// container that does.
Frame* VisibleFrame::clone() const {
    auto* f = create();
    f->m_visible = m_visible;
    f->cloneProperty(this);
    return f;
}

// ---- position ------------------------------------------------------------------------------
PositionFrame* PositionFrame::create() { return eng::createAutoreleased<PositionFrame>(); }
void PositionFrame::apply(const Frame* next, float percent) {
    if (!m_node) return;
    // The cast gives null both for a missing next keyframe and for one of another type, and either
    // way this keyframe's value holds. A percent below 0, from a curve that first swings back,
    // holds it too.
    auto* n = dynamic_cast<const PositionFrame*>(next);
    if (!n || percent <= 0) {
        m_node->setPosition(m_position);
        return;
    }
    // From (0, 0) to (100, 40) at 0.25 the node stands at (25, 10).
    m_node->setPosition(
        eng::Vec2(lerp(m_position.x, n->m_position.x, percent), lerp(m_position.y, n->m_position.y, percent)));
}
Frame* PositionFrame::clone() const {
    auto* f = create();
    f->m_position = m_position;
    f->cloneProperty(this);
    return f;
}

// ---- scale ---------------------------------------------------------------------------------
ScaleFrame* ScaleFrame::create() { return eng::createAutoreleased<ScaleFrame>(); }
void ScaleFrame::apply(const Frame* next, float percent) {
    if (!m_node) return;
    auto* n = dynamic_cast<const ScaleFrame*>(next);
    if (!n || percent <= 0) {
        m_node->setScale(m_scaleX, m_scaleY);
        return;
    }
    // The axes blend separately, so a non-uniform scale can change its proportions along the way.
    m_node->setScale(lerp(m_scaleX, n->m_scaleX, percent), lerp(m_scaleY, n->m_scaleY, percent));
}
Frame* ScaleFrame::clone() const {
    auto* f = create();
    f->m_scaleX = m_scaleX;
    f->m_scaleY = m_scaleY;
    f->cloneProperty(this);
    return f;
}

// ---- rotation skew -------------------------------------------------------------------------
RotationSkewFrame* RotationSkewFrame::create() { return eng::createAutoreleased<RotationSkewFrame>(); }
void RotationSkewFrame::apply(const Frame* next, float percent) {
    if (!m_node) return;
    auto* n = dynamic_cast<const RotationSkewFrame*>(next);
    // Starts from the held values, so both axes are written on every call whether or not there is
    // a blend.
    float x = m_skewX, y = m_skewY;
    if (n && percent > 0) {
        // Angles blend as plain numbers, with no shortest way round: 350 to 10 at 0.5 gives 180,
        // not 0. Keyframes that should cross a full turn need values such as 350 and 370.
        x = lerp(m_skewX, n->m_skewX, percent);
        y = lerp(m_skewY, n->m_skewY, percent);
    }
    m_node->setRotationSkewX(x);
    m_node->setRotationSkewY(y);
}
Frame* RotationSkewFrame::clone() const {
    auto* f = create();
    f->m_skewX = m_skewX;
    f->m_skewY = m_skewY;
    f->cloneProperty(this);
    return f;
}

// ---- colour --------------------------------------------------------------------------------
ColorFrame* ColorFrame::create() { return eng::createAutoreleased<ColorFrame>(); }
void ColorFrame::apply(const Frame* next, float percent) {
    if (!m_node) return;
    auto* n = dynamic_cast<const ColorFrame*>(next);
    if (!n || percent <= 0) {
        m_node->setColor(m_color);
        return;
    }
    // Each channel is rounded and clamped by itself: red (255, 0, 0) to blue (0, 0, 255) at 0.5
    // gives (128, 0, 128).
    m_node->setColor(eng::Rgb8(lerpByte(m_color.r, n->m_color.r, percent), lerpByte(m_color.g, n->m_color.g, percent),
                               lerpByte(m_color.b, n->m_color.b, percent)));
}
Frame* ColorFrame::clone() const {
    auto* f = create();
    f->m_color = m_color;
    f->cloneProperty(this);
    return f;
}

// ---- alpha ---------------------------------------------------------------------------------
AlphaFrame* AlphaFrame::create() { return eng::createAutoreleased<AlphaFrame>(); }
void AlphaFrame::apply(const Frame* next, float percent) {
    if (!m_node) return;
    auto* n = dynamic_cast<const AlphaFrame*>(next);
    if (!n || percent <= 0) {
        m_node->setOpacity(m_alpha);
        return;
    }
    // Fading from 255 to 0 at 0.25 gives 191.25, set as 191.
    m_node->setOpacity(lerpByte(m_alpha, n->m_alpha, percent));
}
Frame* AlphaFrame::clone() const {
    auto* f = create();
    f->m_alpha = m_alpha;
    f->cloneProperty(this);
    return f;
}

// ---- anchor point --------------------------------------------------------------------------
AnchorPointFrame* AnchorPointFrame::create() { return eng::createAutoreleased<AnchorPointFrame>(); }
// Follows the same hold and blend rules as PositionFrame, each axis on its own.
void AnchorPointFrame::apply(const Frame* next, float percent) {
    if (!m_node) return;
    auto* n = dynamic_cast<const AnchorPointFrame*>(next);
    if (!n || percent <= 0) {
        m_node->setAnchorPoint(m_anchor);
        return;
    }
    m_node->setAnchorPoint(
        eng::Vec2(lerp(m_anchor.x, n->m_anchor.x, percent), lerp(m_anchor.y, n->m_anchor.y, percent)));
}
Frame* AnchorPointFrame::clone() const {
    auto* f = create();
    f->m_anchor = m_anchor;
    f->cloneProperty(this);
    return f;
}

// ---- z-order -------------------------------------------------------------------------------
ZOrderFrame* ZOrderFrame::create() { return eng::createAutoreleased<ZOrderFrame>(); }
// Orders are whole numbers that switch at the keyframe; there is no blend, so the old order stays
// until this frame is entered.
void ZOrderFrame::applyState() {
    if (m_node) m_node->setLocalZOrder(m_zOrder);
}
Frame* ZOrderFrame::clone() const {
    auto* f = create();
    f->m_zOrder = m_zOrder;
    f->cloneProperty(this);
    return f;
}

// ---- texture -------------------------------------------------------------------------------
TextureFrame* TextureFrame::create() { return eng::createAutoreleased<TextureFrame>(); }
// Passing null turns texture changes off, since applyState() checks for it.
void TextureFrame::setApplier(Applier applier) { g_textureApplier = applier; }
void TextureFrame::applyState() {
    // An empty name means no change: the node keeps its present texture rather than losing it.
    if (m_node && g_textureApplier && !m_textureName.empty()) g_textureApplier(m_node, m_textureName);
}
Frame* TextureFrame::clone() const {
    auto* f = create();
    f->m_textureName = m_textureName;
    f->cloneProperty(this);
    return f;
}

// ---- event ---------------------------------------------------------------------------------
EventFrame* EventFrame::create() { return eng::createAutoreleased<EventFrame>(); }
// Works in onEnter() and leaves applyState() empty, so going to a frame without playing stays
// silent. The event climbs from the timeline to the action that lists it; a timeline listed
// nowhere has no owner, and the event is dropped.
void EventFrame::onEnter(Frame* next, int currentFrameIndex) {
    if (m_event.empty() || !m_timeline) return;
    if (ActionTimeline* owner = m_timeline->getActionTimeline()) owner->emitFrameEvent(this, m_event);
}
Frame* EventFrame::clone() const {
    auto* f = create();
    f->m_event = m_event;
    f->cloneProperty(this);
    return f;
}

// ---- inner action --------------------------------------------------------------------------
InnerActionFrame* InnerActionFrame::create() { return eng::createAutoreleased<InnerActionFrame>(); }
// Copies only the half in use: by name, the start and end indexes keep the target's values; by
// range, the name and flag do. It therefore expects a freshly created target, where those are
// still the defaults.
void InnerActionFrame::cloneInnerAction(const InnerActionFrame* from) {
    m_innerActionType = from->m_innerActionType;
    m_singleFrameIndex = from->m_singleFrameIndex;
    if (from->m_enterWithName) {
        m_animationName = from->m_animationName;
        m_enterWithName = true;
    } else {
        m_startFrameIndex = from->m_startFrameIndex;
        m_endFrameIndex = from->m_endFrameIndex;
    }
    cloneProperty(from);
}
// A subclass needs its own clone() that creates its own type and calls cloneInnerAction(); this
// one would return a plain InnerActionFrame, whose onEnter() does nothing.
Frame* InnerActionFrame::clone() const {
    auto* f = create();
    f->cloneInnerAction(this);
    return f;
}

} // namespace timeline
