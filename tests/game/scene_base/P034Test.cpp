// The reward popup: its show timeline with one to three heart drops, the heroine's kept outfit, and
// the OK button's road back to the house map (pending hearts, achievements and their level-up
// flags, the light-up step, the last played game), with layouts that lack pieces.
#include "game/scene_base/P034.h"

#include "framework/services/XKUtils.h"

#include "PopupFixture.h"
#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scene_base/Pemmy.h"
#include "game/scene_base/ZPModalDialogEx.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/tables/P033AchieveTemplate.h"
#include "skeleton/SkeletonRuntime.h"
#include "support/GLFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The house map's stand-in: counts its creations.
int g_houseMapsMade = 0;
// Returns a bare layer in place of the real scene. Reaching it proves the change of scene, and the
// counter also reveals a second change that a repeated tap might start.
eng::Node* makeHouseMap(void*) {
    ++g_houseMapsMade;
    return XKLayer::create();
}

class RewardPopup : public PopupFixture {
  protected:
    // The snow system beside the "snowNode" placeholder in the clip it falls in.
    static eng::ParticleSystem* snowOf(P034* popup) {
        eng::Node* snowNode = popup->getFinishJson()->getSubNode("snowNode");
        if (!snowNode || !snowNode->getParent()) return nullptr;
        for (eng::Node* child : snowNode->getParent()->getChildren())
            if (auto* p = dynamic_cast<eng::ParticleSystem*>(child)) return p;
        return nullptr;
    }
    void SetUp() override {
        PopupFixture::SetUp();
        // Made after static initialisation, so another test file's registration of 18 keeps its
        // place in the registry; the stand-in takes it only while this test runs.
        static PLoader s_houseMap(kP031Main, &makeHouseMap, nullptr);
        std::map<int, PLoader*>& registry = *PLoader::s_loaderMap;
        m_savedLoader = registry[kP031Main];
        registry[kP031Main] = &s_houseMap;
        g_houseMapsMade = 0;

        eng::SettingsStore* store = eng::SettingsStore::getInstance();
        for (const char* key : {"lightUp", "p001_achievment", "p002_achievment", "p004_achievment", "p006_achievment",
                                "p007_achievment", "clear01_achievment"})
            store->deleteKey(key);
        store->setBool("lightUpNext", false);
        store->setBool("needLevelUp", false);
        GameManager* progress = GameManager::getInstance();
        progress->addHeartNumTemp(0);
        progress->setLastPlayedGame(kGameNone);
    }
    void TearDown() override {
        (*PLoader::s_loaderMap)[kP031Main] = m_savedLoader;
        PopupFixture::TearDown();
    }

    // Returns null both when creation fails and when show refuses, so one assertion in the caller
    // covers the two cases.
    P034* openPopup(int hearts, int amount, GameNumber game) {
        P034* popup = P034::create(hearts, amount, game);
        if (popup && !popup->show(scene(), 1001)) return nullptr;
        return popup;
    }
    XKSkeletonAnimation* front(P034* popup) { return popup->getFinishJson()->getSubSkeleton("front"); }
    eng::Node* ok(P034* popup) { return popup->getFinishJson()->getSubNode("ok"); }

    // Steps until the loading screen has handed over to the house map (at most 5 s).
    bool reachedHouseMap() {
        framesUntil([] { return g_houseMapsMade > 0; }, 300);
        stepSeconds(1.0f); // the fade into it
        // The comparison is with exactly 1: the extra second stepped above gives a wrongly started
        // second change time to create another map, which then fails here.
        return g_houseMapsMade == 1;
    }

    PLoader* m_savedLoader = nullptr;
};

