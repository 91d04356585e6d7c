// Loading: the only way the game changes scene after the splash (`Loading::gotoScene`).
//
// Two roads:
//   1. direct fade: sub-games of the hubs (3, 4, 5, 8, 9, 12, 13, 15) and every change with a scene
//      argument. The next scene is made at once, while the old one still shows, and replaces it
//      through a 0.8 s fade through black. Nothing is released, preloaded or counted.
//   2. loading screen: every other change. A full-screen layer that takes every touch fades in
//      (0.8 s). When its fade has ended (time T): ad pacing ("gameCount", then "modelCount").
//      At T + 0.1 s: keyed sounds stopped, unused skeleton data, the last screenshot and the
//      engine caches released, the keyed sounds unloaded, the next scene's preload started, the
//      "Common" sounds registered again. When every preload the next scene announced has completed
//      the next scene is made; it is shown at the later of that moment and T + 0.5 s through
//      another 0.8 s fade.
// One change at a time: from gotoScene until the next scene's fade has ended, further calls are
// ignored (with a log line).
// The back key is off from the start of a change until the next scene is put on stage.
//
// States of a Loading layer: built -> loading (T) -> waiting for preloads -> waiting for the
// 500 ms minimum -> handing over -> gone (its listeners removed when it leaves the stage).
// Engine thread only.
#pragma once

#include "engine/base/CreateAutoreleased.h"
#include "engine/core/EventDispatcher.h"
#include "framework/core/XKLayer.h"
#include "game/shell/GameNumber.h"

#include <cstdint>

namespace eng {
class EventListenerCustom;
class Node;
class Scene;
} // namespace eng

class XKLayerJson;

class Loading : public XKLayer {
  public:
    static constexpr float kFadeSeconds = 0.8f;
    static constexpr float kLoadDelaySeconds = 0.1f;
    static constexpr int64_t kMinimumLoadingMs = 500;
    static constexpr int kAdPacingThreshold = 2;

    // 1 direct fade, 2 loading screen: the road of the change under way.
    static int s_loadingType;

    // Chooses the road and changes scene: the loading layer on the loading-screen road, null on the
    // direct road and for a number without a registration (which changes nothing).
    // A call while a change is under way (a fade, or the loading screen before it hands over)
    // changes nothing and answers null.
    static Loading* gotoScene(GameNumber game, void* arg);
    static bool isChangeRunning();
    static Loading* gotoPhase(GameNumber game, void* arg);
    // The registration's creation function called with the argument; null without a registration.
    static eng::Node* createNextSceneNode(GameNumber game, void* arg);
    // A new engine scene holding that node.
    static eng::Scene* createNextScene(GameNumber game, void* arg);

    ~Loading() override;
    using XKLayer::init;
    bool init(GameNumber game, void* arg);

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    void doLoading();
    void releaseResources();
    void loadNextSceneResources();
    void loadNextSceneSound();
    void createAndShowNextScene();
    void showNextScene(eng::Node* node);

    GameNumber getNextGame() const { return m_nextGame; }
    void* getNextArg() const { return m_nextArg; }
    int64_t getLoadStartTime() const { return m_loadStartTime; }
    int getPendingPreloads() const { return m_pendingPreloads; }
    XKLayerJson* getLayout() const { return m_layout; }
    bool hasCreatedNextScene() const { return m_nextNode || m_shown; }

  private:
    template <class T, class Init> friend T* eng::createAutoreleased(Init&& init);
    Loading() = default;
    void loadStep();
    void removePreloadListeners();

    GameNumber m_nextGame = kGameNone;
    void* m_nextArg = nullptr;
    int64_t m_loadStartTime = 0;
    int m_pendingPreloads = 0;
    eng::ListenerRegistration m_startListener;
    eng::ListenerRegistration m_completeListener;
    XKLayerJson* m_layout = nullptr;   // a child of the layer
    eng::RefPtr<eng::Node> m_nextNode; // from creation to showing
    bool m_shown = false;
};
