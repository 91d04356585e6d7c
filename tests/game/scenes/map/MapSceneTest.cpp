// The house map from the demo pack, headless on the virtual clock, played with real touches: the
// light-up road from a game's end through the reward popup back to the map, the rooms shown lit
// at set-up, the heart road, the taps of lit, dark and outdoor rooms, and where the HUD and the
// popup menu lead.
#include "MapFixture.h"

#include "engine/base/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/text/Label.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/ZPModalDialog.h"
#include "framework/services/ZPPopupMenu.h"
#include "framework/services/ZPSnapshotLayer.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/P034.h"
#include "game/scene_base/Pemmy.h"
#include "game/scene_base/Vampire.h"
#include "game/scenes/map_cards_title/HallModel.h"
#include "game/scenes/map_cards_title/HeartFlight.h"

#include <algorithm>
#include <set>

using eng::Vec2;
using mapfixture::centreOf;
using mapfixture::findBelow;
using mapfixture::store;

namespace {

bool isGuest(eng::Node* node) {
    return dynamic_cast<HallModel*>(node) || dynamic_cast<Pemmy*>(node) || dynamic_cast<Vampire*>(node);
}

class HouseMap : public MapFixture {
  protected:
    // The guests standing on a room's places.
    std::vector<eng::Node*> guestsOf(P031* map, int room) {
        std::vector<eng::Node*> out;
        for (int i = 1; i <= 3; ++i) {
            eng::Node* place = layoutNode(map, XKUtils::stringAddInt("npc_", room, 2) + std::to_string(i));
            if (!place || !place->getParent()) continue;
            for (eng::Node* child : place->getParent()->getChildren())
                if (isGuest(child) && child->getPosition() == place->getPosition()) out.push_back(child);
        }
        return out;
    }
    size_t listedGuests(int room) {
        const auto& rooms = GameManager::getInstance()->getGameModels();
        auto it = rooms.find(room);
        return it == rooms.end() ? 0 : it->second.size();
    }
    // A game played to its end: finishGame, then the reward popup's OK tapped once it has popped in.
    void finishThroughThePopup(GameNumber game, int hearts) {
        PLoader* loader = PLoader::getLoader(game);
        ASSERT_NE(loader, nullptr);
        auto* scene = dynamic_cast<PBase*>(loader->getCreateSceneSelector()(nullptr));
        ASSERT_NE(scene, nullptr);
        eng::Director::getInstance()->getRunningScene()->addChild(scene);
        step(1);
        scene->finishGame(hearts, 1);
        stepSeconds(2.0f + 3.5f);
        P034* popup = findBelow<P034>(scene);
        ASSERT_NE(popup, nullptr);
        testtouch::tap(centreOf(popup->getFinishJson()->getSubNode("ok")));
        EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), hearts) << "the OK button took no tap";
    }
    P031* mapAfterTheChange() {
        if (!until([] { return dynamic_cast<P031*>(mapfixture::runningGame()) != nullptr; })) return nullptr;
        step(1);
        return dynamic_cast<P031*>(mapfixture::runningGame());
    }
    void leaveTheMap() {
        untilNoChange();
        eng::Director::getInstance()->getRunningScene()->removeAllChildren();
        step(1);
    }
    // A real tap in the middle of a room's shadow, past the map's debounce.
    void tapRoom(P031* map, int room) {
        eng::clock::advanceMs(600);
        testtouch::tap(centreOf(layoutNode(map, shadow(room))));
    }
};

} // namespace

