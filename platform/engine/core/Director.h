// The director: owns the scheduler, action manager, event dispatcher and renderer, runs the frame
// loop and switches scenes.
//
// One frame (`mainLoop`): run the engine-thread queue, tick the scheduler with dt (which runs the
// action manager), switch to the next scene if one is set, visit and draw the running scene,
// drain the autorelease pool. The host's real loop and the tests' frame stepper both call
// `mainLoop(dt)`; tests pass exactly 1/60 s and advance the virtual clock by the same amount.
//
// Full members are declared by the director's implementation; this header is the contract others use.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;

class Director {
public:
    static Director* getInstance();

    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const;
    Renderer* getRenderer() const;
    GLView* getOpenGLView() const;
    void setOpenGLView(GLView* view);

    // Sizes in design units.
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    Scene* getRunningScene() const;
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);

    // Frame loop. While stopped, `mainLoop` only runs the engine-thread queue.
    void mainLoop(float dt);
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const;
    void pause();
    void resume();
    bool isPaused() const;
    void end();
    bool isEnding() const;
    void purgeCachedData();
    void setAnimationInterval(float seconds);
    float getAnimationInterval() const;
    float getDeltaTime() const;
    unsigned getTotalFrames() const;

    // Tears the director down to a fresh state (tests).
    void reset();

private:
    Director();
    struct Impl;
    Impl* m_impl;
};

} // namespace eng
