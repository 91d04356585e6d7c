// The modal dialog: its animations over the mask, closing by an outside tap and by the back key,
// through the real dispatcher on the virtual clock.
#include "framework/core/XKSprite.h"
#include "framework/services/ZPModalDialog.h"
#include "framework/services/ZPToolbar.h"
#include "framework/widgets/XKButton.h"

#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/scene/LayerColor.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/TouchHelpers.h"
#include "support/TouchNodeFixture.h"

#include <gtest/gtest.h>

using eng::Vec2;

namespace {

const Vec2 kCentre(681.5f, 384);
const Vec2 kOutside(50, 50);

class ModalDialog : public TouchNodeFixture {
  protected:
    void SetUp() override {
        TouchNodeFixture::SetUp();
        if (IsSkipped()) return;
        ZPToolbar::setBackKeyEnabled(true);
        ZPToolbar::s_keyBackClickedTime = 0;
        // Something below the dialog that would hear a tap the dialog let through.
        below = XKSprite::create("test/dialogs/item.png");
        below->setPosition(kOutside);
        below->setOnClick([this](eng::Node*, XKTouchEvent*) { ++belowClicks; });
        scene()->addChild(below);
    }

    // A 400 x 300 panel in the middle of the screen; with a close button (tag 3103) whose click
    // callback counts and, when closeOnClick, closes the dialog.
    ZPModalDialog* makeDialog(bool removeOnClose = false, bool withCloseButton = false, bool closeOnClick = false) {
        panel = XKSprite::create("test/dialogs/panel.png");
        panel->setPosition(kCentre);
        if (withCloseButton) {
            closeButton = XKButton::create("test/dialogs/close.png");
            closeButton->setTag(ZPModalDialog::kTagCloseButton);
            closeButton->setPosition(370, 270);
            closeButton->setOnClick([this, closeOnClick](eng::Node*, XKTouchEvent*) {
                ++closeClicks;
                if (closeOnClick) dialog->close(-1);
            });
            panel->addChild(closeButton);
        }
        dialog = ZPModalDialog::create(panel, removeOnClose);
        dialog->setOnDialogShown([this](ZPModalDialog*) { ++shownCalls; });
        dialog->setOnDialogClose([this](ZPModalDialog*) { ++closeCalls; });
        scene()->addChild(dialog, 10);
        step(1);
        return dialog;
    }

