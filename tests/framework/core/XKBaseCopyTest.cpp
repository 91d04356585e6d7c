// Copying, cloning, following and coordinate conversions of the node mixin.
#include "TestXKNode.h"

#include "framework/core/XKTouchEvent.h"

#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "support/AppFixture.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

using eng::Vec2;

namespace {

// Checks what the mixin carries from one node to another: copied properties, cloned subtrees, a
// followed node's transform, and positions, scales and rotations converted between parents. The
// copy tests give the source distinctive values and read them back from the copy, and the follow
// tests move the target and look at the follower after a step. Several tests are about lifetime,
// so their order of retaining, removing and stepping matters. SetUp resets the mixin's static
// touch id, which all nodes share and which would otherwise carry over from one test to the next.
class XKCopyTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        XKBase::globalMovingTouchId = -1;
    }
};

TEST_F(XKCopyTest, CopyWithoutTouchKeepsStateButNoCallbacks) {
    TestXKNode* src = TestXKNode::create();
    src->setOnClick([](eng::Node*, XKTouchEvent*) {});
    src->setMoveAble(true);
    src->setEffectOpacity(10);
    src->setEnabled(false);
    src->setRelativeMove(false);
    src->setInvisibleTouchAble(true);
    src->setUserTag(4);
    src->setUserString("s");
    src->setCustomizeTouchRect(eng::Rect(1, 2, 3, 4), false);
    // Set before the node is selected, so that the selection has a suffix to work with.
    src->setSelectedSpriteSuffix("_sel", "x");
    src->setIsSelected(true);
    // The two axes get different values here and in the skews below, so a copy that mixed them up
    // or used one for both would fail.
    src->setScale(2, 3);
    src->setRotationSkewX(10);
    src->setRotationSkewY(20);
    src->setAnchorPoint(Vec2(0.5f, 0.5f));
    src->setPosition(Vec2(5, 6));
    src->setVisible(false);
    src->setName("src");
    src->setDoubleClickSpeed(999);

    TestXKNode* copy = TestXKNode::create();
    // Gives the copy a value of its own, to show that copying overwrites what was there.
    copy->setUserString("kept?");
    // With touch left out, the click callback, the move flag and the effect opacity stay behind,
    // and the copy keeps its constructor's 200. State such as enabled, relative move and the touch
    // rectangle is copied all the same.
    XKBase::copyProperties(src, copy, false);
    EXPECT_FALSE(copy->isClickAble());
    EXPECT_FALSE(copy->isMoveAble());
    EXPECT_EQ(copy->getEffectOpacity(), 200);
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_FALSE(copy->isRelativeMove());
    EXPECT_TRUE(copy->isInvisibleTouchAble());
    EXPECT_EQ(copy->getUserTag(), 4);
    EXPECT_EQ(copy->getUserString(), "s");
    EXPECT_TRUE(copy->hasCustomizeTouchRect());
    EXPECT_EQ(copy->getCustomizeTouchRect(), eng::Rect(1, 2, 3, 4));
    EXPECT_STREQ(copy->getSelectedSpriteSuffix(), "_sel");
    EXPECT_TRUE(copy->isSelected());
    // One swap, with suffix and extra joined to "+_selx", means the copy had both settings before
    // its selected state was applied. The other way round it would have had no suffix to swap to.
    EXPECT_EQ(copy->swaps, (std::vector<std::string>{"+_selx"})) << "the copy's look is applied";
    EXPECT_EQ(copy->getScaleX(), 2);
    EXPECT_EQ(copy->getScaleY(), 3);
    EXPECT_EQ(copy->getRotationSkewX(), 10);
    EXPECT_EQ(copy->getRotationSkewY(), 20);
    EXPECT_EQ(copy->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(copy->getPosition(), Vec2(5, 6));
    EXPECT_FALSE(copy->isVisible());
    EXPECT_EQ(copy->getName(), "src");
    EXPECT_EQ(copy->getDoubleClickSpeed(), 250) << "not copied";
}

TEST_F(XKCopyTest, CopyWithTouchTakesTouchesOnStage) {
    TestXKNode* src = TestXKNode::create();
    int clicks = 0;
    src->setOnClick([&](eng::Node*, XKTouchEvent*) { ++clicks; });
    src->setPosition(Vec2(100, 100));
    // clone() returns the mixin pointer. The cast back is valid because the test node's clone()
    // creates its own type. The source never enters the scene, so a click can only come from the
    // copy.
    TestXKNode* copy = static_cast<TestXKNode*>(src->clone(true, true));
    EXPECT_TRUE(copy->isClickAble());
    scene()->addChild(copy);
    // The point lies 50 in from the copy's position on both axes, inside its content of 100 by
    // 100. Down and up at the same place make one click.
    testtouch::down(Vec2(150, 150));
    testtouch::up(Vec2(150, 150));
    EXPECT_EQ(clicks, 1);
}

TEST_F(XKCopyTest, CloneCopiesFrameworkChildrenAndKnownPlainKinds) {
    TestXKNode* src = TestXKNode::create();
    TestXKNode* fw = TestXKNode::create();
    fw->setUserTag(9);
    // Every child gets its own order and tag. The tags are how the clones are found again below,
    // and the orders show that clones are added the way their sources were.
    src->addChild(fw, 4, 44);
    eng::Sprite* sprite = eng::Sprite::create();
    sprite->setBlendFunc(eng::BlendFunc::ADDITIVE);
    sprite->setPosition(Vec2(3, 4));
    src->addChild(sprite, 1, 11);
    eng::LayerColor* color = eng::LayerColor::create(eng::Rgba8(10, 20, 30, 40), 50, 60);
    src->addChild(color, 2, 22);
    eng::LayerGradient* gradient =
        eng::LayerGradient::create(eng::Rgba8(1, 2, 3, 4), eng::Rgba8(5, 6, 7, 8), Vec2(1, 0));
    src->addChild(gradient, 3, 33);
    eng::NineSliceSprite* nine = eng::NineSliceSprite::create();
    nine->setCapInsets(eng::Rect(1, 1, 2, 2));
    nine->setScale9Enabled(true);
    nine->setContentSize(eng::Size(70, 30));
    src->addChild(nine, 6, 66);
    src->addChild(eng::Node::create(), 5, 55); // any other kind is skipped

    // Without plain children only the framework child is cloned, along with its order, its tag
    // and, through its own clone(), its user tag.
    auto* bare = static_cast<TestXKNode*>(src->clone(false, false));
    ASSERT_EQ(bare->getChildrenCount(), 1u);
    EXPECT_EQ(bare->getChildByTag(44)->getLocalZOrder(), 4);
    EXPECT_EQ(XKBase::convertToXKBase(bare->getChildByTag(44))->getUserTag(), 9);

    auto* full = static_cast<TestXKNode*>(src->clone(false, true));
    // Five of the six children: the bare engine node with tag 55 is of no known kind and is left
    // out without an error.
    EXPECT_EQ(full->getChildrenCount(), 5u);
    auto* s = dynamic_cast<eng::Sprite*>(full->getChildByTag(11));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getPosition(), Vec2(3, 4));
    EXPECT_EQ(s->getBlendFunc().src, eng::BlendFunc::ADDITIVE.src);
    auto* c = dynamic_cast<eng::LayerColor*>(full->getChildByTag(22));
    ASSERT_NE(c, nullptr);
    // A cast to the colour layer would also let through a gradient derived from it, so the kind is
    // checked from this side too.
    EXPECT_EQ(dynamic_cast<eng::LayerGradient*>(c), nullptr) << "a colour layer, not a gradient";
    EXPECT_EQ(c->getColor(), eng::Rgb8(10, 20, 30));
    // The four-part colour given at creation is read back as a colour of (10, 20, 30) and an
    // opacity of 40. The gradient's end colour and end opacity split the same way.
    EXPECT_EQ(c->getOpacity(), 40);
    EXPECT_EQ(c->getContentSize(), eng::Size(50, 60));
    auto* g = dynamic_cast<eng::LayerGradient*>(full->getChildByTag(33));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getEndColor(), eng::Rgb8(5, 6, 7));
    EXPECT_EQ(g->getEndOpacity(), 8);
    EXPECT_EQ(g->getVector(), Vec2(1, 0));
    EXPECT_EQ(full->getChildByTag(55), nullptr);
    auto* n9 = dynamic_cast<eng::NineSliceSprite*>(full->getChildByTag(66));
    ASSERT_NE(n9, nullptr);
    EXPECT_EQ(n9->getCapInsets(), eng::Rect(1, 1, 2, 2));
    EXPECT_TRUE(n9->isScale9Enabled());
    EXPECT_EQ(n9->getContentSize(), eng::Size(70, 30));
}

