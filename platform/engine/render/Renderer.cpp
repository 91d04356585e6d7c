// Contents: queues and their order | quad batching and upload | running commands | public API.
#include "engine/render/Renderer.h"
#include "engine/render/FramebufferClear.h"

#include "engine/base/Check.h"
#include "engine/base/Log.h"
#include "engine/base/Prefetch.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/ShaderSources.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace eng {

namespace {

// Each quad takes four vertices, so the last of 16384 quads ends at vertex 16383 * 4 + 3 = 65535,
// the largest value a GLushort index holds.
constexpr size_t kMaxQuadsPerDraw = 65536 / 4; // 16-bit indices
constexpr size_t kInitialQuadCapacity = 512;
// Bounds the recursion in runQueue: a group whose queue leads back to itself would otherwise
// recurse until the stack ran out.
constexpr int kMaxGroupDepth = 64;

} // namespace

// ---- queues and their order -----------------------------------------------------------------
void Renderer::RenderQueue::sort() {
    // Most frames add every command at z 0, already in order: no sort then.
    if (!needsSort) return;
    // std::sort does not keep equal elements in order, so seq breaks ties: commands at the same z
    // draw in the order they were added.
    std::sort(entries.begin(), entries.end(),
              [](const QueueEntry& a, const QueueEntry& b) { return a.z < b.z || (a.z == b.z && a.seq < b.seq); });
    needsSort = false;
}

// Stores quads as a plain record in `runs` instead of a command object. The null state is replaced
// first because batching compares state pointers, so a null and the default would otherwise never
// share a batch.
void Renderer::RenderQueue::startRun(float z, unsigned texture, ProgramState* state, const BlendFunc& blend,
                                     const Quad* quads, size_t count) {
    if (!state) state = QuadCommand::defaultState();
    // The null command marks the entry as a run. Its index is taken before `runs` grows: with
    // three runs stored it is 3, the slot filled by the next statement.
    push(z, nullptr, static_cast<uint32_t>(runs.size()));
    runs.push_back({texture, state, blend, quads, count});
    lastIsRun = true;
}

// Drops the entries without deleting the commands, which the queue only points at. inUse stays as
// it is, so a group keeps its queue from one run to the next.
void Renderer::RenderQueue::clear() {
    entries.clear();
    runs.clear();
    nextSeq = 0;
    needsSort = false;
    lastIsRun = false;
    lastZ = 0;
}

namespace {

// A stretch of neighbouring quads with equal texture, state and blend, drawn by one GL call.
// firstQuad counts from the start of the uploaded run, so it is valid only until the next flush.
struct Batch {
    unsigned texture;
    ProgramState* state;
    BlendFunc blend;
    size_t firstQuad;
    size_t quadCount;
};

} // namespace

struct Renderer::Impl {
    std::vector<std::unique_ptr<RenderQueue>> queues; // each at a fixed address (see m_current)
    // Ids given back by releaseRenderQueue, reused last first. Id 0, the main queue, never gets in
    // here.
    std::vector<int> freeQueues;
    // The bottom entry is 0 and is never removed, so back() can be read without an empty check.
    std::vector<int> groupStack;
    MatrixStack matrices;
    RgbaF clearColor{0, 0, 0, 0};
    unsigned drawnBatches = 0;
    unsigned drawnVertices = 0;
    bool rendering = false;
    int depth = 0;

    // GL objects and the CPU side of the vertex buffer. The run of quads being batched is read in
    // place (`inPlace`) while the commands' quads lie one after another in memory, as frame quads
    // do; the first command that breaks the run has it copied into `pending`.
    GLuint vbo = 0, ibo = 0;
    GLuint white = 0;
    size_t capacity = 0; // quads the GL buffers hold
    const Quad* inPlace = nullptr;
    // Its size is only the room available and does not shrink on a flush; pendingCount says how
    // many quads are valid.
    std::vector<Quad> pending;
    // Length of the run being batched, whether it is still read in place or already copied. Never
    // exceeds kMaxQuadsPerDraw.
    size_t pendingCount = 0;
    std::vector<Batch> batches;

    // Frame quads: chunks kept from frame to frame, taken from the front again after each run. The
    // renderer's next / end pointers lie in chunks[chunkIndex] while they are set.
    struct Chunk {
        std::unique_ptr<Quad[]> quads;
        size_t size;
    };
    // Each chunk's quads are a separate allocation, so pointers already handed out stay valid when
    // this vector grows.
    std::vector<Chunk> chunks;
    size_t chunkIndex = 0;
    size_t quadsBeforeChunk = 0; // taken from the chunks before chunkIndex

