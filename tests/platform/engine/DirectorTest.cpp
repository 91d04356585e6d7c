// The director and its GL view: scene switching with and without a fade, the frame loop's
// stop/start, pause, end, purge hooks, the fixture's clock, and the view geometry.
#include "engine/core/Director.h"
#include "engine/base/CreateAutoreleased.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/GLView.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"
#include "engine/core/TouchInput.h"
#include "engine/core/TransitionFade.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

using Log = std::vector<std::string>;

// A scene that writes each life-cycle call to a log shared by all scenes of a test, which makes
// the order between two scenes visible. Each hook writes its line before calling the base class.
// The log is not owned and must outlive the scene.
class RecordingScene : public Scene {
  public:
    static RecordingScene* create(const std::string& name, Log* log) {
        return eng::createAutoreleased<RecordingScene>([&](RecordingScene* s) {
            // The log is set before init because the hooks use the pointer without testing it.
            s->m_log = log;
            s->setName(name);
            s->init();
            return true;
        });
    }
    void onEnter() override {
        m_log->push_back(getName() + ":enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        m_log->push_back(getName() + ":enterDone");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        m_log->push_back(getName() + ":exitStart");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        m_log->push_back(getName() + ":exit");
        Scene::onExit();
    }
    void cleanup() override {
        m_log->push_back(getName() + ":cleanup");
        Scene::cleanup();
    }
    Log* m_log = nullptr;
};

class DirectorTest : public AppFixture {
  protected:
    Director* dir = Director::getInstance();
    Log log; // outlives the tear-down, which still runs the hooks of the scene left on stage
};

TEST_F(DirectorTest, SixtyFramesAreOneSecondOfTheVirtualClock) {
    const int64_t start = clock::nowMs();
    const unsigned frames = dir->getTotalFrames();
    step(60);
    EXPECT_EQ(clock::nowMs() - start, 1000);
    EXPECT_EQ(dir->getTotalFrames(), frames + 60);
    EXPECT_FLOAT_EQ(dir->getDeltaTime(), 1.0f / 60.0f);
    // Half a second is 30 more frames, which brings the clock to 1500 ms after the start.
    stepSeconds(0.5f);
    EXPECT_EQ(clock::nowMs() - start, 1500);
    EXPECT_EQ(dir->getWinSize(), Size(1363, 768));
    EXPECT_FLOAT_EQ(dir->getAnimationInterval(), 1.0f / 60.0f);
}

TEST_F(DirectorTest, PlainReplaceSwitchesInTheNextFrame) {
    RecordingScene* a = RecordingScene::create("A", &log);
    dir->replaceScene(a);
    // replaceScene only notes the next scene. The switch happens inside the next frame, so the
    // fixture's scene is still running here.
    EXPECT_EQ(dir->getRunningScene(), scene());
    step();
    RecordingScene* b = RecordingScene::create("B", &log); // created in the frame that uses it
    EXPECT_EQ(dir->getRunningScene(), a);
    EXPECT_EQ(log, (Log{"A:enter", "A:enterDone"}));

    log.clear();
    dir->replaceScene(b);
    step();
    EXPECT_EQ(dir->getRunningScene(), b);
    // In a plain switch the old scene leaves completely, cleanup included, before the new one
    // enters.
    EXPECT_EQ(log, (Log{"A:exitStart", "A:exit", "A:cleanup", "B:enter", "B:enterDone"}));
    EXPECT_TRUE(b->isRunning());
}

TEST_F(DirectorTest, FadeOfPointEightSecondsChangesTheSceneAtTheRightFrame) {
    RecordingScene* a = RecordingScene::create("A", &log);
    dir->replaceScene(a);
    step();
    log.clear();

    RecordingScene* b = RecordingScene::create("B", &log);
    // 0.8 s is 48 frames. The frame that puts the fade on stage counts as time zero, so frame n
    // shows the state after (n - 1) / 60 s.
    TransitionFade* fade = TransitionFade::create(0.8f, b);
    ASSERT_NE(fade, nullptr);
    dir->replaceScene(fade);
    step(); // frame 1: the fade takes the stage
    EXPECT_EQ(dir->getRunningScene(), fade);
    EXPECT_TRUE(dir->isInTransition());
    EXPECT_FALSE(dir->getEventDispatcher()->isTouchEnabled());
    // Both scenes are on stage during the fade: A has only begun to leave, and B has entered but
    // has not been told that the transition is over.
    EXPECT_EQ(log, (Log{"A:exitStart", "B:enter"}));

    step(23); // frame 24: 23/48 of the way, the black still rising over A
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    // The cover is opaque at the middle, frame 25. One frame earlier it has made 23/24 of its
    // rise, which is close to full.
    EXPECT_GT(fade->getCoverOpacity(), 200);
    step(2); // past the middle: B shows under the falling black
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(b->isVisible());

    step(22); // frame 48: 47/60 s have passed
    EXPECT_EQ(dir->getRunningScene(), fade);
    log.clear();
    step(); // frame 49: 0.8 s after the fade began
    EXPECT_EQ(dir->getRunningScene(), b);
    EXPECT_FALSE(dir->isInTransition());
    EXPECT_TRUE(dir->getEventDispatcher()->isTouchEnabled());
    // Unlike a plain switch, the old scene's cleanup comes last, after the new scene has been told
    // that the transition is done.
    EXPECT_EQ(log, (Log{"A:exit", "B:enterDone", "A:cleanup"}));
    EXPECT_TRUE(b->isRunning());
    EXPECT_TRUE(b->isVisible());

    // Bad input: no transition to a null scene or to the running scene itself.
    LogCapture quiet;
    EXPECT_EQ(TransitionFade::create(0.8f, nullptr), nullptr);
    EXPECT_EQ(TransitionFade::create(0.8f, b), nullptr);
}

TEST_F(DirectorTest, ReplacingDuringAFadeLeavesNoSceneOnStage) {
    RecordingScene* b = RecordingScene::create("B", &log);
    // The extra reference keeps B alive after the interrupted fade lets go of it, so that its
    // state can still be read below.
    b->retain();
    dir->replaceScene(TransitionFade::create(0.8f, b));
    step(10);
    dir->replaceScene(RecordingScene::create("C", &log));
    step();
    EXPECT_EQ(dir->getRunningScene()->getName(), "C");
    EXPECT_FALSE(b->isRunning());
    // B is taken down in full although its transition never finished, so there is no B:enterDone.
    // C enters only after that, and touches, which the fade had switched off, work again.
    EXPECT_EQ(log, (Log{"B:enter", "B:exitStart", "B:exit", "B:cleanup", "C:enter", "C:enterDone"}));
    EXPECT_TRUE(dir->getEventDispatcher()->isTouchEnabled());
    b->release();
}

TEST_F(DirectorTest, StoppedLoopOnlyPumpsTheEngineThreadQueue) {
    int ticks = 0, queued = 0;
    // An interval of 0 means one call per frame, so the tick count equals the number of frames in
    // which the scheduler ran.
    scene()->schedule([&](float) { ++ticks; }, 0, "tick");
    step(2);
    EXPECT_EQ(ticks, 2);

    dir->stopAnimation();
    EXPECT_FALSE(dir->isAnimating());
    const unsigned frames = dir->getTotalFrames();
    dir->getScheduler()->performFunctionInEngineThread([&] { ++queued; });
    // The first of these three steps empties the queue; the function runs once and is not repeated
    // by the other two.
    step(3);
    EXPECT_EQ(queued, 1) << "answers still arrive while the loop is stopped";
    EXPECT_EQ(ticks, 2) << "the scheduler does not run";
    EXPECT_EQ(dir->getTotalFrames(), frames);

    dir->startAnimation();
    step();
    EXPECT_EQ(ticks, 3);

    // Paused: no ticks either, but queued functions and frames go on.
    dir->pause();
    dir->getScheduler()->performFunctionInEngineThread([&] { ++queued; });
    step(2);
    EXPECT_TRUE(dir->isPaused());
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(queued, 2);
    dir->resume();
    step();
    EXPECT_EQ(ticks, 4);
}

TEST_F(DirectorTest, EndTearsDownAndPurgeRunsTheRegisteredHooks) {
    // Holders purge before the stores they hold from; equal orders keep their order of adding.
    std::string order;
    // A braced list is evaluated from left to right, so the hooks are added in the order a, b, c,
    // d. The purge runs c first as a user, then b and d with the default order, and a last as a
    // store.
    const int ids[] = {dir->addPurgeHook([&] { order += "a"; }, Director::PURGE_ORDER_STORES),
                       dir->addPurgeHook([&] { order += "b"; }),
                       dir->addPurgeHook([&] { order += "c"; }, Director::PURGE_ORDER_USERS),
                       dir->addPurgeHook([&] { order += "d"; })};
    dir->purgeCachedData();
    EXPECT_EQ(order, "cbda");
    dir->removePurgeHook(ids[0]);
    order.clear();
    dir->purgeCachedData();
    EXPECT_EQ(order, "cbd");
    // The hooks hold a reference to the local string and must be gone before this test returns.
    // The first id has already been removed and is simply passed again.
    for (int id : ids)
        dir->removePurgeHook(id); // hooks outlive the director's reset

    RecordingScene* s = RecordingScene::create("S", &log);
    dir->replaceScene(s);
    step();
    log.clear();
    // end() only marks the director as ending; the running scene is taken down in the next step.
    dir->end();
    EXPECT_TRUE(dir->isEnding());
    step();
    EXPECT_EQ(dir->getRunningScene(), nullptr);
    EXPECT_EQ(log, (Log{"S:exitStart", "S:exit", "S:cleanup"}));
    EXPECT_FALSE(dir->isAnimating());
}

// Records its draws and the model-view the visit loaded for it.
class DrawCounter : public Node {
  public:
    static DrawCounter* create() { return eng::createAutoreleased<DrawCounter>(); }
    void draw(Renderer*, const Mat4& transform, uint32_t) override {
        ++draws;
        // The matrix has to be copied during the draw, because the visit takes it off the stack
        // again afterwards.
        loaded = Director::getInstance()->getMatrix(Director::MatrixStack::MODELVIEW);
        passed = transform;
    }
    int draws = 0;
    Mat4 loaded, passed;
};

TEST_F(DirectorTest, DrawsTheRunningSceneOnlyWithARenderer) {
    DrawCounter* n = DrawCounter::create();
    n->setPosition(10, 20);
    scene()->addChild(n);
    step(2);
    EXPECT_EQ(n->draws, 0) << "no renderer: no visit";

    if (!GLFixture::context()) GTEST_SKIP() << "no GL";
    std::string hooks;
    // Handing over the renderer is what turns drawing on. The two hooks enclose each drawn frame,
    // so two frames give two pairs of brackets.
    dir->setRenderer(&Renderer::instance());
    dir->setFrameHooks([&] { hooks += "<"; }, [&] { hooks += ">"; });
    step(2);
    EXPECT_EQ(n->draws, 2);
    EXPECT_EQ(hooks, "<><>");
    EXPECT_EQ(n->passed, Mat4::translation(10, 20, 0));
    EXPECT_EQ(n->loaded, n->passed) << "the visit loads the node's model-view";
    // The one remaining entry is the stack's base matrix; a missing pop would make the depth grow
    // with every frame.
    EXPECT_EQ(Renderer::instance().getMatrixStack().depth(MatrixStackType::ModelView), 1u) << "pushes balance pops";
    EXPECT_EQ(Renderer::instance().getQueuedCommandCount(), 0u);
}

TEST_F(DirectorTest, MatrixStacksBalance) {
    Mat4 t = Mat4::translation(3, 4, 0);
    dir->loadMatrix(Director::MatrixStack::MODELVIEW, t);
    // The push duplicates the top, so the multiplication changes only the copy: its x translation
    // becomes 3 + 3 = 6, and the pop brings back the original 3.
    dir->pushMatrix(Director::MatrixStack::MODELVIEW);
    dir->multiplyMatrix(Director::MatrixStack::MODELVIEW, t);
    EXPECT_EQ(dir->getMatrix(Director::MatrixStack::MODELVIEW).m[12], 6);
    dir->popMatrix(Director::MatrixStack::MODELVIEW);
    EXPECT_EQ(dir->getMatrix(Director::MatrixStack::MODELVIEW), t);
    LogCapture quiet;
    dir->popMatrix(Director::MatrixStack::MODELVIEW); // the last one: a log line, nothing else
    EXPECT_FALSE(quiet.lines().empty());
    EXPECT_EQ(dir->getMatrix(Director::MatrixStack::MODELVIEW), t);
    // The 2D projection maps the window onto clip space.
    Vec3 corner = dir->getMatrix(Director::MatrixStack::PROJECTION).transformPoint(Vec3(1363, 768, 0));
    // In clip space the window's far corner is (1, 1), whatever its size in design units.
    EXPECT_NEAR(corner.x, 1, 1e-5);
    EXPECT_NEAR(corner.y, 1, 1e-5);
}

// ---- GL view geometry -------------------------------------------------------------------------------------
TEST(GLViewTest, NoBorderPolicyCropsAndConvertsTouches) {
    struct Case {
        float fw, fh;       // window pixels
        float scale;        // pixels per design unit
        Rect viewport;      // pixels, GL origin
        Size visible;       // design units
        Vec2 visibleOrigin; // design units
    };
    // No border takes the larger of the two window-to-design ratios. For 1024 x 768 these are
    // about 0.75 and 1, so the scale is 1 and (1024 - 1363) / 2 = -169.5 pixels hang over at each
    // side. For 2000 x 768 the scale is about 1.467, the picture is about 1127 pixels high and
    // only about 523 design units of its height stay visible, starting near 122.
    const Case cases[] = {
        {1363, 768, 1, Rect(0, 0, 1363, 768), Size(1363, 768), Vec2(0, 0)},
        {1024, 768, 1, Rect(-169.5f, 0, 1363, 768), Size(1024, 768), Vec2(169.5f, 0)},
        // Wider than the design: one scale of 2000/1363, the top and bottom are cropped.
        {2000, 768, 2000 / 1363.0f, Rect(0, (768 - 768 * (2000 / 1363.0f)) / 2, 2000, 768 * (2000 / 1363.0f)),
         Size(1363, 768 / (2000 / 1363.0f)), Vec2(0, (768 - 768 / (2000 / 1363.0f)) / 2)},
    };
    for (const Case& c : cases) {
        GLView* v = GLView::create();
        v->setFrameSize(c.fw, c.fh);
        v->setDesignResolutionSize(1363, 768, ResolutionPolicy::NO_BORDER);
        EXPECT_FLOAT_EQ(v->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(v->getScaleY(), c.scale);
        EXPECT_NEAR(v->getViewPortRect().origin.x, c.viewport.origin.x, 1e-3);
        EXPECT_NEAR(v->getViewPortRect().origin.y, c.viewport.origin.y, 1e-3);
        EXPECT_NEAR(v->getViewPortRect().size.width, c.viewport.size.width, 1e-2);
        EXPECT_NEAR(v->getVisibleSize().width, c.visible.width, 1e-2);
        EXPECT_NEAR(v->getVisibleSize().height, c.visible.height, 1e-2);
        EXPECT_NEAR(v->getVisibleOrigin().x, c.visibleOrigin.x, 1e-2);
        EXPECT_NEAR(v->getVisibleOrigin().y, c.visibleOrigin.y, 1e-2);
        // The window's top-left pixel is the visible area's top-left corner in design units.
        Vec2 tl = v->windowToDesign(0, 0);
        EXPECT_NEAR(tl.x, c.visibleOrigin.x, 1e-2);
        // Window y grows downwards and design y upwards, so window row 0 is the highest visible
        // design y.
        EXPECT_NEAR(tl.y, c.visibleOrigin.y + c.visible.height, 1e-2);
        Vec2 back = v->designToWindow(Vec2(100, 200));
        // The two conversions must undo each other, with the crop offset and the scale applied in
        // reverse order.
        Vec2 there = v->windowToDesign(back.x, back.y);
        EXPECT_NEAR(there.x, 100, 1e-3);
        EXPECT_NEAR(there.y, 200, 1e-3);
    }
    AutoreleasePool::instance().drain(); // no frame runs in this test to drain the views
}

TEST_F(DirectorTest, GLViewHandsTouchesOnInDesignPoints) {
    GLView* v = GLView::create();
    v->setFrameSize(1024, 768);
    v->setDesignResolutionSize(1363, 768, ResolutionPolicy::NO_BORDER);
    // From here on the director answers for the visible area with the view's figures, which are
    // narrower than the design size.
    dir->setOpenGLView(v);
    EXPECT_EQ(dir->getVisibleSize(), Size(1024, 768));
    EXPECT_EQ(dir->getVisibleOrigin(), Vec2(169.5f, 0));

    intptr_t ids[2] = {7, 9};
    float xs[2] = {0, 512};
    float ys[2] = {0, 768};
    v->handleTouchesBegin(2, ids, xs, ys);
    std::vector<Touch*> all = v->getAllTouches();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->getLocation(), Vec2(169.5f, 768));
    // The scale is 1, so x only gains the cropped 169.5: 512 becomes 681.5. The y axis is flipped,
    // which takes window row 768 to 0.
    EXPECT_EQ(all[1]->getLocation(), Vec2(681.5f, 0));
    v->handleTouchesEnd(2, ids, xs, ys);
    EXPECT_TRUE(v->getAllTouches().empty());

    v->handleTouchesBegin(0, ids, xs, ys); // nothing to hand on
    // A missing id array is ignored even though the count says 2, and no touch is left behind.
    v->handleTouchesBegin(2, nullptr, xs, ys);
    EXPECT_TRUE(v->getAllTouches().empty());
}

} // namespace
