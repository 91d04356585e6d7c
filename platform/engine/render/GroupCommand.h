// A command that stands for a whole render queue of its own.
//
// Each group command owns a render queue of the renderer from construction to destruction. Use:
//   group.init(z); renderer->addCommand(&group); renderer->pushGroup(group.getRenderQueueId());
//   ... everything added now goes into the group's queue ...
//   renderer->popGroup();
// When the renderer reaches the group command it runs the group's queue (sorted by its own global
// z-orders) in its place. Render textures and clipping nodes use this to keep their drawing together.
#pragma once

#include "engine/render/RenderCommand.h"

namespace eng {

class GroupCommand : public RenderCommand {
  public:
    GroupCommand();
    ~GroupCommand() override;
    GroupCommand(const GroupCommand&) = delete;
    GroupCommand& operator=(const GroupCommand&) = delete;

    void init(float globalZOrder) { initBase(globalZOrder); }
    // The group runs a queue, not a transform: those two are not kept.
    void init(float globalZOrder, const Mat4& /*modelView*/, uint32_t /*flags*/) { initBase(globalZOrder); }
    int getRenderQueueId() const { return m_queueId; }

  private:
    int m_queueId;
};

} // namespace eng
