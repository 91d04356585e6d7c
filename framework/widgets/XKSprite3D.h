// XKSprite3D: the engine's 3D model node with the node mixin, so a model takes framework touches.
//
// A touch hits the model when the ray through the touched point (from the node's camera, else the
// running scene's default camera) meets the touch box carried into world space by the node's
// transform. The touch box is the box of the visible meshes in model space, or a box the caller
// sets. With debug drawing on, a child DrawNode3D shows the touch box as a green wire cube,
// redrawn every frame.
//
// Life cycle: entering the running scene runs the mixin's doOnEnter, then the engine's handling;
// leaving runs doOnExit, then the engine's handling. The node holds one reference on its camera.
#pragma once

#include "framework/core/XKBase.h"

#include "engine/render/Camera.h"
#include "engine/scene3d/AABB.h"
#include "engine/scene3d/Sprite3D.h"

#include <string>

namespace eng {
class Action;
} // namespace eng

class DrawNode3D;

class XKSprite3D : public eng::Sprite3D, public XKBase {
  public:
    // Null when the model cannot be loaded. The content size becomes the bounding box's size.
    static XKSprite3D* create(const std::string& modelFile, eng::Camera* camera);
    // The same, then the model's texture from textureFile.
    static XKSprite3D* create(const std::string& modelFile, const std::string& textureFile, eng::Camera* camera);

    XKSprite3D() = default;
    ~XKSprite3D() override;

    using eng::Sprite3D::initWithFile;
    virtual bool initWithFile(const std::string& file, eng::Camera* camera);

    virtual eng::Camera* getCamera3d() const { return m_camera3d.get(); }
    virtual void setCamera3d(eng::Camera* camera);

    // The model's default animation from fromTime for duration seconds, repeat times (forever
    // when repeat < 1). Null, with nothing changed, when the model has no such animation.
    virtual eng::Action* playAnimation(float fromTime, float duration, int repeat, bool stopOthers);
    // The animation `name` of `file` (the model file when empty).
    virtual eng::Action* playAnimation(const std::string& file, const std::string& name, float fromTime, float duration,
                                       int repeat, bool stopOthers);

    // Model space.
    eng::AABB getTouchAABB();
    void setCustomizeTouchAABB(const eng::AABB& box);
    void cancelCustomizeTouchAABB() { m_useCustomTouchAABB = false; }
    bool hasCustomizeTouchAABB() const { return m_useCustomTouchAABB; }

    void setDebugDrawEnabled(bool enabled);
    bool isDebugDrawEnabled() const { return m_debugDrawEnabled; }
    DrawNode3D* getDebugDrawNode() const { return m_debugDrawNode; }

    const std::string& getModelFileName() const { return m_modelFileName; }
    const std::string& getModelTextureFileName() const { return m_textureFileName; }

    // ---- the mixin's operations ----------------------------------------------------------------
    bool containsTouchLocation(eng::Touch* touch) override;
    // A model has no lazily loaded textures: these do nothing.
    void loadSpriteTexture(bool async) override;
    void unloadSpriteTexture() override;
    void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) override;
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override;
    // The bounding box's size (parent space).
    eng::Size getContentScaleSize() override;
    eng::Rect getContentRectInWorld() override;
    eng::Rect getContentRectInNode() override;
    // The model made again from its files (without the camera), with the mixin's properties, the
    // opacity, the colour and the framework children. Null when the model no longer loads.
    XKBase* clone(bool withTouch, bool withPlainChildren) override;

    // ---- engine hooks --------------------------------------------------------------------------
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) override;

  protected:
    int xkInstanceKind() const override { return kTypeSprite3D; }

  private:
    std::string m_modelFileName;
    std::string m_textureFileName;
    bool m_debugDrawEnabled = false;
    DrawNode3D* m_debugDrawNode = nullptr; // a child while set
    eng::AABB m_touchAABB;
    eng::AABB m_customTouchAABB;
    bool m_useCustomTouchAABB = false;
    eng::RefPtr<eng::Camera> m_camera3d;
};