TEST_F(XKCopyTest, CloneToNodeLooksTheSameOnScreen) {
    eng::Node* a = eng::Node::create();
    a->setPosition(Vec2(100, 50));
    a->setScale(2);
    a->setRotation(30);
    scene()->addChild(a);
    TestXKNode* src = TestXKNode::create();
    src->setPosition(Vec2(10, 20));
    a->addChild(src, 6);

    eng::Node* b = eng::Node::create();
    b->setPosition(Vec2(400, 300));
    b->setScale(0.5f);
    scene()->addChild(b);
    // With -99999 as order the clone takes over its source's, here 6. The last check passes 2 and
    // gets 2.
    XKBase* c = src->cloneToNode(b, -99999, true, true);
    ASSERT_NE(c, nullptr);
    eng::Node* cn = c->nodeInstance();
    EXPECT_EQ(cn->getParent(), b);
    EXPECT_EQ(cn->getLocalZOrder(), 6);
    const Vec2 w1 = src->getPositionWorld();
    const Vec2 w2 = c->getPositionWorld();
    // The positions pass through a rotated and scaled transform and back through another, so they
    // agree only up to float rounding.
    EXPECT_NEAR(w1.x, w2.x, 1e-3);
    EXPECT_NEAR(w1.y, w2.y, 1e-3);
    // The source appears at scale 2 * 1 = 2. Inside a parent scaled 0.5 the clone needs 2 / 0.5 =
    // 4 to look as large. That parent is not rotated, so the 30 degrees carry over unchanged.
    EXPECT_FLOAT_EQ(cn->getScaleX(), 4);
    EXPECT_FLOAT_EQ(cn->getRotation(), 30);
    EXPECT_EQ(src->cloneToNode(b, 2, false, false)->nodeInstance()->getLocalZOrder(), 2);
}

