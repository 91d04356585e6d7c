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

#include <functional>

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

    // ---- additions of the director's implementation ---------------------------------------------
    // The renderer is not owned; set it (to &Renderer::instance()) once a GL context is current.
    // Only while one is set is the running scene drawn: the frame then resets the matrix stacks,
    // loads the projection, clears, runs `beforeVisit`, visits the scene, renders the queued
    // commands and runs `afterVisit` (screenshots, buffer swap). Without one (headless without GL)
    // no visit happens at all.
    void setRenderer(Renderer* renderer);
    void setFrameHooks(std::function<void()> beforeVisit, std::function<void()> afterVisit);
    Size getWinSizeInPixels() const;

    // The scene set to run from the next frame on (null when none is pending).
    Scene* getNextScene() const;
    // True while a transition scene is the running scene. No touch reaches any scene then: the
    // transition switches the dispatcher's touch handling off from its start to its end.
    bool isInTransition() const;

    // The matrix stacks, which are the renderer's (model-view is pushed and loaded by each node's
    // visit). The projection is the one of setProjection (orthographic over the window in design
    // units by default), loaded at the start of each drawn frame.
    enum class MatrixStack { MODELVIEW, PROJECTION, TEXTURE };
    void pushMatrix(MatrixStack stack);
    void popMatrix(MatrixStack stack);
    void loadIdentityMatrix(MatrixStack stack);
    void loadMatrix(MatrixStack stack, const Mat4& m);
    void multiplyMatrix(MatrixStack stack, const Mat4& m);
    const Mat4& getMatrix(MatrixStack stack) const;

    enum class Projection { ORTHOGRAPHIC_2D, PERSPECTIVE_3D };
    void setProjection(Projection p);
    Projection getProjection() const;
    void setDisplayStats(bool on);
    bool isDisplayStats() const;
    // Sets the GL viewport to the window in design units, mapped by the GL view.
    void setViewport();

    // Caches register what purgeCachedData runs; the id removes the hook again. Hooks survive
    // reset(). They run by ascending `order`, then in the order they were added: a cache that holds
    // objects of another cache (sprite frames hold textures) uses a lower order than that cache, so
    // what it lets go of can be purged in the same call. PURGE_ORDER_USERS suits the holders,
    // PURGE_ORDER_STORES the stores at the bottom (textures, file look-ups).
    static constexpr int PURGE_ORDER_USERS = -100;
    static constexpr int PURGE_ORDER_DEFAULT = 0;
    static constexpr int PURGE_ORDER_STORES = 100;
    int addPurgeHook(std::function<void()> hook, int order = PURGE_ORDER_DEFAULT);
    void removePurgeHook(int id);

  private:
    Director();
    struct Impl;
    Impl* m_impl;
};

} // namespace eng
