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
#include "game/shell/ConfigLanguageSetting.h"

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
    javaside::untilTheAdHasClosed();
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
    // In the middle of the window, with its sound.
    EXPECT_EQ(popup->getPosition(), Vec2(map->getContentSize().width / 2, map->getContentSize().height / 2));
    stepSeconds(0.3f);
    EXPECT_FALSE(card->isVisible());
    stepSeconds(0.25f);
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(manager->isShownCardIcon());
    stepSeconds(0.4f);
    EXPECT_NEAR(card->getScaleX(), XKBase::convertToXKBase(card)->getSavedScaleX(), 1e-3f);
    EXPECT_NE(card->getActionByTag(InteractiveAnimation::kTagTipShake), nullptr);
    EXPECT_GT(roomtest::countBelow<eng::ParticleSystem>(card->getParent()), 0);
    EXPECT_EQ(Common::sound.conParams.count("Common:getgift"), 1u);
    // The popup's medal rises away after its animation.
    stepSeconds(1.2f + 0.5f + 1.6f);
    EXPECT_EQ(popup->getParent(), nullptr);
    leaveTheMap();

    // Next visit: no popup, the card button shown at once and not revealed again.
    map = mapOnStage();
    EXPECT_EQ(map->getLevelUpPopup(), nullptr);
    EXPECT_TRUE(map->getHudJson()->getSubNode("card")->isVisible());
    stepSeconds(1.5f);
    EXPECT_EQ(roomtest::countBelow<eng::ParticleSystem>(map->getHudJson()->getSubNode("card")->getParent()), 0);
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
    stepSeconds(3.0f);
    EXPECT_NEAR(layoutNode(map, "deng01")->getRotation(), 40.0f, 1.5f);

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
    // A dozen more pairs: each "a" part is one of 1 to 5, the tag names it, and its "b" part follows.
    for (int pair = 0; pair < 12; ++pair) {
        std::string a = fresh->getAnimationName(0);
        if (pair > 0) {
            until([&] { return fresh->getAnimationName(0).back() == 'a'; }, 10 * 60);
            a = fresh->getAnimationName(0);
        }
        ASSERT_EQ(a.size(), 9u) << a;
        ASSERT_EQ(a.back(), 'a');
        EXPECT_GE(a[7], '1') << a;
        EXPECT_LE(a[7], '5') << a;
        EXPECT_EQ(a[7] - '0', fresh->getTag());
        until([&] { return fresh->getAnimationName(0).back() == 'b'; }, 120);
        EXPECT_EQ(fresh->getAnimationName(0), a.substr(0, 8) + "b");
    }
}

// Each room's own game, and the guest drawn for a room whose list is empty: the kitchen from its
// four, the attic from its four, any other room none.
TEST_F(HouseMap, EachRoomEntersItsOwnGameAndARoomWithoutAListDrawsItsOwnGuests) {
    const int games[] = {0, 1, 2, 6, 7, 10, 11, 14, 16, 17};
    for (int room = 1; room <= 9; ++room)
        EXPECT_EQ(static_cast<int>(P031::gameOfRoom(room)), games[room]) << room;
    EXPECT_EQ(P031::gameOfRoom(0), kGameNone);
    EXPECT_EQ(P031::gameOfRoom(10), kGameNone);

    struct Row {
        int room;
        std::set<int> drawn;
    };
    for (const Row& row : {Row{3, {1, 2, 4, 6}}, Row{7, {0, 3, 5, 7}}, Row{1, {-1}}, Row{5, {-1}}}) {
        SCOPED_TRACE(row.room);
        // A remembered list that is empty: the room has an entry without guests.
        store()->setInt("lastFinishGameNo", row.room);
        store()->setString("lastModelNo", "");
        GameManager::getInstance()->createGameModel();
        ASSERT_EQ(listedGuests(row.room), 0u);
        std::set<int> drawn;
        for (int i = 0; i < 80; ++i)
            drawn.insert(P031::chooseGuest(static_cast<RoomType>(row.room)));
        EXPECT_EQ(drawn, row.drawn);
    }
}

