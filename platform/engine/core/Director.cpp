// The director (contract in Director.h).
//
// Contents: 1. state  2. services and view  3. scenes  4. the frame  5. loop control  6. matrices
//           7. purge hooks  8. reset
//
// ---- Scene switching, written down once -------------------------------------------------------
// runWithScene/replaceScene only set the next scene; the switch happens in the next frame, after
// the scheduler tick and before the visit (so the new scene is drawn in the frame it enters).
//  plain replace A -> B:   A.onExitTransitionDidStart, A.onExit, A.cleanup, A released;
//                          B.onEnter, B.onEnterTransitionDidFinish.
//  replace A -> T(B):      T.onEnter (which calls A.onExitTransitionDidStart, then B.onEnter);
//                          T.onEnterTransitionDidFinish. A and B stay alive inside T.
//  T finishes -> B:        T.onExitTransitionDidStart, T.onExit (which calls A.onExit, then
//                          B.onEnterTransitionDidFinish), T.cleanup (which cleans A up), T released.
//                          B is not entered again.
#include "engine/core/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/Check.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/GLView.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TransitionScene.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace eng {

// ---- 1. state -----------------------------------------------------------------------------------------
struct Director::Impl {
    RefPtr<Scheduler> scheduler;
    RefPtr<ActionManager> actionManager;
    RefPtr<EventDispatcher> dispatcher;
    Renderer* renderer = nullptr;
    RefPtr<GLView> view;
    std::function<void()> beforeVisit, afterVisit;

    RefPtr<Scene> running;
    RefPtr<Scene> next;

    bool animating = true;
    bool paused = false;
    bool ending = false; // end() asked; the next frame tears down
    bool ended = false;  // torn down
    float interval = 1.0f / 60.0f;
    float deltaTime = 0;
    unsigned totalFrames = 0;
    Projection projection = Projection::ORTHOGRAPHIC_2D;
    bool displayStats = false;

    Mat4 projectionMatrix;

    struct PurgeHook {
        int id;
        int order;
        std::function<void()> fn;
    };
    std::vector<PurgeHook> purgeHooks; // sorted by order, stable
    int nextPurgeId = 1;

    void createServices() {
        scheduler = RefPtr<Scheduler>(new Scheduler());
        scheduler->release(); // RefPtr took its own reference
        actionManager = RefPtr<ActionManager>(new ActionManager());
        actionManager->release();
        dispatcher = RefPtr<EventDispatcher>(new EventDispatcher());
        dispatcher->release();
        // Actions advance before any other update of the tick.
        ActionManager* am = actionManager.get();
        scheduler->scheduleUpdate(am, Scheduler::PRIORITY_SYSTEM, false, [am](float dt) { am->update(dt); });
    }
};

Director* Director::getInstance() {
    // Never destroyed: objects with static storage may still unschedule themselves at exit.
    static Director* instance = new Director();
    return instance;
}

Director::Director() : m_impl(new Impl()) {
    engine_thread::bind();
    m_impl->createServices();
}

// ---- 2. services and view -----------------------------------------------------------------------------
Scheduler* Director::getScheduler() const { return m_impl->scheduler.get(); }
ActionManager* Director::getActionManager() const { return m_impl->actionManager.get(); }
EventDispatcher* Director::getEventDispatcher() const { return m_impl->dispatcher.get(); }
Renderer* Director::getRenderer() const { return m_impl->renderer; }
void Director::setRenderer(Renderer* renderer) { m_impl->renderer = renderer; }
GLView* Director::getOpenGLView() const { return m_impl->view.get(); }

void Director::setOpenGLView(GLView* view) {
    m_impl->view = view;
    if (view) setProjection(m_impl->projection);
}

void Director::setFrameHooks(std::function<void()> beforeVisit, std::function<void()> afterVisit) {
    m_impl->beforeVisit = std::move(beforeVisit);
    m_impl->afterVisit = std::move(afterVisit);
}

Size Director::getWinSize() const { return m_impl->view ? m_impl->view->getDesignResolutionSize() : Size(); }

Size Director::getWinSizeInPixels() const {
    if (!m_impl->view) return Size();
    Size s = getWinSize();
    return Size(s.width * m_impl->view->getScaleX(), s.height * m_impl->view->getScaleY());
}

Size Director::getVisibleSize() const { return m_impl->view ? m_impl->view->getVisibleSize() : Size(); }
Vec2 Director::getVisibleOrigin() const { return m_impl->view ? m_impl->view->getVisibleOrigin() : Vec2(); }

