// Contents: 1. registration and creation  2. the house's rules  3. building the map
//           4. rooms, tips and taps  5. the light-up step and the end of the entry
#include "game/scenes/map_cards_title/P031.h"

#include "engine/actions/Actions.h"
#include "engine/io/SettingsStore.h"
#include "engine/particles/ParticleSystem.h"
#include "framework/core/XKActions.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/map_cards_title/RoomGuests.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/ShellLog.h"

#include <array>
#include <string>

namespace {

// ---- 1. registration and creation --------------------------------------------------------------------
PLoader s_loader(kP031Main, &P031::createSceneNode, &P031::asyncLoadSceneResource);

std::string shadowName(int room) { return XKUtils::stringAddInt("shadow_", room, 2); }

eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }

// The number is not padded, so room 3 gives "isGame3Played". onGameClick writes this flag and
// showRoomTip reads it.
std::string playedKey(int room) { return "isGame" + std::to_string(room) + "Played"; }

// The lamp begins at the angle start, turns by swing and turns back; seconds is the time for one
// way, so a full cycle takes twice that.
struct Lamp {
    const char* name;
    float start;
    float swing;
    float seconds;
};
// Each swing is minus twice the start, which makes the motion even about zero: the first lamp goes
// from 40 to -40 and back. The third mirrors the second at the same pace.
constexpr std::array<Lamp, 3> kLamps{{{"deng01", 40, -80, 3}, {"deng02", 30, -60, 2}, {"deng03", -30, 60, 2}}};

} // namespace

eng::Node* P031::createSceneNode(void* arg) { return PBase::createSceneNodeOrNull<P031>(arg); }

void P031::asyncLoadSceneResource() { XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {}); }

void P031::initSceneJson(const char* file) { PBase::initSceneJson(file); }

// ---- 2. the house's rules ------------------------------------------------------------------------------

GameNumber P031::gameOfRoom(int room) {
    static constexpr std::array<GameNumber, kRoomCount> kGames{kP001Lobby,     kP002Hall,      kP003Kitchen,
                                                               kP004Pemmyroom, kP005Dining,    kP006Dadroom,
                                                               kP007Attic,     kP008Snowfight, kP009Ski};
    // Rooms count from 1 and the array from 0, so room 1 reads index 0 and room 0 is refused.
    if (room < 1 || room > kRoomCount) return kGameNone;
    return kGames[room - 1];
}

// Must stay equal to the sum of all steps below lightUp in roomsOfLightUpStep: a value of 2 holds
// the rooms of steps 0 and 1. The default covers 5 and above, where all seven indoor rooms are
// lit.
std::vector<RoomType> P031::roomsLitAtSetUp(int lightUp) {
    switch (lightUp) {
    case 0:
        return {};
    case 1:
        return {kRoomLobby};
    case 2:
        return {kRoomLobby, kRoomPemmy};
    case 3:
        return {kRoomLobby, kRoomPemmy, kRoomAttic};
    case 4:
        return {kRoomLobby, kRoomPemmy, kRoomAttic, kRoomHall};
    default:
        return {kRoomLobby, kRoomPemmy, kRoomKitchen, kRoomHall, kRoomDad, kRoomDining, kRoomAttic};
    }
}

// Gives only the rooms that step n newly lights. Past step 4 the list is empty, so callers that
// take front() must stay within 0 to 4.
std::vector<RoomType> P031::roomsOfLightUpStep(int n) {
    switch (n) {
    case 0:
        return {kRoomLobby};
    case 1:
        return {kRoomPemmy};
    case 2:
        return {kRoomAttic};
    case 3:
        return {kRoomHall};
    case 4:
        return {kRoomDad, kRoomDining, kRoomKitchen};
    default:
        return {};
    }
}