// The hint particles stand on the lit room not yet entered: the one lit last at set-up, the one a
// light-up step has just lit; none with every room lit, none on a room entered once.
TEST_F(HouseMap, TheRoomTipStandsOnTheRoomLitLastUntilItIsEntered) {
    struct Row {
        int lightUp;
        bool due;
        int played; // a room already entered, 0 for none
        std::set<int> tips;
    };
    for (const Row& row : {Row{1, false, 0, {1}}, Row{3, false, 0, {7}}, Row{3, false, 7, {}}, Row{4, false, 0, {2}},
                           Row{5, false, 0, {}}, Row{9, false, 0, {}}, Row{1, true, 0, {1, 4}}, Row{1, true, 4, {1}},
                           Row{4, true, 0, {2}}}) {
        SCOPED_TRACE(std::to_string(row.lightUp) + (row.due ? " due" : "") + " played " + std::to_string(row.played));
        for (int room = 1; room <= 7; ++room)
            store()->setBool("isGame" + std::to_string(room) + "Played", room == row.played);
        store()->setInt("lightUp", row.lightUp);
        store()->setBool("lightUpNext", row.due);
        P031* map = mapOnStage();
        ASSERT_NE(map, nullptr);
        std::set<int> tips;
        for (int room = 1; room <= 7; ++room) {
            eng::Node* s = layoutNode(map, shadow(room));
            for (eng::Node* child : s->getParent()->getChildren())
                if (dynamic_cast<eng::ParticleSystem*>(child) && child->getPosition().distance(s->getPosition()) < 0.5f)
                    tips.insert(room);
        }
        EXPECT_EQ(tips, row.tips);
        leaveTheMap();
    }
}

// On a first start nothing is stored: the lobby lights up.
TEST_F(HouseMap, AFirstStartWithNothingStoredLightsTheLobby) {
    ASSERT_FALSE(store()->hasKey("lightUpNext"));
    P031* map = enterMapThroughLoading();
    ASSERT_NE(map, nullptr);
    EXPECT_NE(layoutNode(map, shadow(1))->getActionByTag(XKLayerJson::kTimelineActionTag), nullptr);
    EXPECT_EQ(store()->getInt("lightUp", -99), 1);
}

// A tap within 500 ms of the last room tap is ignored, also after a tap on a dark room; a tap on a
// clear pixel of a lit room's shadow falls through to nothing.
TEST_F(HouseMap, RoomTapsAreDebouncedAndAClearPixelEntersNothing) {
    store()->setInt("lightUp", 1);
    store()->setBool("lightUpNext", false);
    P031* map = mapOnStage();
    ASSERT_NE(map, nullptr);
    tapRoom(map, 2); // dark
    eng::clock::advanceMs(100);
    testtouch::tap(centreOf(layoutNode(map, shadow(1))));
    EXPECT_FALSE(Loading::isChangeRunning());
    EXPECT_FALSE(store()->getBool("isGame1Played", false));

    // The lobby's shadow as a disc: its corner is clear.
    auto* lobby = dynamic_cast<XKSprite*>(layoutNode(map, shadow(1)));
    ASSERT_NE(lobby, nullptr);
    lobby->loadSpriteTexture("game/hud/achieve.png", false, true);
    eng::clock::advanceMs(600);
    testtouch::tap(lobby->convertToWorldSpace(Vec2(3, 3)));
    EXPECT_FALSE(Loading::isChangeRunning());
    EXPECT_FALSE(store()->getBool("isGame1Played", false));
    tapRoom(map, 1);
    EXPECT_TRUE(store()->getBool("isGame1Played", false));
    EXPECT_EQ(enteredGame(), kP001Lobby);
}

// The map's weather from the first frame: polar light in its node, chimney smoke 40 above the
// chimney in front of the house, and two snows already falling over the whole width from above the
// window, kept when they end.
TEST_F(HouseMap, PolarLightChimneySmokeAndBothSnowsFromTheFirstFrame) {
    P031* map = mapOnStage();
    ASSERT_NE(map, nullptr);
    auto systemsIn = [](eng::Node* parent) {
        std::vector<eng::ParticleSystem*> out;
        for (eng::Node* child : parent->getChildren())
            if (auto* s = dynamic_cast<eng::ParticleSystem*>(child)) out.push_back(s);
        return out;
    };
    eng::Node* polar = layoutNode(map, "polarLightNode");
    ASSERT_EQ(systemsIn(polar).size(), 1u);
    EXPECT_EQ(systemsIn(polar)[0]->getPosition(), Vec2(0, 0));

    XKLayerJson* layout = map->getSceneJson();
    const Vec2 smokeAt = layoutNode(map, "yancongxue")->getPosition() + Vec2(0, 40);
    int smokes = 0;
    std::set<int> snowZ;
    for (eng::ParticleSystem* s : systemsIn(layout)) {
        if (s->getLocalZOrder() == P031::kChimneyZOrder && s->getPosition().distance(smokeAt) < 0.5f) ++smokes;
        if (s->getPosVar() != Vec2(1363, 50)) continue;
        snowZ.insert(s->getLocalZOrder());
        EXPECT_EQ(s->getPosition(), Vec2(1363.0f / 2, 768 + 200));
        EXPECT_FALSE(s->isAutoRemoveOnFinish());
        EXPECT_GT(s->getParticleCount(), s->getTotalParticles() / 2) << "not warmed up";
    }
    EXPECT_EQ(smokes, 1);
    EXPECT_EQ(snowZ, (std::set<int>{polar->getLocalZOrder() + 1, 9999}));
}

