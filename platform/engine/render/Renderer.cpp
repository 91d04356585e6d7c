// Contents: queues and their order | quad batching and upload | running commands | public API.
#include "engine/render/Renderer.h"
#include "engine/render/FramebufferClear.h"

#include "engine/base/Check.h"
#include "engine/base/Log.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/ShaderSources.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace eng {

namespace {

constexpr size_t kMaxQuadsPerDraw = 65536 / 4; // 16-bit indices
constexpr size_t kInitialQuadCapacity = 512;
constexpr int kMaxGroupDepth = 64;

// ---- queues and their order -----------------------------------------------------------------
struct QueueEntry {
    float z;
    uint32_t seq;
    RenderCommand* command;
};

struct RenderQueue {
    std::vector<QueueEntry> entries;
    uint32_t nextSeq = 0;
    bool inUse = false;

    void add(RenderCommand* c) { entries.push_back({c->getGlobalZOrder(), nextSeq++, c}); }
    void sort() {
        auto less = [](const QueueEntry& a, const QueueEntry& b) { return a.z < b.z || (a.z == b.z && a.seq < b.seq); };
        // Most frames have every command at z 0, already in order: no sort then.
        if (!std::is_sorted(entries.begin(), entries.end(), less)) std::sort(entries.begin(), entries.end(), less);
    }
    void clear() {
        entries.clear();
        nextSeq = 0;
    }
};

struct Batch {
    unsigned texture;
    ProgramState* state;
    BlendFunc blend;
    size_t firstQuad;
    size_t quadCount;
};

} // namespace

struct Renderer::Impl {
    std::vector<RenderQueue> queues;
    std::vector<int> freeQueues;
    std::vector<int> groupStack;
    MatrixStack matrices;
    RgbaF clearColor{0, 0, 0, 0};
    unsigned drawnBatches = 0;
    unsigned drawnVertices = 0;
    bool rendering = false;
    int depth = 0;

    // GL objects and the CPU side of the vertex buffer.
    GLuint vbo = 0, ibo = 0;
    GLuint white = 0;
    size_t capacity = 0; // quads the GL buffers hold
    std::vector<Quad> pending;
    size_t pendingCount = 0;
    std::vector<Batch> batches;

    Impl() {
        queues.resize(1);
        queues[0].inUse = true;
        groupStack.reserve(16);
        groupStack.push_back(0);
        batches.reserve(64);
    }

    void ensureBuffers(size_t quads);
    void appendQuads(const QuadCommand& cmd);
    void flushQuads();
    void runQueue(int id);
};

// ---- quad batching and upload ------------------------------------------------------------------
void Renderer::Impl::ensureBuffers(size_t quads) {
    if (vbo && quads <= capacity) return;
    size_t cap = std::max(capacity, kInitialQuadCapacity);
    while (cap < quads)
        cap *= 2;
    cap = std::min(cap, kMaxQuadsPerDraw);
    if (!vbo) glGenBuffers(1, &vbo);
    if (!ibo) glGenBuffers(1, &ibo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cap * sizeof(Quad)), nullptr, GL_DYNAMIC_DRAW);
    std::vector<GLushort> indices(cap * 6);
    for (size_t i = 0; i < cap; ++i) {
        GLushort base = static_cast<GLushort>(i * 4);
        GLushort* q = &indices[i * 6];
        q[0] = base + 0;
        q[1] = base + 1;
        q[2] = base + 2; // bl, br, tl
        q[3] = base + 3;
        q[4] = base + 2;
        q[5] = base + 1; // tr, tl, br
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    capacity = cap;
}

