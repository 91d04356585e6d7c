// The thought bubble from the demo pack's "game/json/bubble.json": showing and hiding through its
// animations, the icon on the bone, placement by direction and model, taps on the "clickBox"
// polygon with the shared debounce, and layouts that cannot make a bubble.
#include "game/scene_base/ThoughtBubble.h"

#include "CharacterFixture.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "support/LayoutText.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using eng::Vec2;

namespace {

// Each test builds a bubble in the running scene and moves the app's clock by hand, so an
// animation is checked just before and just after the moment it should end.
class ThoughtBubbleTest : public CharacterFixture {
  protected:
    // The base set-up comes first because hasGL() reads a flag that it sets. A skip here leaves
    // out the test body.
    void SetUp() override {
        CharacterFixture::SetUp();
        if (!hasGL()) GTEST_SKIP() << "no GL";
    }
    // A bubble at (x, y) in the running scene.
    ThoughtBubble* makeBubble(float x = 400, float y = 300) {
        ThoughtBubble* bubble = ThoughtBubble::create(0.6f);
        // Null goes back to the test, whose ASSERT_NE then stops it before the bubble is used.
        if (!bubble) return nullptr;
        bubble->setPosition(x, y);
        scene()->addChild(bubble);
        return bubble;
    }
    // The animation on track 0, or an empty string while nothing plays, as on a newly made bubble.
    static std::string playing(ThoughtBubble* b) { return b->getThoughtSkeleton()->getPlayingAnimationName(0); }
};

TEST_F(ThoughtBubbleTest, BuildsHiddenWithThePlaceholderIconOverTheSkeleton) {
    ThoughtBubble* bubble = makeBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->isVisible());
    ASSERT_NE(bubble->getThoughtSkeleton(), nullptr);
    // The getter and the layout's lookup by name must hand out the same skeleton.
    EXPECT_EQ(bubble->getBuubleJson()->getSubSkeleton("bubble"), bubble->getThoughtSkeleton());
    // The hiding is done on the bubble node alone. The skeleton under it stays visible, so showing
    // the bubble is enough to bring it back.
    EXPECT_TRUE(bubble->getThoughtSkeleton()->isVisible());
    XKSprite* icon = bubble->getThoughtIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getParent(), bubble->getBuubleJson());
    // One step above the skeleton's order, so that the icon is drawn over the cloud.
    EXPECT_EQ(icon->getLocalZOrder(), bubble->getThoughtSkeleton()->getLocalZOrder() + 1);
    EXPECT_EQ(icon->getSpriteFileName(), "base/none.png");
    EXPECT_EQ(playing(bubble), "");
}

TEST_F(ThoughtBubbleTest, ShowIdlesAfterTheAppearAndHideVanishesWhenTheEndCompletes) {
    // The same course runs twice because a flipped bubble plays its own set of animations, with an
    // "F" at the end of the name: "aniStart" becomes "aniStartF".
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "plain");
        const std::string f = flipped ? "F" : "";
        ThoughtBubble* bubble = makeBubble();
        ASSERT_NE(bubble, nullptr);
        // Set before show(), as the first animation's name must already carry the "F".
        bubble->setFlipX(flipped);
        bubble->show();
        EXPECT_TRUE(bubble->isVisible());
        EXPECT_TRUE(bubble->getThoughtIcon()->isVisible());
        EXPECT_EQ(playing(bubble), "aniStart" + f);
        // 0.4 s lies inside the 0.5 s appear. The next step brings the time to 0.6 s, past its
        // end.
        stepSeconds(0.4f);
        EXPECT_EQ(playing(bubble), "aniStart" + f);
        stepSeconds(0.2f); // the 0.5 s appear has completed
        EXPECT_EQ(playing(bubble), "aniIdle" + f);
        EXPECT_TRUE(bubble->getThoughtSkeleton()->isAnimationLoop(0));
        stepSeconds(2.5f); // idle loops change nothing
        EXPECT_EQ(playing(bubble), "aniIdle" + f);
        EXPECT_TRUE(bubble->isVisible());
        EXPECT_TRUE(bubble->getThoughtIcon()->isVisible());

        // hide() works in two stages: the icon goes at once, while the bubble node stays visible
        // until the end animation has completed.
        bubble->hide();
        EXPECT_FALSE(bubble->getThoughtIcon()->isVisible()) << "the icon goes at once";
        EXPECT_TRUE(bubble->isVisible());
        EXPECT_EQ(playing(bubble), "aniEnd" + f);
        // 0.3 s of the 0.4 s vanish. The next step makes 0.5 s, and by then the completed
        // animation has hidden the bubble.
        stepSeconds(0.3f);
        EXPECT_TRUE(bubble->isVisible());
        stepSeconds(0.2f); // the 0.4 s vanish has completed
        EXPECT_FALSE(bubble->isVisible());
        bubble->removeFromParent();
    }
}

