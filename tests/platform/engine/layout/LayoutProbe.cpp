/*
 * Evaluates sizeof on the engine's classes while this file is being compiled, so the numbers
 * returned at run time still reflect the flags used here, whatever flags the caller has.
 */
#include "LayoutProbe.h"

#include "engine/actions/Action.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace layout_probe {
Sizes unflaggedSizes() {
    // Filled by position: keep the order of the fields in Sizes. All are size_t, so a swapped pair
    // still compiles, and a missing last value becomes 0.
    return {sizeof(eng::RefCounted),    sizeof(eng::Node),       sizeof(eng::Sprite),       sizeof(eng::Scene),
            sizeof(eng::Layer),         sizeof(eng::LayerColor), sizeof(eng::ClippingNode), sizeof(eng::DrawNode),
            sizeof(eng::Touch),         sizeof(eng::Image),      sizeof(eng::Texture2D),    sizeof(eng::SpriteFrame),
            sizeof(eng::EventListener), sizeof(eng::Action),     sizeof(eng::RenderTexture)};
}
} // namespace layout_probe