TEST_F(RewardPopup, OpensOverTheSceneAndDropsOneHeartPerHeartEarned) {
    const struct {
        int hearts;
        std::vector<std::pair<float, int>> drops; // seconds after the drops start, track / drop number
    } cases[] = {
        {0, {}},
        {1, {{0.5f, 2}}},
        {2, {{0.5f, 4}, {1.0f, 5}}},
        {3, {{0.5f, 1}, {1.0f, 2}, {1.5f, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hearts) + " hearts");
        Common::sound.unloadAll();
        P034* popup = openPopup(c.hearts, 1, kP004Pemmyroom);
        ASSERT_NE(popup, nullptr);
        ZPModalDialogEx* dialog = popup->getDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getParent(), scene());
        EXPECT_EQ(dialog->getLocalZOrder(), 1001);
        EXPECT_EQ(dialog->getBackKeyToolbar(), nullptr) << "the back key does not close it";
        EXPECT_TRUE(hasSound("Common:popup"));
        for (const char* name : {"front", "backSk"}) {
            XKSkeletonAnimation* skeleton = popup->getFinishJson()->getSubSkeleton(name);
            ASSERT_NE(skeleton, nullptr) << name;
            EXPECT_TRUE(skeleton->isVisible());
            EXPECT_EQ(skeleton->getPlayingAnimationName(0), "aniStart");
        }
        EXPECT_EQ(popup->getFinishJson()->getSubSkeleton("light")->getPlayingAnimationName(0), "aniRun");
        Pemmy* heroine = popup->getHeroine();
        ASSERT_NE(heroine, nullptr);
        EXPECT_TRUE(heroine->isVisible());
        EXPECT_EQ(heroine->getScaleX(), 0.0f);

        stepSeconds(1.05f);
        EXPECT_FALSE(hasSound("Effect:cheer"));
        stepSeconds(0.1f); // 1.15 s: the rays are in, the cheer and the drops start
        EXPECT_TRUE(hasSound("Effect:cheer"));
        float t = 0.05f; // since the drops started
        for (const auto& drop : c.drops) {
            const std::string name = "aniSnow0" + std::to_string(drop.second);
            stepSeconds(drop.first - 0.05f - t);
            EXPECT_EQ(front(popup)->getAnimationName(drop.second), "") << name << " too early";
            stepSeconds(0.1f);
            EXPECT_EQ(front(popup)->getAnimationName(drop.second), name);
            t = drop.first + 0.05f;
        }
        EXPECT_EQ(hasSound("Common:getheart"), c.hearts > 0);
        for (int track = 1; track <= 5; ++track) {
            bool dropped = false;
            for (const auto& drop : c.drops)
                dropped = dropped || drop.second == track;
            if (!dropped) {
                EXPECT_EQ(front(popup)->getAnimationName(track), "") << "track " << track;
            }
        }

        // The decorations idle once started.
        for (const char* name : {"front", "backSk"})
            EXPECT_EQ(popup->getFinishJson()->getSubSkeleton(name)->getAnimationName(0), "aniIdle") << name;
        // The OK button stays away for 3 s, then pops in.
        stepSeconds(2.9f - 1.15f - t);
        EXPECT_EQ(ok(popup)->getScaleX(), 0.0f);
        stepSeconds(0.6f);
        EXPECT_NEAR(ok(popup)->getScaleX(), 1.0f, 1e-3f);
        // The heroine grew in from 1 s to 1.5 s and cheers.
        EXPECT_NEAR(heroine->getScaleX(), heroine->getSavedScaleX(), 1e-3f);
        EXPECT_EQ(heroine->getSkeleton()->getAnimationName(0), "aniHappy01");
        EXPECT_TRUE(hasSound("Pemmy:win"));
        scene()->removeAllChildren();
    }
}

TEST_F(RewardPopup, TheHeroineWearsARandomOutfitAndTheStoredOneStays) {
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    const char* types[] = {"hat", "head", "cloth", "item"};
    for (int i = 0; i < 4; ++i)
        store->setInt(std::string("pemmy_select_") + types[i], i + 2);
    P034* popup = P034::create(2, 1, kP001Lobby);
    ASSERT_NE(popup, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(store->getInt(std::string("pemmy_select_") + types[i], -1), i + 2) << types[i];
    Pemmy* heroine = popup->getHeroine();
    ASSERT_NE(heroine, nullptr);
    EXPECT_FALSE(heroine->isVisible());
    EXPECT_FALSE(heroine->isScheduled(Pemmy::kIdleScheduleKey)) << "no idles in the popup";
    eng::Node* place = popup->getFinishJson()->getSubNode("pemmy");
    EXPECT_EQ(heroine->getParent(), place->getParent());
    EXPECT_EQ(heroine->getPosition(), place->getPosition());
    EXPECT_FLOAT_EQ(heroine->getSavedScaleX(), place->getScaleX());

    // The snow falls inside the back shape, already warmed up, and moves with its emitter.
    eng::Node* snowNode = popup->getFinishJson()->getSubNode("snowNode");
    ASSERT_NE(snowNode, nullptr);
    auto* clip = dynamic_cast<eng::ClippingNode*>(snowNode->getParent());
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0.1f);
    EXPECT_FALSE(clip->isInverted());
    eng::ParticleSystem* snow = snowOf(popup);
    ASSERT_NE(snow, nullptr);
    EXPECT_EQ(snow->getPositionType(), eng::ParticleSystem::PositionType::GROUPED);
    EXPECT_GT(snow->getParticleCount(), 100) << "falling everywhere from the first frame";
}

