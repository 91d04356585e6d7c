// A function run by the renderer at the command's place in the queue.
//
// Quads queued before it are drawn before the function runs. The function may make any GL call;
// afterwards the renderer forgets the cached GL state (GLStateCache::invalidate) and rebinds its own
// buffers, so later commands draw correctly whatever the function left bound. It can add to the
// renderer's statistics with addDrawnBatches / addDrawnVertices.
#pragma once

#include "engine/render/RenderCommand.h"

#include <functional>

namespace eng {

class CustomCommand : public RenderCommand {
  public:
    CustomCommand() : RenderCommand(Type::Custom) {}

    void init(float globalZOrder) { init(globalZOrder, Mat4::IDENTITY, 0); }
    void init(float globalZOrder, const Mat4& modelView, uint32_t flags) {
        initBase(globalZOrder);
        m_modelView = modelView;
        m_flags = flags;
    }
    void execute() const {
        if (func) func();
    }
    // The transform and visit flags the command was made with (for the function's use).
    const Mat4& getModelView() const { return m_modelView; }
    uint32_t getFlags() const { return m_flags; }

    std::function<void()> func;

  private:
    Mat4 m_modelView;
    uint32_t m_flags = 0;
};

} // namespace eng
