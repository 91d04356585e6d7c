// A scene: the root of what the director shows. Its content size is the window size in design
// units; it ignores its anchor point for positioning (its position is its bottom-left corner).
#pragma once

#include "engine/scene/Node.h"

namespace eng {

class Camera;

class Scene : public Node {
  public:
    static Scene* create();
    bool init() override;

    // The camera that draws the scene: the one set here, else the process's default 2D camera at
    // the window size. A camera set here must be a child of the scene (the scene owns it through
    // its children); it counts only while it is one.
    Camera* getDefaultCamera() const;
    void setDefaultCamera(Camera* camera) { m_defaultCamera = camera; }

  protected:
    Camera* m_defaultCamera = nullptr;
};

} // namespace eng