TEST_F(RewardPopup, EveryPopupsHeroineWearsAPieceOfEachTypeOneToNine) {
    // Read back from the slots she shows: the hat and the cloth have a "00" piece, which would show
    // for a draw of 0.
    for (int i = 0; i < 30; ++i) {
        eng::clock::advanceMs(1000); // the heroine seeds the draws from the clock's seconds
        P034* popup = P034::create(1, 1, kP001Lobby);
        ASSERT_NE(popup, nullptr);
        XKSkeletonAnimation* skeleton = popup->getHeroine()->getSkeleton();
        for (const auto& [slot, prefix] : {std::pair<const char*, std::string>{"hat", "hat"}, {"body", "cloth"}}) {
            const skel::Slot* shown = skeleton->findSlot(slot);
            ASSERT_TRUE(shown && shown->attachment() && shown->attachment()->type() == skel::AttachmentType::Region);
            const auto* region = static_cast<const skel::RegionAttachment*>(shown->attachment())->region;
            ASSERT_TRUE(region && region->page);
            const std::string picture = region->page->name;
            const size_t at = picture.rfind("/" + prefix);
            ASSERT_NE(at, std::string::npos) << picture;
            const int item = std::atoi(picture.c_str() + at + 1 + prefix.size());
            EXPECT_GE(item, 1) << picture;
            EXPECT_LE(item, 9) << picture;
        }
    }
}

TEST_F(RewardPopup, OkAddsThePendingHeartsAdvancesTheRoomAndGoesToTheHouseMap) {
    const P033AchieveTemplate* row = ConfigDataTemplate<P033AchieveTemplate>::getRow("p004");
    ASSERT_NE(row, nullptr);
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    store->setInt("lightUp", 2); // the latest step lit Pemmy's room
    GameManager* progress = GameManager::getInstance();
    progress->addHeartNumTemp(7);
    const int heartsBefore = progress->getHeartNum();

    P034* popup = openPopup(3, row->level1, kP004Sock);
    ASSERT_NE(popup, nullptr);
    stepSeconds(3.5f);
    Common::sound.unloadAll();
    // The "ok" debounce is shared: an OK tapped elsewhere just before keeps this one from counting.
    ASSERT_TRUE(XKUtils::canClick("ok", 500));
    tapNode(ok(popup));
    EXPECT_EQ(progress->getTempHeartNum(), 7);
    EXPECT_EQ(g_houseMapsMade, 0);
    stepSeconds(0.55f);
    tapNode(ok(popup));
    EXPECT_TRUE(hasSound("Common:button"));
    EXPECT_EQ(progress->getTempHeartNum(), 3) << "an assignment, not a sum";
    EXPECT_EQ(progress->getHeartNum(), heartsBefore) << "the house map adds them";
    EXPECT_EQ(progress->getAchievement(kAchieveP004), row->level1);
    EXPECT_TRUE(progress->isLevelUp());
    EXPECT_TRUE(store->getBool("isNewUnlockp0041", false));
    EXPECT_EQ(progress->getLastLevelUpKey(), kAchieveP004);
    EXPECT_TRUE(store->getBool("lightUpNext", false));
    EXPECT_EQ(progress->getLastPlayedGame(), kP004Pemmyroom);
    EXPECT_EQ(Loading::s_loadingType, 2) << "through the loading screen";

    // Taps during the change count nothing again (also after the 500 ms debounce).
    stepSeconds(0.2f);
    tapNode(ok(popup));
    eng::clock::advanceMs(600);
    popup->onOkButtonClick(ok(popup), nullptr);
    EXPECT_EQ(progress->getAchievement(kAchieveP004), row->level1);

    EXPECT_TRUE(reachedHouseMap());
}

