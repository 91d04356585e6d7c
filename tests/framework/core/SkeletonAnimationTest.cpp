// The framework's skeleton node on the demo pack's fixture skeleton (game/skeleton/fixture):
// playing, queueing, mixing and reversing, slot fades, nodes carried on bones, touches, geometry.
//
// The fixture: root at (0, 0); body bone at (0, 50) turned 90 degrees; head bone 100 along it, so at
// (0, 150) in the skeleton, upright; the head picture 48 x 48 centred 24 above it. "walk" (2 s) moves
// the body by (80, 40) and has "step" events at 0.5 and 1.5 s; "jump" (1 s) keys the body's colour
// and ends with "land" (text "thud").
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSkeletonDataCache.h"
#include "framework/core/XKTouchEvent.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using eng::Vec2;

namespace {

// Given without an extension, as createWithFile takes it here.
const std::string kBase = "game/skeleton/fixture/gingerbread";

class SkeletonAnimationTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Called without looking at the result, so these tests also run when there is no GL
        // context.
        GLFixture::context();
        // A static of XKBase that outlives each test. It is put back to -1 at both ends, so that a
        // touch from one test cannot reach into the next.
        XKBase::globalMovingTouchId = -1;
    }
    void TearDown() override {
        XKBase::globalMovingTouchId = -1;
        // The order matters: the base lets go of the scene, the drain then frees nodes that only
        // the pool still holds, and the data cache is emptied last, when those nodes no longer
        // need it.
        AppFixture::TearDown();
        eng::AutoreleasePool::instance().drain();
        XKSkeletonDataCache::getInstance()->removeAllSkeletonData();
    }
    // A fixture skeleton at `at` in the running scene.
    XKSkeletonAnimation* addSkeleton(const Vec2& at = Vec2(300, 200)) {
        XKSkeletonAnimation* s = XKSkeletonAnimation::createWithFile(kBase, 1);
        // ASSERT cannot be used in a function that returns a value, so a failure is recorded here
        // and null handed back; each test then stops at its own ASSERT_TRUE.
        EXPECT_NE(s, nullptr);
        if (!s) return nullptr;
        s->setPosition(at);
        // The scene now holds the skeleton and drives it while frames are stepped. The pointer
        // given back carries no reference of its own.
        scene()->addChild(s);
        return s;
    }
};

// A plain node that says when it is freed.
struct CountedNode : eng::Node {
    // Returns a reference so that the constructor and destructor can change the count. It is
    // shared by the whole program, so tests compare it with a value taken beforehand and not with
    // zero.
    static int& alive() {
        static int n = 0;
        return n;
    }
    CountedNode() { ++alive(); }
    ~CountedNode() override { --alive(); }
    // The new node belongs to the autorelease pool. Unless a parent or a binding retains it, it is
    // freed when the pool is drained.
    static CountedNode* create() {
        return eng::createAutoreleased<CountedNode>([&](CountedNode* n) {
            n->init();
            return true;
        });
    }
};

TEST_F(SkeletonAnimationTest, PlaysQueuesAndRemembersTheLastStartedName) {
    XKSkeletonAnimation* s = addSkeleton();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->playAnimation("no such animation", true), nullptr);
    EXPECT_EQ(s->getAnimationName(0), "");

    skel::TrackEntry* walk = s->playAnimation("walk", false);
    ASSERT_NE(walk, nullptr);
    ASSERT_NE(s->addAnimation("jump", false, 0, 0), nullptr);
    EXPECT_EQ(s->getPlayingAnimationName(0), "walk");
    EXPECT_EQ(s->getAnimationName(0), "walk");
    EXPECT_FALSE(s->isAnimationLoop(0));
    EXPECT_FALSE(s->isSkeletonAniCompleted(0));
    walk->time = walk->animation->duration() - 0.01f;
    EXPECT_FALSE(s->isSkeletonAniCompleted(0)) << "its last frame still shows";
    walk->time = 0;

    stepSeconds(2.5f); // walk's 2 s, then half of jump
    EXPECT_EQ(s->getPlayingAnimationName(0), "jump");
    EXPECT_EQ(s->getAnimationName(0), "jump");

    stepSeconds(1.0f); // jump finished: the track is empty, the name is remembered
    EXPECT_EQ(s->getPlayingAnimationName(0), "");
    EXPECT_EQ(s->getAnimationName(0), "jump");
    EXPECT_TRUE(s->isSkeletonAniCompleted(0));

    ASSERT_NE(s->playAnimation("walk", true, 1), nullptr);
    EXPECT_TRUE(s->isAnimationLoop(1));
    s->stopAllAnimation();
    EXPECT_EQ(s->getPlayingAnimationName(1), "");
    EXPECT_EQ(s->getAnimationName(1), "walk");
}

