#include "framework/widgets/DrawNode3D.h"

#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Program.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderSources.h"

#include <GLES2/gl2.h>

DrawNode3D* DrawNode3D::create() {
    auto* node = new DrawNode3D();
    if (!node->init()) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

DrawNode3D::DrawNode3D() {
    // Set once: the frame path only re-initialises the command.
    m_customCommand.func = [this] { onDraw(m_customCommand.getModelView()); };
}

DrawNode3D::~DrawNode3D() { deleteBuffer(); }

bool DrawNode3D::init() {
    if (!eng::Node::init()) return false;
    setupGL();
    if (!m_listening) {
        m_listening = true;
        if (eng::EventDispatcher* dispatcher = getEventDispatcher()) {
            auto* listener =
                eng::EventListenerCustom::create(kForegroundEvent, [this](eng::EventCustom*) { setupGL(); });
            if (listener) dispatcher->addEventListenerWithSceneGraphPriority(listener, this);
        }
    }
    return true;
}

void DrawNode3D::setupGL() {
    m_blendFunc = eng::BlendFunc::ALPHA_PREMULTIPLIED;
    if (eng::GLContext::current())
        m_program = eng::ProgramCache::getInstance().getProgram(eng::ProgramCache::kPositionColor);
    ensureCapacity(kInitialCapacity);
    createBuffer();
    m_dirty = true;
}

// A buffer of the context that is current now. One of a context that is gone (lost in the
// background) is forgotten, not deleted: its name may already belong to something else.
void DrawNode3D::createBuffer() {
    deleteBuffer();
    const eng::GLContext* context = eng::GLContext::current();
    if (!context) return; // made at the first draw with a context
    glGenBuffers(1, &m_vbo);
    m_vboContext = context;
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_bufferCapacity) * GLsizeiptr(sizeof(Vertex)), m_buffer.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void DrawNode3D::deleteBuffer() {
    if (m_vbo && m_vboContext && m_vboContext == eng::GLContext::current()) glDeleteBuffers(1, &m_vbo);
    m_vbo = 0;
    m_vboContext = nullptr;
}

void DrawNode3D::ensureCapacity(int count) {
    if (count <= 0 || m_bufferCapacity >= m_bufferCount + count) return;
    m_bufferCapacity += count < m_bufferCapacity ? m_bufferCapacity : count;
    m_buffer.resize(size_t(m_bufferCapacity));
}

void DrawNode3D::drawLine(const eng::Vec3& from, const eng::Vec3& to, const eng::RgbaF& color) {
    ensureCapacity(2);
    const eng::Rgba8 c(color);
    m_buffer[size_t(m_bufferCount)] = Vertex{from.x, from.y, from.z, c.r, c.g, c.b, c.a};
    m_buffer[size_t(m_bufferCount) + 1] = Vertex{to.x, to.y, to.z, c.r, c.g, c.b, c.a};
    m_bufferCount += 2;
    m_dirty = true;
}

void DrawNode3D::drawCube(const eng::Vec3* corners, const eng::RgbaF& color) {
    if (!corners) return;
    static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                      {6, 7}, {7, 4}, {0, 7}, {1, 6}, {2, 5}, {3, 4}};
    for (const auto& e : kEdges)
        drawLine(corners[e[0]], corners[e[1]], color);
}

void DrawNode3D::clear() {
    m_bufferCount = 0;
    m_dirty = true;
}

void DrawNode3D::draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    m_customCommand.init(getGlobalZOrder(), transform, flags);
    renderer->addCommand(&m_customCommand);
}

// Runs inside the renderer, which forgets the cached GL state afterwards.
void DrawNode3D::onDraw(const eng::Mat4& modelView) {
    if (!m_program) m_program = eng::ProgramCache::getInstance().getProgram(eng::ProgramCache::kPositionColor);
    if (!m_program) return;
    if (!m_vbo || m_vboContext != eng::GLContext::current()) {
        m_vbo = 0; // a buffer of a context that is gone
        createBuffer();
        if (!m_vbo) return;
        m_dirty = false;
    }
    m_program->use();
    m_program->setBuiltinUniforms(modelView);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL); // lines on a model's faces stay visible
    eng::GLStateCache::blendFunc(m_blendFunc);

    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    if (m_dirty) {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_bufferCapacity) * GLsizeiptr(sizeof(Vertex)), m_buffer.data(),
                     GL_STREAM_DRAW);
        m_dirty = false;
    }
    // Position and colour only: this program reads no texture coordinate, and an enabled array
    // without a pointer of ours would read whatever buffer was last pointed at.
    eng::GLStateCache::enableVertexAttribs(eng::VERTEX_ATTRIB_FLAG_POSITION | eng::VERTEX_ATTRIB_FLAG_COLOR);
    glVertexAttribPointer(eng::shader::kAttribPositionIndex, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(eng::shader::kAttribColorIndex, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glDrawArrays(GL_LINES, 0, m_bufferCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    eng::Renderer::instance().addDrawnBatches(1);
    eng::Renderer::instance().addDrawnVertices(unsigned(m_bufferCount));
    glDisable(GL_DEPTH_TEST);
}
