// Nodes: transforms and conversions, cascades, the life-cycle order, z-order and visit order,
// running state of schedules and actions, layers, menus.
#include "engine/scene/Node.h"
#include "engine/base/CreateAutoreleased.h"

#include "engine/actions/MoveActions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "support/AppFixture.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

using Log = std::vector<std::string>;

// Records every life-cycle hook and draw call as "<name>:<hook>".
class RecordingNode : public Node {
  public:
    static RecordingNode* create(const std::string& name, Log* log) {
        return eng::createAutoreleased<RecordingNode>([&](RecordingNode* n) {
            n->setName(name);
            n->m_log = log;
            n->init();
            return true;
        });
    }
    ~RecordingNode() override {
        if (m_log) m_log->push_back(getName() + ":destroyed");
    }
    bool init() override {
        m_log->push_back(getName() + ":init");
        return Node::init();
    }
    void onEnter() override {
        m_log->push_back(getName() + ":enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        m_log->push_back(getName() + ":enterDone");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        m_log->push_back(getName() + ":exitStart");
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        m_log->push_back(getName() + ":exit");
        Node::onExit();
    }
    void cleanup() override {
        m_log->push_back(getName() + ":cleanup");
        Node::cleanup();
    }
    void draw(Renderer*, const Mat4&, uint32_t) override { m_log->push_back(getName()); }

    Log* m_log = nullptr;
};

void expectNear(const Vec2& got, const Vec2& want, float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps) << "x of (" << got.x << ", " << got.y << ")";
    EXPECT_NEAR(got.y, want.y, eps) << "y of (" << got.x << ", " << got.y << ")";
}

class NodeTest : public AppFixture {
  protected:
    Log log; // outlives the tear-down, which still runs the hooks of the nodes left alive
};

// ---- transforms --------------------------------------------------------------------------------------
TEST_F(NodeTest, RotatedScaledSkewedChildMapsToWorldAndBack) {
    Node* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2);
    Node* child = Node::create();
    child->setPosition(10, 0);
    child->setContentSize(Size(20, 10));
    parent->addChild(child);

    // Positive rotation turns clockwise: the child's x axis points down the parent's y axis.
    child->setRotation(90);
    expectNear(child->convertToWorldSpace(Vec2(20, 0)), Vec2(120, 160));

    // Skew x 45 slants the top right by its height, then scale y 2, rotate, place, parent scale.
    child->setSkewX(45);
    child->setScaleY(2);
    expectNear(child->convertToWorldSpace(Vec2(0, 10)), Vec2(160, 180));

    // Rotation skews on their own: x axis turns by skew Y, y axis by skew X.
    Node* skewed = Node::create();
    skewed->setRotationSkewX(90);
    expectNear(skewed->convertToWorldSpace(Vec2(0, 1)), Vec2(1, 0));
    expectNear(skewed->convertToWorldSpace(Vec2(1, 0)), Vec2(1, 0));

    // Round trip through world space, also with the anchor and an anchor-relative form.
    child->setAnchorPoint(Vec2(0.25f, 0.5f));
    child->setRotation(-33);
    child->setSkewY(12);
    for (Vec2 p : {Vec2(0, 0), Vec2(20, 10), Vec2(-7.5f, 3.25f)}) {
        expectNear(child->convertToNodeSpace(child->convertToWorldSpace(p)), p);
        expectNear(child->convertToNodeSpaceAR(child->convertToWorldSpaceAR(p)), p);
    }
    expectNear(child->convertToWorldSpaceAR(Vec2()), child->convertToWorldSpace(Vec2(5, 5)));
    // The affine and 4x4 forms agree.
    Vec2 w = child->getNodeToWorldAffineTransform().apply(Vec2(3, 4));
    expectNear(w, child->convertToWorldSpace(Vec2(3, 4)));
    expectNear(child->getWorldToNodeAffineTransform().apply(w), Vec2(3, 4));
}