// A guest already assigned to the room wins. Without one, only the kitchen and the attic draw at
// random, each from its own four models; other rooms get kModelNone.
int P031::chooseGuest(RoomType room) {
    const auto& rooms = GameManager::getInstance()->getGameModels();
    auto entry = rooms.find(room);
    // An entry with an empty list counts as no guest, because front() on an empty list is
    // undefined.
    if (entry != rooms.end() && !entry->second.empty()) return entry->second.front();
    static constexpr std::array<int, 4> kKitchen{kModelAlien, kModelVampire, kModelDragon, kModelZombie};
    static constexpr std::array<int, 4> kAttic{kModelBoy, kModelPemmy, kModelPrimitive, kModelWolf};
    if (room == kRoomKitchen) return kKitchen[XKUtils::randomInt(4)];
    if (room == kRoomAttic) return kAttic[XKUtils::randomInt(4)];
    return kModelNone;
}

// ---- 3. building the map -------------------------------------------------------------------------------

bool P031::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    // The set-up steps below use m_sceneJson without testing it, so a missing layout has to end
    // init here.
    if (!m_sceneJson) {
        shellLog("P031::init", std::string("the map layout cannot be read: ") + kLayoutFile);
        return false;
    }
    if (eng::Node* notice = m_sceneJson->getSubNode("HealthNotice")) {
        if (XKUtils::getVormaChannel() == "AUDIT")
            PemmyUtils::layerChange(notice, this, 0);
        else
            notice->setVisible(false);
    }
    initHudLayer();
    GameManager::getInstance()->createGameModel();
    initWithStatus();
    initParticles();
    playLightAni();
    return true;
}

void P031::initParticles() {
    eng::Node* polar = m_sceneJson->getSubNode("polarLightNode");
    if (polar) PemmyUtils::playParticleInNode(polar, "particles/polarlight.plist", eng::Vec2());
    if (eng::Node* chimney = m_sceneJson->getSubNode("yancongxue")) {
        if (ParticleSystemQuadEx* smoke = PemmyUtils::playParticle(chimney, "particles/chemney.plist", {0, 40}))
            PemmyUtils::layerChange(smoke, m_sceneJson, kChimneyZOrder);
    }
    // Both snows fall from above the window over its whole width and start already falling.
    const eng::Vec2 above(m_winSize.width / 2, m_winSize.height + 200);
    for (const char* file : {"particles/snow2.plist", "particles/snow3.plist"}) {
        ParticleSystemQuadEx* snow = PemmyUtils::playParticleInNode(m_sceneJson, file, above);
        if (!snow) continue;
        snow->setPosVar(eng::Vec2(m_winSize.width, 50));
        snow->setAutoRemoveOnFinish(false);
        // Only the first snow is lifted just above the polar light, and only if that node exists;
        // the second keeps the order it was given.
        if (polar && std::string(file) == "particles/snow2.plist") snow->setLocalZOrder(polar->getLocalZOrder() + 1);
        // Each pass adds one particle by hand and moves the system on by a whole second, so
        // kSnowWarmUpSteps is also the number of seconds played in advance.
        for (int i = 0; i < kSnowWarmUpSteps; ++i) {
            snow->addParticle();
            snow->update(1.0f);
        }
    }
}

void P031::playLightAni() {
    for (const Lamp& lamp : kLamps) {
        eng::Node* node = m_sceneJson->getSubNode(lamp.name);
        if (!node) continue;
        node->setRotation(lamp.start);
        // The second turn undoes the first exactly, so endless repeats bring the lamp back to its
        // start angle without drift.
        node->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::RotateBy::create(lamp.seconds, lamp.swing), eng::RotateBy::create(lamp.seconds, -lamp.swing))));
    }
}

