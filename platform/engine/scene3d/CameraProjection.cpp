// The 3D part of Camera (declared in render/Camera.h): perspective, look-at, (un)projection.
#include "engine/render/Camera.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

#include <cmath>

namespace eng {

Camera* Camera::createPerspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    if (!(fovYDegrees > 0 && fovYDegrees < 180) || !(aspect > 0) || !(nearPlane > 0) || !(farPlane > nearPlane)) {
        logPrint(LogPriority::Warn, "engine", "camera: no perspective for fov %g, aspect %g, planes %g..%g",
                 fovYDegrees, aspect, nearPlane, farPlane);
        return nullptr;
    }
    return createAutoreleased<Camera>([&](Camera* c) {
        if (!c->init()) return false;
        c->setProjectionMatrix(Mat4::perspective(fovYDegrees, aspect, nearPlane, farPlane));
        return true;
    });
}

void Camera::lookAt(const Vec3& target) {
    const Vec3 eye = getNodeToWorldTransform().transformPoint(Vec3());
    const Vec3 d = (target - eye).normalized();
    if (d.length() == 0) return;
    // The node turns about x, then about y (Node's transform), both clockwise-positive degrees;
    // with pitch a and yaw b counter-clockwise, -z turns to (-sin b cos a, sin a, -cos b cos a).
    const float pitch = std::asin(clampf(d.y, -1, 1));
    const float yaw = std::atan2(-d.x, -d.z);
    setRotation3D(Vec3(-radToDeg(pitch), -radToDeg(yaw), getRotation()));
}

Vec3 Camera::unproject(const Size& viewport, const Vec3& src) const {
    if (viewport.width <= 0 || viewport.height <= 0) return Vec3();
    const Vec4 ndc(2 * src.x / viewport.width - 1, 1 - 2 * src.y / viewport.height, 2 * src.z - 1, 1);
    const Vec4 p = getViewProjectionMatrix().inverse().transform(ndc);
    if (std::fabs(p.w) < 1e-12f) return Vec3(p.x, p.y, p.z);
    return Vec3(p.x / p.w, p.y / p.w, p.z / p.w);
}

Vec3 Camera::project(const Size& viewport, const Vec3& world) const {
    const Vec4 clip = getViewProjectionMatrix().transform(Vec4(world.x, world.y, world.z, 1));
    const float w = std::fabs(clip.w) < 1e-12f ? 1 : clip.w;
    const float nx = clip.x / w, ny = clip.y / w, nz = clip.z / w;
    return Vec3((nx + 1) * 0.5f * viewport.width, (1 - ny) * 0.5f * viewport.height, (nz + 1) * 0.5f);
}

} // namespace eng
