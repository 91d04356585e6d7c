// XKBase: construction, destruction, kinds, the pressed / selected look, enabled and grey state
// over a subtree, and the saved properties. Touch handling is XKBaseTouch.cpp, ready-made actions
// XKBaseActions.cpp, copying and following XKBaseCopy.cpp.
#include "framework/core/XKBase.h"

#include "framework/core/XKActions.h"
#include "framework/core/XKCast.h"
#include "framework/core/XKShaderProgramCache.h"
#include "framework/core/XKTouchEvent.h"

#include "engine/actions/Actions.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Scheduler.h"
#include "engine/render/ProgramCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

int XKBase::globalMovingTouchId = -1;

XKBase::XKBase() = default;

XKBase::~XKBase() {
    // The node part is still whole here (it is the first base), but the dynamic type is already
    // XKBase, so nothing below may reach the node through nodeInstance().
    m_node = nullptr;
    // Both m_extra and m_touch are allocated on demand, so a mixin that never needed them skips
    // these steps.
    if (m_extra) {
        stopFollowing();
        for (XKBase* follower : m_extra->followers) {
            // They follow us without a reference: cut the link before we go.
            follower->m_extra->followed = nullptr;
            follower->m_extra->followedBase = nullptr;
        }
        m_extra->followers.clear();
    }
    // Pending end-of-touch timers and the follow step are filed under this mixin.
    if (m_scheduler) m_scheduler->unscheduleAllForTarget(this);
    // The ad-start listener is tied to no node, and a node with auto register off keeps its
    // touch listeners after it left the stage: none of them may call back into a freed node.
    if (m_touch && m_touch->dispatcher) {
        TouchState& t = *m_touch;
        if (t.customListener) t.dispatcher->removeEventListener(t.customListener.get());
        if (t.oneByOneListener) t.dispatcher->removeEventListener(t.oneByOneListener.get());
        if (t.allAtOnceListener) t.dispatcher->removeEventListener(t.allAtOnceListener.get());
    }
    // Gives back the reference that setUserRef took.
    if (m_userRef) m_userRef->release();
}

// Allocates the touch state on first use and returns the same object from then on. Code that
// merely reads can use touchDefaults() and spare the allocation.
XKBase::TouchState& XKBase::ensureTouch() {
    if (!m_touch) m_touch = std::make_unique<TouchState>();
    return *m_touch;
}

XKBase::Extra& XKBase::ensureExtra() {
    if (!m_extra) m_extra = std::make_unique<Extra>();
    return *m_extra;
}

const XKBase::TouchState& XKBase::touchDefaults() {
    static const TouchState defaults;
    return defaults;
}

// One default-built object serves every mixin, created on the first call. It is handed out const
// because a change to it would show up in all of them.
const XKBase::Extra& XKBase::extraDefaults() {
    static const Extra defaults;
    return defaults;
}

eng::Node* XKBase::findNodeInstance() const {
    // The result is stored in m_node even though the method is const. A null result is possible as
    // far as callers are concerned: they test the node before using it.
    m_node = xkCast<eng::Node>(const_cast<XKBase*>(this));
    return m_node;
}

XKBase* XKBase::convertToXKBase(eng::Node* node) { return xkCast<XKBase>(node); }

int XKBase::nodeXKInstanceType(eng::Node* node) {
    XKBase* base = convertToXKBase(node);
    return base ? base->xkInstanceKind() : kTypeOther;
}

int XKBase::getXKInstanceType() const { return xkInstanceKind(); }

// ---- life cycle ---------------------------------------------------------------------------------

void XKBase::doOnEnter() { autoAddTouchEventListener(); }

void XKBase::doOnExit() {
    // With auto register off, leaving the stage neither resets the touch variables nor removes the
    // listeners. They then stay until they are removed explicitly or the destructor does it.
    if (!m_autoRegister) return;
    resetVariable();
    removeTouchEventListener();
}

// ---- look ---------------------------------------------------------------------------------------

void XKBase::setEffect(bool on) {
    // A null suffix means this mixin swaps no texture for its selected look. The tint and opacity
    // below are independent of it, so one, two or all three effects can apply.
    if (m_selectedSuffix) {
        if (on)
            loadSpriteTextureAddSuffix(m_selectedSuffix, getSelectedExtra().c_str(), m_selectedAsync);
        else
            loadSpriteTextureRemoveSuffix(m_selectedSuffix, m_selectedAsync);
    }
    // Switching off writes white and, below, 255 rather than the values the nodes had before. A
    // node with a tint or transparency of its own loses it after one on/off cycle while these
    // effects are enabled.
    if (getEffectColorEnabled()) setColorAndChildren(on ? getEffectColor() : eng::Rgb8::WHITE);
    if (getEffectOpacityEnabled()) setOpacityAndChildren(on ? getEffectOpacity() : 255);
}

