// ZPModalDialog: mask, content animations, outside taps and the back key.
#include "framework/services/ZPModalDialog.h"
#include "framework/core/XKLog.h"

#include "framework/services/XKUtils.h"
#include "framework/services/ZPToolbar.h"

#include "android/AndroidLog.h"
#include "engine/actions/Actions.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "engine/scene/LayerColor.h"

namespace {
eng::Rect windowRect() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    return eng::Rect(0, 0, win.width, win.height);
}
} // namespace

ZPModalDialog* ZPModalDialog::create(XKBase* content, bool removeOnClose) {
    return eng::createAutoreleased<ZPModalDialog>(
        [&](ZPModalDialog* dialog) { return dialog->init(content, removeOnClose); });
}

ZPModalDialog::ZPModalDialog() = default;

ZPModalDialog::~ZPModalDialog() {
    // Content animations end by calling back into the dialog; a content kept alive elsewhere must
    // not run them on after the dialog is gone.
    if (eng::Node* node = getContentNode()) node->stopAllActions();
}

// Null until init has stored the content, which lets the destructor run after a failed init as
// well.
eng::Node* ZPModalDialog::getContentNode() const { return m_content ? m_content->nodeInstance() : nullptr; }

bool ZPModalDialog::init(XKBase* content, bool removeOnClose) {
    if (!XKLayer::init()) return false;
    // The content is checked before anything is built, so a failed call leaves it unchanged and
    // without a new parent.
    eng::Node* contentNode = content ? content->nodeInstance() : nullptr;
    if (!contentNode) {
        xkLog("ZPModalDialog::init", "no content");
        return false;
    }

    m_maskOpacity = 150;
    m_maskDuration = 0.5f;
    m_removeOnClose = removeOnClose;
    m_backKeyToolbar = nullptr;
    m_onCloseCallback = nullptr;
    m_onShownCallback = nullptr;
    m_shown = false;
    setVisible(false);

    // The dialog's own mixin covers the window and swallows what the content does not take.
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(windowRect(), false);

    m_maskLayer = eng::LayerColor::create(eng::Rgba8(0, 0, 0, 0));
    if (!m_maskLayer) return false;
    m_maskLayer->setOpacity(0);
    addChild(m_maskLayer, 1);

    m_content = content;
    // The saved scale is the base for the animations. They leave the node at other sizes, so its
    // current scale could not serve for the next show.
    content->saveCurrentScale();
    content->saveCurrentPosition();
    content->saveCurrentRotation();
    content->setClickAble(true);
    content->noClickMoveEffect();
    content->setTouchSwallowsTouches(true);
    // The enabled state must be saved before the next line disables the content. In the other
    // order show() would restore a disabled content, and close() would then return at once.
    content->saveCurrentEnabled(true);
    content->setEnabled(false, true);
    addChild(contentNode, 100);

    // Relies on m_backKeyToolbar having been cleared above, because a non-null pointer makes this
    // call return without adding a toolbar.
    setKeyEscapeClose(true);
    return true;
}

// ---- settings ---------------------------------------------------------------------------------------

void ZPModalDialog::setOnClickOutside(const XKBase::TouchCallback& callback) {
    setOnClick(callback);
    setClickAble(true); // an empty callback must not stop the dialog from swallowing outside taps
}

// Uses the same callback slot as setOnClickOutside, so whichever of the two is called last decides
// what an outside tap does.
void ZPModalDialog::setClickOutsideClose(bool on) {
    if (on)
        setOnClickOutside([this](eng::Node*, XKTouchEvent*) { invokeOrClose(); });
    else
        setOnClickOutside(XKBase::TouchCallback());
}

