#include "engine/render/Camera.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
Camera* g_visiting = nullptr;
Camera* g_default = nullptr; // held for the process
} // namespace

Camera* Camera::createOrthographic(float width, float height, float nearPlane, float farPlane) {
    if (width <= 0 || height <= 0 || nearPlane == farPlane) {
        logPrint(LogPriority::Warn, "engine", "camera: empty orthographic area %gx%g", width, height);
        return nullptr;
    }
    return createAutoreleased<Camera>([&](Camera* c) {
        if (!c->init()) return false;
        c->m_projection = Mat4::orthographic(0, width, 0, height, nearPlane, farPlane);
        return true;
    });
}

Camera* Camera::getDefaultCamera(const Size& designSize) {
    Camera* c = getDefaultCamera();
    if (designSize.width > 0 && designSize.height > 0)
        c->m_projection = MatrixStack::projection2D(designSize.width, designSize.height);
    return c;
}

Camera* Camera::getDefaultCamera() {
    if (!g_default) {
        g_default = new Camera();
        g_default->init();
    }
    return g_default;
}

Camera* Camera::getVisitingCamera() { return g_visiting; }

Mat4 Camera::getViewMatrix() const { return getNodeToWorldTransform().inverse(); }

void Camera::visit(Node* scene, Renderer* renderer) {
    if (!scene || !renderer) return;
    Camera* previous = g_visiting;
    unsigned short previousFlag = Node::getVisitingCameraFlag();
    g_visiting = this;
    Node::setVisitingCameraFlag(m_flag);
    retain(); // a node of the visited scene may drop the camera

    // Commands read the projection when they run, so the camera's drawing runs here, inside the push.
    renderer->render(); // whatever was queued before belongs to the previous projection
    MatrixStack& ms = renderer->getMatrixStack();
    ms.push(MatrixStackType::Projection);
    ms.load(MatrixStackType::Projection, getViewProjectionMatrix());
    scene->visit(renderer, Mat4::IDENTITY, 0);
    renderer->render();
    ms.pop(MatrixStackType::Projection);

    Node::setVisitingCameraFlag(previousFlag);
    g_visiting = previous;
    release();
}

} // namespace eng