void XKBase::setIsSelected(bool selected) {
    // The flag is stored before the look changes and the event goes out, so code called from
    // either already reads the new state. There is no test for an unchanged value: setting true
    // twice applies the effect and raises the event twice.
    m_selected = selected;
    setEffect(selected);
    doEventSelected(nodeInstance(), selected);
}

// Leaves the selected suffix alone, so setEffect still swaps the texture of a mixin that has one.
// To stop that as well, the suffix must be set to null.
void XKBase::noClickMoveEffect() {
    m_clickEffect = false;
    m_moveEffect = false;
    m_effectColor = eng::Rgb8::WHITE;
    m_effectOpacity = 255;
    m_effectColorEnabled = false;
    m_effectOpacityEnabled = false;
}

void XKBase::defaultClickMoveEffect() {
    m_clickEffect = true;
    m_moveEffect = true;
    // 166 of 255 leaves about 65% of the brightness, and the 180 below is about 71% opacity. Both
    // are applied later by setEffect, not here.
    m_effectColor = eng::Rgb8(166, 166, 166);
    m_effectOpacity = 180;
    m_effectColorEnabled = true;
    m_effectOpacityEnabled = true;
}

void XKBase::setSelectedSpriteSuffix(const char* suffix, const char* extra, bool async) {
    m_selectedSuffix = suffix;
    // A null extra keeps the string stored earlier, while the suffix is replaced even by null.
    // Pass an empty string to clear the extra.
    if (extra) setExtraString(&Extra::selectedExtra, extra);
    m_selectedAsync = async;
}

void XKBase::setSelectedFileName(const char* file) { setSelectedSpriteSuffix("|", file, false); }

// Null is stored as an empty string here, unlike in setSelectedFileName and setDisabledFileName,
// where a null file leaves the earlier name in place.
void XKBase::setNormalFileName(const char* file) { setExtraString(&Extra::normalFileName, file ? file : ""); }

void XKBase::setDisabledSpriteSuffix(const char* suffix, const char* extra) {
    m_disabledSuffix = suffix;
    if (extra) setExtraString(&Extra::disabledExtra, extra);
}

void XKBase::setDisabledFileName(const char* file) { setDisabledSpriteSuffix("|", file); }

void XKBase::setOpacityAndChildren(uint8_t opacity) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    node->setOpacity(opacity);
    // With cascading on, the parent's opacity reaches the children through the engine, so their
    // own values are left as they are. Writing it to them too would apply it a second time.
    if (node->isCascadeOpacityEnabled()) return;
    const auto& children = node->getChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        eng::Node* child = children.at(i);
        // A mixin child repeats the whole procedure for its own subtree, including the cascade
        // test. A plain child gets the value itself, but its children are not visited.
        if (XKBase* b = convertToXKBase(child))
            b->setOpacityAndChildren(opacity);
        else
            child->setOpacity(opacity);
    }
}

void XKBase::setColorAndChildren(const eng::Rgb8& color) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    node->setColor(color);
    // Same rule as for opacity: a node that cascades its colour ends the walk, and the children
    // keep their own colours.
    if (node->isCascadeColorEnabled()) return;
    const auto& children = node->getChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        eng::Node* child = children.at(i);
        if (XKBase* b = convertToXKBase(child))
            b->setColorAndChildren(color);
        else
            child->setColor(color);
    }
}

// ---- enabled and grey over a subtree ------------------------------------------------------------

void XKBase::setEnabled(bool enabled, bool recursive) {
    // Changes just the flag; the disabled look and the grey state are not touched here.
    m_enabled = enabled;
    if (!recursive) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    const auto& children = node->getChildren();
    // The walk passes from mixin to mixin. A plain child is skipped together with everything below
    // it, so a button inside a plain container keeps its old state even when recursive is true.
    for (size_t i = 0; i < children.size(); ++i)
        if (XKBase* b = convertToXKBase(children.at(i))) b->setEnabled(enabled, true);
}

