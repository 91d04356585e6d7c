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

    void init(float globalZOrder) { initBase(globalZOrder, Mat4::IDENTITY, 0); }
    void init(float globalZOrder, const Mat4& modelView, uint32_t flags) { initBase(globalZOrder, modelView, flags); }
    void execute() const {
        if (func) func();
    }

    std::function<void()> func;
};

} // namespace eng