void P031::initWithStatus() {
    for (int i = 1; i <= kIndoorRooms; ++i) {
        XKSprite* shadow = m_sceneJson->getSubSprite(shadowName(i));
        if (!shadow) {
            shellLog("P031::initWithStatus", "no room shadow " + shadowName(i));
            continue;
        }
        shadow->setOnClick([this](eng::Node* node, XKTouchEvent* event) { onGameClick(node, event); });
        shadow->noClickMoveEffect();
        // A lit room is one whose shadow is hidden, yet the shadow remains the tap target, so it
        // must take touches while invisible.
        shadow->setInvisibleTouchAble(true);
        // The tag carries the room number to onGameClick.
        shadow->setTag(i);
    }
    initOutdoorIcon(kRoomSnowfield);
    initOutdoorIcon(kRoomSkiSlope);

    // With a stored 2, kRoomLobby and kRoomPemmy are lit here and the tip goes to kRoomPemmy, the
    // room of step 1. With 0 the house starts dark, and lightUp lights the lobby once the
    // transition has ended.
    const int lit = store()->getInt("lightUp", 0);
    for (RoomType room : roomsLitAtSetUp(lit))
        showRoomLit(room);
    // The room lit last keeps its tip at set-up; with all seven lit there is none.
    if (lit >= 1 && lit <= kLastHintStep) showRoomTip(roomsOfLightUpStep(lit - 1).front());

    initTree();
    initSnowfall();
}

// Used for rooms lit on earlier visits: the shadow goes at once and the guest does not fade in,
// whereas lightUp animates both.
void P031::showRoomLit(RoomType room) {
    if (eng::Node* shadow = m_sceneJson->getSubNode(shadowName(room))) shadow->setVisible(false);
    createModel(room, false);
}

// Opening an outdoor place takes two stages: a tap makes onIconClick play the action animation,
// and the completion listener set here changes the scene when that animation ends.
void P031::initOutdoorIcon(int room) {
    XKSkeletonAnimation* icon = m_sceneJson->getSubSkeleton(shadowName(room));
    if (!icon) {
        shellLog("P031::initOutdoorIcon", "no outdoor icon " + shadowName(room));
        return;
    }
    icon->playAnimation("aniIdle", true, 0);
    icon->setOnTouchAble(
        [icon](eng::Node*, XKTouchEvent* event) { return PemmyUtils::isClickInSkeleton(icon, "box", event); });
    icon->setOnClick([this](eng::Node* node, XKTouchEvent* event) { onIconClick(node, event); });
    icon->noClickMoveEffect();
    icon->setTag(room);
    icon->completeListener = [icon](int, int) {
        // The listener serves every animation of the icon, so the idle one must be filtered out or
        // the game would open without a tap.
        if (icon->getAnimationName(0) != "aniAction") return;
        Common::sound.play("Main:entergame");
        Loading::gotoScene(gameOfRoom(icon->getTag()), nullptr);
    };
}

void P031::initTree() {
    XKSkeletonAnimation* tree = m_sceneJson->getSubSkeleton("tree");
    if (!tree) return;
    tree->noClickMoveEffect();
    tree->setOnClick([tree](eng::Node*, XKTouchEvent* event) {
        if (!XKUtils::canClick("tree", 1000) || !PemmyUtils::isClickInSkeleton(tree, "box", event)) return;
        Common::sound.play("Main:snowflower");
        tree->playAnimation("aniAction", false, 0);
    });
}

void P031::initSnowfall() {
    XKSkeletonAnimation* snowfall = m_sceneJson->getSubSkeleton("snowfall");
    if (!snowfall) return;
    snowfall->playAnimation("aniIdle1a", false, 0);
    // The tag remembers which variant is playing, so that onSnowfallComplete can name its second
    // half.
    snowfall->setTag(1);
    snowfall->completeListener = [this, snowfall](int, int) { onSnowfallComplete(snowfall); };
}

// Each variant is a pair of animations: the end of "aniIdle1a" starts "aniIdle1b", and the end of
// that starts a random pause of 5 to 8 seconds before the "a" half of a newly drawn variant.
void P031::onSnowfallComplete(eng::Node* node) {
    auto* snowfall = static_cast<XKSkeletonAnimation*>(node);
    const std::string last = snowfall->getAnimationName(0);
    // The empty test comes first because back() on an empty string is undefined.
    if (!last.empty() && last.back() == 'a') {
        snowfall->playAnimation(XKUtils::stringAddInt("aniIdle", snowfall->getTag(), 1) + "b", false, 0);
        return;
    }
    runAction(eng::Sequence::create(XKActionDelayTimeRandom::create(5, 8), eng::CallFunction::create([snowfall] {
                                        const int k = XKUtils::randomInt(5) + 1;
                                        snowfall->playAnimation(XKUtils::stringAddInt("aniIdle", k, 1) + "a", false, 0);
                                        // The tag must change along with the "a" half, or the old
                                        // variant's "b" half would follow it.
                                        snowfall->setTag(k);
                                    })));
}

