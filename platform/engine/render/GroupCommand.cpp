/*
 * Pairs createRenderQueue with releaseRenderQueue, so a command hands its queue id back when it
 * dies.
 */
#include "engine/render/GroupCommand.h"

#include "engine/render/Renderer.h"

namespace eng {

GroupCommand::GroupCommand() : RenderCommand(Type::Group), m_queueId(Renderer::instance().createRenderQueue()) {}

GroupCommand::~GroupCommand() { Renderer::instance().releaseRenderQueue(m_queueId); }

} // namespace eng
