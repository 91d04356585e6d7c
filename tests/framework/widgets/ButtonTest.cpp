// XKButton through real taps: the click bounce and the click sound before the click callback,
// swallowed clicks, the press squash of click type 2, idle animations and the title.
#include "framework/widgets/XKButton.h"

#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"

#include "audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/text/Label.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/TouchHelpers.h"
#include "support/TouchNodeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using eng::Vec2;
using eng::audio::AudioEngine;

namespace {

// Sends touches to a button on stage, steps frames at 60 a second, and reads the outcome from the
// action running under a tag, the scale or position, the callback counts and the number of sounds
// playing. The fixture registers one effect under a key, and a button gets its click sound by
// naming that key. The effect table, the audio engine and the button defaults are shared statics,
// so the fixture clears them and no test sees what another left behind.
const char* const kBtn = "test/widgets/btn.png";
const char* const kClickKey = "Common:button";

class ButtonTest : public TouchNodeFixture {
  protected:
    void SetUp() override {
        TouchNodeFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to check for
        // itself before it goes on.
        if (IsSkipped()) return;
        AudioEngine::end();
        XKUtils::clearAllEffect();
        XKUtils::s_effectMute = -1;
        XKUtils::addEffect(kClickKey, "sound/test/audio_half_second.ogg");
    }
    void TearDown() override {
        XKUtils::clearAllEffect();
        AudioEngine::end();
        // The first test changes the click animation and sound defaults; without this reset,
        // buttons made in later tests would start with them.
        XKButton::setDefaultClickAniType(XKButton::kClickAniNone);
        XKButton::setDefaultNormalAniType(XKButton::kNormalAniNone);
        XKButton::setDefaultClickSoundName("");
        TouchNodeFixture::TearDown();
    }
    // A 100 x 40 button centred at (300, 200), on stage.
    XKButton* addButton() {
        XKButton* b = XKButton::create(kBtn);
        b->setPosition(300, 200);
        scene()->addChild(b);
        return b;
    }
    std::vector<std::string> log;
};

} // namespace

TEST_F(ButtonTest, DefaultsGiveNoAnimationAndNoSound) {
    XKButton* b = XKButton::create();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getClickAniType(), XKButton::kClickAniNone);
    EXPECT_EQ(b->getNormalAniType(), XKButton::kNormalAniNone);
    EXPECT_EQ(b->getClickSoundName(), "");
    EXPECT_TRUE(b->isKeepContentSize());
    XKButton::setDefaultClickAniType(XKButton::kClickAniScale);
    XKButton::setDefaultClickSoundName(kClickKey);
    EXPECT_EQ(b->getClickAniType(), XKButton::kClickAniNone) << "defaults reach later buttons only";
    XKButton* later = XKButton::create(kBtn);
    EXPECT_EQ(later->getClickAniType(), XKButton::kClickAniScale);
    EXPECT_EQ(later->getClickSoundName(), kClickKey);
}

