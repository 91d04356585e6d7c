// A scene that shows the change from the running scene (the out-scene) to another (the
// in-scene) over a duration, then makes the director run the in-scene.
//
// While it runs, no touch reaches any scene: the event dispatcher's touch handling is off from
// the transition's onEnter to its onExit. Keyboard and custom events still flow.
// The hook order is written down in Director.cpp. A subclass draws the change in `progress(t)`.
#pragma once

#include "engine/scene/Scene.h"

namespace eng {

class TransitionScene : public Scene {
  public:
    // A transition of `duration` seconds (0: done in its first tick) from the running scene to
    // `scene`. Null when `scene` is null or is the running scene itself.
    static TransitionScene* create(float duration, Scene* scene);
    TransitionScene();
    ~TransitionScene() override;
    virtual bool initWithDuration(float duration, Scene* scene);

    Scene* getInScene() const { return m_inScene.get(); }
    Scene* getOutScene() const { return m_outScene.get(); }
    float getDuration() const { return m_duration; }
    bool isFinished() const { return m_finished; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  protected:
    // t in [0, 1]: 0 at the start, 1 at the end.
    virtual void progress(float t) {}
    // Ends the transition: the in-scene shows and the director runs it from this frame on.
    void finish();

    RefPtr<Scene> m_inScene;
    RefPtr<Scene> m_outScene;
    float m_duration = 0;
    double m_elapsed = 0;
    bool m_finished = false;
};

} // namespace eng