// One row pairs a game with the stored light-up step. The game is a plain number and is cast to
// GameNumber when the popup is created.
struct LightUpCase {
    int game;
    int lightUp;
    bool armsNextStep;
    GameNumber lastPlayed; // kGameNone: unchanged
};

class RewardPopupRooms : public RewardPopup, public ::testing::WithParamInterface<LightUpCase> {};

TEST_P(RewardPopupRooms, OkArmsTheNextLightUpStepOnlyForTheRoomLitLast) {
    const LightUpCase c = GetParam();
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    store->setInt("lightUp", c.lightUp);
    P034* popup = P034::create(2, 1, static_cast<GameNumber>(c.game));
    ASSERT_NE(popup, nullptr);
    // The handler runs on a popup that was never shown, so these cases skip the 3 s wait for the
    // button.
    popup->onOkButtonClick(ok(popup), nullptr);
    EXPECT_EQ(store->getBool("lightUpNext", false), c.armsNextStep);
    EXPECT_EQ(GameManager::getInstance()->getLastPlayedGame(), c.lastPlayed);
    EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), 2);
    EXPECT_EQ(store->getInt("lightUp", -1), c.lightUp) << "the house map counts the steps";
    EXPECT_TRUE(reachedHouseMap());
}

// A step is armed only when the stored number belongs to the game's room: game 1 with step 1, 3
// with 4, 7 with 2, 13 with 5 and 15 with 3. Game 1 with step 0 or game 9 with step 3 arms
// nothing, though the room is still recorded. Games 18 and 0 leave the last played game unset.
INSTANTIATE_TEST_SUITE_P(
    Rooms, RewardPopupRooms,
    ::testing::Values(LightUpCase{1, 1, true, kP001Lobby}, LightUpCase{1, 0, false, kP001Lobby},
                      LightUpCase{3, 4, true, kP002Hall}, LightUpCase{5, 3, false, kP002Hall},
                      LightUpCase{6, 5, false, kP003Kitchen}, LightUpCase{7, 2, true, kP004Pemmyroom},
                      LightUpCase{9, 3, false, kP004Pemmyroom}, LightUpCase{10, 5, false, kP005Dining},
                      LightUpCase{13, 5, true, kP006Dadroom}, LightUpCase{15, 3, true, kP007Attic},
                      LightUpCase{16, 5, false, kP008Snowfight}, LightUpCase{17, 5, false, kP009Ski},
                      LightUpCase{18, 1, false, kGameNone}, LightUpCase{0, 1, false, kGameNone}));

TEST_F(RewardPopup, AGameOutsideTheRoomsStillPaysAndReturns) {
    P034* popup = P034::create(1, 5, kP032Card);
    ASSERT_NE(popup, nullptr);
    popup->onOkButtonClick(ok(popup), nullptr);
    EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), 1);
    // The amount of 5 must not end up in some room's achievement when the game belongs to none of
    // them.
    for (AchievementEnum a : {kAchieveP001, kAchieveP002, kAchieveP004})
        EXPECT_EQ(GameManager::getInstance()->getAchievement(a), 0);
    EXPECT_TRUE(reachedHouseMap());
}

TEST_F(RewardPopup, BadLayoutsAreLoggedNotFatal) {
    // The text breaks off after the key, so it cannot be parsed, and create has to return null
    // instead of a popup without content.
    overrideAssets({{"game/json/p034_finish.json", "{ \"Content\": "}});
    EXPECT_EQ(P034::create(1, 1, kP001Lobby), nullptr);

    // Without "ok" the popup could never be left: no popup.
    overrideAssets({{"game/json/p034_finish.json", layoutWith(layouttext::node("SingleNodeObjectData", "pemmy"))}});
    EXPECT_EQ(P034::create(1, 1, kP001Lobby), nullptr);

    // Only the OK button: no heroine, skeletons, rays or snow, and the road still works.
    overrideAssets({{"game/json/p034_finish.json", layoutWith(buttonNode("ok", "game/p034_finish/ok.png", 300, 80))}});
    P034* popup = openPopup(3, 1, kP001Lobby);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getHeroine(), nullptr);
    EXPECT_FALSE(popup->show(scene(), 1)); // shown once
    stepSeconds(3.5f);
    EXPECT_TRUE(hasSound("Effect:cheer")) << "the cheer keeps its time without the rays";
    // The count is read first and compared with one more, because the popup was opened with an
    // amount of 1.
    const int before = GameManager::getInstance()->getAchievement(kAchieveP001);
    tapNode(ok(popup));
    EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), 3);
    EXPECT_EQ(GameManager::getInstance()->getAchievement(kAchieveP001), before + 1);
    EXPECT_TRUE(reachedHouseMap());
}