void Renderer::Impl::appendQuads(const QuadCommand& cmd) {
    const Quad* src = cmd.getQuads();
    size_t left = cmd.getQuadCount();
    if (!src || left == 0) return;
    while (left > 0) {
        if (pendingCount == kMaxQuadsPerDraw) flushQuads();
        size_t n = std::min(left, kMaxQuadsPerDraw - pendingCount);
        if (pending.size() < pendingCount + n)
            pending.resize(std::min(std::max(pending.size() * 2, pendingCount + n), kMaxQuadsPerDraw));
        std::memcpy(&pending[pendingCount], src, n * sizeof(Quad));
        Batch* last = batches.empty() ? nullptr : &batches.back();
        if (last && last->texture == cmd.getTexture() && last->state == cmd.getProgramState() &&
            last->blend == cmd.getBlendFunc()) {
            last->quadCount += n;
        } else {
            batches.push_back({cmd.getTexture(), cmd.getProgramState(), cmd.getBlendFunc(), pendingCount, n});
        }
        pendingCount += n;
        src += n;
        left -= n;
    }
}

void Renderer::Impl::flushQuads() {
    if (pendingCount == 0) return;
    ensureBuffers(pendingCount);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(pendingCount * sizeof(Quad)), pending.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    GLStateCache::enableVertexAttribs(VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    const GLsizei stride = sizeof(QuadVertex);
    glVertexAttribPointer(shader::kAttribPositionIndex, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(QuadVertex, x)));
    glVertexAttribPointer(shader::kAttribColorIndex, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(QuadVertex, color)));
    glVertexAttribPointer(shader::kAttribTexCoordIndex, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(QuadVertex, u)));
    for (const Batch& b : batches) {
        if (!b.state || !b.state->getProgram()) continue; // no program: nothing sensible to draw with
        b.state->apply(Mat4::IDENTITY);
        GLStateCache::bindTexture2DN(0, b.texture);
        GLStateCache::blendFunc(b.blend);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(b.firstQuad * 6 * sizeof(GLushort)));
        ++drawnBatches;
        drawnVertices += static_cast<unsigned>(b.quadCount * 6);
    }
    batches.clear();
    pendingCount = 0;
}

// ---- running commands ----------------------------------------------------------------------------
void Renderer::Impl::runQueue(int id) {
    if (id < 0 || id >= static_cast<int>(queues.size())) return;
    if (depth >= kMaxGroupDepth) {
        logPrint(LogPriority::Error, "engine", "renderer: group commands nested deeper than %d (a cycle?)",
                 kMaxGroupDepth);
        return;
    }
    ++depth;
    queues[static_cast<size_t>(id)].sort();
    // By index: a command may create queues (reallocating `queues`) while it runs.
    for (size_t i = 0; i < queues[static_cast<size_t>(id)].entries.size(); ++i) {
        RenderCommand* c = queues[static_cast<size_t>(id)].entries[i].command;
        switch (c->getType()) {
        case RenderCommand::Type::Quad:
            appendQuads(*static_cast<QuadCommand*>(c));
            break;
        case RenderCommand::Type::Custom:
            flushQuads();
            static_cast<CustomCommand*>(c)->execute();
            GLStateCache::invalidate();
            break;
        case RenderCommand::Type::Group:
            flushQuads();
            runQueue(static_cast<GroupCommand*>(c)->getRenderQueueId());
            break;
        }
    }
    --depth;
}

// ---- public API -----------------------------------------------------------------------------------
Renderer& Renderer::instance() {
    // Never destroyed: group commands in static objects may still release their queues at exit.
    static Renderer* renderer = new Renderer();
    return *renderer;
}