TEST_F(HouseMap, BuildsFromTheDemoPackWithEveryNodeItLooksUp) {
    P031* map = mapOnStage();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getGameNumber(), kP031Main);
    EXPECT_EQ(map->getGameName(), "P031Main");
    for (int room = 1; room <= 7; ++room) {
        auto* sprite = dynamic_cast<XKSprite*>(layoutNode(map, shadow(room)));
        ASSERT_NE(sprite, nullptr) << room;
        EXPECT_EQ(sprite->getTag(), room);
        EXPECT_TRUE(sprite->isInvisibleTouchAble());
        for (int i = 1; i <= 3; ++i)
            EXPECT_NE(layoutNode(map, XKUtils::stringAddInt("npc_", room, 2) + std::to_string(i)), nullptr);
    }
    for (const char* name : {"shadow_08", "shadow_09", "tree", "snowfall"})
        EXPECT_NE(dynamic_cast<XKSkeletonAnimation*>(layoutNode(map, name)), nullptr) << name;
    for (const char* name : {"deng01", "deng02", "deng03", "polarLightNode", "yancongxue"})
        EXPECT_NE(layoutNode(map, name), nullptr) << name;
    EXPECT_GT(map->getSceneJson()->getAnimationDuration("lightup"), 0.0f);
    // Not on this channel.
    EXPECT_FALSE(layoutNode(map, "HealthNotice")->isVisible());
    // The frame of the map: its popup menu and no back button; the HUD in the top UI layer.
    EXPECT_NE(map->getPopupMenu(), nullptr);
    EXPECT_EQ(map->getBackButton(), nullptr);
    ASSERT_NE(map->getHudJson(), nullptr);
    EXPECT_EQ(map->getHudJson()->getParent(), map->getTopUILayer());
    EXPECT_EQ(map->getHudJson()->getLocalZOrder(), P031::kHudZOrder);
    for (const char* name : {"num", "heart", "achieve", "new", "card", "newCard", "read"})
        EXPECT_NE(map->getHudJson()->getSubNode(name), nullptr) << name;
    // The lamps swing; the snow is falling from the first frame.
    EXPECT_NE(layoutNode(map, "deng01")->getNumberOfRunningActions(), 0u);
}

TEST_F(HouseMap, SetUpShowsTheRoomsLitSoFar) {
    struct Row {
        int lightUp;
        std::set<int> lit;
    };
    const std::set<int> all{1, 2, 3, 4, 5, 6, 7};
    for (const Row& row : {Row{0, {}}, Row{1, {1}}, Row{2, {1, 4}}, Row{3, {1, 4, 7}}, Row{4, {1, 2, 4, 7}},
                           Row{5, all}, Row{9, all}, Row{-1, all}}) {
        SCOPED_TRACE(row.lightUp);
        store()->setInt("lightUp", row.lightUp);
        store()->setBool("lightUpNext", false);
        P031* map = mapOnStage();
        ASSERT_NE(map, nullptr);
        for (int room = 1; room <= 7; ++room) {
            const bool lit = row.lit.count(room) != 0;
            EXPECT_EQ(layoutNode(map, shadow(room))->isVisible(), !lit) << room;
            EXPECT_EQ(guestsOf(map, room).size(), lit ? listedGuests(room) : 0u) << room;
            for (eng::Node* guest : guestsOf(map, room))
                EXPECT_TRUE(guest->isVisible()); // no fading at set-up
        }
        // Nothing was due: nothing changes.
        EXPECT_EQ(store()->getInt("lightUp", -99), row.lightUp);
        leaveTheMap();
    }
}

