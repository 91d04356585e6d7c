// A file that includes the engine's headers without the project's definitions sees every engine
// object with the same layout as the engine itself; one that saw another would corrupt memory
// without a word.
#include "engine/actions/Action.h"
#include "engine/base/Check.h"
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
#include "layout/LayoutProbe.h"

#include <gtest/gtest.h>

// Sets the sizeof of each listed engine class as this file compiles it against the number the
// layout probe reports, and names the type on a mismatch. It compares total sizes, not the offsets
// of members.
TEST(EngineLayout, IsTheSameWithoutTheProjectsDefinitions) {
    // The second set must come back from a call: sizeof is fixed when a source file is compiled,
    // so writing it here would only repeat this file's own numbers.
    const layout_probe::Sizes probe = layout_probe::unflaggedSizes();
    struct Row {
        const char* type;
        std::size_t here, unflagged;
    };
    // Each element spells out Row because a range-for cannot deduce a type from bare nested
    // braces. EXPECT_EQ lets the loop go on after a mismatch, so one run lists every type that
    // differs; a difference in a base class can show in its derived classes' rows too.
    for (const Row& r :
         {Row{"RefCounted", sizeof(eng::RefCounted), probe.refCounted}, Row{"Node", sizeof(eng::Node), probe.node},
          Row{"Sprite", sizeof(eng::Sprite), probe.sprite}, Row{"Scene", sizeof(eng::Scene), probe.scene},
          Row{"Layer", sizeof(eng::Layer), probe.layer}, Row{"LayerColor", sizeof(eng::LayerColor), probe.layerColor},
          Row{"ClippingNode", sizeof(eng::ClippingNode), probe.clippingNode},
          Row{"DrawNode", sizeof(eng::DrawNode), probe.drawNode}, Row{"Touch", sizeof(eng::Touch), probe.touch},
          Row{"Image", sizeof(eng::Image), probe.image}, Row{"Texture2D", sizeof(eng::Texture2D), probe.texture},
          Row{"SpriteFrame", sizeof(eng::SpriteFrame), probe.spriteFrame},
          Row{"EventListener", sizeof(eng::EventListener), probe.eventListener},
          Row{"Action", sizeof(eng::Action), probe.action},
          Row{"RenderTexture", sizeof(eng::RenderTexture), probe.renderTexture}})
        EXPECT_EQ(r.here, r.unflagged) << r.type << " (checks " << (eng::checksEnabled() ? "on" : "off")
                                       << " in the project's build)";
}
