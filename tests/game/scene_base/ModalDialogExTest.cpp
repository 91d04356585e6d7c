// The extended modal dialog, headless on the virtual clock: the nine show and close animations,
// their sounds and call-backs, the mask durations, the staggered button pop-ins and repeated calls.
#include "game/scene_base/ZPModalDialogEx.h"

#include "PopupFixture.h"
#include "engine/scene/LayerColor.h"
#include "framework/core/XKLayer.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ModalDialogEx : public PopupFixture {
  protected:
    // A content of 200 x 100 at the window's centre, saved scale 1, in a dialog on the scene.
    ZPModalDialogEx* makeDialog(bool removeOnClose = true, XKBase* content = nullptr) {
        if (!content) {
            XKLayer* layer = XKLayer::create();
            layer->setContentSize(eng::Size(200, 100));
            layer->setIgnoreAnchorPointForPosition(false);
            layer->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            layer->setPosition(kCentre);
            content = layer;
        }
        ZPModalDialogEx* dialog = ZPModalDialogEx::create(content, removeOnClose);
        if (!dialog) return nullptr;
        scene()->addChild(dialog, 10);
        dialog->setOnDialogShown([this](ZPModalDialog*) { ++m_shown; });
        dialog->setOnDialogClose([this](ZPModalDialog*) {
            ++m_closed;
            m_closeDoneAtClose = m_closeDone;
        });
        dialog->setOnDialogCloseDone([this](ZPModalDialog*) { ++m_closeDone; });
        return dialog;
    }

    const eng::Vec2 kCentre{AppFixture::kDesignWidth / 2, AppFixture::kDesignHeight / 2};
    int m_shown = 0;
    int m_closed = 0;
    int m_closeDone = 0;
    int m_closeDoneAtClose = -1;
};

TEST_F(ModalDialogEx, EveryTypeOpensToItsRestingPlaceAndClosesWithItsMirror) {
    const struct {
        int type;
        float showSeconds;  // until the dialog counts as shown
        float closeSeconds; // until the close-done call-back
        float maskDuration; // after the show
        bool hiddenAfterClose;
        float overshootAt; // seconds after the show when the content stands at 1.1 of its scale; 0: never
    } cases[] = {
        {1, 0.4f, 0.4f, 0.5f, true, 0},     {2, 0.5f, 0.5f, 0.5f, true, 0},  {3, 0.3f, 0.3f, 0.3f, true, 0.15f},
        {4, 0.5f, 0.3f, 0.5f, true, 0.25f}, {5, 0.2f, 0.2f, 0.2f, true, 0},  {6, 0.5f, 0.5f, 0.5f, false, 0},
        {7, 0.5f, 0.5f, 0.5f, false, 0},    {8, 0.4f, 0.4f, 0.4f, false, 0}, {9, 0.0f, 0.0f, 0.5f, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        Common::sound.unloadAll();
        m_shown = m_closed = m_closeDone = 0;
        eng::RefPtr<ZPModalDialogEx> dialog(makeDialog()); // outlives its removal
        ASSERT_TRUE(dialog);
        eng::Node* content = dialog->getContentNode();

        dialog->show(c.type);
        EXPECT_TRUE(hasSound("Common:popup"));
        // The animation's first step comes with the frame after the show.
        const float peak = c.overshootAt > 0 ? c.overshootAt + 1.0f / 60 : 0;
        if (peak > 0) {
            stepSeconds(peak);
            EXPECT_NEAR(content->getScaleX(), 1.1f, 0.005f);
        }
        if (c.showSeconds > 0.05f) {
            stepSeconds(c.showSeconds - 0.05f - peak);
            EXPECT_EQ(m_shown, 0);
        }
        stepSeconds(0.1f);
        EXPECT_EQ(m_shown, 1);
        EXPECT_TRUE(dialog->isShown());
        EXPECT_TRUE(content->isVisible());
        EXPECT_NEAR(content->getScaleX(), 1.0f, 1e-3f);
        EXPECT_NEAR(content->getScaleY(), 1.0f, 1e-3f);
        EXPECT_NEAR(content->getPositionX(), kCentre.x, 0.5f);
        EXPECT_NEAR(content->getPositionY(), kCentre.y, 0.5f);
        EXPECT_FLOAT_EQ(dialog->getMaskDuration(), c.maskDuration);

        dialog->close(-1);
        EXPECT_TRUE(hasSound("Common:close"));
        EXPECT_EQ(m_closed, 1);
        float elapsed = 0.1f;
        if (c.closeSeconds > 0.05f) {
            stepSeconds(c.closeSeconds - 0.05f);
            EXPECT_EQ(m_closeDone, 0);
            elapsed = c.closeSeconds + 0.05f;
        }
        stepSeconds(0.1f);
        EXPECT_EQ(m_closeDone, 1);
        EXPECT_EQ(content->isVisible(), !c.hiddenAfterClose);
        EXPECT_TRUE(dialog->isVisible()); // hides itself at 0.6 s
        stepSeconds(0.63f - elapsed);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->getParent(), scene());
        stepSeconds(0.1f);
        EXPECT_EQ(dialog->getParent(), nullptr) << "removed 0.7 s after the close began";
        EXPECT_EQ(m_closed, 1);
        EXPECT_EQ(m_closeDone, 1);
    }
}