TEST_F(ThoughtBubbleTest, ShowDuringTheVanishStaysVisibleAndShowDirectSkipsTheAppear) {
    ThoughtBubble* bubble = makeBubble();
    ASSERT_NE(bubble, nullptr);
    bubble->show();
    // Longer than the 0.5 s appear, so the vanish starts from the idle.
    stepSeconds(1);
    bubble->hide();
    // Half of the 0.4 s vanish, so show() interrupts it.
    stepSeconds(0.2f);
    bubble->show();
    // 0.2 s + 0.3 s = 0.5 s since hide(). If the interrupted vanish still reported its end, the
    // bubble would disappear here.
    stepSeconds(0.3f); // past the end the vanish would have had
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(playing(bubble), "aniStart");
    // Now 0.6 s after the second show(), so the 0.5 s appear has passed into the idle.
    stepSeconds(0.3f);
    EXPECT_EQ(playing(bubble), "aniIdle");
    EXPECT_TRUE(bubble->isVisible());

    ThoughtBubble* direct = makeBubble(800, 300);
    ASSERT_NE(direct, nullptr);
    direct->showDirect();
    EXPECT_TRUE(direct->isVisible());
    EXPECT_TRUE(direct->getThoughtIcon()->isVisible());
    EXPECT_EQ(playing(direct), "aniIdle");
}

TEST_F(ThoughtBubbleTest, TheIconFollowsTheBoneAtTheBonesScaleTimesTheIconScale) {
    ThoughtBubble* bubble = makeBubble();
    ASSERT_NE(bubble, nullptr);
    bubble->showDirect();
    // The binding places the icon during a frame, so one must pass before bone and icon can be
    // compared.
    step(1);
    XKSkeletonAnimation* skeleton = bubble->getThoughtSkeleton();
    XKSprite* icon = bubble->getThoughtIcon();
    const Vec2 bone = skeleton->getBoneWorldPosition("icon");
    // The icon's position is in its parent's space and the bone's is in world space, so the icon's
    // is converted first.
    const Vec2 iconWorld = icon->getParent()->convertToWorldSpace(icon->getPosition());
    EXPECT_NEAR(iconWorld.x, bone.x, 0.5f);
    EXPECT_NEAR(iconWorld.y, bone.y, 0.5f);
    // In the idle the bone's scale is about 1, which gives 1 x 0.6.
    EXPECT_NEAR(icon->getScaleX(), 0.6f, 1e-3f);

    // A scale set by hand lasts only until the next frame.
    bubble->scaleThoughtThing(2);
    EXPECT_FLOAT_EQ(icon->getScaleX(), 2.0f);
    step(1); // the binding sets it again
    EXPECT_NEAR(icon->getScaleX(), 0.6f, 1e-3f);

    // During the appear the bone grows from 0, and the icon with it.
    bubble->show();
    // Half of the 0.5 s appear. The limits 0.1 and 0.5 stand for a bone scale between about 0.17
    // and 0.83, so the exact growth curve does not matter.
    stepSeconds(0.25f);
    EXPECT_GT(icon->getScaleX(), 0.1f);
    EXPECT_LT(icon->getScaleX(), 0.5f);
}

