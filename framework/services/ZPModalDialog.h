// ZPModalDialog: one framework node (the content) shown modally over the whole screen.
//
// Children: a black mask at z-order 1 that fades in behind the content, the content at z-order 100,
// and, while escape closing is on, a back-key toolbar at z-order -1. The dialog's own mixin covers
// the window and swallows every touch outside the content; what a tap there does is up to
// setClickOutsideClose / setOnClickOutside (by default nothing).
//
// Life cycle: created hidden with the content disabled. show() makes the dialog visible, enables the
// content and animates it in (1 pop, 2 spring; any other type leaves the content hidden for a
// subclass to bring in, and never reports the dialog shown). close() disables the content at once
// (so a second close, or a tap during the close, does nothing), calls the close callback, fades the
// mask, animates the content out, hides the dialog 0.6 s later and, with removeOnClose, removes it
// from its parent 0.7 s later. A hidden dialog can be shown again; show() while still visible (also
// during the 0.6 s of a close) does nothing.
//
// Closing by a tap outside or the back key taps the content's own close button on its behalf (the
// first node tagged 3103, else 3104, depth first) when it has a click callback, so the content
// decides what closing means; a disabled or hidden close button makes both do nothing.
#pragma once

#include "framework/core/XKLayer.h"

#include <cstdint>
#include <functional>

namespace eng {
class LayerColor;
}

class ZPToolbar;

enum ZPModalDialogAnimationType {
    ZPModalDialogAnimationTypeNone = 0,
    ZPModalDialogAnimationTypePop = 1,
    ZPModalDialogAnimationTypeSpring = 2,
};

class ZPModalDialog : public XKLayer {
  public:
    using DialogCallback = std::function<void(ZPModalDialog*)>;

    static constexpr int kTagCloseButton = 3103;
    static constexpr int kTagOkButton = 3104;
    static constexpr float kHideDelay = 0.6f;
    static constexpr float kRemoveDelay = 0.7f;

    // Null when init fails (no content node, or the layer cannot be made).
    static ZPModalDialog* create(XKBase* content, bool removeOnClose);
    ZPModalDialog();
    ~ZPModalDialog() override;

    // ---- operations a subclass may replace, in this order -----------------------------------------
    virtual void doEventClosed();
    virtual void invokeOrClose();
    virtual void doCloseHide();
    virtual void doShowAnimation(int type);
    virtual void doCloseAnimation(int type);
    // A replacement of doShowAnimation must end here for the dialog to count as shown.
    virtual void onDialogShown();
    virtual void doShowMaskLayer();
    virtual void doHideMaskLayer();
    using XKLayer::init;
    virtual bool init(XKBase* content, bool removeOnClose);
    // The dialog's own mixin: a touch outside the content while the dialog is visible and enabled.
    bool touchBegan(eng::Touch* touch, eng::Event* event) override;
    virtual void show(ZPModalDialogAnimationType type) { show(static_cast<int>(type)); }
    virtual void show(int type);
    // -1: the type of the last show.
    virtual void close(int type = -1);

    // ---- queries and settings ---------------------------------------------------------------------
    bool isShowing() const { return isVisible(); }
    bool isShown() const { return isVisible() && m_shown; }
    // The click callback of the dialog's own mixin (a tap outside the content).
    void setOnClickOutside(const XKBase::TouchCallback& callback);
    void setClickOutsideClose(bool on);
    void setKeyEscapeClose(bool on);
    void setMaskOpacity(uint8_t opacity) { m_maskOpacity = opacity; }
    uint8_t getMaskOpacity() const { return m_maskOpacity; }
    void setMaskDuration(float seconds) { m_maskDuration = seconds; }
    float getMaskDuration() const { return m_maskDuration; }
    void setOnDialogClose(const DialogCallback& callback) { m_onCloseCallback = callback; }
    void setOnDialogShown(const DialogCallback& callback) { m_onShownCallback = callback; }
    eng::Node* getContentNode() const;
    XKBase* getContent() const { return m_content; }
    eng::LayerColor* getMaskLayer() const { return m_maskLayer; }
    ZPToolbar* getBackKeyToolbar() const { return m_backKeyToolbar; }
    int getAnimationType() const { return m_animationType; }
    bool isRemoveOnClose() const { return m_removeOnClose; }

  protected:
    XKBase* m_content = nullptr; // a child of the dialog
    uint8_t m_maskOpacity = 150;
    float m_maskDuration = 0.5f;
    bool m_removeOnClose = false;
    bool m_shown = false;
    ZPToolbar* m_backKeyToolbar = nullptr;  // a child of the dialog
    eng::LayerColor* m_maskLayer = nullptr; // a child of the dialog
    int m_animationType = 0;
    DialogCallback m_onCloseCallback;
    DialogCallback m_onShownCallback;
};