TEST_F(SkeletonAnimationTest, GroupMixesEveryOrderedPairOfDistinctNames) {
    XKSkeletonAnimation* s = addSkeleton();
    ASSERT_TRUE(s);
    const char* names[] = {"walk", "jump"};
    // Two names give two ordered pairs, walk to jump and jump to walk, each with a mix of 0.25 s.
    s->setAnimationMix(names, 2, 0.25f);
    skel::AnimationStateData& mixes = s->state().data();
    const skel::Animation* walk = s->getAnimation("walk");
    const skel::Animation* jump = s->getAnimation("jump");
    EXPECT_FLOAT_EQ(mixes.getMix(walk, jump), 0.25f);
    EXPECT_FLOAT_EQ(mixes.getMix(jump, walk), 0.25f);
    EXPECT_FLOAT_EQ(mixes.getMix(walk, walk), 0.f) << "never from a name to itself";
    EXPECT_EQ(s->getAnimation("nope"), nullptr);
    EXPECT_EQ(s->getEvent("nope"), nullptr);

    s->playAnimation("walk", true);
    // Walk has to be under way before jump replaces it, so that there is a pose to mix from; the
    // new entry then points to it through mixingFrom.
    step(6);
    skel::TrackEntry* entry = s->playAnimation("jump", false);
    ASSERT_NE(entry, nullptr);
    EXPECT_FLOAT_EQ(entry->mixDuration, 0.25f);
    ASSERT_NE(entry->mixingFrom, nullptr);
    EXPECT_EQ(entry->mixingFrom->animationName(), "walk");
}

TEST_F(SkeletonAnimationTest, ReversePlaysBackwardsUntilTheNextPlay) {
    XKSkeletonAnimation* s = addSkeleton();
    ASSERT_TRUE(s);
    skel::TrackEntry* jump = s->playAnimationReverse("jump", false);
    ASSERT_NE(jump, nullptr);
    // The direction is a time scale of the whole node, not of one track, which is why a later
    // forward play on track 2 turns everything round again.
    EXPECT_FLOAT_EQ(s->getTimeScale(), -1.f);
    // A reversed animation starts 0.01 s before its end: 1 - 0.01 = 0.99. The 30 frames below are
    // half a second, leaving 0.49.
    EXPECT_NEAR(jump->time, 0.99f, 1e-4);
    step(30);
    EXPECT_NEAR(jump->time, 0.49f, 1e-3) << "half a second back";
    ASSERT_NE(s->addAnimation("walk", false, 0, 0), nullptr);
    EXPECT_FLOAT_EQ(s->getTimeScale(), -1.f) << "queueing leaves the direction";
    ASSERT_NE(s->playAnimation("walk", true, 2), nullptr);
    EXPECT_FLOAT_EQ(s->getTimeScale(), 1.f) << "playing on any track goes forwards again";

    skel::TrackEntry* loop = s->playAnimationReverse("walk", true);
    ASSERT_NE(loop, nullptr);
    // Track time counts down without wrapping, so a reversed loop starts 10000 rounds in: 2 x
    // 10000 - 0.01 = 19999.99 s.
    EXPECT_NEAR(loop->time, 2 * 10000 - 0.01f, 0.01f);
    const float before = loop->time;
    step(6);
    // Floats near 20000 lie about 0.002 apart, so six rounded frame steps can drift by up to about
    // 0.006. The tolerance of 0.01 leaves room for that.
    EXPECT_NEAR(loop->time, before - 0.1f, 1e-2);
}

