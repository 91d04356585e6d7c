// One mesh of a 3D model: a triangle list with texture coordinates, its own visibility, texture
// and colour, and its axis-aligned box in model space.
//
// The GL vertex buffer is made at the first draw (a context must be current then) and deleted
// with the mesh.
#pragma once

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"
#include "engine/render/Texture2D.h"
#include "engine/scene3d/AABB.h"

#include <string>
#include <vector>

namespace eng {

class Mesh : public RefCounted {
  public:
    // Position, then texture coordinate (v = 0 at the image's top row), 20 bytes.
    struct Vertex {
        float x, y, z;
        float u, v;
    };

    // Autoreleased; every three vertices are one triangle. Null for an empty list.
    static Mesh* create(const std::string& name, std::vector<Vertex> vertices);
    ~Mesh() override;

    const std::string& getName() const { return m_name; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // Null: the model's texture (or none) is used.
    Texture2D* getTexture() const { return m_texture.get(); }
    void setTexture(Texture2D* texture) { m_texture = texture; }
    // Multiplies the texture (the material's diffuse colour of OBJ models; white by default).
    const Rgba8& getColor() const { return m_color; }
    void setColor(const Rgba8& color) { m_color = color; }

    const std::vector<Vertex>& getVertices() const { return m_vertices; }
    size_t getVertexCount() const { return m_vertices.size(); }

    // The box of the vertices, model space (kept up to date by calculateAABB).
    const AABB& getAABB() const { return m_aabb; }
    void calculateAABB();

    // The GL buffer holding the vertices; made on first call.
    unsigned getVertexBuffer();

  private:
    template <class T, class Init> friend T* createAutoreleased(Init&& init);
    Mesh() = default;

    std::string m_name;
    std::vector<Vertex> m_vertices;
    AABB m_aabb;
    bool m_visible = true;
    RefPtr<Texture2D> m_texture;
    Rgba8 m_color = Rgba8::WHITE;
    unsigned m_vbo = 0;
};

} // namespace eng