TEST_F(ModalDialogEx, SlideInFromAboveOvershootsAndCloseSlidesBackOverTheTop) {
    ZPModalDialogEx* dialog = makeDialog(false);
    ASSERT_NE(dialog, nullptr);
    eng::Node* content = dialog->getContentNode();
    const float offTop = AppFixture::kDesignHeight + 100 / 2.0f + 10;

    dialog->show(6);
    EXPECT_FLOAT_EQ(content->getPositionY(), offTop);
    stepSeconds(0.3f);
    EXPECT_NEAR(content->getPositionY(), kCentre.y - 50, 3.0f) << "the overshoot";
    stepSeconds(0.25f);
    EXPECT_NEAR(content->getPositionY(), kCentre.y, 0.5f);

    dialog->close(-1);
    stepSeconds(0.45f);
    EXPECT_EQ(m_closeDone, 0);
    stepSeconds(0.1f);
    EXPECT_EQ(m_closeDone, 1);
    EXPECT_NEAR(content->getPositionY(), offTop, 0.5f);
    EXPECT_TRUE(content->isVisible()) << "a slide-out leaves the content shown";

    // Shown again after it hid itself: it settles where it rested, not above the window.
    stepSeconds(0.2f);
    ASSERT_FALSE(dialog->isVisible());
    dialog->show(6);
    stepSeconds(0.55f);
    EXPECT_NEAR(content->getPositionY(), kCentre.y, 0.5f);
    EXPECT_EQ(m_closeDone, 1) << "the close-done call-back survives a re-show";
}

TEST_F(ModalDialogEx, TheMaskFadesInWithTheOldDurationAndOutWithTheOneTheShowSet) {
    ZPModalDialogEx* dialog = makeDialog();
    ASSERT_NE(dialog, nullptr);
    eng::LayerColor* mask = dialog->getMaskLayer();
    dialog->show(3);
    stepSeconds(0.35f);
    EXPECT_LT(mask->getOpacity(), 150) << "the fade-in started with 0.5 s";
    stepSeconds(0.2f);
    EXPECT_EQ(mask->getOpacity(), 150);
    dialog->close(-1);
    stepSeconds(0.32f);
    EXPECT_EQ(mask->getOpacity(), 0) << "the fade-out takes the 0.3 s the show set";
}

TEST_F(ModalDialogEx, RepeatedShowsAndClosesDoNothing) {
    ZPModalDialogEx* dialog = makeDialog(false);
    ASSERT_NE(dialog, nullptr);
    dialog->show(3);
    stepSeconds(0.4f);
    Common::sound.unloadAll();
    dialog->show(4); // already visible
    EXPECT_FALSE(hasSound("Common:popup"));
    EXPECT_EQ(dialog->getAnimationType(), 3);

    dialog->close(-1);
    dialog->close(-1); // the content is disabled: a close is under way
    EXPECT_EQ(m_closed, 1);
    EXPECT_EQ(m_closeDoneAtClose, 0) << "the on-close call-back runs before the close animation";
    stepSeconds(0.4f);
    EXPECT_EQ(m_closeDone, 1);

    dialog->show(3); // within 0.6 s of the close: still visible
    EXPECT_FALSE(hasSound("Common:popup"));
    stepSeconds(0.3f);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(m_shown, 1);
    EXPECT_EQ(m_closed, 1);
    EXPECT_EQ(m_closeDone, 1);
}

