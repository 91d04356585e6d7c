// The flight of the pending hearts into the HUD's counter, on the real engine, headless: what is
// stored at once, where and when the hearts pop in, fly and arrive, and the edge cases of none
// pending, a capped store and a game without a room on the map. The map is
// test/scenes/room_guests.json, whose "shadow_05" (the dining room) stands at (300, 200).
#include "game/scenes/map_cards_title/HeartFlight.h"

#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/shell/GameManager.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"

#include "engine/core/Director.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test gets its own map, top layer and counter. The scene graph holds the nodes, so the raw
// pointers here are plain views that the fixture never deletes.
class HeartFlightTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        // A skip leaves SetUp here, so map, top, hud and counter stay null. The test body is then
        // not run, but TearDown still is, which is why it touches none of them.
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
        map = XKLayerJson::create("test/scenes/room_guests.json");
        ASSERT_NE(map, nullptr);
        scene()->addChild(map);
        top = eng::Layer::create();
        scene()->addChild(top, 10);
        hud = eng::Node::create();
        // The offset makes the counter's own position differ from its place in the top layer: (60,
        // 100) plus (40, 600) gives (100, 700). The flying hearts are children of top, so their
        // target has to be in that space and not in the HUD's.
        hud->setPosition(40, 600);
        top->addChild(hud);
        counter = eng::Label::create();
        counter->setPosition(60, 100); // (100, 700) in the top layer
        counter->setString("7");
        hud->addChild(counter);
    }
    void TearDown() override {
        // Stored hearts, pending hearts and the last played game live in this singleton. Dropping
        // it here keeps one test's numbers out of the next.
        GameManager::destroy();
        AppFixture::TearDown();
    }
    // Looks only at direct children of top. The HUD is a plain node and so is not counted, and
    // neither is a sprite placed inside it. The pointers are good only until the hearts remove
    // themselves, so call this again after stepping time.
    std::vector<XKSprite*> hearts() const {
        std::vector<XKSprite*> found;
        for (eng::Node* child : top->getChildren()) {
            if (auto* heart = dynamic_cast<XKSprite*>(child)) found.push_back(heart);
        }
        return found;
    }
    XKLayerJson* map = nullptr;
    eng::Node* top = nullptr;
    eng::Node* hud = nullptr;
    eng::Label* counter = nullptr;
};

} // namespace

TEST_F(HeartFlightTest, ThreeHeartsFromTheDiningRoom) {
    GameManager* manager = GameManager::getInstance();
    manager->setHeartNum(10);
    manager->addHeartNumTemp(3);
    manager->setLastPlayedGame(kP005Dining);

    // The answer is the number of hearts launched. The last argument is the card to wobble, and it
    // may be null.
    EXPECT_EQ(HeartFlight::play(top, counter, map, nullptr), 3);
    EXPECT_EQ(manager->getHeartNum(), 13); // stored before any heart arrives
    EXPECT_EQ(manager->getTempHeartNum(), 0);

    std::vector<XKSprite*> flying = hearts();
    ASSERT_EQ(flying.size(), 3u);
    for (size_t i = 0; i < flying.size(); ++i) {
        bool found = false;
        // Hearts are matched by z order, so the order of the children doesn't matter. Heart 0 lies
        // uppermost at x 300, heart 1 one below it at 310, heart 2 at 320.
        for (XKSprite* heart : flying) {
            if (heart->getLocalZOrder() != HeartFlight::kTopZOrder - static_cast<int>(i)) continue;
            found = true;
            EXPECT_FLOAT_EQ(heart->getPositionX(), 300 + 10.0f * i);
            EXPECT_FLOAT_EQ(heart->getPositionY(), 200);
            EXPECT_FALSE(heart->isVisible());
        }
        EXPECT_TRUE(found) << i;
    }

    // Arrivals at 0.8, 1.1 and 1.4 s: the counter counts up from what it showed.
    struct Check {
        float at;
        const char* shown;
    };
    float now = 0;
    // Checks come in pairs, 0.05 s before and 0.07 s after each arrival. The label goes from 7 to
    // 10 while the store went from 10 to 13, so it is the label's own text that is counted up.
    for (Check c : {Check{0.75f, "7"}, Check{0.87f, "8"}, Check{1.05f, "8"}, Check{1.17f, "9"}, Check{1.35f, "9"},
                    Check{1.47f, "10"}}) {
        // The table holds times since the launch, while stepSeconds advances by a length, hence
        // the difference: 0.75 s first, then 0.12 s.
        stepSeconds(c.at - now);
        now = c.at;
        EXPECT_EQ(counter->getString(), c.shown) << c.at;
    }
    // This reaches 1.77 s, 0.37 s after the last arrival, by when the fade is over.
    stepSeconds(0.3f);
    EXPECT_TRUE(hearts().empty()); // each faded out and removed itself
    EXPECT_EQ(manager->getHeartNum(), 13);
}

TEST_F(HeartFlightTest, NothingPendingDoesNothing) {
    GameManager* manager = GameManager::getInstance();
    manager->setHeartNum(10);
    manager->addHeartNumTemp(0);
    EXPECT_EQ(HeartFlight::play(top, counter, map, nullptr), 0);
    // A pending count below zero launches nothing and takes nothing from the store, just like
    // zero.
    manager->addHeartNumTemp(-2);
    EXPECT_EQ(HeartFlight::play(top, counter, map, nullptr), 0);
    EXPECT_EQ(manager->getHeartNum(), 10);
    EXPECT_TRUE(hearts().empty());
    EXPECT_EQ(HeartFlight::play(nullptr, counter, map, nullptr), 0);
    EXPECT_EQ(HeartFlight::play(top, nullptr, map, nullptr), 0);
}