    // The main queue and its stack entry must exist before the Renderer constructor calls
    // followGroupStack, which reads the top of the stack.
    Impl() {
        queues.push_back(std::make_unique<RenderQueue>());
        queues[0]->inUse = true;
        groupStack.reserve(16);
        groupStack.push_back(0);
        batches.reserve(64);
    }

    void ensureBuffers(size_t quads);
    void copyInto(size_t at, const Quad* src, size_t n);
    // The usual case of a sprite after a sprite: its quads follow the run in memory and join the
    // last batch. False (nothing done) otherwise.
    bool extendInPlace(const QuadRun& q) {
        // A non-null inPlace means at least one batch exists, so back() below is valid. With 10
        // quads pending from address A, a run of 5 at A + 10 is accepted and makes 15. The limit
        // is tested by subtraction, which cannot wrap because pendingCount never passes the
        // maximum.
        if (!inPlace || q.quads != inPlace + pendingCount || q.count > kMaxQuadsPerDraw - pendingCount) return false;
        Batch& last = batches.back();
        if (last.texture != q.texture || last.state != q.state || !(last.blend == q.blend)) return false;
        last.quadCount += q.count;
        pendingCount += q.count;
        return true;
    }
    void appendQuads(const QuadRun& q);
    void drawQuads(const QuadRun& q) {
        if (!extendInPlace(q)) appendQuads(q);
    }
    void flushQuads();
    void runQueue(int id);
};

// ---- quad batching and upload ------------------------------------------------------------------
void Renderer::Impl::ensureBuffers(size_t quads) {
    // Grows both buffers together by doubling, so 1300 quads give 512, 1024, 2048. The old vertex
    // contents are lost, which is fine only because flushQuads uploads after this call.
    if (vbo && quads <= capacity) return;
    size_t cap = std::max(capacity, kInitialQuadCapacity);
    while (cap < quads)
        cap *= 2;
    cap = std::min(cap, kMaxQuadsPerDraw);
    if (!vbo) glGenBuffers(1, &vbo);
    if (!ibo) glGenBuffers(1, &ibo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cap * sizeof(Quad)), nullptr, GL_DYNAMIC_DRAW);
    // The index pattern depends only on a quad's position, so it is built once per size. Quad 2
    // owns vertices 8 to 11 and gets 8, 9, 10 and 11, 10, 9.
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

void Renderer::Impl::copyInto(size_t at, const Quad* src, size_t n) {
    // At least doubles the room to keep repeated appends cheap. The cap still leaves at + n quads
    // of space because appendQuads never lets a run pass kMaxQuadsPerDraw.
    if (pending.size() < at + n) pending.resize(std::min(std::max(pending.size() * 2, at + n), kMaxQuadsPerDraw));
    std::memcpy(&pending[at], src, n * sizeof(Quad));
}

// Adds quads that could not simply extend the last batch, splitting them where a draw is full.
// With 16000 pending and 1000 to add, the first turn takes 384, the next flushes, and the
// remaining 616 start a new run.
void Renderer::Impl::appendQuads(const QuadRun& q) {
    const Quad* src = q.quads;
    size_t left = q.count;
    if (!src || left == 0) return;
    while (left > 0) {
        if (pendingCount == kMaxQuadsPerDraw) flushQuads();
        size_t n = std::min(left, kMaxQuadsPerDraw - pendingCount);
        if (pendingCount == 0) {
            // A new run only points at the caller's quads, so that memory must stay alive and
            // unchanged until the flush.
            inPlace = src;
        } else if (inPlace && src != inPlace + pendingCount) {
            // The new quads lie elsewhere, so those gathered so far move to the front of `pending`
            // first. From here until the next flush every further quad is copied behind them.
            copyInto(0, inPlace, pendingCount);
            inPlace = nullptr;
        }
        if (!inPlace) copyInto(pendingCount, src, n);
        Batch* last = batches.empty() ? nullptr : &batches.back();
        // Only the last batch is considered, as joining an earlier one would change the drawing
        // order: textures A, B, A stay three batches.
        if (last && last->texture == q.texture && last->state == q.state && last->blend == q.blend) {
            last->quadCount += n;
        } else {
            // pendingCount has not been advanced yet, so it is the position of this batch's first
            // quad.
            batches.push_back({q.texture, q.state, q.blend, pendingCount, n});
        }
        pendingCount += n;
        src += n;
        left -= n;
    }
}