TEST_F(NodeTest, AnchorPositioningBoundingBoxAndDirtyFlag) {
    Node* n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(200, 100);
    EXPECT_EQ(n->getAnchorPointInPoints(), Vec2(50, 25));
    EXPECT_EQ(n->getBoundingBox(), Rect(150, 75, 100, 50));

    // Ignoring the anchor: the position names the bottom-left corner, rotation still pivots on the anchor.
    n->setIgnoreAnchorPointForPosition(true);
    EXPECT_EQ(n->getBoundingBox(), Rect(200, 100, 100, 50));
    n->setRotation(180);
    Rect box = n->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 200, 1e-3);
    EXPECT_NEAR(box.origin.y, 100, 1e-3);

    // Scale: the uniform getter answers X.
    n->setScale(2, 3);
    EXPECT_EQ(n->getScale(), 2);

    (void)n->getNodeToParentTransform();
    EXPECT_FALSE(n->isTransformDirty());
    n->setPositionX(201);
    EXPECT_TRUE(n->isTransformDirty());
    (void)n->getNodeToParentTransform();
    n->setPositionX(201); // no change, no invalidation
    EXPECT_FALSE(n->isTransformDirty());
}

TEST_F(NodeTest, TouchConvertsIntoNodeSpace) {
    Node* n = Node::create();
    n->setContentSize(Size(40, 40));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(300, 300);
    scene()->addChild(n);
    Touch* t = Touch::create(0, Vec2(310, 290));
    expectNear(n->convertTouchToNodeSpace(t), Vec2(30, 10));
    expectNear(n->convertTouchToNodeSpaceAR(t), Vec2(10, -10));
    expectNear(n->convertTouchToNodeSpace(nullptr), Vec2());
}

// ---- opacity and colour --------------------------------------------------------------------------------
TEST_F(NodeTest, OpacityAndColorCascadeOnlyWhenEnabled) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    child->setOpacity(200);
    grandchild->setOpacity(100);

    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 200) << "cascading is off by default";

    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 200 * 128 / 255);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 100) << "the child itself does not cascade";

    child->setCascadeOpacityEnabled(true);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 100 * (200 * 128 / 255) / 255);

    parent->setOpacity(255);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
    parent->setOpacity(0);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 0);

    // A child added under a cascading parent takes the parent's displayed value at once.
    Node* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 0);

    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
    EXPECT_EQ(late->getDisplayedOpacity(), 255);
    EXPECT_EQ(parent->getDisplayedOpacity(), 0);

    parent->setColor(Rgb8(255, 0, 128));
    child->setColor(Rgb8(100, 200, 255));
    EXPECT_EQ(child->getDisplayedColor(), Rgb8(100, 200, 255));
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedColor(), Rgb8(100, 0, 128));
    EXPECT_EQ(child->getColor(), Rgb8(100, 200, 255));
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), Rgb8(100, 200, 255));
}

// ---- life cycle ------------------------------------------------------------------------------------------
TEST_F(NodeTest, LifeCycleHooksRunInTheirOrder) {
    RecordingNode* parent = RecordingNode::create("P", &log);
    RecordingNode* child = RecordingNode::create("C", &log);
    parent->addChild(child);
    EXPECT_EQ(log, (Log{"P:init", "C:init"}));
    EXPECT_FALSE(child->isRunning());

    log.clear();
    scene()->addChild(parent);
    EXPECT_EQ(log, (Log{"P:enter", "C:enter", "P:enterDone", "C:enterDone"}));
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(child->getScene(), scene());

    // A child added under a running parent enters at once.
    log.clear();
    RecordingNode* late = RecordingNode::create("L", &log);
    child->addChild(late);
    EXPECT_EQ(log, (Log{"L:init", "L:enter", "L:enterDone"}));

    // Removing without clean-up keeps the node alive and reusable.
    log.clear();
    parent->retain();
    parent->removeFromParentAndCleanup(false);
    EXPECT_EQ(log, (Log{"P:exitStart", "C:exitStart", "L:exitStart", "P:exit", "C:exit", "L:exit"}));
    EXPECT_FALSE(late->isRunning());
    EXPECT_EQ(parent->getParent(), nullptr);

    log.clear();
    scene()->addChild(parent);
    parent->release();
    parent->removeFromParent();
    EXPECT_EQ(log,
              (Log{"P:enter", "C:enter", "L:enter", "P:enterDone", "C:enterDone", "L:enterDone", "P:exitStart",
                   "C:exitStart", "L:exitStart", "P:exit", "C:exit", "L:exit", "P:cleanup", "C:cleanup", "L:cleanup"}));
    // Nobody holds them but the autorelease pool, which lets go at the end of the frame.
    log.clear();
    step(1);
    EXPECT_EQ(log, (Log{"P:destroyed", "C:destroyed", "L:destroyed"}));
}

