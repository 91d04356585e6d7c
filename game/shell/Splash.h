// Splash: the first scene. It draws nothing of its own; on the frame after it appears it builds the
// title scene (synchronously: the title reads its layout there and then) and shows it, without a
// transition, once 3000 ms have passed since the splash was made, then tells the Java side that
// the splash has handed over (action 14).
//
// The title scene is made by the creation function registered under GameNumber 22, the title
// screen's own createSceneNode, called with a null scene argument; no preload and no loading screen
// are involved. Without a registration the splash logs and stays.
#pragma once

#include "android/JavaActions.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/scene/Layer.h"

#include <cstdint>

namespace eng {
class Scene;
}

class Splash : public eng::Layer {
  public:
    static constexpr int64_t kMinimumShowMs = 3000;
    static constexpr int kBridgeActionHandedOver = eng::jni::action::kSplashHandedOver;

    // A new engine scene holding one Splash layer (the layer left out when it fails to initialise).
    static eng::Scene* createScene();
    static Splash* create();

    ~Splash() override;
    bool init() override;
    void onEnterTransitionDidFinish() override;

    void onCreateNextScene(float dt);
    void onGotoNextScene(float dt);

    int64_t getStartTime() const { return m_startTime; }

  private:
    template <class T, class Init> friend T* eng::createAutoreleased(Init&& init);
    Splash() = default;

    int64_t m_startTime = 0;
    // Held until the hand-over; a splash torn down before it (the app ends early) lets go of the title.
    eng::RefPtr<eng::Scene> m_nextScene;
};