TEST_F(HouseMap, LightUpRoadFromAGameEndThroughTheRewardPopup) {
    struct Row {
        int before;
        GameNumber finished; // kGameNone: the very first visit
        std::vector<int> lit;
        int after;
    };
    for (const Row& row : {Row{0, kGameNone, {1}, 1}, Row{1, kP001Lobby, {4}, 2}, Row{2, kP004Sock, {7}, 3},
                           Row{3, kP007Firework, {2}, 4}, Row{4, kP002Fire, {6, 5, 3}, 5}, Row{5, kP006Change, {}, 6},
                           Row{2, kP007Attic, {}, 2}, Row{6, kP006Dadroom, {}, 6}}) {
        SCOPED_TRACE(std::to_string(row.before) + " after game " + std::to_string(static_cast<int>(row.finished)));
        GameManager::destroy();
        store()->setInt("lightUp", row.before);
        store()->setBool("lightUpNext", row.finished == kGameNone);
        const std::set<int> litBefore = [&] {
            std::vector<RoomType> rooms = P031::roomsLitAtSetUp(row.before);
            return std::set<int>(rooms.begin(), rooms.end());
        }();

        P031* map = nullptr;
        if (row.finished == kGameNone) {
            map = enterMapThroughLoading();
        } else {
            finishThroughThePopup(row.finished, 2);
            map = mapAfterTheChange();
        }
        ASSERT_NE(map, nullptr);
        for (int room : row.lit) {
            eng::Node* s = layoutNode(map, shadow(room));
            EXPECT_NE(s->getActionByTag(XKLayerJson::kTimelineActionTag), nullptr) << "no lightup on " << room;
            EXPECT_EQ(guestsOf(map, room).size(), listedGuests(room)) << room;
            for (eng::Node* guest : guestsOf(map, room))
                EXPECT_FALSE(guest->isVisible()) << room;
        }
        EXPECT_EQ(store()->getInt("lightUp", -99), row.after);
        EXPECT_FALSE(store()->getBool("lightUpNext", true));
        EXPECT_EQ(Common::sound.conParams.count("Pemmy:hint"), row.after <= 4 ? 1u : 0u);

        stepSeconds(1.1f);
        for (int room = 1; room <= 7; ++room) {
            const bool lit = litBefore.count(room) || std::count(row.lit.begin(), row.lit.end(), room);
            EXPECT_EQ(layoutNode(map, shadow(room))->isVisible(), !lit) << room;
            for (eng::Node* guest : guestsOf(map, room)) {
                EXPECT_TRUE(guest->isVisible()) << room;
                EXPECT_EQ(guest->getOpacity(), 255) << room;
            }
        }
        // The newly lit room is entered on the same visit.
        if (row.lit.size() == 1) {
            tapRoom(map, row.lit.front());
            EXPECT_EQ(enteredGame(), P031::gameOfRoom(row.lit.front()));
        }
        leaveTheMap();
    }
}

TEST_F(HouseMap, HeartRoadFliesThePendingHeartsFromTheLastRoomIntoTheCounter) {
    store()->setInt("lightUp", 5);
    store()->setBool("lightUpNext", false);
    GameManager::getInstance()->setHeartNum(97);
    finishThroughThePopup(kP005Dining, 3);
    P031* map = mapAfterTheChange();
    ASSERT_NE(map, nullptr);
    // Stored at once, capped; nothing pending any more.
    EXPECT_EQ(GameManager::getInstance()->getHeartNum(), 99);
    EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), 0);

    eng::Label* counter = map->getHudJson()->getSubLabel("num");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->getString(), "97");
    std::vector<XKSprite*> hearts;
    for (eng::Node* child : map->getTopUILayer()->getChildren())
        if (auto* s = dynamic_cast<XKSprite*>(child); s && s->getSpriteFileName() == HeartFlight::kHeartImage)
            hearts.push_back(s);
    ASSERT_EQ(hearts.size(), 3u);
    const Vec2 room = map->getTopUILayer()->convertToNodeSpace(centreOf(layoutNode(map, "shadow_05")));
    std::set<int> zs;
    for (XKSprite* heart : hearts) {
        EXPECT_NEAR(heart->getPositionY(), room.y, 1.0f);
        EXPECT_LT(std::abs(heart->getPositionX() - room.x), 25.0f);
        zs.insert(heart->getLocalZOrder());
    }
    EXPECT_EQ(zs, (std::set<int>{1003, 1004, 1005}));

    // The counter counts up by one with each arriving heart: at 0.8, 1.1 and 1.4 s.
    std::vector<std::string> shown;
    for (int frame = 0; frame < 120; ++frame) {
        step(1);
        if (shown.empty() || shown.back() != counter->getString()) shown.push_back(counter->getString());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"97", "98", "99", "100"}));
    EXPECT_EQ(GameManager::getInstance()->getHeartNum(), 99);
    leaveTheMap();

    // The next visit shows what the store holds, and nothing flies.
    map = enterMapThroughLoading();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getHudJson()->getSubLabel("num")->getString(), "99");
    EXPECT_EQ(findBelow<XKSprite>(map->getTopUILayer()) == nullptr ||
                  findBelow<XKSprite>(map->getTopUILayer())->getSpriteFileName() != HeartFlight::kHeartImage,
              true);
}