TEST_F(NodeTest, CleanupStopsSchedulesActionsAndOffStageNodesWait) {
    Node* n = Node::create();
    n->retain(); // it lives across frames before it has a parent
    int ticks = 0;
    n->schedule([&](float) { ++ticks; }, 0, "tick");
    n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    step(5);
    EXPECT_EQ(ticks, 0) << "off stage: paused";
    EXPECT_EQ(n->getPositionX(), 0);

    scene()->addChild(n);
    n->release();
    step(30);
    EXPECT_EQ(ticks, 30);
    EXPECT_NEAR(n->getPositionX(), 30, 1.5);

    n->pause();
    step(5);
    EXPECT_EQ(ticks, 30);
    n->resume();
    step(1);
    EXPECT_EQ(ticks, 31);

    n->retain();
    n->removeFromParent(); // with clean-up
    EXPECT_FALSE(n->isScheduled("tick"));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    scene()->addChild(n);
    n->release();
    step(3);
    EXPECT_EQ(ticks, 31);
}

// ---- children and z-order ------------------------------------------------------------------------------
TEST_F(NodeTest, ChildrenSortStablyByZAndVisitAroundTheParent) {
    RecordingNode* parent = RecordingNode::create("P", &log);
    struct Add {
        const char* name;
        int z;
    };
    for (Add a : {Add{"a", 1}, Add{"b", 0}, Add{"c", 1}, Add{"d", -1}, Add{"e", 0}, Add{"f", -1}})
        parent->addChild(RecordingNode::create(a.name, &log), a.z);
    log.clear();
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(log, (Log{"d", "f", "P", "b", "e", "a", "c"}));

    // A reordered child goes after the others of its new z-order; the list itself is sorted.
    parent->getChildByName("a")->setLocalZOrder(0);
    parent->getChildByName("d")->setLocalZOrder(-1); // unchanged: keeps its place
    parent->sortAllChildren();
    std::string order;
    for (Node* c : parent->getChildren())
        order += c->getName();
    EXPECT_EQ(order, "dfbeac");

    // Invisible nodes draw nothing of their subtree; a camera mask hides only the node's own draw.
    parent->getChildByName("b")->setVisible(false);
    parent->setCameraMask(2, false);
    log.clear();
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(log, (Log{"d", "f", "e", "a", "c"}));
    parent->setCameraMask(1, true);
}

TEST_F(NodeTest, TagsNamesUserObjectAndRemoval) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    parent->addChild(a, 3, 42);
    parent->addChild(b, -2, "bee");
    EXPECT_EQ(parent->getChildByTag(42), a);
    EXPECT_EQ(a->getLocalZOrder(), 3);
    EXPECT_EQ(parent->getChildByName("bee"), b);
    EXPECT_EQ(parent->getChildByName("none"), nullptr);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);

    {
        LogCapture quiet;
        parent->addChild(a); // already has a parent
        parent->addChild(nullptr);
        a->addChild(parent); // its own ancestor
        EXPECT_TRUE(quiet.contains("already has a parent"));
        EXPECT_TRUE(quiet.contains("own descendant"));
    }
    EXPECT_EQ(parent->getChildrenCount(), 2u);

    Node* holder = Node::create();
    holder->setUserObject(b);
    EXPECT_EQ(b->getReferenceCount(), 3u); // pool, parent, holder
    parent->removeChildByName("bee");
    EXPECT_EQ(b->getReferenceCount(), 2u);
    holder->setUserObject(nullptr);
    EXPECT_EQ(b->getReferenceCount(), 1u);

    int x = 7;
    a->setUserData(&x);
    EXPECT_EQ(a->getUserData(), &x);
    parent->removeChildByTag(42);
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