namespace {
// Sprites draw grey through the grey program and normally through the engine's standard state.
// Only sprites have a program; other node kinds keep their look.
void applyGrayProgram(eng::Node* node, bool gray) {
    // The cast also gives null for a null node, which setGrayEnabled may pass in.
    auto* sprite = dynamic_cast<eng::Sprite*>(node);
    if (!sprite) return;
    if (gray) {
        // Without a grey program the sprite keeps the program it has, although the caller's m_gray
        // flag already says grey.
        if (eng::Program* program = XKShaderProgramCache::grayProgram()) sprite->setProgram(program);
    } else if (XKShaderProgramCache::canCompile()) {
        sprite->setProgramState(
            eng::ProgramCache::getInstance().getProgramState(eng::ProgramCache::kPositionTextureColorNoMVP));
    }
}
} // namespace

void XKBase::setGrayEnabled(bool gray, bool recursive) {
    eng::Node* node = nodeInstance();
    // The program is set again only when the flag changes, so a program given to the sprite by
    // other code survives a repeated call with the same value.
    if (gray != m_gray) {
        m_gray = gray;
        applyGrayProgram(node, gray);
    }
    // The children are visited even when this node's own flag did not change. A child added after
    // the parent turned grey is therefore brought into line by calling setGrayEnabled(true, true)
    // again.
    if (!recursive || !node) return;
    const auto& children = node->getChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        eng::Node* child = children.at(i);
        if (XKBase* b = convertToXKBase(child))
            b->setGrayEnabled(gray, true);
        else
            applyGrayProgram(child, gray);
    }
}

void XKBase::setAutoRegisterTouchEventListener(bool autoRegister, bool recursive) {
    // Listeners already registered are not touched. Since doOnExit reads this flag, switching it
    // off while the node is on stage means its listeners outlast the exit.
    m_autoRegister = autoRegister;
    if (!recursive) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    const auto& children = node->getChildren();
    for (size_t i = 0; i < children.size(); ++i)
        if (XKBase* b = convertToXKBase(children.at(i))) b->setAutoRegisterTouchEventListener(autoRegister, true);
}

// ---- saved properties ---------------------------------------------------------------------------

void XKBase::saveCurrentPosition() {
    if (eng::Node* n = nodeInstance()) m_savedPosition = n->getPosition();
}

void XKBase::restoreSavedPosition(float duration) {
    eng::Node* n = nodeInstance();
    if (!n) return;
    // A zero or negative duration takes effect before the call returns. A positive one starts an
    // action, so the node still has its old position right after the call.
    if (duration > 0)
        n->runAction(eng::MoveTo::create(duration, m_savedPosition));
    else
        n->setPosition(m_savedPosition);
}

void XKBase::restoreSavedPosition(float duration, bool enabledWhileMoving, bool enabledAfter, bool recursive,
                                  float delay, const std::function<void()>& callback) {
    eng::Node* n = nodeInstance();
    if (!n) return;
    // The first step sets the enabled state for the delay as well as the move. With delay 0.5 and
    // duration 0.3, enabledAfter is applied after 0.8 seconds, and the callback then sees the
    // final state. If the sequence is stopped early, enabledAfter is never applied and the
    // callback does not run, so the mixin stays at enabledWhileMoving.
    n->runAction(eng::Sequence::create(XKActionSetEnabled::create(enabledWhileMoving, recursive),
                                       eng::Delay::create(delay), eng::MoveTo::create(duration, m_savedPosition),
                                       XKActionSetEnabled::create(enabledAfter, recursive),
                                       eng::CallFunction::create(callback)));
}

void XKBase::saveCurrentScale() {
    if (eng::Node* n = nodeInstance()) {
        // The axes are saved separately, so a mirrored or stretched node (say -1 by 1) gets its
        // exact shape back.
        m_savedScaleX = n->getScaleX();
        m_savedScaleY = n->getScaleY();
    }
}

void XKBase::restoreSavedScale(float duration) {
    eng::Node* n = nodeInstance();
    if (!n) return;
    if (duration > 0) {
        n->runAction(eng::ScaleTo::create(duration, m_savedScaleX, m_savedScaleY));
    } else {
        n->setScaleX(m_savedScaleX);
        n->setScaleY(m_savedScaleY);
    }
}

void XKBase::saveCurrentZOrder() {
    if (eng::Node* n = nodeInstance()) m_savedZOrder = n->getLocalZOrder();
}