TEST_F(HeartFlightTest, ACappedStoreStillCountsEveryArrivingHeart) {
    GameManager* manager = GameManager::getInstance();
    manager->setHeartNum(98);
    manager->addHeartNumTemp(3);
    manager->setLastPlayedGame(kP005Dining);
    counter->setString("98");
    EXPECT_EQ(HeartFlight::play(top, counter, map, nullptr), 3);
    // 98 + 3 would be 101, but the store stops at 99. The label has no such cap and gains one for
    // each of the three arrivals.
    EXPECT_EQ(manager->getHeartNum(), 99);
    stepSeconds(2);
    EXPECT_EQ(counter->getString(), "101");
}

TEST_F(HeartFlightTest, AGameWithoutARoomStartsAtTheScreenCentre) {
    EXPECT_EQ(HeartFlight::shadowNodeName(kP032Card), nullptr);
    EXPECT_STREQ(HeartFlight::shadowNodeName(kP009Ski), "shadow_09");
    GameManager* manager = GameManager::getInstance();
    manager->addHeartNumTemp(1);
    manager->setLastPlayedGame(kP032Card);
    EXPECT_EQ(HeartFlight::play(top, counter, map, nullptr), 1);
    std::vector<XKSprite*> flying = hearts();
    ASSERT_EQ(flying.size(), 1u);
    eng::Director* director = eng::Director::getInstance();
    // The visible area need not begin at (0, 0), so its origin is added to half its size.
    eng::Vec2 centre = director->getVisibleOrigin() +
                       eng::Vec2(director->getVisibleSize().width / 2, director->getVisibleSize().height / 2);
    EXPECT_NEAR(flying[0]->getPositionX(), centre.x, 0.01f);
    EXPECT_NEAR(flying[0]->getPositionY(), centre.y, 0.01f);
    // A room missing from the map falls back the same way.
    manager->addHeartNumTemp(1);
    // This game does have a node name, "shadow_09", but the map holds no such node. No frame has
    // run since the first launch, so that heart is still in the layer and only the return value is
    // checked here.
    manager->setLastPlayedGame(kP009Ski);
    EXPECT_EQ(HeartFlight::play(top, counter, map, nullptr), 1);
}

TEST_F(HeartFlightTest, EveryRoomGameStartsAtItsRoomsNode) {
    struct Row {
        GameNumber game;
        const char* node;
    };
    // The last three rows have no node: the fire and firework games get none, although the hall
    // and the attic with the same numbers do.
    for (const Row& row :
         {Row{kP001Lobby, "shadow_01"}, Row{kP002Hall, "shadow_02"}, Row{kP003Kitchen, "shadow_03"},
          Row{kP004Pemmyroom, "shadow_04"}, Row{kP005Dining, "shadow_05"}, Row{kP006Dadroom, "shadow_06"},
          Row{kP007Attic, "shadow_07"}, Row{kP008Snowfight, "shadow_08"}, Row{kP009Ski, "shadow_09"},
          Row{kP002Fire, nullptr}, Row{kP007Firework, nullptr}, Row{kGameNone, nullptr}}) {
        SCOPED_TRACE(static_cast<int>(row.game));
        const char* name = HeartFlight::shadowNodeName(row.game);
        if (!row.node) {
            EXPECT_EQ(name, nullptr);
        } else {
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name, row.node);
        }
    }
}

// An arriving heart bursts at the counter; a card that can be bought starts wobbling when hearts are
// launched, not when none are pending.
TEST_F(HeartFlightTest, ArrivalsBurstAtTheCounterAndANewCardWobbles) {
    GameManager* manager = GameManager::getInstance();
    manager->setHeartNum(10);
    manager->setShownCardIcon(true);
    // The wobble depends on this condition, so it is made sure of first. With it true, the launch
    // of zero hearts below shows that the condition alone starts no wobble.
    ASSERT_TRUE(manager->canShowCardNew());
    XKSprite* card = XKSprite::create("game/hud/card.png", true);
    ASSERT_NE(card, nullptr);
    hud->addChild(card);
    manager->addHeartNumTemp(0);
    EXPECT_EQ(HeartFlight::play(top, counter, map, card), 0);
    EXPECT_EQ(card->getActionByTag(InteractiveAnimation::kTagTipShake), nullptr);

    manager->addHeartNumTemp(1);
    manager->setLastPlayedGame(kP005Dining);
    EXPECT_EQ(HeartFlight::play(top, counter, map, card), 1);
    // No frame has been stepped since the launch, so play itself starts the wobble, well before
    // the heart arrives.
    EXPECT_NE(card->getActionByTag(InteractiveAnimation::kTagTipShake), nullptr);
    // The burst is looked for among the counter's siblings, so both positions are in the HUD's
    // space and can be compared directly.
    auto burstAtCounter = [this] {
        for (eng::Node* child : hud->getChildren())
            if (dynamic_cast<eng::ParticleSystem*>(child) && child->getPosition() == counter->getPosition())
                return true;
        return false;
    };
    // A single heart arrives at 0.8 s. There is no burst yet at 0.75 s, and at 0.85 s both the
    // burst and the new count are there.
    stepSeconds(0.75f);
    EXPECT_FALSE(burstAtCounter());
    stepSeconds(0.1f);
    EXPECT_EQ(counter->getString(), "8");
    EXPECT_TRUE(burstAtCounter());
}