// ---- 3. scenes ------------------------------------------------------------------------------------------
Scene* Director::getRunningScene() const { return m_impl->running.get(); }
Scene* Director::getNextScene() const { return m_impl->next.get(); }

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logPrint(LogPriority::Warn, "engine", "Director::runWithScene: null scene");
        return;
    }
    if (m_impl->running) {
        logPrint(LogPriority::Warn, "engine", "Director::runWithScene: a scene runs already; replacing it");
    }
    m_impl->next = scene;
    m_impl->ending = m_impl->ended = false;
    startAnimation();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logPrint(LogPriority::Warn, "engine", "Director::replaceScene: null scene");
        return;
    }
    if (scene == m_impl->running.get()) {
        logPrint(LogPriority::Warn, "engine", "Director::replaceScene: the scene runs already");
        return;
    }
    m_impl->next = scene;
}

bool Director::isInTransition() const { return dynamic_cast<TransitionScene*>(m_impl->running.get()) != nullptr; }

namespace {
void switchScene(RefPtr<Scene>& running, RefPtr<Scene>& nextRef) {
    RefPtr<Scene> next = std::move(nextRef);
    nextRef.reset();
    RefPtr<Scene> old = running; // kept alive through the hooks
    auto* oldTransition = dynamic_cast<TransitionScene*>(old.get());
    const bool nextIsTransition = dynamic_cast<TransitionScene*>(next.get()) != nullptr;

    // A transition keeps the scene it replaces (its out-scene) on stage until it ends.
    if (old && !nextIsTransition) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    running = next;
    // The in-scene of a finished transition entered when the transition began.
    const bool enteredAlready = oldTransition && oldTransition->getInScene() == next.get();
    if (next && !enteredAlready) {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
}
} // namespace

// ---- 4. the frame ---------------------------------------------------------------------------------------
void Director::mainLoop(float dt) {
    Impl& d = *m_impl;
    if (d.ending) {
        d.ending = false;
        // Tear down: the scene leaves the stage and is cleaned up; the frame loop stops for good.
        if (RefPtr<Scene> scene = d.running) {
            d.running.reset();
            scene->onExitTransitionDidStart();
            scene->onExit();
            scene->cleanup();
        }
        d.next.reset();
        d.scheduler->runFunctionsFromEngineThreadQueue();
        AutoreleasePool::instance().drain();
        d.animating = false;
        d.ended = true;
        return;
    }
    if (!d.animating) {
        // Stopped: only the engine-thread queue runs (answers of the platform side).
        d.scheduler->runFunctionsFromEngineThreadQueue();
        return;
    }
    if (dt < 0) dt = 0;
    d.deltaTime = dt;
    clock::setFrameDelta(dt);

    d.scheduler->runFunctionsFromEngineThreadQueue();
    if (!d.paused) d.scheduler->update(dt);
    if (d.next) switchScene(d.running, d.next);

    if (d.renderer && d.running) {
        // The frame: clear, visit (which queues commands), run the queued commands.
        eng::MatrixStack& ms = d.renderer->getMatrixStack();
        ms.reset();
        ms.load(MatrixStackType::Projection, d.projectionMatrix);
        d.renderer->clear();
        if (d.beforeVisit) d.beforeVisit();
        Node::setVisitingCameraFlag(1);
        d.running->visit(d.renderer, Mat4::IDENTITY, 0);
        d.renderer->render();
        if (d.afterVisit) d.afterVisit();
    }
    ++d.totalFrames;
    AutoreleasePool::instance().drain();
}

// ---- 5. loop control -----------------------------------------------------------------------------------
void Director::stopAnimation() { m_impl->animating = false; }
void Director::startAnimation() { m_impl->animating = true; }
bool Director::isAnimating() const { return m_impl->animating; }
void Director::pause() { m_impl->paused = true; }
void Director::resume() { m_impl->paused = false; }
bool Director::isPaused() const { return m_impl->paused; }
void Director::end() { m_impl->ending = true; }
bool Director::isEnding() const { return m_impl->ending || m_impl->ended; }
void Director::setAnimationInterval(float seconds) {
    if (seconds <= 0) {
        logPrint(LogPriority::Warn, "engine", "Director::setAnimationInterval: %g ignored", seconds);
        return;
    }
    m_impl->interval = seconds;
}
float Director::getAnimationInterval() const { return m_impl->interval; }
float Director::getDeltaTime() const { return m_impl->deltaTime; }
unsigned Director::getTotalFrames() const { return m_impl->totalFrames; }
void Director::setDisplayStats(bool on) { m_impl->displayStats = on; }
bool Director::isDisplayStats() const { return m_impl->displayStats; }

// ---- 6. matrices -----------------------------------------------------------------------------------------
// One set of stacks in the process: the renderer's (its commands read the tops when they run).
namespace {
MatrixStack& stacks() { return Renderer::instance().getMatrixStack(); }
MatrixStackType stackType(Director::MatrixStack s) {
    switch (s) {
    case Director::MatrixStack::MODELVIEW:
        return MatrixStackType::ModelView;
    case Director::MatrixStack::PROJECTION:
        return MatrixStackType::Projection;
    default:
        return MatrixStackType::Texture;
    }
}
} // namespace

void Director::pushMatrix(MatrixStack stack) { stacks().push(stackType(stack)); }
void Director::popMatrix(MatrixStack stack) { stacks().pop(stackType(stack)); }
void Director::loadIdentityMatrix(MatrixStack stack) { stacks().loadIdentity(stackType(stack)); }
void Director::loadMatrix(MatrixStack stack, const Mat4& m) { stacks().load(stackType(stack), m); }
void Director::multiplyMatrix(MatrixStack stack, const Mat4& m) { stacks().multiply(stackType(stack), m); }
const Mat4& Director::getMatrix(MatrixStack stack) const { return stacks().top(stackType(stack)); }

void Director::setProjection(Projection p) {
    m_impl->projection = p;
    Size win = getWinSize();
    Mat4 proj;
    if (win.width > 0 && win.height > 0) {
        if (p == Projection::ORTHOGRAPHIC_2D) {
            proj = Mat4::orthographic(0, win.width, 0, win.height, -1024, 1024);
        } else {
            // Eye on the window's middle, at the distance where a 60 degree view shows the window height.
            const float zeye = win.height / 1.1566f;
            proj = Mat4::perspective(60, win.width / win.height, 10, zeye + win.height / 2) *
                   Mat4::lookAt(Vec3(win.width / 2, win.height / 2, zeye), Vec3(win.width / 2, win.height / 2, 0),
                                Vec3(0, 1, 0));
        }
    }
    m_impl->projectionMatrix = proj;
    stacks().load(MatrixStackType::Projection, proj);
}

Director::Projection Director::getProjection() const { return m_impl->projection; }

void Director::setViewport() {
    if (!m_impl->view) return;
    Size win = getWinSize();
    m_impl->view->setViewPortInPoints(0, 0, win.width, win.height);
}

// ---- 7. purge hooks ---------------------------------------------------------------------------------------
int Director::addPurgeHook(std::function<void()> hook, int order) {
    if (!hook) return 0;
    Impl::PurgeHook h{m_impl->nextPurgeId++, order, std::move(hook)};
    auto& hooks = m_impl->purgeHooks;
    // Stable by order: after every hook of the same or a lower order.
    auto pos = std::upper_bound(hooks.begin(), hooks.end(), order,
                                [](int o, const Impl::PurgeHook& x) { return o < x.order; });
    const int id = h.id;
    hooks.insert(pos, std::move(h));
    return id;
}

void Director::removePurgeHook(int id) {
    auto& hooks = m_impl->purgeHooks;
    for (auto it = hooks.begin(); it != hooks.end(); ++it)
        if (it->id == id) {
            hooks.erase(it);
            return;
        }
}

void Director::purgeCachedData() {
    // A hook may add or remove hooks: run over a copy.
    auto hooks = m_impl->purgeHooks;
    for (auto& h : hooks)
        h.fn();
}

// ---- 8. reset ----------------------------------------------------------------------------------------------
void Director::reset() {
    Impl& d = *m_impl;
    if (RefPtr<Scene> scene = d.running) {
        d.running.reset();
        if (scene->isRunning()) {
            scene->onExitTransitionDidStart();
            scene->onExit();
        }
        scene->cleanup();
    }
    d.next.reset();
    d.scheduler->unscheduleAll();
    d.scheduler->runFunctionsFromEngineThreadQueue(); // nothing queued survives into the next test
    d.actionManager->removeAllActions();
    d.dispatcher->removeAllEventListeners();
    AutoreleasePool::instance().drain();
    // Fresh services: nodes still alive keep (and release) the old ones they hold.
    d.createServices();
    d.view.reset();
    d.renderer = nullptr;
    d.beforeVisit = nullptr;
    d.afterVisit = nullptr;
    d.animating = true;
    d.paused = false;
    d.ending = d.ended = false;
    d.interval = 1.0f / 60.0f;
    d.deltaTime = 0;
    d.totalFrames = 0;
    d.projection = Projection::ORTHOGRAPHIC_2D;
    d.displayStats = false;
    d.projectionMatrix = Mat4::IDENTITY;
    Renderer::instance().reset();
    Node::setVisitingCameraFlag(1);
}

} // namespace eng