TEST_F(HouseMap, ALitRoomEntersItsGameWithItsGuestAndADarkRoomDoesNothing) {
    store()->setInt("lightUp", 5);
    store()->setBool("lightUpNext", false);
    for (int room = 1; room <= 7; ++room) {
        SCOPED_TRACE(room);
        P031* map = mapOnStage();
        ASSERT_NE(map, nullptr);
        const auto& models = GameManager::getInstance()->getGameModels();
        auto listed = models.find(room);
        GameManager::getInstance()->setCurrentModelNo(99);
        tapRoom(map, room);
        const int guest = GameManager::getInstance()->getCurrentModelNo();
        if (listed != models.end() && !listed->second.empty()) {
            EXPECT_EQ(guest, listed->second.front());
        } else if (room == 3) {
            EXPECT_TRUE(guest == 2 || guest == 4 || guest == 1 || guest == 6) << guest;
        } else if (room == 7) {
            EXPECT_TRUE(guest == 0 || guest == 7 || guest == 3 || guest == 5) << guest;
        } else {
            EXPECT_EQ(guest, -1);
        }
        EXPECT_TRUE(store()->getBool("isGame" + std::to_string(room) + "Played", false));
        EXPECT_EQ(Common::sound.conParams.count("Main:entergame"), 1u);
        EXPECT_EQ(enteredGame(), P031::gameOfRoom(room));
        leaveTheMap();
        Common::sound.unloadAll();
    }

    // Only the lobby lit: the hall is dark, a tap there does nothing at all.
    store()->setInt("lightUp", 1);
    store()->setBool("isGame2Played", false);
    store()->setBool("isGame1Played", false);
    P031* map = mapOnStage();
    ASSERT_NE(map, nullptr);
    tapRoom(map, 2);
    EXPECT_FALSE(Loading::isChangeRunning());
    EXPECT_EQ(Common::sound.conParams.count("Main:entergame"), 0u);
    EXPECT_FALSE(store()->getBool("isGame2Played", false));
    // The room tip stays on the lobby until it has been entered once.
    EXPECT_NE(findBelow<eng::ParticleSystem>(layoutNode(map, "shadow_01")->getParent()), nullptr);
}

TEST_F(HouseMap, OutdoorPlacesOpenAfterTheirAnimationAndOneChangeWinsOverAHudTap) {
    struct Case {
        int room;
        GameNumber game;
    };
    for (const Case& c : {Case{8, kP008Snowfight}, Case{9, kP009Ski}}) {
        SCOPED_TRACE(c.room);
        P031* map = mapOnStage();
        ASSERT_NE(map, nullptr);
        auto* icon = dynamic_cast<XKSkeletonAnimation*>(layoutNode(map, shadow(c.room)));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getPlayingAnimationName(0), "aniIdle");
        // Below the slot "box": no touch.
        eng::clock::advanceMs(600);
        testtouch::tap(icon->convertToWorldSpace(Vec2(0, -5)));
        EXPECT_EQ(icon->getPlayingAnimationName(0), "aniIdle");
        testtouch::tap(icon->convertToWorldSpace(Vec2(0, 60)));
        EXPECT_EQ(icon->getPlayingAnimationName(0), "aniAction");
        EXPECT_FALSE(map->getSceneJson()->isEnabled());
        // A second tap of the place starts nothing more; no game is chosen for outdoor places.
        testtouch::tap(icon->convertToWorldSpace(Vec2(0, 60)));
        EXPECT_FALSE(Loading::isChangeRunning());
        EXPECT_FALSE(store()->getBool("isGame" + std::to_string(c.room) + "Played", false));
        stepSeconds(0.7f); // the end of "aniAction"
        EXPECT_EQ(enteredGame(), c.game);
        leaveTheMap();
    }

    // The HUD still answers while the yard opens: the first change goes ahead, the yard's is ignored.
    P031* map = mapOnStage();
    ASSERT_NE(map, nullptr);
    auto* yard = dynamic_cast<XKSkeletonAnimation*>(layoutNode(map, "shadow_08"));
    eng::clock::advanceMs(600);
    mapfixture::made().clear();
    testtouch::tap(yard->convertToWorldSpace(Vec2(0, 60)));
    testtouch::tap(centreOf(map->getHudJson()->getSubNode("achieve")));
    ASSERT_TRUE(Loading::isChangeRunning());
    eng::LogCapture log;
    stepSeconds(1.0f);
    EXPECT_TRUE(log.contains("the change to 16 is ignored"));
    EXPECT_EQ(enteredGame(), kP033Achieve);
    EXPECT_EQ(mapfixture::made()[16], 0);
}