// Uploads the whole run once, then issues one draw per batch. It must run before anything else
// draws or changes GL state, or the waiting quads would appear too late or under the wrong state.
void Renderer::Impl::flushQuads() {
    if (pendingCount == 0) return;
    ensureBuffers(pendingCount);
    // Bound here again because ensureBuffers returns early, binding nothing, when the buffers are
    // already large enough.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(pendingCount * sizeof(Quad)),
                    inPlace ? inPlace : pending.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    GLStateCache::enableVertexAttribs(VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    const GLsizei stride = sizeof(QuadVertex);
    glVertexAttribPointer(shader::kAttribPositionIndex, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(QuadVertex, x)));
    // GL_TRUE scales the colour bytes from 0..255 to 0..1 for the shader.
    glVertexAttribPointer(shader::kAttribColorIndex, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(QuadVertex, color)));
    glVertexAttribPointer(shader::kAttribTexCoordIndex, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(QuadVertex, u)));
    for (const Batch& b : batches) {
        if (!b.state || !b.state->getProgram()) continue; // no program: nothing sensible to draw with
        // One matrix serves the whole batch, so differences between node transforms must already
        // be in the quads' positions.
        b.state->apply(Mat4::IDENTITY);
        GLStateCache::bindTexture2DN(0, b.texture);
        GLStateCache::blendFunc(b.blend);
        // The last argument is a byte offset into the index buffer: firstQuad 10 starts at index
        // 60, which is byte 120.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(b.firstQuad * 6 * sizeof(GLushort)));
        ++drawnBatches;
        drawnVertices += static_cast<unsigned>(b.quadCount * 6);
    }
    // Resetting all three together keeps the rule extendInPlace relies on: without pending quads
    // there is neither a batch nor an in-place pointer.
    batches.clear();
    pendingCount = 0;
    inPlace = nullptr;
}

