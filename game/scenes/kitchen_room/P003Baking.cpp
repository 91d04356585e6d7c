// The oven stage: the moulds fly into the oven, the child presses the blinking switch once, a
// five-second countdown bakes the biscuits brown, the glow fades, the door opens and the packing
// stage follows.
#include "game/scenes/kitchen_room/P003.h"

#include "engine/actions/Actions.h"
#include "engine/text/Label.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMoulds = 3;
constexpr int kOvenFrontZ = 5;
constexpr int kGlowTag = XKLayerJson::kBackgroundTag;
constexpr float kGlowFull = 255;
constexpr float kGlowFadePerFrame = 3;
// P003.cpp keeps its own 5 for countdownShown. The two must stay equal, or the label would reach 0
// at another moment than the bake ends.
constexpr int kCountdownSeconds = 5;
const eng::Vec2 kHeatAt(315, 230);
constexpr const char* kSwitchImage = "game/p003_kitchen/p003_kitchen_03/button01.png";
constexpr const char* kSwitchBlinkImage = "game/p003_kitchen/p003_kitchen_03/button01_blink.png";

// initRoastGameStatus checks these names once so that later code can use the nodes without testing
// them; a newly used node belongs in this list.
const char* const kOvenNodes[] = {"Button",       "time",         "roasterfan",   "masterLayer", "roasterSpine",
                                  "gingermold01", "gingermold02", "gingermold03", "ginger_pos1", "ginger_pos2",
                                  "ginger_pos3",  "gingerfin01",  "gingerfin02",  "gingerfin03"};

std::string numbered(const char* prefix, int n) { return XKUtils::stringAddInt(prefix, n, 1); }

} // namespace

void P003::initRoastGameStatus() {
    m_countdownDone = false;
    m_ovenRunning = false;
    m_ovenStartTime = 0;
    m_glow = 0;
    m_heatParticles.clear();
    // An early return leaves m_oven null; airFanMove then does nothing, and the switch is not
    // wired.
    if (!stageNodesPresent(kOvenNodes, sizeof(kOvenNodes) / sizeof(kOvenNodes[0]))) return;
    m_ovenSwitch = m_sceneJson->getSubButton("Button");
    m_timeLabel = m_sceneJson->getSubLabel("time");
    m_fan = sprite("roasterfan");
    m_glowNode = layer("masterLayer")->getProtectedNode()->getChildByTag(kGlowTag);
    m_oven = m_sceneJson->getSubSkeleton("roasterSpine");
    // The oven does not glow before it is switched on.
    if (m_glowNode) m_glowNode->setOpacity(0);
    for (int i = 1; i <= kMoulds; ++i) {
        eng::Node* mould = sprite(numbered("gingermold0", i).c_str());
        ParticleSystemQuadEx* heat = ParticleSystemQuadEx::create("particles/heat.plist");
        // A mould without its effect still bakes, so m_heatParticles can hold fewer than three
        // entries. The emitters are stopped at once and wait for closeDoor to start them.
        if (!heat) continue;
        heat->setPosition(kHeatAt);
        mould->addChild(heat);
        heat->stopSystem();
        m_heatParticles.push_back(heat);
    }
}

// Handles one mould and calls itself with the next index when that mould has landed, so the three
// go in one after another. For index 0 the door opens after 1 s and the mould leaves after 2 s;
// the other two leave without a delay.
void P003::airFanMove(int index) {
    if (!m_oven) return;
    const int n = index + 1;
    XKSprite* mould = sprite(numbered("gingermold0", n).c_str());
    XKSkeletonAnimation* oven = m_oven.get();
    if (index == 0)
        oven->runAction(eng::Sequence::create(eng::Delay::create(1), eng::CallFunction::create([oven] {
                                                  Common::sound.play("P003:sfx_07");
                                                  oven->playAnimation("aniOpen", false, 0);
                                              })));
    mould->setLocalZOrder(oven->getLocalZOrder() + kOvenFrontZ);
    InteractiveAnimation::move(
        mould, ZPAniTypeMoveSlowGlide, node(numbered("ginger_pos", n).c_str())->getPosition(), index == 0 ? 2 : 0, 0.4f,
        eng::Vec2(), 1, [] { Common::sound.play("P003:sfx_12"); },
        [this, mould, oven, index] {
            // In flight the mould was drawn in front of the oven. Once inside it goes behind, or
            // it would stay visible on top of the oven.
            mould->setLocalZOrder(oven->getLocalZOrder() - kOvenFrontZ);
            if (index < kMoulds - 1) {
                airFanMove(index + 1);
                return;
            }
            // Reached for the last mould only. The switch gets its handler 1 s after the closing
            // animation starts, so the bake cannot begin while moulds are still flying.
            mould->runAction(eng::Sequence::create(eng::Delay::create(0.5f), eng::CallFunction::create([oven] {
                                                       Common::sound.play("P003:sfx_10");
                                                       oven->playAnimation("aniClose", false, 0);
                                                   }),
                                                   eng::Delay::create(1), eng::CallFunction::create([this] {
                                                       blenderSwitch3OnOrOffBegin();
                                                       setSwitch3Event(m_ovenSwitch.get(), true);
                                                   })));
        });
}