TEST_F(HouseMap, HudButtonsLeadToTheDeskAndTheCardsAndTheMenuWorksFromTheMap) {
    store()->setBool("isShownCardIcon", true);
    P031* map = mapOnStage();
    ASSERT_NE(map, nullptr);
    XKLayerJson* hud = map->getHudJson();
    EXPECT_FALSE(hud->getSubNode("newCard")->isVisible());
    EXPECT_FALSE(hud->getSubNode("new")->isVisible());
    ASSERT_TRUE(hud->getSubNode("card")->isVisible());
    testtouch::tap(centreOf(hud->getSubNode("card")));
    EXPECT_EQ(Common::sound.conParams.count("Common:button"), 1u);
    EXPECT_EQ(enteredGame(), kP032Card);
    leaveTheMap();

    map = mapOnStage();
    testtouch::tap(centreOf(map->getHudJson()->getSubNode("achieve")));
    EXPECT_EQ(enteredGame(), kP033Achieve);
    leaveTheMap();

    // The popup menu: open it, then music, camera, info and home.
    map = mapOnStage();
    ZPPopupMenu* menu = map->getPopupMenu();
    ASSERT_NE(menu, nullptr);
    auto openMenu = [&] {
        if (!menu->isOpened()) testtouch::tap(centreOf(menu->getMainButton()));
        stepSeconds(0.6f);
        ASSERT_TRUE(menu->isOpened());
    };
    openMenu();
    const bool mutedBefore = XKUtils::getIsBGMusicMute();
    testtouch::tap(centreOf(menu->getButtonByTag(PBase::kTagMusic)));
    stepSeconds(0.6f);
    EXPECT_NE(XKUtils::getIsBGMusicMute(), mutedBefore);
    openMenu();
    testtouch::tap(centreOf(menu->getButtonByTag(PBase::kTagCamera)));
    step(2);
    EXPECT_TRUE(map->getSnapshotLayer()->isVisible());
    EXPECT_TRUE(map->getHudJson()->isVisible());
    // The HUD is kept off the picture: hidden by the hook before it, shown by the one after.
    map->onSnapshotBefore();
    EXPECT_FALSE(map->getHudJson()->isVisible());
    EXPECT_FALSE(menu->isVisible());
    map->onSnapshotAfter();
    EXPECT_TRUE(map->getHudJson()->isVisible());
    stepSeconds(1.5f); // the camera flash, then the buttons
    testtouch::tap(centreOf(map->getSnapshotLayer()->getCloseButton()));
    stepSeconds(0.6f);
    EXPECT_FALSE(map->getSnapshotLayer()->isVisible());
    openMenu();
    testtouch::tap(centreOf(menu->getButtonByTag(PBase::kTagInfo)));
    stepSeconds(0.6f);
    auto* info = findBelow<ZPModalDialog>(eng::Director::getInstance()->getRunningScene());
    ASSERT_NE(info, nullptr);
    eng::RefPtr<ZPModalDialog> keepInfo(info);
    testtouch::tap(centreOf(findBelow<XKLayerJson>(info)->getSubNode("close")));
    stepSeconds(1.0f);
    EXPECT_FALSE(info->getParent() && info->isVisible());
    openMenu();
    testtouch::tap(centreOf(menu->getButtonByTag(PBase::kTagHome)));
    EXPECT_EQ(enteredGame(), kP041Home);
    if (XKUtils::getIsBGMusicMute() != mutedBefore) XKUtils::setIsBGMusicMute(mutedBefore);
}