TEST_F(ThoughtBubbleTest, PlacementByDirectionAndModelAndTheIconMirroring) {
    ThoughtBubble* bubble = makeBubble();
    ASSERT_NE(bubble, nullptr);
    XKLayerJson* layout = bubble->getBuubleJson();
    XKSkeletonAnimation* skeleton = bubble->getThoughtSkeleton();
    eng::Node* left = layout->getSubNode("bubble_left");
    eng::Node* right = layout->getSubNode("bubble_right");
    eng::Node* boyRight = layout->getSubNode("bubble_boy_right");
    ASSERT_TRUE(left && right && boyRight);
    // With equal scales, the later checks could not tell which node the skeleton took its scale
    // from.
    ASSERT_NE(left->getScaleX(), right->getScaleX()) << "the fixture tells the two scales apart";

    // create(0.6) faces left and keeps the layout's own placement.
    EXPECT_FALSE(bubble->isFacingRight());
    EXPECT_EQ(skeleton->getPosition(), Vec2(0, 0));
    bubble->setToughtContent("game/p032_cloth/hat/icon/hat03.png");
    EXPECT_EQ(bubble->getThoughtIcon()->getSpriteFileName(), "game/p032_cloth/hat/icon/hat03.png");
    EXPECT_TRUE(bubble->getThoughtIcon()->isFlippedX());

    bubble->changeDirection(false);
    EXPECT_EQ(skeleton->getPosition(), left->getPosition());
    EXPECT_FLOAT_EQ(skeleton->getScaleX(), left->getScaleX());
    EXPECT_TRUE(bubble->getThoughtIcon()->isFlippedX());

    // changeModel keeps the scale (the model's node has another one) and the mirroring.
    bubble->changeModel("boy", true);
    EXPECT_EQ(bubble->getModelName(), "boy");
    EXPECT_EQ(skeleton->getPosition(), boyRight->getPosition());
    // Only the position comes from the model's node. The scale is still the one
    // changeDirection(false) set.
    EXPECT_FLOAT_EQ(skeleton->getScaleX(), left->getScaleX());
    EXPECT_TRUE(bubble->getThoughtIcon()->isFlippedX());
    // The mirroring follows the direction only when new content is set or changeDirection() runs,
    // so this call is what turns the icon.
    bubble->setToughtContent("game/p032_cloth/hat/icon/hat04.png");
    EXPECT_FALSE(bubble->getThoughtIcon()->isFlippedX()) << "facing right now";

    bubble->changeDirection(true);
    // changeDirection() goes to the general "bubble_right", although the model is still "boy".
    EXPECT_EQ(skeleton->getPosition(), right->getPosition());
    EXPECT_FLOAT_EQ(skeleton->getScaleX(), right->getScaleX());
    EXPECT_FALSE(bubble->getThoughtIcon()->isFlippedX());

    // No such placement node: the skeleton stays, the name and direction are kept.
    bubble->changeModel("nobody", false);
    // Direction and placement can disagree from here on: the bubble faces left but stands at the
    // right node.
    EXPECT_EQ(skeleton->getPosition(), right->getPosition());
    EXPECT_EQ(bubble->getModelName(), "nobody");
    EXPECT_FALSE(bubble->isFacingRight());

    // Four arguments, facing right: the same bubble whatever the last argument.
    for (bool flag : {false, true}) {
        ThoughtBubble* placed = ThoughtBubble::create("wolf", 0.6f, true, flag);
        ASSERT_NE(placed, nullptr);
        eng::Node* r = placed->getBuubleJson()->getSubNode("bubble_right");
        EXPECT_EQ(placed->getThoughtSkeleton()->getPosition(), r->getPosition());
        EXPECT_FLOAT_EQ(placed->getThoughtSkeleton()->getScaleX(), r->getScaleX());
        EXPECT_FALSE(placed->getThoughtIcon()->isFlippedX());
        EXPECT_EQ(placed->getModelName(), "wolf");
        EXPECT_FALSE(placed->isVisible());
    }
    ThoughtBubble* facingLeft = ThoughtBubble::create("wolf", 0.6f, false, false);
    ASSERT_NE(facingLeft, nullptr);
    EXPECT_TRUE(facingLeft->getThoughtIcon()->isFlippedX());
    // The left node belongs to the first bubble. The comparison holds because both bubbles are
    // built from the same layout file.
    EXPECT_FLOAT_EQ(facingLeft->getThoughtSkeleton()->getScaleX(), left->getScaleX());
}