TEST_F(XKCopyTest, FollowKeepsAnOffsetEveryFrame) {
    eng::Node* holder = eng::Node::create();
    holder->setPosition(Vec2(50, 0));
    holder->setScale(2);
    scene()->addChild(holder);
    TestXKNode* target = TestXKNode::create();
    holder->addChild(target);
    TestXKNode* follower = TestXKNode::create();
    scene()->addChild(follower);
    follower->setScale(0.7f);

    follower->followNode(target, Vec2(10, 0));
    EXPECT_EQ(follower->getFollowingNode(), target);
    target->setPosition(Vec2(100, 20));
    step(1);
    // The target sits at 50 + 2 * 100 = 250 and 2 * 20 = 40 in the scene, and the offset makes it
    // (260, 40). The offset is not scaled by the holder, or x would be 270.
    EXPECT_EQ(follower->getPosition(), Vec2(260, 40));
    EXPECT_EQ(follower->getScale(), 0.7f) << "scale not followed";

    // A second call replaces the first link. The two flags add scale and rotation, which are taken
    // as they appear in the follower's parent: the target's own scale is 1, but its holder makes
    // it 2.
    follower->followNode(target, Vec2(10, 0), true, true);
    target->setRotation(15);
    step(1);
    EXPECT_EQ(follower->getScale(), 2.0f);
    EXPECT_EQ(follower->getRotation(), 15.0f);

    // Outside the running scene the follower stays where it is.
    target->retain();
    target->removeFromParent();
    // If the target were still followed, the follower would now go to 2 * 100 + 10 = 210.
    holder->setPosition(Vec2(0, 0));
    step(1);
    EXPECT_EQ(follower->getPosition(), Vec2(260, 40));
    holder->addChild(target);
    target->release();
    // Also while it is off the stage with its parent.
    holder->retain();
    // The target still has a parent here, so having one is not enough to be followed: it must be
    // in the running scene. Otherwise x would become 300 + 200 + 10 = 510.
    holder->removeFromParent();
    holder->setPosition(Vec2(300, 0));
    step(1);
    EXPECT_EQ(follower->getPosition(), Vec2(260, 40));
    scene()->addChild(holder);
    holder->release();
    // No step runs between this and the end of following, so the follower does not see the move.
    holder->setPosition(Vec2(0, 0));

    follower->followNode(nullptr);
    EXPECT_EQ(follower->getFollowingNode(), nullptr);
    target->setPosition(Vec2(0, 0));
    step(1);
    EXPECT_EQ(follower->getPosition(), Vec2(260, 40)) << "stopped: following would give (10, 0)";
}

TEST_F(XKCopyTest, DestroyedFollowedFrameworkNodeCutsTheLink) {
    TestXKNode* follower = TestXKNode::create();
    scene()->addChild(follower);
    {
        TestXKNode* target = TestXKNode::create();
        scene()->addChild(target);
        follower->followNode(target, Vec2(5, 5));
        step(1);
        EXPECT_EQ(follower->getPosition(), Vec2(5, 5));
        target->removeFromParent();
    }
    step(2); // the target is freed here; the step must not read it
    EXPECT_EQ(follower->getFollowingNode(), nullptr);
}