TEST_F(HouseMap, LevelUpPopupComesOnceAndTheCardButtonIsRevealedTheFirstTimeItCanBeUsed) {
    // A level-up not yet seen, and enough hearts for the first card.
    GameManager* manager = GameManager::getInstance();
    manager->setNeedLevelUp(true);
    manager->setHeartNum(40);
    ASSERT_TRUE(manager->isShowLevelUpDialog());
    ASSERT_TRUE(manager->canShowCardIcon());
    P031* map = mapOnStage();
    ASSERT_NE(map, nullptr);
    XKLayerJson* hud = map->getHudJson();
    EXPECT_TRUE(hud->getSubNode("new")->isVisible());
    XKLayerJson* popup = map->getLevelUpPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getParent(), map);
    EXPECT_FALSE(manager->isShowLevelUpDialog());
    EXPECT_TRUE(manager->isLevelUp()); // the marker stays until the desk has been visited
    // The card button: hidden, then popped in 0.5 s after the entry, with its particles.
    eng::Node* card = hud->getSubNode("card");
    EXPECT_FALSE(card->isVisible());
    stepSeconds(0.55f);
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(manager->isShownCardIcon());
    stepSeconds(0.4f);
    EXPECT_NEAR(card->getScaleX(), XKBase::convertToXKBase(card)->getSavedScaleX(), 1e-3f);
    EXPECT_NE(card->getActionByTag(InteractiveAnimation::kTagTipShake), nullptr);
    // The popup's medal rises away after its animation.
    stepSeconds(1.2f + 0.5f + 1.6f);
    EXPECT_EQ(popup->getParent(), nullptr);
    leaveTheMap();

    // Next visit: no popup, the card button shown at once.
    map = mapOnStage();
    EXPECT_EQ(map->getLevelUpPopup(), nullptr);
    EXPECT_TRUE(map->getHudJson()->getSubNode("card")->isVisible());
    leaveTheMap();

    // The popup's medal leads to the desk.
    manager->setNeedShowLevelUpDialog(true);
    map = mapOnStage();
    ASSERT_NE(map->getLevelUpPopup(), nullptr);
    eng::Node* medal = map->getLevelUpPopup()->getSubNode("achieve");
    testtouch::tap(medal->convertToWorldSpace(Vec2(0, 150)));
    EXPECT_EQ(enteredGame(), kP033Achieve);
}

TEST_F(HouseMap, LitRoomsShowTheirColoursAndDarkRoomsAreShaded) {
    store()->setInt("lightUp", 1);
    store()->setBool("lightUpNext", false);
    P031* map = mapOnStage();
    ASSERT_NE(map, nullptr);
    eng::Director::getInstance()->setRenderer(&eng::Renderer::instance());
    step(1);
    // Points of the room pictures away from their names and guests; a snowflake may cover one.
    auto mostly = [](const std::vector<Vec2>& points, const std::function<bool(const eng::Rgba8&)>& test) {
        int hits = 0;
        for (const Vec2& p : points)
            hits += test(GLFixture::readPixel(int(p.x), int(p.y))) ? 1 : 0;
        return hits >= 2;
    };
    const std::vector<Vec2> lobby{{400, 250}, {960, 250}, {420, 150}};
    const std::vector<Vec2> hall{{395, 395}, {560, 395}, {395, 290}};
    EXPECT_TRUE(mostly(lobby, [](const eng::Rgba8& c) { return colorNear(c, eng::Rgba8(0xe0, 0x70, 0x40, 255), 6); }))
        << GLFixture::readPixel(400, 250);
    EXPECT_TRUE(mostly(hall, [](const eng::Rgba8& c) { return c.r < 80 && c.g < 80 && c.b < 80; }))
        << GLFixture::readPixel(395, 395);
    eng::Director::getInstance()->setRenderer(nullptr);
}

