// A node showing a static 3D model (an OBJ file) made of meshes.
//
// Model space is the node space: the model's origin sits at the node's position, and the node's
// 3D position, rotation and scale move it (the anchor point is (0, 0) and the content size stays
// zero unless someone sets them). Colour and opacity multiply the texture of every mesh.
//
// Drawing queues one custom command; it draws every visible mesh with the depth test on (depth
// function LEQUAL, depth writes on) and turns the depth test off again afterwards, so the 2D
// drawing around it runs without one. Faces are not culled. The projection is whatever the
// visiting camera (or the 2D default) put on the renderer's stack.
#pragma once

#include "engine/render/CustomCommand.h"
#include "engine/scene/Node.h"
#include "engine/scene3d/AABB.h"
#include "engine/scene3d/Mesh.h"

#include <string>

namespace eng {

class Texture2D;

class Sprite3D : public Node {
  public:
    // An empty sprite (no meshes).
    static Sprite3D* create();
    // From a model file; null (with a log line) when the model cannot be loaded.
    static Sprite3D* create(const std::string& modelFile);
    // The same, then the texture from a file (a texture that does not load logs and leaves none).
    static Sprite3D* create(const std::string& modelFile, const std::string& textureFile);

    Sprite3D() = default;
    ~Sprite3D() override;
    // Replaces the meshes by the model's; false (meshes unchanged) when it cannot be loaded.
    virtual bool initWithFile(const std::string& modelFile);
    const std::string& getModelFile() const { return m_modelFile; }

    // Texture of every mesh that has none of its own; null: the meshes' own only.
    void setTexture(Texture2D* texture);
    // From the texture cache; false with a log line (texture unchanged) when it does not load.
    bool setTexture(const std::string& file);
    Texture2D* getTexture() const { return m_texture.get(); }

    size_t getMeshCount() const { return m_meshes.size(); }
    Mesh* getMeshByIndex(size_t index) const { return m_meshes.at(index); }
    // The first mesh of that name; null when there is none.
    Mesh* getMeshByName(const std::string& name) const;
    const RefVector<Mesh>& getMeshes() const { return m_meshes; }

    // The box of the visible meshes in model space, each mesh's box recomputed first; empty
    // when no mesh is visible.
    AABB getAABB() const;
    // The model box through the node-to-parent transform, its x and y extent.
    Rect getBoundingBox() const override;

    void setBlendFunc(const BlendFunc& blend) { m_blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  private:
    void drawMeshes(const Mat4& modelView);

    std::string m_modelFile;
    RefVector<Mesh> m_meshes;
    RefPtr<Texture2D> m_texture;
    RefPtr<Texture2D> m_white; // for meshes without any texture
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    CustomCommand m_command;
};

} // namespace eng