// ---- what the child sees: the popup drawn through the renderer and read back -------------------

// The demo pack's colours (assets/demo/manifest.txt).
const eng::Rgba8 kRim(0xe8, 0xc0, 0x50, 0xff);
const eng::Rgba8 kBoard(0x1b, 0x2b, 0x5e, 0xff);
const eng::Rgba8 kRibbon(0xf0, 0xc0, 0x40, 0xff);
const eng::Rgba8 kHeart(0xe8, 0x28, 0x4c, 0xff);
const eng::Rgba8 kDrift(0xee, 0xf6, 0xff, 0xff);
const eng::Rgba8 kOk(0x30, 0x70, 0xd0, 0xff);
const eng::Rgba8 kFace(0xf4, 0xa0, 0xb8, 0xff); // the heroine's face, on the skeleton's own page
// The rays (#ffe890 at alpha 0xc0) over the board.
const eng::Rgba8 kRaysOnBoard(0xc6, 0xb9, 0x83, 0xff);

bool isFlake(const eng::Rgba8& c) { return c.r > 150 && c.b > 150 && std::abs(c.r - c.b) < 60; }

class RewardPopupPicture : public RewardPopup {
  protected:
    void SetUp() override {
        RewardPopup::SetUp();
        if (!hasGL()) GTEST_SKIP() << "no GL";
    }
    // Steps on to `seconds` after the popup opened (unless it is past) and draws that moment's frame. The cheer's
    // confetti flies over everything at random; it is taken away so that it cannot land on a pixel
    // read back.
    void stepTo(P034* popup, float seconds) {
        if (seconds > m_seconds) {
            stepSeconds(seconds - m_seconds);
            m_seconds = seconds;
        }
        std::vector<eng::Node*> confetti;
        for (eng::Node* child : popup->getChildren())
            if (dynamic_cast<ParticleSystemQuadEx*>(child)) confetti.push_back(child);
        for (eng::Node* c : confetti)
            c->removeFromParent();
        // Only the moments looked at are drawn: the frames between change nothing read back.
        drawScene();
    }
    // A point of the heroine's skeleton (its own units: the feet stand at 0, the face's middle at
    // 279) placed as the layout's "pemmy" node places her.
    static eng::Vec2 onPlaceholder(P034* popup, const eng::Vec2& local) {
        eng::Node* place = popup->getFinishJson()->getSubNode("pemmy");
        const eng::Vec2 p = place->getParent()->convertToWorldSpace(place->getPosition());
        return p + eng::Vec2(local.x * place->getScaleX(), local.y * place->getScaleY());
    }
    // How many of the twelve rays (at 0.7 of their length, read from the node's own turn) show.
    static int raysShown(const DrawnFrame& frame, eng::Node* rays) {
        const eng::Size size = rays->getContentSize();
        int n = 0;
        for (int i = 0; i < 12; ++i) {
            const float a = float(i) * 30.0f * 3.14159265f / 180.0f;
            const eng::Vec2 local(size.width / 2 * (1 + 0.7f * std::cos(a)),
                                  size.height / 2 * (1 + 0.7f * std::sin(a)));
            n += colorNear(frame.at(rays->convertToWorldSpace(local)), kRaysOnBoard, 12) ? 1 : 0;
        }
        return n;
    }
    float m_seconds = 0;
};