TEST_F(ButtonTest, ClickBouncesAndSoundsBeforeTheCallback) {
    XKButton* b = addButton();
    b->setScale(2);
    step(1);
    // The bounce is measured from the saved scale, so the save comes after setScale(2): the peak
    // is 1.2 x 2 = 2.4 and the end is 2 again.
    b->saveCurrentScale();
    b->setClickAniType(XKButton::kClickAniScale);
    b->setClickSoundName(kClickKey);
    int clicks = 0;
    b->setOnClick([&](eng::Node*, XKTouchEvent*) {
        ++clicks;
        // Both are already under way when the game's callback runs.
        EXPECT_NE(b->getActionByTag(XKButton::kTagClickBounce), nullptr);
        EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1);
    });
    testtouch::tap(Vec2(300, 200));
    // This also proves that the two checks inside the callback ran at all.
    EXPECT_EQ(clicks, 1);
    step(7); // the frame the bounce starts in, then 0.1 s: its first step reaches 1.2 x the saved scale
    EXPECT_NEAR(b->getScaleX(), 2.4f, 0.02f);

    // A click while the bounce runs is swallowed whole: no callback, no new sound.
    testtouch::tap(Vec2(300, 200));
    EXPECT_EQ(clicks, 1);
    // The one sound is still that of the first click; a second start would make it 2.
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1);

    // Once the bounce is over its tag is free and the next tap counts again, so the block lasts no
    // longer than the animation.
    stepSeconds(0.6f);
    EXPECT_EQ(b->getActionByTag(XKButton::kTagClickBounce), nullptr);
    EXPECT_FLOAT_EQ(b->getScaleX(), 2.0f);
    testtouch::tap(Vec2(300, 200));
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, PressTypeSquashesWhileDownAndNeverMoves) {
    XKButton* b = addButton();
    b->setClickAniType(XKButton::kClickAniPress);
    EXPECT_TRUE(b->isMoveAble());
    int clicks = 0, willMoves = 0, ends = 0;
    b->setOnClick([&](eng::Node*, XKTouchEvent*) { ++clicks; });
    b->setOnTouchEnded([&](eng::Node*, XKTouchEvent*) { ++ends; });
    b->setOnWillMoveTo([&](eng::Node*, XKTouchEvent*) {
        ++willMoves;
        return true;
    });

    testtouch::down(Vec2(300, 200));
    EXPECT_NE(b->getActionByTag(XKButton::kTagPress), nullptr);
    step(8);
    EXPECT_NEAR(b->getScaleX(), 1.1f, 1e-3);
    EXPECT_NEAR(b->getScaleY(), 0.8f, 1e-3);
    testtouch::up(Vec2(300, 200));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_NE(b->getActionByTag(XKButton::kTagRelease), nullptr);
    stepSeconds(0.7f);
    EXPECT_FLOAT_EQ(b->getScaleX(), 1.0f);

    // Sliding off bounces at once; the button stays where it is; the will-move callback still runs.
    testtouch::down(Vec2(300, 200));
    step(1);
    testtouch::move(Vec2(300, 300));
    step(1);
    EXPECT_NE(b->getActionByTag(XKButton::kTagRelease), nullptr);
    EXPECT_GT(willMoves, 0);
    testtouch::up(Vec2(300, 300));
    EXPECT_EQ(b->getPosition(), Vec2(300, 200));
    EXPECT_EQ(clicks, 1) << "a touch that strayed is no click";
    EXPECT_EQ(ends, 2);

    // Sliding back on squashes it again and cuts the slide-off bounce short.
    stepSeconds(1);
    testtouch::down(Vec2(300, 200));
    step(8);
    testtouch::move(Vec2(300, 300));
    step(8);
    ASSERT_EQ(b->getActionByTag(XKButton::kTagPress), nullptr);
    testtouch::move(Vec2(300, 200));
    EXPECT_NE(b->getActionByTag(XKButton::kTagPress), nullptr);
    EXPECT_EQ(b->getActionByTag(XKButton::kTagRelease), nullptr);
    testtouch::up(Vec2(300, 200));
}

TEST_F(ButtonTest, IdleAnimationsRunOnStageAndStopOnTypeZero) {
    XKButton* b = addButton();
    EXPECT_EQ(b->getActionByTag(XKButton::kTagIdle), nullptr);
    b->setNormalAniType(XKButton::kNormalAniBreath);
    // Setting the type on a button already on stage starts the action at once, with no frame in
    // between.
    ASSERT_NE(b->getActionByTag(XKButton::kTagIdle), nullptr);
    stepSeconds(1.0f);
    EXPECT_NEAR(b->getScaleX(), 0.8f, 0.01f);
    b->setNormalAniType(XKButton::kNormalAniNone);
    EXPECT_EQ(b->getActionByTag(XKButton::kTagIdle), nullptr);
    // A number forced in by the cast starts nothing and is no error.
    b->setNormalAniType(static_cast<XKButton::NormalAniType>(7));
    EXPECT_EQ(b->getActionByTag(XKButton::kTagIdle), nullptr);

    // Jumping: up to 5 points above and below; during the rest after each pass it is back home.
    b->setPosition(300, 200);
    b->playJumpAni();
    float highest = 200, lowest = 200;
    // The turning points last only a moment, so the height is sampled after every frame; one look
    // at the end would miss them.
    for (int i = 0; i < 216; ++i) { // 3.6 s of moves
        step(1);
        highest = std::max(highest, b->getPositionY());
        lowest = std::min(lowest, b->getPositionY());
    }
    EXPECT_NEAR(highest, 205, 0.01f);
    EXPECT_NEAR(lowest, 195, 0.01f);
    // This lands 4.6 s after the start, inside the rest, where the height must be home again and
    // not at some point of a jump.
    stepSeconds(1.0f);
    EXPECT_NEAR(b->getPositionY(), 200, 0.01f);
}