// Every guest is drawn where it stands on its place, also the guests walking right (mirrored): the
// pixel in the middle of its body changes when it is hidden. The dad's room is remembered with the
// dad, the heroine and a guest, so each kind of character is looked at.
TEST_F(HouseMap, EveryGuestIsDrawnOnItsPlace) {
    store()->setInt("lightUp", 5);
    store()->setBool("lightUpNext", false);
    store()->setInt("lastFinishGameNo", 6);
    store()->setString("lastModelNo", "4,7,1");
    P031* map = mapOnStage();
    ASSERT_NE(map, nullptr);
    eng::Node* root = eng::Director::getInstance()->getRunningScene();
    std::set<std::string> kinds;
    for (int room = 1; room <= 7; ++room) {
        for (eng::Node* guest : guestsOf(map, room)) {
            const std::string kind = dynamic_cast<Pemmy*>(guest)     ? "heroine"
                                     : dynamic_cast<Vampire*>(guest) ? "dad"
                                                                     : "guest";
            SCOPED_TRACE("room " + std::to_string(room) + ", " + kind + " " + std::to_string(guest->getTag()));
            if (auto* walker = dynamic_cast<HallModel*>(guest)) {
                walker->setPosition(walker->getSavedPosition() - Vec2(1, 0));
                walker->playAniForDraw(0);
                ASSERT_LT(walker->getScaleX(), 0);
            }
            step(1);
            const Vec2 probe = guest->getParent()->convertToWorldSpace(guest->getPosition()) + Vec2(0, 80);
            const eng::Rgba8 with = GLFixture::drawnPixel(root, probe);
            guest->setVisible(false);
            const eng::Rgba8 without = GLFixture::drawnPixel(root, probe);
            guest->setVisible(true);
            EXPECT_FALSE(colorNear(with, without, 8)) << with << " at " << probe.x << ", " << probe.y;
            kinds.insert(kind);
        }
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"heroine", "dad", "guest"}));
}

TEST_F(HouseMap, TreeSnowfallAndLampsPlayTheirDecoration) {
    P031* map = mapOnStage();
    ASSERT_NE(map, nullptr);
    // The lamps start from their own angles and swing.
    EXPECT_NEAR(layoutNode(map, "deng01")->getRotation(), 40.0f, 1.5f);
    EXPECT_NEAR(layoutNode(map, "deng02")->getRotation(), 30.0f, 1.5f);
    EXPECT_NEAR(layoutNode(map, "deng03")->getRotation(), -30.0f, 1.5f);
    stepSeconds(3.0f);
    EXPECT_NEAR(layoutNode(map, "deng01")->getRotation(), -40.0f, 1.5f);

    // The tree shakes once per second at most, and only inside its slot "box".
    auto* tree = dynamic_cast<XKSkeletonAnimation*>(layoutNode(map, "tree"));
    ASSERT_NE(tree, nullptr);
    testtouch::tap(tree->convertToWorldSpace(Vec2(0, 100)));
    EXPECT_EQ(tree->getPlayingAnimationName(0), "aniAction");
    const int shake = Common::sound.conParams["Main:snowflower"].effectId;
    EXPECT_GE(shake, 0);
    stepSeconds(0.3f);
    testtouch::tap(tree->convertToWorldSpace(Vec2(0, 100)));
    EXPECT_EQ(Common::sound.conParams["Main:snowflower"].effectId, shake);

    // The snowfall: an "a" part, its "b" part, then a pause of 5 to 8 s before a new pair.
    auto* snowfall = dynamic_cast<XKSkeletonAnimation*>(layoutNode(map, "snowfall"));
    ASSERT_NE(snowfall, nullptr);
    auto* fresh = dynamic_cast<XKSkeletonAnimation*>(mapOnStage()->getSceneJson()->getSubSkeleton("snowfall"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getPlayingAnimationName(0), "aniIdle1a");
    EXPECT_EQ(fresh->getTag(), 1);
    until([fresh] { return fresh->getAnimationName(0) == "aniIdle1b"; }, 120);
    EXPECT_EQ(fresh->getAnimationName(0), "aniIdle1b");
    stepSeconds(0.8f); // "b" is over: the pause runs
    int frames = 0;
    while (fresh->getAnimationName(0) == "aniIdle1b" && frames < 10 * 60) {
        step(1);
        ++frames;
    }
    EXPECT_GE(frames, 5 * 60 - 3);
    EXPECT_LE(frames, 8 * 60 + 3);
    const std::string next = fresh->getAnimationName(0);
    ASSERT_EQ(next.size(), 9u) << next;
    EXPECT_EQ(next.back(), 'a');
    EXPECT_EQ(next[7] - '0', fresh->getTag());
}