    XKSprite* below = nullptr;
    XKSprite* panel = nullptr;
    XKButton* closeButton = nullptr;
    ZPModalDialog* dialog = nullptr;
    int belowClicks = 0, closeClicks = 0, shownCalls = 0, closeCalls = 0;
};

TEST_F(ModalDialog, PopsInOverTheMaskAndClosesAfterItsAnimation) {
    makeDialog(false);
    // Created hidden, content disabled; closing a dialog never shown does nothing.
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_FALSE(panel->isEnabled());
    dialog->close(-1);
    EXPECT_EQ(closeCalls, 0);

    dialog->show(ZPModalDialogAnimationTypePop);
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_FALSE(dialog->isShown());
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_FLOAT_EQ(panel->getScale(), 0.5f);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    EXPECT_EQ(dialog->getMaskLayer()->getContentSize(), win);

    stepSeconds(0.2f); // the overshoot (actions start a frame after they are run)
    step(1);
    EXPECT_NEAR(panel->getScale(), 1.2f, 0.02f);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(shownCalls, 0);
    stepSeconds(0.25f);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_EQ(shownCalls, 1);
    EXPECT_FLOAT_EQ(panel->getScale(), 1.0f);
    stepSeconds(0.1f);
    EXPECT_EQ(dialog->getMaskLayer()->getOpacity(), 150);

    dialog->close(-1);
    EXPECT_EQ(closeCalls, 1); // as the close starts
    EXPECT_FALSE(panel->isEnabled());
    dialog->close(-1); // already closing
    EXPECT_EQ(closeCalls, 1);
    stepSeconds(0.3f);
    dialog->show(ZPModalDialogAnimationTypeSpring); // still visible: nothing
    EXPECT_EQ(dialog->getAnimationType(), ZPModalDialogAnimationTypePop);
    EXPECT_TRUE(dialog->isShowing());
    stepSeconds(0.25f);
    EXPECT_TRUE(dialog->isShowing()) << "hidden 0.6 s after the close";
    stepSeconds(0.1f);
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(dialog->getMaskLayer()->getOpacity(), 0);
    EXPECT_EQ(dialog->getParent(), scene());

    // Hidden, it shows again, this time with the spring.
    dialog->show(ZPModalDialogAnimationTypeSpring);
    stepSeconds(0.55f);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_EQ(shownCalls, 2);
    EXPECT_NEAR(panel->getScale(), 1.0f, 1e-4);
}

TEST_F(ModalDialog, TypeZeroShowsTheMaskOnlyAndRemoveOnCloseRemoves) {
    makeDialog(true);
    eng::RefPtr<ZPModalDialog> keep(dialog);
    dialog->show(0);
    stepSeconds(1);
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_FALSE(dialog->isShown());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(shownCalls, 0);
    EXPECT_EQ(dialog->getMaskLayer()->getOpacity(), 150);

    dialog->close(-1);
    stepSeconds(0.65f);
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_EQ(dialog->getParent(), scene());
    stepSeconds(0.1f);
    EXPECT_EQ(dialog->getParent(), nullptr);
}

// A dialog inside a moved and scaled parent still dims the whole window.
TEST_F(ModalDialog, MaskCoversTheWindowWhereverTheDialogSits) {
    eng::Node* holder = eng::Node::create();
    holder->setPosition(Vec2(200, 100));
    holder->setScale(0.5f);
    scene()->addChild(holder, 10);
    panel = XKSprite::create("test/dialogs/panel.png");
    dialog = ZPModalDialog::create(panel, false);
    holder->addChild(dialog);
    step(1);
    dialog->show(0);
    eng::LayerColor* mask = dialog->getMaskLayer();
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const Vec2 low = mask->convertToWorldSpace(Vec2(0, 0));
    const Vec2 high = mask->convertToWorldSpace(Vec2(mask->getContentSize().width, mask->getContentSize().height));
    EXPECT_NEAR(low.x, 0, 1e-3);
    EXPECT_NEAR(low.y, 0, 1e-3);
    EXPECT_NEAR(high.x, win.width, 1e-3);
    EXPECT_NEAR(high.y, win.height, 1e-3);
}

TEST_F(ModalDialog, OutsideTapsAreSwallowedAndCloseOnlyWhenAsked) {
    makeDialog(false);
    dialog->show(ZPModalDialogAnimationTypePop);
    stepSeconds(0.5f);
    // Not configured: swallowed, nothing happens.
    testtouch::tap(kOutside);
    step(1);
    EXPECT_EQ(belowClicks, 0);
    EXPECT_TRUE(dialog->isShown());
    // A tap on the content is the content's.
    dialog->setClickOutsideClose(true);
    testtouch::tap(kCentre);
    step(1);
    EXPECT_TRUE(dialog->isShown());
    // Also when the content lets it go: a touch on the content is never one outside.
    panel->setOnTouchAble([](eng::Node*, XKTouchEvent*) { return false; });
    testtouch::tap(kCentre);
    step(1);
    EXPECT_EQ(closeCalls, 0);
    panel->setOnTouchAble(nullptr);
    // Outside, without a close button of its own: the dialog closes.
    testtouch::tap(kOutside);
    EXPECT_EQ(closeCalls, 1);
    stepSeconds(0.7f);
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_EQ(belowClicks, 0);
    // Hidden, the dialog lets taps through.
    testtouch::tap(kOutside);
    EXPECT_EQ(belowClicks, 1);
}

TEST_F(ModalDialog, OutsideTapAndBackKeyTapTheContentsCloseButton) {
    makeDialog(false, true, false);
    dialog->setClickOutsideClose(true);
    dialog->show(ZPModalDialogAnimationTypePop);
    stepSeconds(0.5f);

    testtouch::tap(kOutside);
    EXPECT_EQ(closeClicks, 1);
    EXPECT_TRUE(dialog->isShown()); // closing is up to the button's callback

    testtouch::backKey();
    EXPECT_EQ(closeClicks, 2);
    eng::clock::advanceMs(800);
    testtouch::backKey(); // the toolbar's 800 ms
    EXPECT_EQ(closeClicks, 2);
    eng::clock::advanceMs(1);
    testtouch::backKey();
    EXPECT_EQ(closeClicks, 3);
    EXPECT_TRUE(dialog->isShown());

    // A disabled close button: neither closes nor clicks.
    closeButton->setEnabled(false);
    eng::clock::advanceMs(1000);
    testtouch::backKey();
    testtouch::tap(kOutside);
    step(1);
    EXPECT_EQ(closeClicks, 3);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_EQ(closeCalls, 0);
}

// Without a close button (3103) the back key taps the OK button (3104); a hidden one is not tapped,
// and the dialog stays open.
TEST_F(ModalDialog, BackKeyTapsTheOkButtonButNoHiddenOne) {
    makeDialog(false, true, false);
    closeButton->setTag(ZPModalDialog::kTagOkButton);
    dialog->show(ZPModalDialogAnimationTypePop);
    stepSeconds(0.5f);
    testtouch::backKey();
    EXPECT_EQ(closeClicks, 1);
    closeButton->setVisible(false);
    eng::clock::advanceMs(1000);
    testtouch::backKey();
    EXPECT_EQ(closeClicks, 1);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_EQ(closeCalls, 0);
}

TEST_F(ModalDialog, BackKeyClosesThroughTheButtonOrDirectly) {
    makeDialog(false, true, true);
    dialog->show(ZPModalDialogAnimationTypeSpring);
    stepSeconds(0.6f);
    testtouch::backKey();
    EXPECT_EQ(closeClicks, 1);
    EXPECT_EQ(closeCalls, 1);
    stepSeconds(0.7f);
    EXPECT_FALSE(dialog->isShowing());

    // Without a close button the back key closes; switched off it does nothing.
    makeDialog(false);
    dialog->show(ZPModalDialogAnimationTypePop);
    stepSeconds(0.5f);
    dialog->setKeyEscapeClose(false);
    EXPECT_EQ(dialog->getBackKeyToolbar(), nullptr);
    eng::clock::advanceMs(1000);
    testtouch::backKey();
    EXPECT_TRUE(dialog->isShown());
    dialog->setKeyEscapeClose(true);
    eng::clock::advanceMs(1000);
    testtouch::backKey();
    EXPECT_FALSE(panel->isEnabled());
    stepSeconds(0.7f);
    EXPECT_FALSE(dialog->isShowing());
}

TEST_F(ModalDialog, CreateWithoutContentFails) { EXPECT_EQ(ZPModalDialog::create(nullptr, false), nullptr); }

} // namespace