// ---- layers and menus ----------------------------------------------------------------------------------
TEST_F(NodeTest, LayersCoverTheWindowAndKeepCornerColors) {
    Layer* layer = Layer::create();
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getContentSize(), Size(kDesignWidth, kDesignHeight));
    EXPECT_EQ(scene()->getContentSize(), Size(kDesignWidth, kDesignHeight));

    LayerColor* banner = LayerColor::create(Rgba8(110, 110, 110, 0), kDesignWidth, 90);
    EXPECT_EQ(banner->getContentSize(), Size(kDesignWidth, 90));
    EXPECT_EQ(banner->getColor(), Rgb8(110, 110, 110));
    EXPECT_EQ(banner->getOpacity(), 0);
    banner->setOpacity(51);
    EXPECT_FLOAT_EQ(banner->getCornerColors()[3].a, 0.2f);
    banner->changeWidthAndHeight(10, 20);
    EXPECT_EQ(banner->getCornerVertices()[3], Vec2(10, 20));
    EXPECT_EQ(LayerColor::create(Rgba8::RED)->getContentSize(), Size(kDesignWidth, kDesignHeight));

    // Default direction (0, -1): start colour at the top corners, end colour at the bottom ones.
    LayerGradient* g = LayerGradient::create(Rgba8(255, 0, 0, 255), Rgba8(0, 0, 255, 128));
    EXPECT_EQ(g->getStartColor(), Rgb8(255, 0, 0));
    EXPECT_EQ(g->getEndColor(), Rgb8(0, 0, 255));
    EXPECT_EQ(g->getStartOpacity(), 255);
    EXPECT_EQ(g->getEndOpacity(), 128);
    EXPECT_EQ(g->getVector(), Vec2(0, -1));
    const auto& c = g->getCornerColors();
    EXPECT_FLOAT_EQ(c[2].r, 1.0f); // top-left
    EXPECT_FLOAT_EQ(c[0].b, 1.0f); // bottom-left
    EXPECT_NEAR(c[0].a, 128 / 255.0f, 1e-6);
    // Diagonal: the two extreme corners reach the two colours exactly, the others lie halfway.
    g->setVector(Vec2(1, 1));
    EXPECT_FLOAT_EQ(g->getCornerColors()[0].r, 1.0f);
    EXPECT_FLOAT_EQ(g->getCornerColors()[3].b, 1.0f);
    EXPECT_FLOAT_EQ(g->getCornerColors()[1].r, 0.5f);
}

TEST_F(NodeTest, MenuActivatesTheItemATouchEndsOn) {
    std::vector<int> clicked;
    auto makeItem = [&](int n, const Vec2& pos) {
        Node* label = Node::create();
        label->setContentSize(Size(100, 40));
        MenuItem* item = MenuItem::create(label, [&clicked, n](RefCounted*) { clicked.push_back(n); });
        item->setPosition(pos);
        return item;
    };
    MenuItem* one = makeItem(1, Vec2(200, 300));
    MenuItem* two = makeItem(2, Vec2(400, 300));
    Menu* menu = Menu::createWithItems({one, two});
    menu->setPosition(Vec2());
    scene()->addChild(menu);
    EXPECT_EQ(one->getContentSize(), Size(100, 40));

    testtouch::tap(Vec2(210, 310));
    testtouch::tap(Vec2(600, 600)); // on no item
    EXPECT_EQ(clicked, (std::vector<int>{1}));

    // Moving off the item and lifting elsewhere activates nothing; onto another item activates that one.
    testtouch::drag(Vec2(200, 300), Vec2(700, 700), 4);
    testtouch::drag(Vec2(200, 300), Vec2(390, 290), 4);
    EXPECT_EQ(clicked, (std::vector<int>{1, 2}));

    two->setEnabled(false);
    testtouch::tap(Vec2(400, 300));
    menu->setEnabled(false);
    testtouch::tap(Vec2(200, 300));
    EXPECT_EQ(clicked, (std::vector<int>{1, 2}));
    EXPECT_FALSE(MenuItem::getDefaultFontName().empty());
}

} // namespace

// A node popped in from a uniform scale of 0 and grown back in x and y only keeps a depth scale of
// 0; touches must still convert into it (its 4x4 is singular, its plane is not).
TEST(NodeConversions, FlatNodeWithZeroDepthScaleStillConvertsPoints) {
    eng::RefPtr<eng::Node> parent = eng::Node::create();
    eng::Node* n = eng::Node::create();
    parent->addChild(n);
    n->setPosition(100, 50);
    n->setScale(0);
    n->setScale(2, 3);
    ASSERT_EQ(n->getScaleZ(), 0);
    eng::Vec2 p = n->convertToNodeSpace(eng::Vec2(110, 62));
    EXPECT_NEAR(p.x, 5, 1e-4);
    EXPECT_NEAR(p.y, 4, 1e-4);
    eng::Vec2 back = n->convertToWorldSpace(p);
    EXPECT_NEAR(back.x, 110, 1e-4);
    EXPECT_NEAR(back.y, 62, 1e-4);
    parent.reset();
    eng::AutoreleasePool::instance().drain();
}