// The HUD in the top-left corner of the visible screen: its counter and buttons where the layout
// puts them, the beating heart, the "new" marker's pulse after 5 s and again after each 5 s pause,
// the new card's wobble that comes back after each 3 s pause, and the story button's link.
TEST_F(HouseMap, TheHudHangsInTheTopLeftCornerAndItsMarkersMove) {
    GameManager* manager = GameManager::getInstance();
    manager->setNeedLevelUp(true);
    manager->setNeedShowLevelUpDialog(false);
    manager->setHeartNum(10);
    store()->setBool("isShownCardIcon", true);
    ASSERT_TRUE(manager->canShowCardNew());
    // Chinese, where the story button shows on this store and channel.
    const int language = ConfigLanguageSetting::instance()->getCurLanguage();
    ConfigLanguageSetting::instance()->setCurLanguage(2);
    P031* map = mapOnStage();
    ConfigLanguageSetting::instance()->setCurLanguage(language);
    ASSERT_NE(map, nullptr);
    XKLayerJson* hud = map->getHudJson();
    // The layout is 120 high: its nodes' y from its top edge at the top of the window.
    EXPECT_NEAR(centreOf(hud->getSubNode("achieve")).x, 320, 1.0f);
    EXPECT_NEAR(centreOf(hud->getSubNode("achieve")).y, 768 - 60, 1.0f);
    EXPECT_NEAR(centreOf(hud->getSubNode("card")).x, 420, 1.0f);
    auto* heart = dynamic_cast<XKSkeletonAnimation*>(hud->getSubNode("heart"));
    ASSERT_NE(heart, nullptr);

    eng::Node* marker = hud->getSubNode("new");
    eng::Node* card = hud->getSubNode("card");
    const float markerScale = XKBase::convertToXKBase(marker)->getSavedScale();
    const float cardRotation = XKBase::convertToXKBase(card)->getSavedRotation();
    // Seconds at which the marker is grown and the card turned, over 12 s.
    std::vector<float> grown, turned;
    for (int frame = 1; frame <= 12 * 60; ++frame) {
        step(1);
        const float t = frame / 60.0f;
        if (marker->getScale() > markerScale * 1.02f) grown.push_back(t);
        if (std::abs(card->getRotation() - cardRotation) > 1.0f) turned.push_back(t);
        if (frame % 60 == 0) {
            EXPECT_EQ(heart->getPlayingAnimationName(0), "aniIdle") << t;
        }
    }
    ASSERT_FALSE(grown.empty());
    EXPECT_GT(grown.front(), 4.9f);
    EXPECT_LT(grown.front(), 5.4f);
    EXPECT_GT(grown.back(), 10.0f) << "the pulse comes back after its pause";
    ASSERT_FALSE(turned.empty());
    EXPECT_LT(turned.front(), 0.5f);
    bool again = false;
    for (size_t i = 1; i < turned.size(); ++i)
        again = again || turned[i] - turned[i - 1] > 2.5f;
    EXPECT_TRUE(again) << "the wobble comes back after its pause";

    // The story link, shown in Chinese on this store and channel.
    XKButton* read = hud->getSubButton("read");
    ASSERT_TRUE(read->isVisible());
    javaside::clearRecord();
    testtouch::tap(centreOf(read));
    bool opened = false;
    for (const javaside::Call& c : javaside::record())
        opened = opened || (c.action == 1 && c.argument.find("stories") != std::string::npos);
    EXPECT_TRUE(opened);
}
