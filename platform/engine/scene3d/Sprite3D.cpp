/*
 * Shows a loaded model as a scene node. Drawing has two stages: draw() only queues a command with
 * the transform, and drawMeshes() does the GL work when the renderer runs it. Hidden meshes are
 * left out of both the drawing and the bounds. A mesh without its own texture uses the sprite's,
 * and failing that a white pixel, so its colour shows plainly.
 */
#include "engine/scene3d/Sprite3D.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Program.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene3d/ObjModel.h"

#include <GLES2/gl2.h>

namespace eng {

Sprite3D* Sprite3D::create() {
    return createAutoreleased<Sprite3D>([](Sprite3D* s) { return s->init(); });
}

Sprite3D* Sprite3D::create(const std::string& modelFile) {
    return createAutoreleased<Sprite3D>([&](Sprite3D* s) { return s->init() && s->initWithFile(modelFile); });
}

Sprite3D* Sprite3D::create(const std::string& modelFile, const std::string& textureFile) {
    Sprite3D* s = create(modelFile);
    // A texture that fails to load is only logged; the sprite is still returned.
    if (s) s->setTexture(textureFile);
    return s;
}

Sprite3D::~Sprite3D() = default;

bool Sprite3D::initWithFile(const std::string& modelFile) {
    // Loading into a local list keeps the present meshes and file name when the load fails, and
    // replaces them rather than adding to them when it succeeds.
    RefVector<Mesh> meshes;
    if (!loadObjModel(modelFile, meshes)) return false;
    m_meshes = meshes;
    m_modelFile = modelFile;
    return true;
}

void Sprite3D::setTexture(Texture2D* texture) { m_texture = texture; }

bool Sprite3D::setTexture(const std::string& file) {
    Texture2D* tex = TextureCache::getInstance()->addImage(file);
    if (!tex) {
        logPrint(LogPriority::Warn, "engine", "Sprite3D %s: texture %s does not load", m_modelFile.c_str(),
                 file.c_str());
        return false;
    }
    m_texture = tex;
    return true;
}

Mesh* Sprite3D::getMeshByName(const std::string& name) const {
    // With duplicate names the first mesh in file order wins.
    for (Mesh* m : m_meshes)
        if (m->getName() == name) return m;
    return nullptr;
}

AABB Sprite3D::getAABB() const {
    AABB box;
    for (Mesh* m : m_meshes) {
        if (!m->isVisible()) continue;
        // Walks all the visible vertices on each call, so the cost grows with the model.
        m->calculateAABB();
        box.merge(m->getAABB());
    }
    return box;
}

Rect Sprite3D::getBoundingBox() const {
    AABB box = getAABB();
    // An empty box still holds the huge reset values, and subtracting them would give an infinite
    // negative size.
    if (box.isEmpty()) return Rect::ZERO;
    box.transform(getNodeToParentTransform());
    return Rect(box.min.x, box.min.y, box.max.x - box.min.x, box.max.y - box.min.y);
}

void Sprite3D::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || m_meshes.empty()) return;
    m_command.init(m_globalZOrder, transform, flags | FLAGS_RENDER_AS_3D);
    // The command is a member and the callback holds this, so the sprite must stay alive until the
    // renderer has run it. A second draw() before then would overwrite the first transform.
    m_command.func = [this] { drawMeshes(m_command.getModelView()); };
    renderer->addCommand(&m_command);
}

// Runs inside the renderer. The program is the built-in textured one; its colour attribute is fed
// as a constant (array off), so one program covers every mesh colour.
void Sprite3D::drawMeshes(const Mat4& modelView) {
    Program* program = ProgramCache::getInstance().getProgram(ProgramCache::kPositionTextureColor);
    if (!program) return;
    program->use();
    program->setBuiltinUniforms(modelView);

    glEnable(GL_DEPTH_TEST);
    // LEQUAL lets a later surface at the same depth draw over an earlier one.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    GLStateCache::blendFunc(m_blendFunc);
    GLStateCache::enableVertexAttribs(VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_TEX_COORD);

    unsigned drawn = 0, batches = 0;
    for (Mesh* mesh : m_meshes) {
        if (!mesh->isVisible()) continue;
        Texture2D* tex = mesh->getTexture() ? mesh->getTexture() : m_texture.get();
        // A mesh texture with GL name 0 goes straight to the white pixel, not to the sprite's
        // texture.
        if (!tex || tex->getName() == 0) {
            if (!m_white) {
                static const uint8_t kWhite[4] = {255, 255, 255, 255};
                auto* white = new Texture2D();
                if (white->initWithData(kWhite, 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1))) m_white = white;
                // Drops the reference that came with new; if the setup failed, m_white stays null
                // and the mesh is skipped.
                white->release();
            }
            tex = m_white.get();
            if (!tex) continue;
        }
        const unsigned vbo = mesh->getVertexBuffer();
        if (!vbo) continue;
        GLStateCache::bindTexture2D(tex->getName());

        // Node colour and opacity times the mesh colour; premultiplied textures take premultiplied colour.
        const Rgba8& mc = mesh->getColor();
        // Opacity 128 with mesh alpha 128 gives about 0.502 * 0.502 = 0.252. A full red channel is
        // then sent as 0.252 for a premultiplied texture and as 1 otherwise.
        const float a = (m_displayedOpacity / 255.f) * (mc.a / 255.f);
        float r = m_displayedColor.r / 255.f * mc.r / 255.f, g = m_displayedColor.g / 255.f * mc.g / 255.f,
              b = m_displayedColor.b / 255.f * mc.b / 255.f;
        if (tex->hasPremultipliedAlpha()) {
            r *= a;
            g *= a;
            b *= a;
        }
        glVertexAttrib4f(shader::kAttribColorIndex, r, g, b, a);

        // Must precede the pointer calls: they record the bound buffer and read their last
        // argument as a byte offset, 0 for the position and 12 for the texture coordinate.
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glVertexAttribPointer(shader::kAttribPositionIndex, 3, GL_FLOAT, GL_FALSE, sizeof(Mesh::Vertex), nullptr);
        glVertexAttribPointer(shader::kAttribTexCoordIndex, 2, GL_FLOAT, GL_FALSE, sizeof(Mesh::Vertex),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(mesh->getVertexCount()));
        drawn += unsigned(mesh->getVertexCount());
        ++batches;
    }
    // Left bound, the buffer would make later client-memory vertex pointers be read as offsets
    // into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    Renderer::instance().addDrawnBatches(batches);
    Renderer::instance().addDrawnVertices(drawn);
}

} // namespace eng