Renderer::Renderer() : m_impl(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

void Renderer::addCommand(RenderCommand* command) { addCommand(command, m_impl->groupStack.back()); }

void Renderer::addCommand(RenderCommand* command, int renderQueueId) {
    ENG_CHECK_ENGINE_THREAD("renderer");
    if (!command) return;
    if (renderQueueId < 0 || renderQueueId >= static_cast<int>(m_impl->queues.size()) ||
        !m_impl->queues[static_cast<size_t>(renderQueueId)].inUse) {
        logPrint(LogPriority::Warn, "engine", "renderer: no render queue %d; command dropped", renderQueueId);
        return;
    }
    m_impl->queues[static_cast<size_t>(renderQueueId)].add(command);
}

void Renderer::pushGroup(int renderQueueId) {
    if (renderQueueId <= 0 || renderQueueId >= static_cast<int>(m_impl->queues.size()) ||
        !m_impl->queues[static_cast<size_t>(renderQueueId)].inUse) {
        logPrint(LogPriority::Warn, "engine", "renderer: push of unknown render queue %d ignored", renderQueueId);
        return;
    }
    m_impl->groupStack.push_back(renderQueueId);
}

void Renderer::popGroup() {
    if (m_impl->groupStack.size() <= 1) {
        logPrint(LogPriority::Warn, "engine", "renderer: pop of the main render queue ignored");
        return;
    }
    m_impl->groupStack.pop_back();
}

int Renderer::getCurrentRenderQueueId() const { return m_impl->groupStack.back(); }

void Renderer::render() {
    ENG_CHECK_ENGINE_THREAD("renderer");
    Impl& d = *m_impl;
    if (d.rendering) {
        logPrint(LogPriority::Warn, "engine", "renderer: render() from inside a command ignored");
        return;
    }
    d.rendering = true;
    // Textures, programs and buffers may have been bound with raw GL since the last run.
    GLStateCache::invalidate();
    d.runQueue(0);
    d.flushQuads();
    for (RenderQueue& q : d.queues)
        q.clear();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    d.rendering = false;
}

bool Renderer::isRendering() const { return m_impl->rendering; }

void Renderer::clear() {
    clearFramebuffer(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, m_impl->clearColor, 1.0f, 0);
    resetStats();
}

void Renderer::setClearColor(const RgbaF& color) { m_impl->clearColor = color; }
const RgbaF& Renderer::getClearColor() const { return m_impl->clearColor; }

unsigned Renderer::getDrawnBatches() const { return m_impl->drawnBatches; }
unsigned Renderer::getDrawnVertices() const { return m_impl->drawnVertices; }
void Renderer::addDrawnBatches(unsigned n) { m_impl->drawnBatches += n; }
void Renderer::addDrawnVertices(unsigned n) { m_impl->drawnVertices += n; }
void Renderer::resetStats() {
    m_impl->drawnBatches = 0;
    m_impl->drawnVertices = 0;
}

MatrixStack& Renderer::getMatrixStack() { return m_impl->matrices; }

unsigned Renderer::getWhiteTexture() {
    Impl& d = *m_impl;
    if (d.white == 0) {
        const uint8_t texels[2 * 2 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                           255, 255, 255, 255, 255, 255, 255, 255};
        glGenTextures(1, &d.white);
        GLStateCache::bindTexture2D(d.white);
        GLint align = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &align);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, align);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return d.white;
}

size_t Renderer::getQueuedCommandCount() const {
    size_t n = 0;
    for (const RenderQueue& q : m_impl->queues)
        n += q.entries.size();
    return n;
}

int Renderer::createRenderQueue() {
    Impl& d = *m_impl;
    if (!d.freeQueues.empty()) {
        int id = d.freeQueues.back();
        d.freeQueues.pop_back();
        d.queues[static_cast<size_t>(id)].inUse = true;
        return id;
    }
    d.queues.emplace_back();
    d.queues.back().inUse = true;
    return static_cast<int>(d.queues.size() - 1);
}

void Renderer::releaseRenderQueue(int id) {
    Impl& d = *m_impl;
    if (id <= 0 || id >= static_cast<int>(d.queues.size()) || !d.queues[static_cast<size_t>(id)].inUse) return;
    RenderQueue& q = d.queues[static_cast<size_t>(id)];
    q.clear();
    q.inUse = false;
    // A group still pushed would otherwise keep sending commands into a queue nobody runs.
    d.groupStack.erase(std::remove(d.groupStack.begin() + 1, d.groupStack.end(), id), d.groupStack.end());
    d.freeQueues.push_back(id);
}

void Renderer::reset() {
    Impl& d = *m_impl;
    for (RenderQueue& q : d.queues)
        q.clear();
    d.groupStack.assign(1, 0);
    d.batches.clear();
    d.pendingCount = 0;
    d.matrices.reset();
    d.clearColor = RgbaF(0, 0, 0, 0);
    resetStats();
}

} // namespace eng
