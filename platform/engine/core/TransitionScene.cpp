/*
 * Runs two scenes side by side for a limited time and then hands the stage to the in-scene.
 * onEnter starts the clock, each update passes the elapsed fraction to progress(), and the tick
 * that completes the duration calls finish(), which asks the director for the switch. What onExit
 * and cleanup do with the in-scene depends on m_finished: a completed transition leaves it
 * entered, an interrupted one takes it down again.
 */
#include "engine/core/TransitionScene.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"

namespace eng {

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    return createAutoreleased<TransitionScene>(
        [&](TransitionScene* t) { return t->initWithDuration(duration, scene); });
}

TransitionScene::TransitionScene() = default;

TransitionScene::~TransitionScene() = default;

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!scene) {
        logPrint(LogPriority::Warn, "engine", "TransitionScene: null in-scene");
        return false;
    }
    Scene* out = Director::getInstance()->getRunningScene();
    if (out == scene) {
        logPrint(LogPriority::Warn, "engine", "TransitionScene: the in-scene is the running scene");
        return false;
    }
    if (!Scene::init()) return false;
    // Zero, negative and NaN durations all end up as 0, which update() treats as done at once.
    m_duration = duration > 0 ? duration : 0;
    m_inScene = scene;
    // Without a running scene the change starts from an empty one.
    m_outScene = out ? out : Scene::create();
    return static_cast<bool>(m_outScene);
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    if (m_eventDispatcher) m_eventDispatcher->setTouchEnabled(false);
    m_outScene->onExitTransitionDidStart();
    // The in-scene is entered here, at the start, so onExit has just the closing hook left to send
    // when the transition has finished.
    m_inScene->onEnter();
    m_elapsed = 0;
    progress(0);
    scheduleUpdate();
}

void TransitionScene::update(float dt) {
    if (m_finished) return;
    m_elapsed += dt;
    // The small tolerance absorbs rounding in the summed frame times: 0.999995 of 1 second counts
    // as done instead of costing another frame. The zero test also keeps the division below from
    // running with a zero duration.
    const bool done = m_duration <= 0 || m_elapsed + 1e-5 >= m_duration;
    progress(done ? 1.0f : static_cast<float>(m_elapsed / m_duration));
    if (done) finish();
}

void TransitionScene::finish() {
    m_finished = true;
    unscheduleUpdate();
    m_outScene->setVisible(false);
    m_inScene->setVisible(true);
    // A transition that another transition replaced only settles; it does not take the stage back.
    Director* dir = Director::getInstance();
    if (dir->getRunningScene() == this && !dir->getNextScene()) dir->replaceScene(m_inScene.get());
}

void TransitionScene::onExit() {
    Scene::onExit();
    if (m_eventDispatcher) m_eventDispatcher->setTouchEnabled(true);
    // finish() or a subclass may have hidden the out-scene; it is shown again in case it is used
    // later.
    m_outScene->setVisible(true);
    m_outScene->onExit();
    if (m_finished) {
        m_inScene->onEnterTransitionDidFinish();
    } else {
        // Interrupted: the in-scene never gets the stage, so it leaves it again.
        m_inScene->onExitTransitionDidStart();
        m_inScene->onExit();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    m_outScene->cleanup();
    // After a normal finish the in-scene goes on running, so its cleanup must not happen here.
    if (!m_finished) m_inScene->cleanup();
}

void TransitionScene::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // initWithDuration does not add the two scenes as children, so they are visited by hand, the
    // in-scene second and therefore on top.
    m_outScene->visit(renderer, transform, flags);
    m_inScene->visit(renderer, transform, flags);
}

} // namespace eng