TEST_F(RewardPopupPicture, EachPieceShowsWhereAndWhenItShould) {
    // Drops: (seconds after the drops start, heart slot k); the drops start when the rays are in.
    const struct {
        int hearts;
        std::vector<std::pair<float, int>> drops;
    } cases[] = {
        {1, {{0.5f, 2}}},
        {2, {{0.5f, 4}, {1.0f, 5}}},
        {3, {{0.5f, 1}, {1.0f, 2}, {1.5f, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hearts) + " hearts");
        scene()->removeAllChildren();
        m_seconds = 0;
        P034* popup = openPopup(c.hearts, 1, kP004Pemmyroom);
        ASSERT_NE(popup, nullptr);
        XKLayerJson* layout = popup->getFinishJson();
        XKSkeletonAnimation* frontSk = layout->getSubSkeleton("front");
        eng::Node* rays = layout->getSubNode("bgLight");
        eng::Node* okButton = layout->getSubNode("ok");
        ASSERT_TRUE(frontSk && rays && okButton);
        const eng::Vec2 face = onPlaceholder(popup, {0, 279});
        const eng::Vec2 okTop = okButton->convertToWorldSpace(eng::Vec2(okButton->getContentSize().width / 2, 75));
        auto heartAt = [&](int k) { return frontSk->getBoneWorldPosition("heart0" + std::to_string(k)); };

        // 1 s: the board behind and the decoration in front are there; the heroine, the rays, the
        // hearts and OK are not yet.
        stepTo(popup, 1.0f);
        const eng::Vec2 ribbon = frontSk->getBoneWorldPosition("ribbon"); // grown in by now
        {
            DrawnFrame f;
            EXPECT_TRUE(colorNear(f.at(184, 384), kRim, 3)) << f.at(184, 384);
            EXPECT_GE(f.gridNear({260, 420}, kBoard), 6) << f.at(260, 420);
            EXPECT_TRUE(colorNear(f.at(ribbon + eng::Vec2(250, 0)), kRibbon, 3)) << f.at(ribbon + eng::Vec2(250, 0));
            EXPECT_FALSE(colorNear(f.at(face), kFace, 10)) << "the heroine grows in after 1 s";
            EXPECT_LE(raysShown(f, rays), 1) << "the rays come after 1 s";
            for (int k = 1; k <= 5; ++k)
                EXPECT_FALSE(colorNear(f.at(heartAt(k)), kHeart, 10)) << "heart " << k;
            EXPECT_FALSE(colorNear(f.at(okTop), kOk, 10));
        }

        // Each drop while it plays: a heart of slot k falls onto the ribbon, the others wait.
        bool checkedAtTwo = false;
        float raysTurnAtTwo = 0;
        auto checkAtTwo = [&] {
            checkedAtTwo = true;
            stepTo(popup, 2.0f);
            DrawnFrame f;
            // The heroine stands at her placeholder, in front of the rays and behind the snow drift.
            EXPECT_TRUE(colorNear(f.at(face), kFace, 3)) << f.at(face);
            for (float side : {-75.0f, 75.0f})
                EXPECT_FALSE(colorNear(f.at(onPlaceholder(popup, {side, 279})), kFace, 10)) << side;
            const eng::Vec2 leg = onPlaceholder(popup, {-22, 45});
            EXPECT_TRUE(colorNear(f.at(leg), kDrift, 3)) << f.at(leg);
            EXPECT_GE(raysShown(f, rays), 6);
            EXPECT_FALSE(colorNear(f.at(okTop), kOk, 10)) << "OK pops in after 3 s";
            // The snow falls inside "backSprite" only: between its edge and the board's none shows
            // (above the drift, which reaches out of that edge). A flake is told apart from the
            // pieces it falls past by drawing the same moment again without the snow: the flakes
            // land where they were drawn at random, so the whole shape is searched.
            eng::ParticleSystem* snow = snowOf(popup);
            ASSERT_NE(snow, nullptr);
            snow->setVisible(false);
            drawScene();
            const DrawnFrame noSnow;
            snow->setVisible(true);
            auto isSnow = [&](int x, int y) {
                const eng::Rgba8 c = f.at(x, y), d = noSnow.at(x, y);
                return isFlake(c) && (c.r != d.r || c.g != d.g || c.b != d.b);
            };
            int inside = 0, outside = 0;
            for (int y = 280; y < 740; ++y) {
                for (int x = 140; x < 1222; ++x) {
                    const float u = (x - 681.5f) / 475.0f, v = (y - 384.5f) / 315.0f;
                    const float b = (x - 681.5f) / 487.0f, w = (y - 384.5f) / 327.0f;
                    const bool inStencil = u * u + v * v < 0.98f, onBoard = b * b + w * w < 1.0f;
                    if (!isSnow(x, y)) continue;
                    if (inStencil) ++inside;
                    if (!inStencil && onBoard && u * u + v * v > 1.02f) ++outside;
                }
            }
            EXPECT_GT(inside, 0) << "snow inside the back shape";
            EXPECT_EQ(outside, 0) << "snow outside it";
            // ...and behind the decoration in front: none on the ribbon it falls past.
            int onRibbon = 0;
            for (int y = int(ribbon.y) - 44; y <= int(ribbon.y) + 44; ++y)
                for (int x = int(ribbon.x) - 296; x <= int(ribbon.x) + 296; ++x)
                    onRibbon += isSnow(x, y) ? 1 : 0;
            EXPECT_EQ(onRibbon, 0) << "snow in front of the ribbon";
            raysTurnAtTwo = rays->getRotation();
        };
        for (const auto& drop : c.drops) {
            const float seconds = 1.1f + drop.first + 0.35f;
            if (seconds > 2.0f && !checkedAtTwo) checkAtTwo();
            stepTo(popup, seconds);
            DrawnFrame f;
            const eng::Vec2 falling = heartAt(drop.second);
            EXPECT_GT(falling.y, ribbon.y + 30) << "heart " << drop.second << " is still falling";
            EXPECT_TRUE(colorNear(f.at(falling), kHeart, 3)) << "heart " << drop.second << " " << f.at(falling);
        }
        if (!checkedAtTwo) checkAtTwo();
        stepTo(popup, 2.9f);
        EXPECT_FALSE(colorNear(DrawnFrame().at(okTop), kOk, 10)) << "OK pops in after 3 s";

        // 3.5 s: OK is in; each heart earned lies on the ribbon, the other slots stay empty; the
        // rays still turn behind the heroine.
        stepTo(popup, 3.5f);
        DrawnFrame f;
        EXPECT_TRUE(colorNear(f.at(okTop), kOk, 3)) << f.at(okTop);
        EXPECT_TRUE(colorNear(f.at(face), kFace, 3)) << f.at(face);
        EXPECT_GE(raysShown(f, rays), 6);
        EXPECT_NEAR(rays->getRotation() - raysTurnAtTwo, 1.5f * 45, 2) << "a turn every 8 s";
        for (int k = 1; k <= 5; ++k) {
            bool earned = false;
            for (const auto& drop : c.drops)
                earned = earned || drop.second == k;
            EXPECT_NEAR(heartAt(k).y, ribbon.y, 1.0f) << "heart " << k;
            EXPECT_EQ(colorNear(f.at(heartAt(k)), kHeart, 3), earned) << "heart " << k << " " << f.at(heartAt(k));
        }
    }
}

} // namespace