void ZPModalDialog::setKeyEscapeClose(bool on) {
    if (on) {
        // A second switch-on keeps the existing toolbar; another one would answer the same back
        // key twice.
        if (m_backKeyToolbar) return;
        m_backKeyToolbar = ZPToolbar::createBackKey([this] { invokeOrClose(); });
        if (m_backKeyToolbar) addChild(m_backKeyToolbar, -1);
        return;
    }
    if (!m_backKeyToolbar) return;
    removeChild(m_backKeyToolbar, true);
    // The dialog is the toolbar's parent, so the pointer must not be used after the removal.
    // Clearing it also lets a later switch-on make a new one.
    m_backKeyToolbar = nullptr;
}

// ---- show -------------------------------------------------------------------------------------------

void ZPModalDialog::show(int type) {
    if (isVisible()) return; // also during the 0.6 s in which a closing dialog stays visible
    eng::Node* contentNode = getContentNode();
    if (!contentNode) return;
    m_animationType = type;
    m_shown = false;

    // Hidden until the animation's first action shows it, so the content does not flash at full
    // size before it is scaled down.
    contentNode->setVisible(false);
    // Besides making the content usable, this arms close(), which takes a disabled content to mean
    // there is nothing to close.
    m_content->restoreSavedEnabled(true);
    setVisible(true);

    // The mask covers the window wherever the dialog itself sits.
    const eng::Rect mask = m_maskLayer->getWorldToNodeAffineTransform().applyRect(windowRect());
    m_maskLayer->setContentSize(mask.size);
    m_maskLayer->setPosition(mask.origin);

    doShowMaskLayer();
    doShowAnimation(type);
}

void ZPModalDialog::doShowMaskLayer() {
    // A fade from an earlier show or close may still be running and would pull the opacity the
    // other way.
    m_maskLayer->stopAllActions();
    m_maskLayer->runAction(eng::FadeTo::create(m_maskDuration, m_maskOpacity));
}

void ZPModalDialog::doHideMaskLayer() {
    m_maskLayer->stopAllActions();
    m_maskLayer->runAction(eng::FadeTo::create(m_maskDuration, 0));
}

void ZPModalDialog::doShowAnimation(int type) {
    eng::Node* node = getContentNode();
    if (!node) return;
    const float s = m_content->getSavedScale();
    // Clearing must come before the fade-in and scaling are started, or it would cancel them too.
    // It also drops what remains of a close animation, including its final hide.
    node->stopAllActions();
    node->setScale(s * 0.5f);
    // With a saved scale of 1 the content starts at 0.5, reaches 1.2 after 0.2 s, 0.8 after 0.3 s
    // and 1 after 0.4 s. The last action then reports the dialog shown.
    if (type == ZPModalDialogAnimationTypePop) {
        m_content->runActionFadeInSavedOpacity(0.3f, 0, true, 0, false);
        node->runAction(eng::Sequence::create(eng::Show::create(), eng::ScaleTo::create(0.2f, s * 1.2f),
                                              eng::ScaleTo::create(0.1f, s * 0.8f), eng::ScaleTo::create(0.1f, s),
                                              eng::CallFunction::create([this] { onDialogShown(); })));
    } else if (type == ZPModalDialogAnimationTypeSpring) {
        m_content->runActionFadeInSavedOpacity(0.3f, 0, true, 0, false);
        node->runAction(eng::Sequence::create(
            eng::Show::create(), eng::Ease::create(eng::ScaleTo::create(0.5f, s), eng::ease::Type::BackOut),
            eng::CallFunction::create([this] { onDialogShown(); })));
    }
    // Any other type: a subclass brings the content in itself.
}

void ZPModalDialog::onDialogShown() {
    m_shown = true;
    if (m_onShownCallback) {
        // The callback may remove the dialog or set another callback. The extra reference and the
        // local copy keep both alive until the call returns.
        eng::RefPtr<ZPModalDialog> keep(this);
        const DialogCallback callback = m_onShownCallback;
        callback(this);
    }
}

// ---- close ------------------------------------------------------------------------------------------