TEST_F(XKCopyTest, FollowedPlainNodeIsHeldWhileFollowed) {
    TestXKNode* follower = TestXKNode::create();
    scene()->addChild(follower);
    eng::Node* plain = eng::Node::create();
    scene()->addChild(plain);
    // A plain node cannot tell the follower that it is going away, so the follower holds a
    // reference instead. After the removal and two steps that is the one left.
    follower->followNode(plain, Vec2());
    plain->removeFromParent();
    step(2);
    EXPECT_EQ(plain->getReferenceCount(), 1u) << "held by the follower only";
    // After this the plain node may be gone, so it is not touched again.
    follower->followNode(nullptr); // lets it go
    step(1);
}

TEST_F(XKCopyTest, DestroyedFollowerLeavesNoStepBehind) {
    TestXKNode* target = TestXKNode::create();
    scene()->addChild(target);
    eng::Node* plain = eng::Node::create();
    scene()->addChild(plain);
    // Taken with the target already alive, so the count must come back to it once both followers
    // are freed.
    const int before = TestXKNode::liveCount();
    {
        TestXKNode* f1 = TestXKNode::create();
        TestXKNode* f2 = TestXKNode::create();
        scene()->addChild(f1);
        scene()->addChild(f2);
        f1->followNode(target);
        f2->followNode(plain);
        f1->removeFromParent();
        f2->removeFromParent();
    }
    step(2);
    // A follow step that held its follower would keep the count up. The plain node's count of 1
    // shows that the dying follower also gave back the reference it had on it.
    EXPECT_EQ(TestXKNode::liveCount(), before);
    EXPECT_EQ(plain->getReferenceCount(), 1u) << "the scene's reference only";
    // Gives a leftover step something to react to. There is no check after it: the frame just has
    // to run without reading a freed follower.
    target->setPosition(Vec2(3, 3));
    step(1);
}

TEST_F(XKCopyTest, Conversions) {
    eng::Node* parent = eng::Node::create();
    parent->setScale(2);
    parent->setPosition(Vec2(100, 0));
    scene()->addChild(parent);
    TestXKNode* n = TestXKNode::create();
    parent->addChild(n);
    n->setPosition(Vec2(10, 10));
    EXPECT_EQ(n->getPositionWorld(), Vec2(120, 20));
    // Converted back into the parent: (140 - 100) / 2 = 20 and 40 / 2 = 20.
    n->setPositionWorld(Vec2(140, 40));
    EXPECT_EQ(n->getPosition(), Vec2(20, 20));

    TestXKNode* other = TestXKNode::create();
    scene()->addChild(other);
    // "From" gives the value this node would need in its own parent to match the other one, "in"
    // gives this node's value as seen inside the other. For n, scaled 2 by its parent, the first
    // is 1 / 2 and the second 2 / 1.
    EXPECT_EQ(other->getScaleFromNode(n), Vec2(2, 2));
    EXPECT_EQ(n->getScaleFromNode(other), Vec2(0.5f, 0.5f)) << "inside a parent scaled 2";
    EXPECT_EQ(n->getScaleInNode(other), Vec2(2, 2));
    EXPECT_EQ(other->getPositionFromNode(n), Vec2(140, 40));
    other->setPositionFromNode(n);
    EXPECT_EQ(other->getPosition(), Vec2(140, 40));
    EXPECT_EQ(n->getPositionInNode(parent), Vec2(20, 20));

    parent->setRotation(20);
    n->setRotation(5);
    // The parent's 20 and the node's own 5 add up, and the other node is not rotated yet.
    EXPECT_FLOAT_EQ(n->getRotationInNode(other), 25);
    EXPECT_FLOAT_EQ(other->getRotationFromNode(n), 25);
    EXPECT_EQ(n->getRotationInNodeXY(parent), Vec2(5, 5));
    other->setRotation(7);
    // Seen inside the other node, that node's own rotation counts: 25 - 7 = 18. The reverse call
    // measures from its parent, so the 7 makes no difference there.
    EXPECT_FLOAT_EQ(n->getRotationInNode(other), 18);
    EXPECT_FLOAT_EQ(other->getRotationFromNode(n), 25) << "from its own parent, the scene";

    TestXKNode* loose = TestXKNode::create();
    loose->setPosition(Vec2(7, 8));
    // Without a parent there is no space to convert into, so the call is ignored, and the world
    // position read back is just the node's own.
    loose->setPositionWorld(Vec2(1, 1));
    EXPECT_EQ(loose->getPosition(), Vec2(7, 8)) << "no parent: nothing happens";
    EXPECT_EQ(loose->getPositionWorld(), Vec2(7, 8));
}

} // namespace