void P003::blenderSwitch3OnOrOffBegin() { startBlinking(m_ovenSwitch.get(), kSwitchImage, kSwitchBlinkImage); }

void P003::blenderSwitch3OnOrOffEnd() { stopBlinking(m_ovenSwitch.get(), kSwitchImage); }

void P003::setSwitch3Event(eng::Node* n, bool on) {
    if (on)
        wireSwitch(n, [this](eng::Node* s, XKTouchEvent* e) { return onSwitch3OnAble(s, e); }, {});
    else
        wireSwitch(n, {}, {});
}

// The press acts here, on being asked whether the touch is accepted; nothing is left to do on
// release. m_ovenRunning keeps a second call from resetting the start time.
bool P003::onSwitch3OnAble(eng::Node*, XKTouchEvent*) {
    if (!m_ovenRunning) {
        blenderSwitch3OnOrOffEnd();
        m_ovenRunning = true;
        m_ovenStartTime = XKUtils::millisecond();
        schedule([this](float dt) { roastUpdate(dt); }, 0, "roastUpdate");
        Common::sound.play("P003:sfx_08");
    }
    Common::sound.play("P003:sfx_05");
    m_ovenSwitch->setEnabled(false, true);
    return true;
}

// Works in two phases: closeDoor on each call until it sets m_countdownDone, then openDoor until
// the glow is gone. Despite their names, the two mostly bake and cool.
void P003::roastUpdate(float) {
    if (!m_ovenRunning) return;
    if (!m_countdownDone) {
        closeDoor();
        return;
    }
    if (m_firstFinish) {
        Common::sound.play("P003:sfx_09");
        Common::sound.stop("P003:sfx_08");
        Common::sound.play("Effect:correct03");
        PemmyUtils::playParticle(m_sceneJson, "particles/correct03.plist", eng::Vec2());
        m_firstFinish = false;
    }
    openDoor();
}

void P003::closeDoor() {
    // Whole seconds, rounded down: 4999 ms gives 4, so the label shows 1 and the bake goes on;
    // 5000 ms gives 5, the label shows 0 and the phase ends.
    const int64_t e = (XKUtils::millisecond() - m_ovenStartTime) / 1000;
    char text[16];
    std::snprintf(text, sizeof(text), "00:0%d", countdownShown(e));
    m_timeLabel->setString(text);
    m_fan->setRotation(m_fan->getRotation() + fanStepBaking(e));
    // Read before the glow is raised. The glow does not return to 0 during the bake, so the
    // emitters start once, on the first call.
    const bool firstGlow = m_glow == 0;
    m_glow = std::min(kGlowFull, m_glow + 1);
    if (m_glowNode) m_glowNode->setOpacity(static_cast<uint8_t>(m_glow));
    if (firstGlow)
        for (eng::ParticleSystemQuad* heat : m_heatParticles)
            heat->resetSystem();
    for (int i = 1; i <= kMoulds; ++i) {
        eng::Node* baked = node(numbered("gingerfin0", i).c_str());
        // Without the test, 255 plus 1 would wrap to 0 in the cast and the baked biscuit would
        // vanish.
        if (baked->getOpacity() < 255) baked->setOpacity(static_cast<uint8_t>(baked->getOpacity() + 1));
    }
    if (e >= kCountdownSeconds) m_countdownDone = true;
}

void P003::openDoor() {
    // A full glow of 255 takes 85 calls to fade. The max matters when fewer than 3 are left, as a
    // negative glow has no valid opacity.
    m_glow = std::max(0.0f, m_glow - kGlowFadePerFrame);
    if (m_glowNode) m_glowNode->setOpacity(static_cast<uint8_t>(m_glow));
    m_fan->setRotation(m_fan->getRotation() + fanStepCooling(m_glow));
    // The code below must run once, when the glow reaches 0; clearing the flag and unscheduling
    // keep the door and the scene change from being queued again.
    if (m_glow > 0) return;
    m_ovenRunning = false;
    unschedule("roastUpdate");
    // The time includes the cooling but not the 3 s that follow before the packing stage opens.
    kitchenElapsedSeconds = static_cast<float>(XKUtils::millisecond() - kitchenStartTime) / 1000.0f;
    XKSkeletonAnimation* oven = m_oven.get();
    runAction(eng::Sequence::create(eng::Delay::create(0.5f), eng::CallFunction::create([oven] {
                                        Common::sound.play("P003:sfx_07");
                                        oven->playAnimation("aniOpen", false, 0);
                                    }),
                                    eng::Delay::create(2.5f), eng::CallFunction::create([] {
                                        Loading::gotoScene(kP003Kitchen, reinterpret_cast<void*>(kStagePacking));
                                    })));
}
