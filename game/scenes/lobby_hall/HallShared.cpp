/*
 * Supports the hall scenes with coordinate conversion, sound stopping, a blurred room picture and
 * ownership of the visit record. The blur runs in two passes, nodes into a room texture and that
 * texture through the shader into a second one, and both stay referenced for the caller. A
 * RecordHolder tracks whether it must free its record, while a file-wide counter goes up when a
 * holder makes a record and down when one is freed.
 */
#include "game/scenes/lobby_hall/HallShared.h"

#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/XKSpriteShader.h"
#include "game/scenes/lobby_hall/HallData.h"
#include "game/shell/Common.h"

#include <cstdio>

namespace hall {

namespace {
int s_liveRecords = 0;
}

eng::Vec2 nodePointInWorld(eng::Node* node) {
    if (!node) return eng::Vec2();
    eng::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

eng::Vec2 worldPointInParent(eng::Node* node, const eng::Vec2& world) {
    eng::Node* parent = node ? node->getParent() : nullptr;
    return parent ? parent->convertToNodeSpace(world) : world;
}

// The format must take exactly one int; results longer than 127 characters are cut off.
std::string numbered(const char* format, int n) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}

float tuningValue(const eng::ValueMap& tuning, const char* key) {
    auto found = tuning.find(key);
    return found == tuning.end() ? 0.0f : found->second.asFloat();
}

void stopKeyedSounds(std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        // Looked up with find, so a key that has not played gets no entry.
        auto found = Common::sound.conParams.find(key);
        if (found == Common::sound.conParams.end()) continue;
        found->second.state = ConParam::Settled;
        XKUtils::stopEffect(found->second.effectId);
    }
}

BlurredRoom blurRoom(const std::vector<eng::Node*>& nodes, const eng::Size& winSize, const eng::Vec2& visibleOrigin) {
    BlurredRoom out;
    eng::RenderTexture* room = eng::RenderTexture::create(BlurredRoom::kDesignWidth, BlurredRoom::kDesignHeight);
    if (!room) return out;
    room->beginWithClear(0, 0, 0, 0);
    for (eng::Node* node : nodes)
        if (node) room->visitNode(node);
    room->end();
    out.passes.emplace_back(room);

    // The side margin is cut off twice, left and right: a window 1400 wide with an origin x of 100
    // leaves 1200. The height stays whole.
    const float width = winSize.width - 2 * visibleOrigin.x;
    const eng::Rect rect(visibleOrigin.x, visibleOrigin.y, width, winSize.height);
    auto* blur = XKSpriteShader::createWithTexture<XKSpriteShaderBlur>(room->getTexture(), rect);
    eng::RenderTexture* blurred = eng::RenderTexture::create(static_cast<int>(width), static_cast<int>(winSize.height));
    if (!blur || !blurred) return out;
    // The picture of a render texture is upside down when drawn as a sprite, so each of the two
    // passes is flipped once.
    blur->setFlippedY(true);
    blur->setAnchorPoint(eng::Vec2(0, 0));
    blur->setPosition(eng::Vec2(0, 0));
    blur->setBlurRadius(BlurredRoom::kBlurRadius);
    blurred->beginWithClear(0, 0, 0, 0);
    blurred->visitNode(blur);
    blurred->end();
    out.passes.emplace_back(blurred);
    out.passes.emplace_back(blur); // its draw command runs with the queue

    out.sprite = XKSprite::createWithTexture(blurred->getTexture());
    if (!out.sprite) return out;
    out.sprite->setFlippedY(true);
    out.sprite->setAnchorPoint(eng::Vec2(0, 0));
    out.sprite->setPosition(visibleOrigin);
    out.sprite->setOpacity(0);
    return out;
}

// A record that was handed over is left alone here, since the next scene may still be using it.
RecordHolder::~RecordHolder() {
    if (m_owned) free();
}

void RecordHolder::free() {
    if (!m_record) return;
    HallData::release(m_record);
    --s_liveRecords;
    m_owned = false;
}

HallData* RecordHolder::take(void* sceneArg, bool introPending) {
    m_record = HallData::fromSceneArgument(sceneArg, introPending);
    // Only a record made here is owned and counted; one that arrives as the argument was counted
    // by the holder that made it.
    if (!sceneArg) {
        m_owned = true;
        ++s_liveRecords;
    }
    return m_record;
}

HallData* RecordHolder::handOver() {
    // The pointer is kept, so get() still works while this scene is on its way out.
    m_owned = false;
    return m_record;
}

int RecordHolder::liveRecords() { return s_liveRecords; }

} // namespace hall
