/*
 * Holds a model part's vertices in memory and copies them to GL when first asked. The box is
 * worked out at creation, so it is valid before any drawing. Once the buffer exists it is returned
 * as it is, with no new upload.
 */
#include "engine/scene3d/Mesh.h"

#include "engine/base/CreateAutoreleased.h"

#include <GLES2/gl2.h>

namespace eng {

static_assert(sizeof(Mesh::Vertex) == 20, "mesh vertices are uploaded as they are");

Mesh* Mesh::create(const std::string& name, std::vector<Vertex> vertices) {
    if (vertices.empty()) return nullptr;
    return createAutoreleased<Mesh>([&](Mesh* m) {
        m->m_name = name;
        m->m_vertices = std::move(vertices);
        m->calculateAABB();
        return true;
    });
}

Mesh::~Mesh() {
    if (m_vbo) glDeleteBuffers(1, &m_vbo);
}

void Mesh::calculateAABB() {
    m_aabb.reset();
    for (const Vertex& v : m_vertices)
        m_aabb.merge(Vec3(v.x, v.y, v.z));
}

unsigned Mesh::getVertexBuffer() {
    if (m_vbo) return m_vbo;
    glGenBuffers(1, &m_vbo);
    // Zero means no buffer was made; m_vbo stays 0, so the next call tries again.
    if (!m_vbo) return 0;
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(Vertex)), m_vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return m_vbo;
}

} // namespace eng