TEST_F(SkeletonAnimationTest, EventTimesAndPausing) {
    XKSkeletonAnimation* s = addSkeleton();
    ASSERT_TRUE(s);
    // A null text matches whatever the event carries, timeline -1 searches them all, and -1 as a
    // result means not found. With "step" at 0.5 and 1.5 s the earlier one is the answer. Index 99
    // is out of range and finds nothing.
    const struct {
        const char* animation;
        const char* event;
        const char* text;
        int timeline;
        float time;
    } cases[] = {
        {"walk", "step", nullptr, -1, 0.5f}, {"jump", "land", "thud", -1, 1.f},   {"jump", "land", "boom", -1, -1.f},
        {"jump", "land", nullptr, 99, -1.f}, {"walk", "land", nullptr, -1, -1.f}, {"nope", "step", nullptr, -1, -1.f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(s->getAnimationEventTime(c.animation, c.event, c.text, c.timeline), c.time)
            << c.animation << " " << c.event;
    // The one timeline of walk that holds events, by its index.
    const auto& timelines = s->getAnimation("walk")->timelines();
    // Found by type, so the test does not depend on the order in which the loader stores the
    // timelines.
    int eventIndex = -1;
    for (size_t i = 0; i < timelines.size(); ++i)
        if (dynamic_cast<const skel::EventTimeline*>(timelines[i].get())) eventIndex = static_cast<int>(i);
    ASSERT_GE(eventIndex, 0);
    EXPECT_FLOAT_EQ(s->getAnimationEventTime("walk", "step", nullptr, eventIndex), 0.5f);
    // Picks an index that is surely not the event timeline: 1 when that one is 0, otherwise 0.
    EXPECT_FLOAT_EQ(s->getAnimationEventTime("walk", "step", nullptr, eventIndex == 0 ? 1 : 0), -1.f);

    skel::TrackEntry* walk = s->playAnimation("walk", true);
    s->pauseAnimation(walk);
    step(10);
    EXPECT_FLOAT_EQ(walk->time, 0.f);
    s->resumeAnimation(walk, 2);
    // The entry now runs at speed 2, so six frames, 0.1 s, move it by 0.2: from 1.0 to 1.2.
    s->seekAnimation(walk, 1.f);
    step(6);
    EXPECT_NEAR(walk->time, 1.2f, 1e-3);
    s->pauseAllAnimation();
    step(6);
    EXPECT_NEAR(walk->time, 1.2f, 1e-3);
    // This speed belongs to the node and multiplies the entry's own, which is still 2. Six more
    // frames therefore add 0.2 again, giving 1.4.
    s->resumeAllAnimation(1);
    step(6);
    EXPECT_NEAR(walk->time, 1.4f, 1e-3);
}

TEST_F(SkeletonAnimationTest, SlotFadesReachTheirTargetExactlyAndEnd) {
    XKSkeletonAnimation* s = addSkeleton();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getSlotOpacity("no such slot"), 255);
    s->setSlotOpacity("no such slot", 3); // nothing

    s->setSlotOpacity("head", 0);
    EXPECT_EQ(s->getSlotOpacity("head"), 0);
    s->slotFadeIn("head", 1.f);
    step(30);
    EXPECT_NEAR(s->getSlotOpacity("head"), 127, 1);
    int frames = 30;
    while (s->findSlot("head")->color.a < 1.f && frames < 70) {
        step(1);
        ++frames;
    }
    EXPECT_EQ(s->findSlot("head")->color.a, 1.f) << "exactly the target";
    EXPECT_LE(frames, 61);
    s->setSlotOpacity("head", 40);
    step(5);
    EXPECT_EQ(s->getSlotOpacity("head"), 40) << "the fade record is gone";

    // Fades that do nothing: to the opacity the slot has, or with no duration.
    s->slotFadeTo("head", 1.f, 40);
    s->slotFadeTo("head", 0.f, 200);
    step(5);
    EXPECT_EQ(s->getSlotOpacity("head"), 40);

    // Stopping keeps the alpha where it is; a new fade replaces the old one.
    s->slotFadeOut("head", 2.f);
    step(30);
    const uint8_t mid = s->getSlotOpacity("head");
    EXPECT_LT(mid, 40);
    s->stopSlotFadeTo("head");
    step(10);
    EXPECT_EQ(s->getSlotOpacity("head"), mid);
    // Half-way out, a fade back in takes over from where the alpha is.
    s->setSlotOpacity("arm", 255);
    s->slotFadeOut("arm", 1.f);
    step(30);
    const float half = s->findSlot("arm")->color.a;
    EXPECT_NEAR(half, 0.5f, 0.05f);
    s->slotFadeIn("arm", 1.f);
    step(30);
    EXPECT_NEAR(s->findSlot("arm")->color.a, half + (1 - half) * 0.5f, 0.02f);
    s->slotFadeTo("body", 1.f, 0);
    s->clearSlotFadeTo();
    step(10);
    EXPECT_EQ(s->getSlotOpacity("body"), 255);
}

TEST_F(SkeletonAnimationTest, CarriesANodeOnABone) {
    XKSkeletonAnimation* s = addSkeleton(Vec2(300, 200));
    ASSERT_TRUE(s);
    eng::Node* holder = eng::Node::create();
    holder->setPosition(100, 50);
    holder->setRotation(10);
    scene()->addChild(holder);
    eng::Node* hat = eng::Node::create();
    holder->addChild(hat);

    EXPECT_FALSE(s->bindNodeToBone(hat, "no such bone"));
    EXPECT_FALSE(s->bindNodeToBone(s, "head"));
    ASSERT_TRUE(s->bindNodeToBone(hat, "head", Vec2(0, 60), true, 5, true, 2));
    s->setRotation(20);
    s->setScale(1.5f);
    step(1);
    skel::Bone* head = s->findBone("head");
    const Vec2 world = s->convertToWorldSpace(Vec2(head->worldX, head->worldY + 60));
    const Vec2 expected = holder->convertToNodeSpace(world);
    EXPECT_NEAR(hat->getPositionX(), expected.x, 1e-3);
    EXPECT_NEAR(hat->getPositionY(), expected.y, 1e-3);
    // Rotation offset - bone - root + the skeleton's turn - the holder's turn.
    EXPECT_NEAR(hat->getRotation(), 5 - head->worldRotationX() - 0 + 20 - 10, 1e-3);
    EXPECT_NEAR(hat->getScaleX(), head->worldScaleX() * 1.5f * 2, 1e-4);
    // On the body bone, turned 90 degrees in the skeleton.
    eng::Node* badge = eng::Node::create();
    holder->addChild(badge);
    ASSERT_TRUE(s->bindNodeToBone(badge, "body", Vec2(), true));
    step(1);
    EXPECT_NEAR(badge->getRotation(), 0 - s->findBone("body")->worldRotationX() + 20 - 10, 1e-3);
    EXPECT_NEAR(s->findBone("body")->worldRotationX(), 90, 1e-3);
    s->removeBindNode(badge);

    s->playAnimation("walk", true);
    step(30);
    const Vec2 moved = holder->convertToNodeSpace(s->convertToWorldSpace(Vec2(head->worldX, head->worldY + 60)));
    EXPECT_NEAR(hat->getPositionX(), moved.x, 1e-3);
    EXPECT_NEAR(hat->getPositionY(), moved.y, 1e-3);

    // Without a parent the node stays where it is until it has one again.
    hat->retain();
    hat->removeFromParent();
    const Vec2 left = hat->getPosition();
    step(10);
    EXPECT_EQ(hat->getPosition(), left);
    holder->addChild(hat);
    hat->release();
    step(1);
    EXPECT_NE(hat->getPosition(), left);

    s->removeBindNode(hat);
    const Vec2 unbound = hat->getPosition();
    step(10);
    EXPECT_EQ(hat->getPosition(), unbound);
}

TEST_F(SkeletonAnimationTest, BoundNodeNobodyHoldsIsLetGoInsteadOfRead) {
    XKSkeletonAnimation* s = addSkeleton();
    ASSERT_TRUE(s);
    const int before = CountedNode::alive();
    CountedNode* prop = CountedNode::create();
    scene()->addChild(prop);
    // The binding takes a reference of its own beside the scene's, which keeps the node alive once
    // the scene lets go.
    ASSERT_TRUE(s->bindNodeToBone(prop, "arm"));
    step(2);
    prop->removeFromParent(); // its owner lets go: only the binding still holds it
    EXPECT_EQ(CountedNode::alive(), before + 1);
    step(2);
    EXPECT_EQ(CountedNode::alive(), before) << "dropped at the next step";

    // Removing the skeleton does not remove or release what it carries.
    CountedNode* kept = CountedNode::create();
    scene()->addChild(kept);
    ASSERT_TRUE(s->bindNodeToBone(kept, "arm"));
    // The skeleton goes while its binding still exists. The carried node keeps its parent and its
    // life, because the scene holds it independently.
    s->removeFromParent();
    step(2);
    EXPECT_EQ(kept->getParent(), scene());
    EXPECT_EQ(CountedNode::alive(), before + 1);
}

TEST_F(SkeletonAnimationTest, SlotAndBonePositions) {
    XKSkeletonAnimation* s = addSkeleton(Vec2(300, 200));
    ASSERT_TRUE(s);
    auto near = [](const Vec2& a, const Vec2& b) {
        return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f;
    };
    EXPECT_TRUE(near(s->getSlotPosition("head"), Vec2(0, 150)));
    EXPECT_TRUE(near(s->getBonePosition("body"), Vec2(0, 50)));
    EXPECT_TRUE(near(s->getSlotWorldPosition("head"), Vec2(300, 350)));
    EXPECT_TRUE(near(s->getBoneWorldPosition("head"), Vec2(300, 350)));
    // The root's world position is added to the bone's, which already includes it.
    s->skeleton().rootBone()->x = 10;
    s->skeleton().updateWorldTransform();
    EXPECT_TRUE(near(s->getSlotPosition("head"), Vec2(20, 150)));
    EXPECT_TRUE(near(s->getBonePosition("body"), Vec2(20, 50)));
    s->skeleton().rootBone()->x = 0;
    s->skeleton().updateWorldTransform();
    // Names the skeleton lacks.
    EXPECT_EQ(s->getSlotPosition("nope"), Vec2());
    EXPECT_EQ(s->getBoneWorldPosition("nope"), Vec2());
    EXPECT_EQ(s->getSlotAnchorPoint("nope"), Vec2());

    // The head picture sits 24 above its bone: the bone is at the middle of its bottom edge.
    const Vec2 anchor = s->getSlotAnchorPoint("head");
    EXPECT_NEAR(anchor.x, 0.5f, 1e-5);
    EXPECT_NEAR(anchor.y, 0.0f, 1e-5);
    Vec2 a, p;
    eng::Size size;
    float rotation = 1;
    s->getSlotInfo("head", a, p, size, rotation);
    EXPECT_TRUE(near(p, Vec2(300, 350)));
    EXPECT_EQ(size, eng::Size(48, 48));
    EXPECT_FLOAT_EQ(rotation, -90.f) << "the bone's own rotation";
    s->getSlotInfo("cape", a, p, size, rotation); // a mesh: no region picture
    EXPECT_EQ(size, eng::Size());
    EXPECT_EQ(a, Vec2());
}

TEST_F(SkeletonAnimationTest, BoundsStayRightMirroredAndTurned) {
    XKSkeletonAnimation* s = addSkeleton(Vec2(300, 200));
    ASSERT_TRUE(s);
    const eng::Rect plain = s->getContentRectInNode();
    EXPECT_GT(plain.size.width, 0);
    EXPECT_GT(plain.size.height, 100);
    s->setScaleX(-2);
    s->setScaleY(0.5f);
    // The rectangle is in the node's own space, before its scale, so neither the mirroring nor the
    // halved height may change it.
    const eng::Rect mirrored = s->getContentRectInNode();
    EXPECT_NEAR(mirrored.origin.x, plain.origin.x, 1e-3);
    EXPECT_NEAR(mirrored.origin.y, plain.origin.y, 1e-3);
    EXPECT_NEAR(mirrored.size.width, plain.size.width, 1e-3);
    EXPECT_NEAR(mirrored.size.height, plain.size.height, 1e-3);
    // The scale is -2, yet the scaled width is positive: a size has no direction.
    EXPECT_NEAR(s->getContentScaleSize().width, plain.size.width * 2, 1e-3);

    // Sets both axes back, so the box below shows the turn alone.
    s->setScale(1);
    s->setRotation(90); // clockwise: the skeleton now lies along +x of the parent
    const eng::Rect turned = s->getBoundingBox();
    EXPECT_NEAR(turned.size.width, plain.size.height, 1e-2);
    EXPECT_NEAR(turned.size.height, plain.size.width, 1e-2);
    // The head bone, 150 up in the skeleton, now lies 150 to the right of x = 300, and the picture
    // reaches beyond its bone. The right edge must therefore be past 450.
    EXPECT_GT(turned.getMaxX(), 300 + 150);
}

TEST_F(SkeletonAnimationTest, AnswersTouchesOnItsTouchArea) {
    XKSkeletonAnimation* s = addSkeleton(Vec2(300, 200));
    ASSERT_TRUE(s);
    int clicks = 0;
    s->setOnClick([&](eng::Node*, XKTouchEvent*) { ++clicks; });
    step(1);
    // With the node at (300, 200) the picture covers x from 276 to 324 and y from 350 to 398.
    testtouch::tap(Vec2(300, 370)); // on the head picture
    EXPECT_EQ(clicks, 1);
    testtouch::tap(Vec2(600, 600));
    EXPECT_EQ(clicks, 1);

    // A touch area of its own, around the anchor (0, 0): 40 x 40 from (-20, -20) at anchor (0.5, 0.5).
    s->setAnchorPoint(Vec2(0.5f, 0.5f));
    s->setTouchAbleSize(eng::Size(40, 40));
    // The origin is minus anchor times size: -0.5 x 40 = -20 on both axes.
    EXPECT_EQ(s->getCustomizeTouchRect(), eng::Rect(-20, -20, 40, 40));
    // This is (10, -10) from the node, inside the 40 x 40 area. The next tap is at (0, 170), on
    // the picture but outside, so a custom area replaces the picture as the target.
    testtouch::tap(Vec2(310, 190));
    EXPECT_EQ(clicks, 2);
    testtouch::tap(Vec2(300, 370)); // the head is outside the area now
    EXPECT_EQ(clicks, 2);
}

TEST_F(SkeletonAnimationTest, ClonesShareTheDataObject) {
    XKSkeletonAnimation* s = addSkeleton();
    ASSERT_TRUE(s);
    XKSkeletonData* data = s->getSkeletonDataObject();
    ASSERT_NE(data, nullptr);
    // Differs from the file the skeleton was created from, so finding it in the copy shows that
    // the field itself was copied.
    s->setSkeletonDataFile("x.json");
    s->setOpacity(100);
    int clicks = 0;
    s->setOnClick([&](eng::Node*, XKTouchEvent*) { ++clicks; });
    auto* copy = dynamic_cast<XKSkeletonAnimation*>(s->clone(true, true));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getSkeletonDataObject(), data);
    EXPECT_EQ(copy->getSkeletonDataFile(), "x.json");
    EXPECT_EQ(copy->getOpacity(), 100);
    EXPECT_TRUE(copy->isClickAble());

    XKSkeletonAnimation* shallow = s->cloneWithSkeletonData(false, false);
    ASSERT_NE(shallow, nullptr);
    // Even the shallow clone uses the same data object; what it leaves behind is the click
    // handler.
    EXPECT_EQ(&shallow->skeletonData(), &s->skeletonData());
    EXPECT_FALSE(shallow->isClickAble());
    // The clone has no parent, so without this reference the drain below would free it.
    eng::RefPtr<XKSkeletonAnimation> keep(shallow);
    s->removeFromParent();
    eng::AutoreleasePool::instance().drain();
    // Comes after the original has been removed and the pool drained, so that the clone is left as
    // a user of the data. Purged earlier, the original could still have been what kept it.
    XKSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    // The shallow clone keeps the data alive: it still plays.
    EXPECT_NE(shallow->playAnimation("walk", true), nullptr);
    // The clone is in no scene, so no frame would update it; it is driven by hand.
    shallow->update(0.1f);
}

} // namespace
