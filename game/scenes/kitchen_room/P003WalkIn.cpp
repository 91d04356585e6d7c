// The walk-in stage: the heroine's intro voice plays while the room's guest walks in from the right
// edge to the table, is happy for a moment, and the kitchen moves on to the dough stage.
#include "game/scenes/kitchen_room/P003.h"

#include "audio/AudioEngine.h"
#include "engine/actions/Actions.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/ModelNames.h"

#include <string>

namespace {

// Brings the guest in: npcWalkIn starts the intro voice and, a short delay later, builds the guest
// for the current model and sizes the walk from the length of that voice. The rest is one action
// sequence on the guest: walk to endPoint, idle, a happy clip, then GameOk. The table pairs
// skeleton name and sound group, so one index picks both the figure and its voice.
struct Guest {
    const char* skeleton;
    const char* soundGroup;
};
// By model number (ModelNames 0 to 7).
const Guest kGuests[] = {{"boy", "Boy"},         {"dragon", "Dragon"}, {"alien", "Alien"},   {"primitive", "Primitive"},
                         {"vampire", "Vampire"}, {"wolf", "Wolf"},     {"zombie", "Zombie"}, {"pemmy", "Pemmy"}};
constexpr int kGuestWithoutChoice = 2; // the alien
constexpr float kStartDelay = 0.1f;
const eng::Vec2 kGuestStart(1513.93f, 126);
constexpr float kGuestY = 126;
constexpr float kGuestScale = 0.5f;
constexpr int kGuestZOrder = 999;
constexpr float kIdleSeconds = 2.0f;
constexpr float kHappySeconds = 2.0f;

const Guest& guestFor(int model) {
    // The bound comes from the table, so a new row widens the range by itself. Models -1 and 8
    // both fall back to row 2.
    if (model < 0 || model >= static_cast<int>(sizeof(kGuests) / sizeof(kGuests[0]))) model = kGuestWithoutChoice;
    return kGuests[model];
}

} // namespace

void P003::npcWalkIn() {
    static const char* const kWalkInNodes[] = {"endPoint"};
    if (!stageNodesPresent(kWalkInNodes, 1)) return;
    const int voice = Common::sound.play("P003:pemmy_intro01");
    runActionDelay(kStartDelay, [this, voice] {
        // A negative handle counts as a voice of zero seconds, so walkSeconds still gets a number
        // and the guest still comes in.
        const float voiceSeconds = voice < 0 ? 0 : eng::audio::AudioEngine::getDuration(voice);
        const float walk = walkSeconds(voiceSeconds);
        const Guest& guest = guestFor(GameManager::getInstance()->getCurrentModelNo());

        XKSkeletonAnimation* npc =
            XKSkeletonAnimation::createWithFile(std::string("game/skeleton/p003/") + guest.skeleton + "02", 1.0f);
        if (!npc) {
            // Without a skeleton the stage finishes at once, so the kitchen does not wait for a
            // guest that cannot appear.
            GameOk();
            return;
        }
        npc->setSkin("Empty");
        npc->setScale(kGuestScale);
        npc->setPosition(kGuestStart);
        m_sceneJson->addChild(npc, kGuestZOrder);
        Common::sound.play("Common:footsteps");
        npc->playAnimation("aniWalk", true, 0);

        const std::string happy = std::string(guest.soundGroup) + ":happy";
        // The sequence runs on the guest itself, so the guest is alive whenever a step runs.
        XKSkeletonAnimation* held = npc;
        // The endPoint node supplies x alone; y is 126 at both ends, so the walk is level.
        npc->runAction(
            eng::Sequence::create(eng::MoveTo::create(walk, eng::Vec2(node("endPoint")->getPositionX(), kGuestY)),
                                  eng::CallFunction::create([held] {
                                      Common::sound.stop("Common:footsteps");
                                      held->addAnimation("aniIdle01", true, 0);
                                  }),
                                  eng::Delay::create(kIdleSeconds), eng::CallFunction::create([held, happy] {
                                      // The looping idle is cleared first. The happy clip then
                                      // plays once, and the idle queued behind it fills what is
                                      // left of the two seconds.
                                      held->stopAllAnimation();
                                      held->playAnimation("aniHappy01", false, 0);
                                      Common::sound.play(happy);
                                      held->addAnimation("aniIdle01", true, 0);
                                  }),
                                  eng::Delay::create(kHappySeconds), eng::CallFunction::create([this] { GameOk(); })));
    });
}