void XKBase::restoreSavedZOrder() {
    if (eng::Node* n = nodeInstance()) n->setLocalZOrder(m_savedZOrder);
}

void XKBase::saveCurrentGlobalZOrder() {
    // The engine's value is a float but is kept as an int, so a fraction is cut off: 2.7 is saved
    // and restored as 2.
    if (eng::Node* n = nodeInstance()) m_savedGlobalZOrder = static_cast<int>(n->getGlobalZOrder());
}

void XKBase::restoreSavedGlobalZOrder() {
    if (eng::Node* n = nodeInstance()) n->setGlobalZOrder(static_cast<float>(m_savedGlobalZOrder));
}

void XKBase::saveCurrentRotation() {
    // One angle is kept, read from the X part. Restoring hands it to the engine as the whole
    // rotation, so a node whose X and Y angles differ does not get the difference back.
    if (eng::Node* n = nodeInstance()) m_savedRotation = n->getRotationSkewX();
}

void XKBase::restoreSavedRotation(float duration) {
    eng::Node* n = nodeInstance();
    if (!n) return;
    if (duration > 0)
        n->runAction(eng::RotateTo::create(duration, m_savedRotation));
    else
        n->setRotation(m_savedRotation);
}

void XKBase::saveCurrentVisible() {
    if (eng::Node* n = nodeInstance()) m_savedVisible = n->isVisible();
}

void XKBase::restoreSavedVisible() {
    if (eng::Node* n = nodeInstance()) n->setVisible(m_savedVisible);
}

void XKBase::setSavedEnabled(bool enabled, bool children) {
    // Writes what a later restoreSavedEnabled will apply, without changing the current state. With
    // children set it reaches the direct mixin children and goes no deeper, unlike
    // saveCurrentEnabled(true).
    m_savedEnabled = enabled;
    if (!children) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    const auto& list = node->getChildren();
    for (size_t i = 0; i < list.size(); ++i)
        if (XKBase* b = convertToXKBase(list.at(i))) b->m_savedEnabled = enabled;
}

void XKBase::saveCurrentEnabled(bool recursive) {
    // Each mixin saves its own flag, so a mixed state survives. With child A enabled and child B
    // disabled, saving recursively, calling setEnabled(false, true) and restoring recursively
    // gives A true and B false again.
    m_savedEnabled = m_enabled;
    if (!recursive) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    const auto& list = node->getChildren();
    for (size_t i = 0; i < list.size(); ++i)
        if (XKBase* b = convertToXKBase(list.at(i))) b->saveCurrentEnabled(true);
}

void XKBase::restoreSavedEnabled(bool recursive) {
    // Not recursive here, because the loop below gives each mixin child its own saved flag instead
    // of this one's.
    setEnabled(m_savedEnabled, false);
    if (!recursive) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    const auto& list = node->getChildren();
    for (size_t i = 0; i < list.size(); ++i)
        if (XKBase* b = convertToXKBase(list.at(i))) b->restoreSavedEnabled(true);
}

void XKBase::saveCurrentOpacity() {
    if (eng::Node* n = nodeInstance()) m_savedOpacity = n->getOpacity();
}

void XKBase::restoreSavedOpacity(float duration) {
    eng::Node* n = nodeInstance();
    if (!n) return;
    // The fade ends at the saved value whatever the opacity is when it starts. It acts on this
    // node alone and does not write to the children as setOpacityAndChildren does.
    if (duration > 0)
        n->runAction(eng::FadeTo::create(duration, m_savedOpacity));
    else
        n->setOpacity(m_savedOpacity);
}

void XKBase::saveCurrentProperties() {
    saveCurrentPosition();
    saveCurrentRotation();
    saveCurrentScale();
    saveCurrentZOrder();
    saveCurrentGlobalZOrder();
    saveCurrentVisible();
    // Saves this mixin's flag alone, so a later restoreSavedEnabled(true) would give the children
    // whatever they saved earlier. Colour and the grey state are not among the saved properties.
    saveCurrentEnabled(false);
    saveCurrentOpacity();
}

// ---- user data ----------------------------------------------------------------------------------

void XKBase::setUserRef(eng::RefCounted* ref) {
    // Retain first: passing the stored object again must not free it.
    if (ref) ref->retain();
    // The mixin owns one reference to the stored object. Passing null releases it and leaves the
    // slot empty.
    if (m_userRef) m_userRef->release();
    m_userRef = ref;
}