TEST_F(ModalDialogEx, ButtonsPopInOneAfterTheOther) {
    XKLayerJson* layout = XKLayerJson::create("game/json/p042_popup.json");
    ASSERT_NE(layout, nullptr);
    ZPModalDialogEx* dialog = makeDialog(true, layout);
    ASSERT_NE(dialog, nullptr);
    const char* names[] = {"yes", "no", "ok"};
    dialog->addAniButton("yes");
    dialog->addAniButton("missing"); // skipped, keeps its place in the order
    dialog->addAniButton("no");
    dialog->addAniButton("ok");
    XKSprite* buttons[3];
    for (int i = 0; i < 3; ++i) {
        buttons[i] = layout->getSubSprite(names[i]);
        ASSERT_NE(buttons[i], nullptr);
    }

    dialog->show(9);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buttons[i]->getScaleX(), 0.0f);
    // The button at index n starts at 0.2 + 0.2 n, peaks at 110 % 0.15 s later and rests 0.3 s after
    // its start. Frame by frame: when each one first grows, and its largest scale.
    const float expectedStart[3] = {0.2f, 0.6f, 0.8f}; // "missing" holds index 1
    float firstGrow[3] = {-1, -1, -1};
    float peak[3] = {0, 0, 0};
    float peakAt[3] = {0, 0, 0};
    for (int frame = 1; frame <= 90; ++frame) {
        step(1);
        const float now = frame / 60.0f;
        for (int i = 0; i < 3; ++i) {
            const float s = buttons[i]->getScaleX();
            if (s > 0 && firstGrow[i] < 0) firstGrow[i] = now;
            if (s > peak[i]) {
                peak[i] = s;
                peakAt[i] = now;
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_NEAR(firstGrow[i], expectedStart[i], 2.5f / 60);
        EXPECT_NEAR(peak[i], 1.1f, 0.01f);
        EXPECT_NEAR(peakAt[i], expectedStart[i] + 0.15f, 2.5f / 60);
        EXPECT_NEAR(buttons[i]->getScaleX(), 1.0f, 1e-3f);
    }
}

TEST_F(ModalDialogEx, ContentGrownFromNothingAndPoppedButtonsStillTakeTaps) {
    XKLayerJson* layout = XKLayerJson::create("game/json/p042_popup.json");
    ASSERT_NE(layout, nullptr);
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    layout->setPosition(kCentre);
    ZPModalDialogEx* dialog = makeDialog(true, layout);
    ASSERT_NE(dialog, nullptr);
    int taps = 0;
    XKSprite* yes = layout->getSubSprite("yes");
    ASSERT_NE(yes, nullptr);
    yes->setOnClick([&](eng::Node*, XKTouchEvent*) { ++taps; });
    dialog->addAniButton("yes");
    dialog->show(4);
    stepSeconds(0.6f);
    tapNode(yes);
    EXPECT_EQ(taps, 1);
}

TEST_F(ModalDialogEx, BadInputIsRefusedOrSkipped) {
    EXPECT_EQ(ZPModalDialogEx::create(nullptr, true), nullptr);

    // Button names on a content that is not a layout: nothing pops in and nothing breaks.
    ZPModalDialogEx* dialog = makeDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->addAniButton("yes");
    dialog->show(3);
    stepSeconds(0.4f);
    EXPECT_TRUE(dialog->isShown());

    // An unknown show type: the sound plays, the content stays hidden and never counts as shown.
    m_shown = 0;
    eng::RefPtr<ZPModalDialogEx> odd(makeDialog());
    ASSERT_TRUE(odd);
    Common::sound.unloadAll();
    odd->show(42);
    EXPECT_TRUE(hasSound("Common:popup"));
    stepSeconds(1.0f);
    EXPECT_FALSE(odd->getContentNode()->isVisible());
    EXPECT_FALSE(odd->isShown());
    EXPECT_EQ(m_shown, 0);
    // Its close with an unknown type plays only the sound; the dialog still hides and goes.
    odd->close(42);
    stepSeconds(0.8f);
    EXPECT_EQ(m_closeDone, 0);
    EXPECT_EQ(odd->getParent(), nullptr);
}

} // namespace