TEST_F(RewardPopup, FinishParticlesStartAtTheVisibleLeftEdgeAndTheTopOfTheWindow) {
    P034* popup = openPopup(1, 1, kP004Pemmyroom);
    ASSERT_NE(popup, nullptr);
    // At 1.2 s the drops' start at about 1.1 s has passed, so the particles have been added.
    stepSeconds(1.2f);
    eng::Director* director = eng::Director::getInstance();
    // The two coordinates come from different measures: x from the visible area, y from the full
    // window. When the frame crops the design, these are not the same edges.
    const eng::Vec2 expected(director->getVisibleOrigin().x, director->getWinSize().height);
    int found = 0;
    for (eng::Node* child : popup->getChildren()) {
        // Other children may also be particle systems, so the order of 100 is needed to pick out
        // this effect.
        if (!dynamic_cast<ParticleSystemQuadEx*>(child) || child->getLocalZOrder() != 100) continue;
        const eng::Vec2 world = popup->convertToWorldSpace(child->getPosition());
        EXPECT_NEAR(world.x, expected.x, 0.5f);
        EXPECT_NEAR(world.y, expected.y, 0.5f);
        ++found;
    }
    // Without this count the test would pass with no particles at all, since the loop would then
    // check nothing.
    EXPECT_EQ(found, 6);
}
