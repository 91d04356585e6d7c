// The queued renderer.
//
// Visiting adds commands; `render()` runs them and empties every queue. Queue 0 is the frame's
// main queue; group commands own further queues (GroupCommand.h). `addCommand` adds to the queue on
// top of the group stack (queue 0 when no group is pushed). Within a queue, commands run by
// ascending global z-order: negative ones first, then those at 0 in the order they were added,
// then positive ones; equal z-orders always keep the order of adding.
//
// Quads: every run of consecutive quad commands (and quads queued with `addQuads`, which run like
// the quad commands they stand for) goes into one vertex buffer and is drawn with one
// draw call per stretch of equal texture, program state and blend function (up to 16384 quads per
// call, the reach of 16-bit indices). The vertex and index buffers are allocated once and grow.
// A run whose quads lie one after another in memory is uploaded from there; others are copied
// together first. Nodes that write their world-space quads on every draw take the room for them
// with `takeFrameQuads`: quads taken one after another lie one after another, so a stretch of
// such sprites is uploaded in one piece without a copy, and queued with `addQuads` they make one
// entry of the queue.
// A quad's program state is applied with an identity model-view (quads are in world space) and the
// projection on top of the matrix stack when it is drawn; its texture goes to unit 0.
//
// `render()` may be called at any time to draw what is queued at once ("render now"), but not from
// inside a command (that call is refused with a log line).
//
// Statistics count draw calls and drawn vertices (the element count of each draw: 6 per quad) from
// `clear()` or `resetStats()` on; custom commands add their own.
//
// One renderer per process (`instance()`), used on the engine thread; the director hands it out as
// `getRenderer()`. GL objects are made on the first render, with a context current.
#pragma once

#include "engine/base/Check.h"
#include "engine/base/Math.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/GroupCommand.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/QuadCommand.h"
#include "engine/render/RenderCommand.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class Renderer {
  public:
    static Renderer& instance();

    void addCommand(RenderCommand* command) {
        ENG_CHECK_ENGINE_THREAD("renderer");
        if (command) m_current->add(command);
    }
    void addCommand(RenderCommand* command, int renderQueueId);
    // Queues `count` quads as a quad command of these values would be, where `addCommand` adds,
    // without a command: the values are taken now, so the quads must stay as they are until the
    // run (frame quads do). Quads that follow the last ones queued this way in memory, with the same
    // z, texture, program state and blend, join them. A null state is the quad commands' default.
    void addQuads(float globalZOrder, unsigned texture, ProgramState* state, const BlendFunc& blend, const Quad* quads,
                  size_t count) {
        ENG_CHECK_ENGINE_THREAD("renderer");
        if (quads && count > 0) m_current->addQuads(globalZOrder, texture, state, blend, quads, count);
    }
    void pushGroup(int renderQueueId);
    void popGroup();
    int getCurrentRenderQueueId() const;

    void render();
    bool isRendering() const;
    // Clears the bound framebuffer (colour to the clear colour, depth to 1, stencil to 0) and starts
    // a new frame's statistics.
    void clear();
    void setClearColor(const RgbaF& color);
    const RgbaF& getClearColor() const;

    unsigned getDrawnBatches() const;
    unsigned getDrawnVertices() const;
    void addDrawnBatches(unsigned n);
    void addDrawnVertices(unsigned n);
    void resetStats();

    MatrixStack& getMatrixStack();
    // GL name of a 2 x 2 opaque white texture (made on first call, with a context current): quads
    // that show only their vertex colours (colour layers, sprites without texture) draw with it,
    // so they batch with each other.
    unsigned getWhiteTexture();
    // Room for `count` quads, valid until the next `render()` or `reset()` ends; null for 0. The
    // room is kept from frame to frame (no allocation once it is large enough).
    Quad* takeFrameQuads(size_t count) {
        if (count - 1 < static_cast<size_t>(m_frameEnd - m_frameNext)) {
            Quad* quads = m_frameNext;
            m_frameNext += count;
            return quads;
        }
        return takeFrameQuadsFromNextChunk(count);
    }
    // Commands queued in every queue, not yet run.
    size_t getQueuedCommandCount() const;

    // Group queues (GroupCommand uses these).
    int createRenderQueue();
    void releaseRenderQueue(int renderQueueId);

    // Drops every queued command, the group stack, the statistics and the matrix stacks (tests and
    // the director's reset). Keeps the GL buffers.
    void reset();

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

  private:
    // One queued command, or run of quads (`command` null, `run` its index in the queue's runs):
    // its global z-order and the order of adding, the order it runs in.
    struct QueueEntry {
        float z;
        uint32_t seq;
        RenderCommand* command;
        uint32_t run;
    };
    struct QuadRun {
        unsigned texture;
        ProgramState* state;
        BlendFunc blend;
        const Quad* quads;
        size_t count;
    };
    struct RenderQueue {
        std::vector<QueueEntry> entries;
        std::vector<QuadRun> runs;
        uint32_t nextSeq = 0;
        bool inUse = false;
        // Entries go in by ascending z while every z is at least the one before: the queue needs no
        // sort then.
        bool needsSort = false;
        bool lastIsRun = false; // the last entry is runs.back()
        float lastZ = 0;

        void add(RenderCommand* c) {
            push(c->getGlobalZOrder(), c, 0);
            lastIsRun = false;
        }
        void addQuads(float z, unsigned texture, ProgramState* state, const BlendFunc& blend, const Quad* quads,
                      size_t count) {
            if (lastIsRun && z == lastZ) {
                QuadRun& last = runs.back();
                if (quads == last.quads + last.count && texture == last.texture && state == last.state &&
                    blend == last.blend) {
                    last.count += count;
                    return;
                }
            }
            startRun(z, texture, state, blend, quads, count);
        }
        void startRun(float z, unsigned texture, ProgramState* state, const BlendFunc& blend, const Quad* quads,
                      size_t count);
        void push(float z, RenderCommand* c, uint32_t run) {
            if (!(z >= lastZ) && !entries.empty()) needsSort = true;
            lastZ = z;
            // Field by field into the entry: an entry built aside and copied in stalls on reading
            // back the separate stores.
            QueueEntry& e = entries.emplace_back();
            e.z = z;
            e.seq = nextSeq++;
            e.command = c;
            e.run = run;
        }
        void sort();
        void clear();
    };

    Renderer();
    ~Renderer();
    void followGroupStack();
    Quad* takeFrameQuadsFromNextChunk(size_t count);
    void rewindFrameQuads();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    RenderQueue* m_current = nullptr; // the queue on top of the group stack
    Quad* m_frameNext = nullptr;      // the free room of the frame quads' current chunk
    Quad* m_frameEnd = nullptr;
};

} // namespace eng
