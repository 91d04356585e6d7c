// Cameras: which nodes are drawn, and the projection they are drawn with.
//
// A camera has one flag bit; a node is drawn by a camera when its camera mask has that bit (its
// children are still visited: they may carry other masks). The default camera has the flag
// DEFAULT (1), the mask every node starts with, and the 2D projection of the design resolution.
//
// `visit(scene, renderer)` draws a scene as the camera sees it, at once: what was queued before is
// rendered first, then the camera becomes the visiting camera (Node::setVisitingCameraFlag
// follows), its view-projection is pushed on the projection stack, the scene is visited and
// rendered, and everything is restored. A frame with several cameras calls it once per camera. Without any camera
// visiting, `getVisitingCamera()` is null and the visiting flag is DEFAULT.
//
// Perspective cameras and unprojection come with the 3D nodes (declared below, defined in scene3d/).
#pragma once

#include "engine/scene/Node.h"

namespace eng {

enum class CameraFlag : unsigned short {
    DEFAULT = 1,
    USER1 = 1 << 1,
    USER2 = 1 << 2,
    USER3 = 1 << 3,
    USER4 = 1 << 4,
    USER5 = 1 << 5,
    USER6 = 1 << 6,
    USER7 = 1 << 7,
    USER8 = 1 << 8,
};

class Camera : public Node {
  public:
    // Orthographic over (0, 0)-(width, height), z in nearPlane..farPlane. Autoreleased; null for an
    // empty area.
    static Camera* createOrthographic(float width, float height, float nearPlane, float farPlane);
    // The process's default 2D camera at the given design size (made on first use; the size is
    // taken again on every call with a size).
    static Camera* getDefaultCamera(const Size& designSize);
    static Camera* getDefaultCamera();
    static Camera* getVisitingCamera();

    unsigned short getCameraFlag() const { return m_flag; }
    void setCameraFlag(CameraFlag flag) { m_flag = static_cast<unsigned short>(flag); }
    bool sees(const Node* node) const { return node && (node->getCameraMask() & m_flag) != 0; }

    const Mat4& getProjectionMatrix() const { return m_projection; }
    void setProjectionMatrix(const Mat4& m) { m_projection = m; }
    // Inverse of the camera's node-to-world transform.
    Mat4 getViewMatrix() const;
    Mat4 getViewProjectionMatrix() const { return m_projection * getViewMatrix(); }

    // ---- 3D (defined with the 3D nodes, in scene3d/CameraProjection.cpp) ----
    // A perspective camera: vertical field of view in degrees, width / height aspect, planes at
    // distances nearPlane < farPlane in front of it. It looks down its own -z axis from its
    // position. Autoreleased; null (with a log line) for values that make no projection.
    static Camera* createPerspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    // Turns the camera (its 3D rotation about x and y) so it looks at `target`, world +y up.
    void lookAt(const Vec3& target);
    // The world point at a view point over a viewport of `viewport` size: src.x, src.y in view
    // coordinates (origin top-left, y down), src.z the depth from 0 (near plane) to 1 (far plane).
    Vec3 unproject(const Size& viewport, const Vec3& src) const;
    // The opposite: view coordinates and depth of a world point.
    Vec3 project(const Size& viewport, const Vec3& world) const;

    void visit(Node* scene, Renderer* renderer);
    using Node::visit;

  private:
    unsigned short m_flag = static_cast<unsigned short>(CameraFlag::DEFAULT);
    Mat4 m_projection;
};

} // namespace eng
