// Node mixin state: defaults, the look, subtree operations, saved properties and user data.
#include "TestXKNode.h"

#include "framework/core/XKShaderProgramCache.h"

#include "engine/render/GLContext.h"
#include "engine/render/ProgramCache.h"
#include "engine/scene/Sprite.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"

#include <gtest/gtest.h>

using eng::Vec2;

namespace {

// Checks the state the mixin keeps beside the engine node: defaults, effect and image swap
// settings, walks over the subtree, saved properties and the user object. Most tests set a value,
// run one operation and read the result without a frame passing, and only the animated restores
// need step(). Nodes that are not added to the scene live on the autorelease pool alone, so a test
// must not drain it while it still uses them, unless it holds a reference. The grey mode at the
// end has a fixture of its own because it compiles a shader.
class XKStateTest : public AppFixture {};

TEST_F(XKStateTest, NewNodeDefaults) {
    TestXKNode* n = TestXKNode::create();
    EXPECT_TRUE(n->isEnabled());
    EXPECT_FALSE(n->isGrayEnabled());
    EXPECT_FALSE(n->isSelected());
    EXPECT_FALSE(n->isClickAble());
    EXPECT_FALSE(n->isMoveAble());
    EXPECT_FALSE(n->isZoomAble());
    EXPECT_FALSE(n->isRotateAble());
    EXPECT_TRUE(n->isAutoRegisterTouchEventListener());
    EXPECT_TRUE(n->isTouchSwallowsTouches());
    EXPECT_EQ(n->getTouchPriority(), 0);
    EXPECT_EQ(n->getDoubleClickSpeed(), 250);
    EXPECT_EQ(n->getEffectOpacity(), 200);
    EXPECT_EQ(n->getEffectColor(), eng::Rgb8(166, 166, 166));
    EXPECT_EQ(n->getUserTag(), -1);
    EXPECT_EQ(n->getSavedScaleX(), 1);
    EXPECT_EQ(n->getSavedScaleY(), 1);
    EXPECT_EQ(n->getSavedOpacity(), 255);
    EXPECT_TRUE(n->getSavedVisible());
    EXPECT_TRUE(n->getSavedEnabled());
    EXPECT_EQ(n->getZoomMinScale(), 0.5f);
    EXPECT_EQ(n->getZoomMaxScale(), 2.0f);
    EXPECT_TRUE(n->getTouchOneNodeOnce());
    EXPECT_EQ(n->nodeInstance(), n);
    // The mixin is the second base, so its address inside the node differs from the node's. Both
    // sides are compared as mixin pointers. A reinterpreted node pointer would not match.
    EXPECT_EQ(XKBase::convertToXKBase(n), static_cast<XKBase*>(n));
}

TEST_F(XKStateTest, KindsAndConversionsOfPlainNodes) {
    // Null is a valid argument and gives null here and kind 0 below, the same answers as for a
    // plain engine node.
    EXPECT_EQ(XKBase::convertToXKBase(nullptr), nullptr);
    EXPECT_EQ(XKBase::convertToXKBase(eng::Node::create()), nullptr);
    EXPECT_EQ(XKBase::nodeXKInstanceType(nullptr), 0);
    EXPECT_EQ(XKBase::nodeXKInstanceType(eng::Node::create()), 0);
    EXPECT_EQ(XKBase::nodeXKInstanceType(TestXKNode::create(eng::Size(1, 1), XKBase::kTypeSprite)), 1);
    EXPECT_EQ(TestXKNode::create(eng::Size(1, 1), XKBase::kTypeLayer)->getXKInstanceType(), 2);
}

TEST_F(XKStateTest, EffectPresets) {
    TestXKNode* n = TestXKNode::create();
    n->setEffectOpacity(77);
    // The preset writes its own values, an opacity of 180 with the colour effect on, over whatever
    // was set before.
    n->defaultClickMoveEffect();
    EXPECT_EQ(n->getEffectOpacity(), 180) << "not back to the constructor's 200";
    EXPECT_TRUE(n->getEffectColorEnabled());

    n->noClickMoveEffect();
    n->setOpacity(90);
    n->setColor(eng::Rgb8::RED);
    // With the effects switched off and no suffix set, being pressed leaves opacity and colour
    // alone and asks for no image swap.
    n->setEffect(true);
    EXPECT_EQ(n->getOpacity(), 90) << "nothing changes without a selected suffix";
    EXPECT_EQ(n->getColor(), eng::Rgb8::RED);
    EXPECT_TRUE(n->swaps.empty());
}

TEST_F(XKStateTest, ImageSwapSettings) {
    TestXKNode* n = TestXKNode::create();
    n->setSelectedSpriteSuffix("_sel", "big");
    // The suffix is replaced, while the null extra means "leave as it is" and does not clear it.
    n->setSelectedSpriteSuffix("_on", nullptr, true);
    EXPECT_STREQ(n->getSelectedSpriteSuffix(), "_on");
    EXPECT_EQ(n->getSelectedExtra(), "big") << "a null extra keeps the earlier one";
    EXPECT_TRUE(n->getSelectedAsync());
    // A whole file name is kept in the same two fields as a suffix: "|" goes in as the suffix and
    // the path as the extra. It therefore replaces an earlier suffix, and it sets async back to
    // false.
    n->setSelectedFileName("a/pressed.png");
    EXPECT_STREQ(n->getSelectedSpriteSuffix(), "|");
    EXPECT_EQ(n->getSelectedExtra(), "a/pressed.png");
    EXPECT_FALSE(n->getSelectedAsync());
    n->setDisabledFileName("a/off.png");
    EXPECT_STREQ(n->getDisabledSpriteSuffix(), "|");
    EXPECT_EQ(n->getDisabledExtra(), "a/off.png");
    n->setIsSelected(true);
    // One entry only: the setters above store their values, and the swap is asked for when the
    // node becomes selected. The test node joins the suffix "|" and the extra into one string.
    EXPECT_EQ(n->swaps, (std::vector<std::string>{"+|a/pressed.png"}));
}

// A tree: root (framework) -> fw (framework) -> fwGrand (framework)
//                          -> plain (engine)   -> fwBelowPlain (framework)
struct Tree {
    // The root is held by the autorelease pool only and the other nodes by their parents as well.
    // The tests that use the tree run no step, so the raw pointers stay valid to their end.
    TestXKNode* root = TestXKNode::create();
    TestXKNode* fw = TestXKNode::create();
    TestXKNode* fwGrand = TestXKNode::create();
    eng::Node* plain = eng::Node::create();
    TestXKNode* fwBelowPlain = TestXKNode::create();
    Tree() {
        root->addChild(fw);
        fw->addChild(fwGrand);
        root->addChild(plain);
        plain->addChild(fwBelowPlain);
    }
};

TEST_F(XKStateTest, SubtreeOperationsWalkFrameworkChildrenOnly) {
    Tree t;
    // The second argument extends the call to the subtree. It goes down through framework children
    // to any depth, but does not look below a plain node.
    t.root->setEnabled(false, true);
    EXPECT_FALSE(t.fw->isEnabled());
    EXPECT_FALSE(t.fwGrand->isEnabled());
    EXPECT_TRUE(t.fwBelowPlain->isEnabled()) << "a plain node stops the walk";

    t.root->setSavedEnabled(false, true);
    EXPECT_FALSE(t.root->getSavedEnabled());
    EXPECT_FALSE(t.fw->getSavedEnabled());
    EXPECT_TRUE(t.fwGrand->getSavedEnabled()) << "one level only";

    // Enabled is switched back on before saving. Otherwise false would be saved and the restore
    // below would leave the nodes disabled.
    t.root->setEnabled(true, true);
    t.root->saveCurrentEnabled(true);
    EXPECT_TRUE(t.fwGrand->getSavedEnabled());
    // Makes the present state differ from the saved one, so the restore has something to change.
    t.root->setEnabled(false, true);
    t.root->restoreSavedEnabled(true);
    EXPECT_TRUE(t.fwGrand->isEnabled());

    t.root->setAutoRegisterTouchEventListener(false, true);
    EXPECT_FALSE(t.fwGrand->isAutoRegisterTouchEventListener());
    EXPECT_TRUE(t.fwBelowPlain->isAutoRegisterTouchEventListener());
}

TEST_F(XKStateTest, OpacityAndColorReachChildrenThatDoNotCascade) {
    Tree t;
    // Without cascading, the value has to be set on each node by itself. The walk goes on through
    // framework children, and a plain child is set but not entered.
    t.root->setOpacityAndChildren(128);
    EXPECT_EQ(t.fw->getOpacity(), 128);
    EXPECT_EQ(t.fwGrand->getOpacity(), 128);
    EXPECT_EQ(t.plain->getOpacity(), 128);
    EXPECT_EQ(t.fwBelowPlain->getOpacity(), 255) << "a plain child gets it for itself only";

    // A fresh tree, because the first one already has 128 in its children.
    Tree c;
    c.root->setCascadeOpacityEnabled(true);
    c.root->setOpacityAndChildren(128);
    EXPECT_EQ(c.root->getOpacity(), 128);
    EXPECT_EQ(c.fw->getOpacity(), 255) << "a cascading node sets only its own";

    t.root->setColorAndChildren(eng::Rgb8::BLUE);
    EXPECT_EQ(t.fwGrand->getColor(), eng::Rgb8::BLUE);
    EXPECT_EQ(t.plain->getColor(), eng::Rgb8::BLUE);
}

TEST_F(XKStateTest, SavedPropertiesRoundTrip) {
    TestXKNode* n = TestXKNode::create();
    scene()->addChild(n, 3);
    n->setPosition(Vec2(10, 20));
    n->setScale(1.5f, 0.5f);
    n->setRotation(30);
    n->setGlobalZOrder(2.7f);
    n->setOpacity(99);
    n->setVisible(false);
    n->setEnabled(false);
    // Every property was given a value other than its default, and each is changed again after
    // this, so a restore that did nothing would show.
    n->saveCurrentProperties();
    // The saved global order is a whole number: 2.7 is cut to 2, and the restore below brings back
    // 2.0 and not 2.7.
    EXPECT_EQ(n->getSavedGlobalZOrder(), 2);
    EXPECT_EQ(n->getSavedZOrder(), 3);

    n->setPosition(Vec2());
    n->setScale(1);
    n->setRotation(0);
    n->setGlobalZOrder(9);
    n->setOpacity(255);
    n->setVisible(true);
    n->setEnabled(true);
    n->setLocalZOrder(0);
    n->restoreSavedPosition();
    n->restoreSavedScale(0);
    n->restoreSavedRotation();
    n->restoreSavedGlobalZOrder();
    n->restoreSavedOpacity();
    n->restoreSavedVisible();
    n->restoreSavedEnabled();
    n->restoreSavedZOrder();
    EXPECT_EQ(n->getPosition(), Vec2(10, 20));
    EXPECT_EQ(n->getScaleX(), 1.5f);
    EXPECT_EQ(n->getScaleY(), 0.5f);
    EXPECT_EQ(n->getRotation(), 30);
    EXPECT_EQ(n->getGlobalZOrder(), 2.0f);
    EXPECT_EQ(n->getOpacity(), 99);
    EXPECT_FALSE(n->isVisible());
    EXPECT_FALSE(n->isEnabled());
    EXPECT_EQ(n->getLocalZOrder(), 3);

    n->setSavedPosition(Vec2(1, 2));
    EXPECT_EQ(n->getPosition(), Vec2(10, 20)) << "setters of saved values leave the node alone";
}

TEST_F(XKStateTest, RestoresAnimateOnlyForPositiveDurations) {
    TestXKNode* n = TestXKNode::create();
    scene()->addChild(n);
    n->saveCurrentProperties(); // (0, 0), scale 1, rotation 0, opacity 255

    // Zero and negative durations both set the value during the call, with no step needed. The
    // duration is printed on failure to tell the two apart.
    for (float d : {0.0f, -1.0f}) {
        n->setScale(3);
        n->restoreSavedScale(d);
        EXPECT_EQ(n->getScale(), 1.0f) << d;
    }

    n->setPosition(Vec2(300, 0));
    n->setScale(3);
    n->setRotation(90);
    n->setOpacity(0);
    // The four restores run side by side, so none of them may stop the others' actions.
    n->restoreSavedPosition(0.3f);
    n->restoreSavedScale(0.3f);
    n->restoreSavedRotation(0.3f);
    n->restoreSavedOpacity(0.3f);
    // Nine of the 18 frames have counted. Half-way means 300 to 150, scale 3 to 2, 90 to 45
    // degrees, and opacity 0 to about 127.
    step(10); // half-way (an action's first frame counts no time)
    EXPECT_NEAR(n->getPositionX(), 150, 1);
    EXPECT_NEAR(n->getScale(), 2, 0.02);
    EXPECT_NEAR(n->getRotation(), 45, 0.5);
    EXPECT_NEAR(n->getOpacity(), 127, 2);
    // 10 + 9 = 19 frames, the full 0.3 s and the uncounted first one, after which the values are
    // exact.
    step(9);
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    EXPECT_EQ(n->getScale(), 1.0f);
    EXPECT_EQ(n->getRotation(), 0.0f);
    EXPECT_EQ(n->getOpacity(), 255);
}

TEST_F(XKStateTest, UserRefSurvivesBeingSetAgain) {
    TestXKNode* n = TestXKNode::create();
    eng::Node* obj = eng::Node::create();
    obj->retain();
    n->setUserRef(obj);
    EXPECT_EQ(obj->getReferenceCount(), 3u); // ours, the pool's, the mixin's
    obj->release();
    // Setting the same object again must leave the count as it was, with one reference for the
    // pool and one for the mixin. An extra one would keep the object alive for good.
    n->setUserRef(obj);
    EXPECT_EQ(obj->getReferenceCount(), 2u);
    EXPECT_EQ(n->getUserRef(), obj);
    n->setUserRef(nullptr);
    EXPECT_EQ(obj->getReferenceCount(), 1u);
    n->setUserString("hello");
    EXPECT_EQ(n->getUserString(), "hello");

    // Held by the mixin alone, the stored object survives being set again.
    eng::RefPtr<TestXKNode> keep(n);
    const int before = TestXKNode::liveCount();
    n->setUserRef(TestXKNode::create());
    // Drops the pool's reference and leaves the stored node with the mixin's alone, a count of 1.
    eng::AutoreleasePool::instance().drain();
    ASSERT_EQ(TestXKNode::liveCount(), before + 1);
    // The new object has to be retained before the old one is released. They are the same here, so
    // releasing first would take the count from 1 to 0 and free the node before it is stored
    // again.
    n->setUserRef(n->getUserRef());
    EXPECT_EQ(TestXKNode::liveCount(), before + 1);
    EXPECT_EQ(n->getUserRef()->getReferenceCount(), 1u);
    n->setUserRef(nullptr);
    EXPECT_EQ(TestXKNode::liveCount(), before);
}

// The grey program needs GL: checked on the process's headless context.
class XKGrayTest : public GLFixture {};

TEST_F(XKGrayTest, GreyModeSwitchesSpritePrograms) {
    // The rest compiles and compares GL programs, so the test ends here if there is no context.
    ASSERT_NE(context(), nullptr);
    eng::Program* gray = XKShaderProgramCache::grayProgram();
    ASSERT_NE(gray, nullptr);
    // The null source does no harm because the name is already known, and the stored program is
    // returned. An unknown name given to getShader() yields null and creates nothing.
    EXPECT_EQ(XKShaderProgramCache::addShader("gray", nullptr), gray) << "cached by name";
    EXPECT_EQ(XKShaderProgramCache::getShader("gray"), gray);
    EXPECT_EQ(XKShaderProgramCache::getShader("nothing"), nullptr);

    TestXKNode* root = TestXKNode::create();
    eng::Sprite* plainSprite = eng::Sprite::create();
    eng::Node* plain = eng::Node::create();
    eng::Sprite* belowPlain = eng::Sprite::create();
    root->addChild(plainSprite);
    root->addChild(plain);
    plain->addChild(belowPlain);
    // Read before grey mode is switched on, to have the untouched program to compare with.
    eng::Program* normal = belowPlain->getProgram();

    // The second argument takes the children along. The sprite directly below the root changes
    // program, while the one below the plain node is not reached.
    root->setGrayEnabled(true, true);
    EXPECT_TRUE(root->isGrayEnabled());
    EXPECT_EQ(plainSprite->getProgram(), gray);
    EXPECT_EQ(belowPlain->getProgram(), normal) << "children of a plain node are not visited";
    root->setGrayEnabled(false, true);
    EXPECT_EQ(plainSprite->getProgram(),
              eng::ProgramCache::getInstance().getProgram(eng::ProgramCache::kPositionTextureColorNoMVP));
}

} // namespace
