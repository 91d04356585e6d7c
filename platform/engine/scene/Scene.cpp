#include "engine/scene/Scene.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "engine/render/Camera.h"

namespace eng {

Scene* Scene::create() {
    return createAutoreleased<Scene>([](Scene* s) { return s->init(); });
}

bool Scene::init() {
    m_ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Camera* Scene::getDefaultCamera() const {
    // Only while it is still a child: a removed camera may be gone.
    if (m_defaultCamera && m_children.contains(m_defaultCamera)) return m_defaultCamera;
    return Camera::getDefaultCamera(Director::getInstance()->getWinSize());
}

} // namespace eng