void P031::createModel(RoomType room, bool fadeIn) { RoomGuests::place(m_sceneJson, room, fadeIn); }

// ---- 4. rooms, tips and taps --------------------------------------------------------------------------

void P031::showRoomTip(RoomType room) {
    // A room already entered from the map needs no hint.
    if (store()->getBool(playedKey(room), false)) return;
    if (eng::Node* shadow = m_sceneJson->getSubNode(shadowName(room)))
        PemmyUtils::playParticle(shadow, "particles/mainhint.plist", eng::Vec2());
}

void P031::onGameClick(eng::Node* node, XKTouchEvent* event) {
    auto* shadow = dynamic_cast<XKSprite*>(node);
    if (!shadow) return;
    if (!XKUtils::canClick("gameClick", 500) || !PemmyUtils::isClickSpriteHaveColor(shadow, event)) return;
    const int room = shadow->getTag();
    // A visible shadow is a dark room.
    if (shadow->isVisible() && room != kRoomSnowfield && room != kRoomSkiSlope) return;

    // The guest is stored before the scene change is requested, so it is already set when the
    // room's game starts.
    GameManager::getInstance()->setCurrentModelNo(chooseGuest(static_cast<RoomType>(room)));
    Common::sound.play("Main:entergame");
    store()->setBool(playedKey(room), true);
    Loading::gotoScene(gameOfRoom(room), nullptr);
}

void P031::onIconClick(eng::Node* node, XKTouchEvent*) {
    auto* icon = dynamic_cast<XKSkeletonAnimation*>(node);
    if (!icon || !XKUtils::canClick("iconClick", 500)) return;
    // This only starts the animation; the scene changes in the listener from initOutdoorIcon.
    icon->playAnimation("aniAction", false, 0);
    // Nothing else on the map answers while the place opens.
    m_sceneJson->setEnabled(false, true);
}

// ---- 5. the light-up step and the end of the entry ----------------------------------------------------------

void P031::lightUp() {
    const int n = store()->getInt("lightUp", 0);
    // The flag defaults to true, so a first visit lights step 0. It is cleared below, and later
    // visits light nothing new until it is set again.
    if (!store()->getBool("lightUpNext", true)) return;
    const std::vector<RoomType> rooms = roomsOfLightUpStep(n);
    for (RoomType room : rooms) {
        if (XKSprite* shadow = m_sceneJson->getSubSprite(shadowName(room)))
            m_sceneJson->playAnimation(kLightUpAnimation, false, false, shadow, {});
        createModel(room, true);
        // The last step lights three rooms at once and points at none of them.
        if (rooms.size() == 1) showRoomTip(room);
    }
    // The progress is stored without waiting for the animations, so leaving early still finds the
    // rooms lit next time. The count also rises when a step had no rooms; from 5 up
    // roomsLitAtSetUp gives the same seven.
    store()->setInt("lightUp", n + 1);
    store()->setBool("lightUpNext", false);
}

void P031::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    lightUp();
    // This reads the count after lightUp may have raised it, so on a first visit it sees 1, not 0.
    if (store()->getInt("lightUp", 0) <= kLastHintStep) Common::sound.play("Pemmy:hint");
    playHeartFlyAni();
    showAchieveDialog();
    GameManager* manager = GameManager::getInstance();
    if (!manager->isShownCardIcon() && manager->canShowCardIcon())
        runActionDelay(kCardRevealDelay, [this] { showCardButtonAni(); });
}

// Keeps the HUD out of the snapshot. onSnapshotAfter must follow, or the HUD stays hidden.
void P031::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    if (m_hudJson) m_hudJson->setVisible(false);
}

void P031::onSnapshotAfter() {
    PBase::onSnapshotAfter();
    if (m_hudJson) m_hudJson->setVisible(true);
}
