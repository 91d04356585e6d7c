/*
 * Gathers line segments in a vertex list and draws them all at once when the renderer reaches the
 * node's command. drawLine and drawCube append, while draw only queues m_customCommand, whose func
 * calls onDraw later. The list is read at that moment, so lines added between draw and the render
 * still show, and the node has to live until then. Segments stay from frame to frame until clear
 * is called.
 */
#include "framework/widgets/DrawNode3D.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/render/ArrayCommand.h"
#include "engine/render/GLContext.h"
#include "engine/render/Program.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderState.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderSources.h"

#include <cstddef>

DrawNode3D* DrawNode3D::create() {
    return eng::createAutoreleased<DrawNode3D>([](DrawNode3D* node) { return node->init(); });
}

DrawNode3D::DrawNode3D() {
    // Set once: the frame path only re-initialises the command.
    m_customCommand.func = [this] { onDraw(m_customCommand.getModelView()); };
}

DrawNode3D::~DrawNode3D() = default;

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

// Runs at every init and on each foreground event. Without a current context the program stays as
// it was; onDraw looks it up if it is still null.
void DrawNode3D::setupGL() {
    m_blendFunc = eng::BlendFunc::ALPHA_PREMULTIPLIED;
    if (eng::GLContext::current())
        m_program = eng::ProgramCache::getInstance().getProgram(eng::ProgramCache::kPositionColor);
    ensureCapacity(kInitialCapacity);
}

void DrawNode3D::ensureCapacity(int count) {
    // With 512 vertices of room all in use, a request for 2 adds 512 and gives 1024; an empty
    // buffer asked for 512 gets 512. Adding the larger of the two covers the request because the
    // count does not exceed the capacity.
    if (count <= 0 || m_bufferCapacity >= m_bufferCount + count) return;
    m_bufferCapacity += count < m_bufferCapacity ? m_bufferCapacity : count;
    m_buffer.resize(size_t(m_bufferCapacity));
}

void DrawNode3D::drawLine(const eng::Vec3& from, const eng::Vec3& to, const eng::RgbaF& color) {
    // Has to precede the writes: growing may move the storage, which also invalidates pointers
    // taken from getVertices.
    ensureCapacity(2);
    const eng::Rgba8 c(color);
    m_buffer[size_t(m_bufferCount)] = Vertex{from.x, from.y, from.z, c.r, c.g, c.b, c.a};
    m_buffer[size_t(m_bufferCount) + 1] = Vertex{to.x, to.y, to.z, c.r, c.g, c.b, c.a};
    m_bufferCount += 2;
}

void DrawNode3D::drawCube(const eng::Vec3* corners, const eng::RgbaF& color) {
    if (!corners) return;
    // Two rings of four edges, then the four edges joining them, so one cube adds 24 vertices.
    static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                      {6, 7}, {7, 4}, {0, 7}, {1, 6}, {2, 5}, {3, 4}};
    for (const auto& e : kEdges)
        drawLine(corners[e[0]], corners[e[1]], color);
}

// Keeps the capacity, so refilling the list each frame need not allocate again.
void DrawNode3D::clear() { m_bufferCount = 0; }

void DrawNode3D::draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    m_customCommand.init(getGlobalZOrder(), transform, flags);
    renderer->addCommand(&m_customCommand);
}

// Runs inside the renderer, which forgets the cached GL state afterwards.
void DrawNode3D::onDraw(const eng::Mat4& modelView) {
    if (!m_program) m_program = eng::ProgramCache::getInstance().getProgram(eng::ProgramCache::kPositionColor);
    if (!m_program || m_bufferCount <= 0) return;
    m_program->use();
    m_program->setBuiltinUniforms(modelView);

    eng::DepthTest::enable(eng::CompareFunc::LessEqual); // lines on a model's faces stay visible
    // Position and colour only: this program reads no texture coordinate, and an enabled array
    // without a pointer of ours would read whatever memory was last pointed at.
    eng::ArrayDraw lines;
    lines.setBlend(m_blendFunc);
    lines.primitive = eng::Primitive::Lines;
    lines.count = m_bufferCount;
    const auto* base = reinterpret_cast<const unsigned char*>(m_buffer.data());
    lines.addArray({eng::shader::kAttribPositionIndex, 3, eng::AttribType::Float, false, sizeof(Vertex),
                    base + offsetof(Vertex, x)});
    // Normalised: a byte of 255 reaches the shader as 1.0. The colour starts 12 bytes into each
    // vertex.
    lines.addArray({eng::shader::kAttribColorIndex, 4, eng::AttribType::UnsignedByte, true, sizeof(Vertex),
                    base + offsetof(Vertex, r)});
    eng::drawArrays(lines, modelView);
    eng::DepthTest::disable();
}