void ZPModalDialog::close(int type) {
    // Never shown, or already closing: the content is disabled.
    if (!m_content || !m_content->isEnabled()) return;
    // The close callback may release the dialog, yet the steps after it still use its members.
    eng::RefPtr<ZPModalDialog> keep(this);
    // Disabled before the callback runs, so a close() made from inside that callback returns at
    // the check above instead of starting over.
    m_content->setEnabled(false, true);
    // Has to precede doCloseHide, which runs the delayed hide and removal as actions on the dialog
    // itself; later, it would cancel them.
    stopAllActions();
    doHideMaskLayer();
    doEventClosed();
    doCloseHide();
    // With -1 the dialog leaves the way it came: one opened by show(2) closes with the spring
    // animation.
    doCloseAnimation(type == -1 ? m_animationType : type);
}

void ZPModalDialog::doEventClosed() {
    if (!m_onCloseCallback) return;
    const DialogCallback callback = m_onCloseCallback;
    callback(this);
}

void ZPModalDialog::doCloseHide() {
    // The delay must outlast the content's animation, which takes 0.4 s for pop and 0.5 s for
    // spring; a shorter one would cut it off. Removal follows 0.1 s after hiding.
    runAction(eng::Sequence::create(eng::Delay::create(kHideDelay), eng::Hide::create()));
    if (m_removeOnClose)
        runAction(eng::Sequence::create(eng::Delay::create(kRemoveDelay), eng::RemoveSelf::create(true)));
}

void ZPModalDialog::doCloseAnimation(int type) {
    eng::Node* node = getContentNode();
    if (!node) return;
    const float s = m_content->getSavedScale();
    // Closing may interrupt a show animation. Stopping it also drops its pending onDialogShown
    // call, so a dialog closed that early does not report itself shown.
    node->stopAllActions();
    if (type == ZPModalDialogAnimationTypePop) {
        m_content->runActionFadeOut(0.2f, 0.2f, false, 0, false);
        // With a saved scale of 1 the content swells to 1.3 in 0.2 s, shrinks to 0.1 in another
        // 0.2 s and is hidden. The next show sets the scale afresh from the saved value.
        node->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, s * 1.3f),
                                              eng::ScaleTo::create(0.2f, s * 0.1f), eng::Hide::create()));
    } else if (type == ZPModalDialogAnimationTypeSpring) {
        m_content->runActionFadeOut(0.2f, 0.3f, false, 0, false);
        node->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::FadeOut::create(0.5f),
                               eng::Ease::create(eng::ScaleTo::create(0.5f, 0.5f), eng::ease::Type::BackIn)),
            eng::Hide::create()));
    }
}

// ---- outside taps and the back key ----------------------------------------------------------------------

void ZPModalDialog::invokeOrClose() {
    eng::Node* contentNode = getContentNode();
    eng::Node* button = contentNode ? XKUtils::findChildByTag(contentNode, kTagCloseButton) : nullptr;
    // The second tag is tried only if the first is found nowhere in the content, so a disabled
    // close button is not replaced by the other one.
    if (!button && contentNode) button = XKUtils::findChildByTag(contentNode, kTagOkButton);
    XKBase* base = XKBase::convertToXKBase(button);
    // A close button without a click callback: the dialog closes itself.
    if (!base || !base->hasOnClick()) {
        close(-1);
        return;
    }
    if (!base->isEnabled() || !XKUtils::isVisibleInParent(button)) return;
    // The button's callback may close the dialog or remove the button, so both are held until it
    // returns. It receives a null event, as no touch is behind the call.
    eng::RefPtr<ZPModalDialog> keep(this);
    eng::RefPtr<eng::Node> keepButton(button);
    // The callback alone, as if tapped: closing is up to it.
    base->XKBase::doEventClick(button, nullptr);
}

// Claims a touch for the dialog only when it falls outside the content. For a touch on the
// content, or while the dialog is hidden or disabled, it answers false and the dialog takes no
// part.
bool ZPModalDialog::touchBegan(eng::Touch* touch, eng::Event* event) {
    if (isVisible() && isEnabled() && !(m_content && m_content->containsTouchLocation(touch)))
        return XKBase::touchBegan(touch, event);
    return false;
}