// ---- running commands ----------------------------------------------------------------------------
void Renderer::Impl::runQueue(int id) {
    // Runs one queue in order and calls itself for groups. Both early returns come before depth is
    // raised, so the count stays balanced.
    if (id < 0 || id >= static_cast<int>(queues.size())) return;
    if (depth >= kMaxGroupDepth) {
        logPrint(LogPriority::Error, "engine", "renderer: group commands nested deeper than %d (a cycle?)",
                 kMaxGroupDepth);
        return;
    }
    ++depth;
    // This reference survives a command that creates another queue: the vector may move its
    // pointers, but each RenderQueue stays at its address.
    RenderQueue& queue = *queues[static_cast<size_t>(id)];
    queue.sort();
    // By index: a command may add to this queue (reallocating its entries and runs) while it runs.
    constexpr size_t kAhead = 16; // commands are short work: ask well ahead
    const std::vector<QueueEntry>& entries = queue.entries;
    // The size is read again on each turn, so entries added by a running command are reached too.
    // Sorting took place before the loop and is not repeated for them.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i + kAhead < entries.size() && entries[i + kAhead].command) {
            // Every cache line a quad command may span.
            const char* at = reinterpret_cast<const char*>(entries[i + kAhead].command);
            prefetchForRead(at);
            prefetchForRead(at + 64);
            prefetchForRead(at + sizeof(QuadCommand) - 1);
        }
        RenderCommand* c = entries[i].command;
        if (!c) {
            // Sorting moves entries but not runs, so the stored index is needed; the entry's own
            // position would pick the wrong quads.
            drawQuads(queue.runs[entries[i].run]);
            continue;
        }
        switch (c->getType()) {
        case RenderCommand::Type::Quad: {
            const QuadCommand& q = *static_cast<QuadCommand*>(c);
            drawQuads({q.getTexture(), q.getProgramState(), q.getBlendFunc(), q.getQuads(), q.getQuadCount()});
            break;
        }
        case RenderCommand::Type::Custom:
            // Quads queued earlier must reach GL before the command does its own work, for
            // instance before it binds another framebuffer.
            flushQuads();
            static_cast<CustomCommand*>(c)->execute();
            // The command may have used raw GL, so cached bindings can no longer be relied on to
            // skip state changes.
            GLStateCache::invalidate();
            break;
        case RenderCommand::Type::Group:
            // Earlier quads are drawn before the group starts. Nothing is flushed when it ends, so
            // its last quads may share a batch with those that follow it.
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

Renderer::Renderer() : m_impl(std::make_unique<Impl>()) { followGroupStack(); }
Renderer::~Renderer() = default;

// The group stack holds only queues in use (pushGroup checks them, releasing a queue takes it off).
void Renderer::followGroupStack() { m_current = m_impl->queues[static_cast<size_t>(m_impl->groupStack.back())].get(); }

// Adds to a queue named by id, whatever group is on top of the stack. An id never created or
// already released drops the command with a warning.
void Renderer::addCommand(RenderCommand* command, int renderQueueId) {
    ENG_CHECK_ENGINE_THREAD("renderer");
    if (!command) return;
    if (renderQueueId < 0 || renderQueueId >= static_cast<int>(m_impl->queues.size()) ||
        !m_impl->queues[static_cast<size_t>(renderQueueId)]->inUse) {
        logPrint(LogPriority::Warn, "engine", "renderer: no render queue %d; command dropped", renderQueueId);
        return;
    }
    m_impl->queues[static_cast<size_t>(renderQueueId)]->add(command);
}

void Renderer::pushGroup(int renderQueueId) {
    // Id 0 is refused as well: the main queue is already at the bottom of the stack, and popGroup
    // recognises it by the stack size alone.
    if (renderQueueId <= 0 || renderQueueId >= static_cast<int>(m_impl->queues.size()) ||
        !m_impl->queues[static_cast<size_t>(renderQueueId)]->inUse) {
        logPrint(LogPriority::Warn, "engine", "renderer: push of unknown render queue %d ignored", renderQueueId);
        return;
    }
    m_impl->groupStack.push_back(renderQueueId);
    followGroupStack();
}

void Renderer::popGroup() {
    if (m_impl->groupStack.size() <= 1) {
        logPrint(LogPriority::Warn, "engine", "renderer: pop of the main render queue ignored");
        return;
    }
    m_impl->groupStack.pop_back();
    followGroupStack();
}

int Renderer::getCurrentRenderQueueId() const { return m_impl->groupStack.back(); }

void Renderer::render() {
    ENG_CHECK_ENGINE_THREAD("renderer");
    Impl& d = *m_impl;
    // A nested run would clear the queues that the outer run is still walking through.
    if (d.rendering) {
        logPrint(LogPriority::Warn, "engine", "renderer: render() from inside a command ignored");
        return;
    }
    d.rendering = true;
    // Textures, programs and buffers may have been bound with raw GL since the last run.
    GLStateCache::invalidate();
    d.runQueue(0);
    // The last batch has no later command to force it out.
    d.flushQuads();
    // Every queue is emptied, including those no group command reached in this run, so their
    // commands do not carry over to the next one.
    for (auto& q : d.queues)
        q->clear();
    // Must follow the final flush, since quads drawn in place are read from the frame chunks and
    // rewinding may free those.
    rewindFrameQuads();
    // While a buffer is bound, GL takes vertex and index pointers as offsets into it. Unbinding
    // lets later code pass plain memory addresses.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    d.rendering = false;
}

bool Renderer::isRendering() const { return m_impl->rendering; }

// Also restarts the draw counts, so they add up over all render() calls made since the last clear.
void Renderer::clear() {
    clearFramebuffer(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, m_impl->clearColor, 1.0f, 0);
    resetStats();
}

void Renderer::setClearColor(const RgbaF& color) { m_impl->clearColor = color; }
const RgbaF& Renderer::getClearColor() const { return m_impl->clearColor; }

unsigned Renderer::getDrawnBatches() const { return m_impl->drawnBatches; }
unsigned Renderer::getDrawnVertices() const { return m_impl->drawnVertices; }
// The renderer counts only what flushQuads draws; draws issued elsewhere show up in the statistics
// only when added here.
void Renderer::addDrawnBatches(unsigned n) { m_impl->drawnBatches += n; }
void Renderer::addDrawnVertices(unsigned n) { m_impl->drawnVertices += n; }
void Renderer::resetStats() {
    m_impl->drawnBatches = 0;
    m_impl->drawnVertices = 0;
}

MatrixStack& Renderer::getMatrixStack() { return m_impl->matrices; }

// Made on first use, so a GL context must be current then; later calls return the same name.
unsigned Renderer::getWhiteTexture() {
    Impl& d = *m_impl;
    if (d.white == 0) {
        const uint8_t texels[2 * 2 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                           255, 255, 255, 255, 255, 255, 255, 255};
        glGenTextures(1, &d.white);
        GLStateCache::bindTexture2D(d.white);
        // The unpack alignment is shared GL state, so the caller's value is put back after the
        // upload.
        GLint align = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &align);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, align);
        // GL's default minifying filter expects mipmaps; with only level 0 uploaded, the texture
        // would count as incomplete and not sample as white.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return d.white;
}