TEST_F(ButtonTest, TitleIsMadeOnceAndHiddenWhenEmpty) {
    XKButton* b = addButton();
    EXPECT_EQ(b->getTitleControl(), nullptr);
    b->setTitle("Play");
    eng::Label* title = b->getTitleControl();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->getString(), "Play");
    // The centre of the 100 x 40 button, in the button's own coordinates.
    EXPECT_EQ(title->getPosition(), Vec2(50, 20));
    // The label hangs under the protected node, so it does not show up in the child count that
    // callers see.
    EXPECT_EQ(title->getParent(), b->getProtectedNode());
    EXPECT_EQ(b->getChildrenCount(), 0u);
    // An empty text hides the label but keeps it, which is why the same pointer can still be read
    // below.
    b->setTitle("");
    EXPECT_FALSE(title->isVisible());
    // Null counts as empty text.
    b->setTitle(nullptr);
    EXPECT_FALSE(title->isVisible());
    EXPECT_EQ(title->getString(), "");

    // With a title in place, the full form changes nothing.
    b->setTitleSystemFont("Other", "DejaVu Sans", 30, eng::Rgb8(255, 0, 0));
    // The label's existence alone decides this: it is empty and hidden here, and still neither
    // replaced nor given the new text.
    EXPECT_EQ(b->getTitleControl(), title);
    EXPECT_EQ(title->getString(), "");

    // A second button is needed because the full form takes effect only while there is no label
    // yet.
    XKButton* c = addButton();
    c->setTitleSystemFont("Go", "DejaVu Sans", 24, eng::Rgb8(255, 0, 0));
    ASSERT_NE(c->getTitleControl(), nullptr);
    EXPECT_EQ(c->getTitleControl()->getString(), "Go");
    // The colour given at creation is read back as the text colour, with alpha 255, while
    // setTitleColor shows up in getColor, a separate property.
    EXPECT_EQ(c->getTitleControl()->getTextColor(), eng::Rgba8(255, 0, 0, 255));
    c->setTitleColor(eng::Rgb8(0, 255, 0));
    EXPECT_EQ(c->getTitleControl()->getColor(), eng::Rgb8(0, 255, 0));
    c->setTitleFontSize(40);
    EXPECT_FLOAT_EQ(c->getTitleControl()->getSystemFontSize(), 40);
}

// Set up before the button enters, as the layout readers do: the scale it has on screen is the one
// its animations go around, the idle animation starts by itself, and a press button takes moves.
TEST_F(ButtonTest, IdleAnimationOfEachTypeRunsAroundTheScaleOnScreen) {
    struct Sample {
        float at;   // seconds after entering
        float x, y; // times the scale on screen
    };
    struct Case {
        XKButton::NormalAniType type;
        std::vector<Sample> samples;
    };
    const Case cases[] = {
        {XKButton::kNormalAniBounce, {{4.9f, 1, 1}, {5.1f, 1.2f, 1.2f}, {5.2f, 1, 1}}},
        {XKButton::kNormalAniBreath, {{1, 0.8f, 0.8f}, {2, 1, 1}}},
        {XKButton::kNormalAniSquash, {{1, 0.95f, 1}, {2, 1, 0.95f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        XKButton* b = XKButton::create(kBtn);
        b->setScale(2);
        b->setNormalAniType(c.type);
        b->setClickAniType(XKButton::kClickAniPress);
        scene()->addChild(b);
        EXPECT_FLOAT_EQ(b->getSavedScale(), 2);
        EXPECT_TRUE(b->isMoveAble());
        step(1); // actions start in the frame after they are run
        float now = 0;
        for (const Sample& s : c.samples) {
            step(int(std::lround((s.at - now) * 60)));
            now = s.at;
            EXPECT_NEAR(b->getScaleX(), 2 * s.x, 0.02f) << s.at;
            EXPECT_NEAR(b->getScaleY(), 2 * s.y, 0.02f) << s.at;
        }
        b->removeFromParent();
    }
}

// The click bounce and the release bounce hold the idle animation and start it again afterwards.
TEST_F(ButtonTest, IdleAnimationPausesForTheBouncesAndComesBack) {
    for (auto click : {XKButton::kClickAniScale, XKButton::kClickAniPress}) {
        SCOPED_TRACE(click);
        XKButton* b = addButton();
        b->setClickAniType(click);
        b->setNormalAniType(XKButton::kNormalAniBreath);
        b->setOnClick([](eng::Node*, XKTouchEvent*) {});
        step(1);
        testtouch::down(Vec2(300, 200));
        step(1);
        testtouch::up(Vec2(300, 200));
        step(1);
        EXPECT_EQ(b->getActionByTag(XKButton::kTagIdle), nullptr) << "held during the bounce";
        stepSeconds(0.7f);
        EXPECT_NE(b->getActionByTag(XKButton::kTagIdle), nullptr) << "started again";
        b->removeFromParent();
    }
}