TEST_F(ThoughtBubbleTest, TapsInsideTheClickBoxShareOneDebounceWindow) {
    // Skeleton space is the bubble's: the cloud spans x -80..80, y 0..120; "clickBox" is the square
    // x -50..50, y 20..100.
    ThoughtBubble* a = makeBubble(300, 300);
    // 600 units from the first, far more than the 160 a cloud is wide, so one tap cannot reach
    // both.
    ThoughtBubble* b = makeBubble(900, 300);
    ASSERT_TRUE(a && b);
    int tapsA = 0, tapsB = 0;
    a->setOnPromptTouchAble([&](eng::Node*, XKTouchEvent*) { ++tapsA; });
    b->setOnPromptTouchAble([&](eng::Node*, XKTouchEvent*) { ++tapsB; });
    a->showDirect();
    b->showDirect();
    step(2);

    // (0, 60) in the bubble's space, the middle of the "clickBox".
    testtouch::tap(Vec2(300, 360));
    EXPECT_EQ(tapsA, 1);
    stepSeconds(0.3f);
    testtouch::tap(Vec2(900, 360));
    EXPECT_EQ(tapsB, 0) << "300 ms after a tap on another bubble";
    // The window is longer than 0.3 s. A wait of 0.6 s outlasts it even when counted from the
    // refused touch.
    stepSeconds(0.6f);
    testtouch::tap(Vec2(900, 360));
    EXPECT_EQ(tapsB, 1);

    // Inside the cloud's box but outside the polygon: refused, and the window is used up.
    stepSeconds(0.6f);
    // (70, 10) in the bubble's space: within the cloud's 80 and 120, but beyond the polygon's x of
    // 50 and below its y of 20.
    testtouch::tap(Vec2(300 + 70, 300 + 10));
    EXPECT_EQ(tapsA, 1);
    stepSeconds(0.3f);
    testtouch::tap(Vec2(300, 360));
    EXPECT_EQ(tapsA, 1) << "the refused touch used the window";
    stepSeconds(0.6f);
    testtouch::tap(Vec2(300, 360));
    EXPECT_EQ(tapsA, 2);

    // A hidden bubble takes no touches.
    stepSeconds(0.6f);
    // Hidden directly, without the vanish, after a wait that rules out the debounce as the reason
    // for the refusal.
    a->setVisible(false);
    testtouch::tap(Vec2(300, 360));
    EXPECT_EQ(tapsA, 2);
}

TEST_F(ThoughtBubbleTest, NoClickBoxRefusesEveryTouch) {
    ThoughtBubble* bubble = makeBubble(300, 300);
    ASSERT_NE(bubble, nullptr);
    int taps = 0;
    bubble->setOnPromptTouchAble([&](eng::Node*, XKTouchEvent*) { ++taps; });
    bubble->showDirect();
    step(1);
    // Takes the polygon away, so the point that counted as a tap in the test above must now be
    // refused.
    bubble->getThoughtSkeleton()->setAttachment("clickBox", "");
    testtouch::tap(Vec2(300, 360));
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(bubble->onThoughtTouchable(bubble->getThoughtSkeleton(), nullptr)) << "no event";
}

TEST_F(ThoughtBubbleTest, ALayoutThatCannotMakeTheBubbleGivesNull) {
    using layouttext::layout, layouttext::node, layouttext::scene;
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"broken file", "{ \"Name\": "},
        {"no skeleton \"bubble\"", layout(scene({node("SingleNodeObjectData", "bubble_right")}), "", "bubble")},
        {"skeleton file missing",
         layout(scene({node("ZPSpineObjectData", "bubble", R"("JsonFile":"game/skeleton/none/none.json")")}), "",
                "bubble")},
    };
    for (const auto& c : cases) {
        // Placed in front of the demo pack's layout, so both forms of create() read this content.
        overrideAssets({{"game/json/bubble.json", c.content}});
        // A new capture for each case, so one case's log lines cannot satisfy the next.
        eng::LogCapture log;
        EXPECT_EQ(ThoughtBubble::create(0.6f), nullptr) << c.what;
        EXPECT_EQ(ThoughtBubble::create("boy", 0.6f, true, false), nullptr) << c.what;
        EXPECT_FALSE(log.lines().empty()) << c.what;
    }
}

} // namespace