// Opens a chunk with room for `count` quads in one piece, reusing kept chunks before allocating.
// The unused tail of the chunk being left is wasted for this run.
Quad* Renderer::takeFrameQuadsFromNextChunk(size_t count) {
    if (count == 0) return nullptr;
    Impl& d = *m_impl;
    // Null means no chunk has been opened since the last rewind, so the search starts at chunk 0
    // instead of stepping past it.
    if (m_frameNext) {
        d.quadsBeforeChunk += static_cast<size_t>(m_frameNext - d.chunks[d.chunkIndex].quads.get());
        ++d.chunkIndex;
    }
    // Chunks passed over as too small hold no quads of this run, so quadsBeforeChunk is not raised
    // for them.
    while (d.chunkIndex < d.chunks.size() && d.chunks[d.chunkIndex].size < count)
        ++d.chunkIndex;
    if (d.chunkIndex == d.chunks.size()) {
        // New chunks double the last one up to the draw limit, but a larger request still gets its
        // full size: a first request for 600 allocates 600, not 512.
        size_t size = d.chunks.empty() ? kInitialQuadCapacity : std::min(d.chunks.back().size * 2, kMaxQuadsPerDraw);
        size = std::max(size, count);
        d.chunks.push_back({std::make_unique<Quad[]>(size), size});
    }
    Impl::Chunk& c = d.chunks[d.chunkIndex];
    m_frameNext = c.quads.get() + count;
    m_frameEnd = c.quads.get() + c.size;
    return c.quads.get();
}

void Renderer::rewindFrameQuads() {
    Impl& d = *m_impl;
    // A run that spilled over several chunks gets one chunk of its size, so that the next run's
    // quads lie in one piece again (and draw without a copy).
    if (d.chunkIndex > 0) {
        // Quads used in the chunks left behind plus those in the current one. With 512 and 300
        // that is 812, so a first chunk of 512 is replaced by one of 1024.
        const size_t taken = d.quadsBeforeChunk + static_cast<size_t>(m_frameNext - d.chunks[d.chunkIndex].quads.get());
        size_t size = d.chunks.front().size;
        while (size < taken && size < kMaxQuadsPerDraw)
            size *= 2;
        // A first chunk that is already large enough, or at the limit, keeps the whole chunk list
        // for reuse.
        if (size > d.chunks.front().size) {
            // Frees every frame quad handed out so far, so no queue or pending run may still need
            // one.
            d.chunks.clear();
            d.chunks.push_back({std::make_unique<Quad[]>(size), size});
        }
    }
    d.chunkIndex = 0;
    d.quadsBeforeChunk = 0;
    m_frameNext = m_frameEnd = nullptr;
}

// A run of quads counts as one entry however many quads it holds, and all queues are included, not
// just the main one.
size_t Renderer::getQueuedCommandCount() const {
    size_t n = 0;
    for (const auto& q : m_impl->queues)
        n += q->entries.size();
    return n;
}

int Renderer::createRenderQueue() {
    Impl& d = *m_impl;
    // A reused queue was emptied on release, so it only needs marking. Queues are never erased
    // from the vector, which keeps every id equal to its index.
    if (!d.freeQueues.empty()) {
        int id = d.freeQueues.back();
        d.freeQueues.pop_back();
        d.queues[static_cast<size_t>(id)]->inUse = true;
        return id;
    }
    d.queues.push_back(std::make_unique<RenderQueue>());
    d.queues.back()->inUse = true;
    return static_cast<int>(d.queues.size() - 1);
}

void Renderer::releaseRenderQueue(int id) {
    Impl& d = *m_impl;
    // The main queue cannot be released, and the inUse test stops a second release from putting
    // the same id on the free list twice, which would give two groups one queue.
    if (id <= 0 || id >= static_cast<int>(d.queues.size()) || !d.queues[static_cast<size_t>(id)]->inUse) return;
    RenderQueue& q = *d.queues[static_cast<size_t>(id)];
    q.clear();
    q.inUse = false;
    // A group still pushed would otherwise keep sending commands into a queue nobody runs.
    d.groupStack.erase(std::remove(d.groupStack.begin() + 1, d.groupStack.end(), id), d.groupStack.end());
    followGroupStack();
    d.freeQueues.push_back(id);
}

// Discards queued and pending work without drawing it. Queue ids stay valid for the groups that
// hold them, and the GL buffers and white texture are kept.
void Renderer::reset() {
    Impl& d = *m_impl;
    for (auto& q : d.queues)
        q->clear();
    d.groupStack.assign(1, 0);
    followGroupStack();
    // The pending run may point into the frame chunks, so it is dropped before they are rewound.
    d.batches.clear();
    d.pendingCount = 0;
    d.inPlace = nullptr;
    rewindFrameQuads();
    d.matrices.reset();
    d.clearColor = RgbaF(0, 0, 0, 0);
    resetStats();
}

} // namespace eng
