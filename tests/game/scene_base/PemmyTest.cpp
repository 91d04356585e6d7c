// The heroine built from the demo pack: layouts per scene, dressing from the settings store,
// putting pieces on and off, the sparkle and happy reaction with their shared debounce, idles and
// idle voices on the virtual clock, the thought bubble, and layouts or pictures that are missing.
#include "game/scene_base/Pemmy.h"

#include "CharacterFixture.h"
#include "engine/base/Clock.h"
#include "engine/render/Renderer.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonDataCache.h"
#include "framework/core/XKSprite.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scene_base/ThoughtBubble.h"
#include "support/LayoutText.h"

#include <gtest/gtest.h>

using eng::Vec2;

namespace {

const std::string kImage = "game/p004_pemmyroom/cloth/";
const std::string kSetup = "game/skeleton/pemmy/pemmy.png";

class PemmyTest : public CharacterFixture {
  protected:
    void SetUp() override {
        CharacterFixture::SetUp();
        if (!hasGL()) GTEST_SKIP() << "no GL";
    }
    Pemmy* makePemmy(GameNumber n, bool onStage = true) {
        Pemmy* pemmy = Pemmy::create(n);
        if (pemmy && onStage) {
            pemmy->setPosition(600, 300);
            scene()->addChild(pemmy);
        }
        return pemmy;
    }
    static void store(const std::string& type, int item) {
        eng::SettingsStore::getInstance()->setInt("pemmy_select_" + type, item);
    }
    // A piece of the wardrobe: its tag is the item number.
    static eng::Node* piece(int item) {
        eng::Node* node = eng::Node::create();
        node->setTag(item);
        return node;
    }
    static int sparkles(Pemmy* pemmy) {
        int n = 0;
        for (eng::Node* child : pemmy->getJsonLayer()->getChildren())
            if (dynamic_cast<ParticleSystemQuadEx*>(child)) ++n;
        return n;
    }
    static std::string playing(Pemmy* p) { return p->getSkeleton()->getPlayingAnimationName(0); }
    static bool setupPicture(const std::string& shown) {
        return shown.size() >= kSetup.size() && shown.compare(shown.size() - kSetup.size(), kSetup.size(), kSetup) == 0;
    }
};

TEST_F(PemmyTest, BuildsFromTheDemoPackWithTheLayoutOfItsScene) {
    const struct {
        GameNumber number;
        bool dressUp;
        float skeletonScale; // the small layout shows her at half size
        const char* folder;
    } cases[] = {
        {kP004Pemmyroom, false, 1.0f, "image/"},
        {kP004Cloth, true, 1.0f, "image/"},
        {kP031Main, false, 0.5f, "image_small/"},
    };
    store("hat", 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        Pemmy* pemmy = makePemmy(c.number, false);
        ASSERT_NE(pemmy, nullptr);
        EXPECT_EQ(pemmy->getGameNumber(), c.number);
        EXPECT_EQ(pemmy->isDressUpMode(), c.dressUp);
        ASSERT_NE(pemmy->getJsonLayer(), nullptr);
        EXPECT_EQ(pemmy->getJsonLayer()->getParent(), pemmy);
        EXPECT_EQ(pemmy->getJsonLayer()->getAnchorPoint(), Vec2(0.5f, 0.5f));
        EXPECT_FALSE(pemmy->getJsonLayer()->isIgnoreAnchorPointForPosition());
        XKSkeletonAnimation* skeleton = pemmy->getSkeleton();
        ASSERT_NE(skeleton, nullptr);
        EXPECT_EQ(skeleton, pemmy->getJsonLayer()->getSubSkeleton("pemmy"));
        ASSERT_NE(skeleton->skeleton().skin(), nullptr);
        EXPECT_EQ(skeleton->skeleton().skin()->name(), "front");
        EXPECT_FLOAT_EQ(skeleton->getScaleX(), c.skeletonScale);
        EXPECT_EQ(shownPicture(skeleton, "hat"), kImage + "hat/" + c.folder + "hat02_hat.png");
        EXPECT_EQ(pemmy->getFilesListFromVector("cloth").size(), 48u);
    }
}

TEST_F(PemmyTest, ShowsTheStoredOutfitAndLeavesUnnamedSlotsAlone) {
    store("hat", 3);
    store("head", 1);
    store("cloth", 5); // arms and body only: the legs keep their own pictures
    store("item", 2);
    Pemmy* pemmy = makePemmy(kP004Pemmyroom);
    ASSERT_NE(pemmy, nullptr);
    XKSkeletonAnimation* s = pemmy->getSkeleton();
    EXPECT_EQ(shownPicture(s, "hat"), kImage + "hat/image/hat03_hat.png");
    EXPECT_EQ(shownPicture(s, "meimaol"), kImage + "head/image/head01_meimaol.png");
    EXPECT_EQ(shownPicture(s, "meimaor"), kImage + "head/image/head01_meimaor.png");
    EXPECT_EQ(shownPicture(s, "toudinh"), kImage + "head/image/head01_toudinh.png");
    EXPECT_EQ(shownPicture(s, "arml"), kImage + "cloth/image/cloth05_arml.png");
    EXPECT_EQ(shownPicture(s, "armr"), kImage + "cloth/image/cloth05_armr.png");
    EXPECT_EQ(shownPicture(s, "body"), kImage + "cloth/image/cloth05_body.png");
    EXPECT_EQ(shownPicture(s, "arml2"), kImage + "item/image/item02_arml2.png");
    for (const char* slot : {"legl", "legr", "neck", "pj", "armr2", "face"})
        EXPECT_TRUE(setupPicture(shownPicture(s, slot))) << slot << ": " << shownPicture(s, slot);
    // The replacement takes the setup picture's placement.
    const auto* region = static_cast<const skel::RegionAttachment*>(s->findSlot("hat")->attachment());
    EXPECT_FLOAT_EQ(region->width, 96);
    EXPECT_FLOAT_EQ(region->height, 52);
    EXPECT_FLOAT_EQ(region->y, 110);

    // An outfit stored by another scene shows at the next loadClothes.
    store("hat", 7);
    EXPECT_EQ(shownPicture(s, "hat"), kImage + "hat/image/hat03_hat.png");
    pemmy->loadClothes();
    EXPECT_EQ(shownPicture(s, "hat"), kImage + "hat/image/hat07_hat.png");
}

TEST_F(PemmyTest, TheWornPartIsDrawnOnItsSlot) {
    store("hat", 3);
    Pemmy* pemmy = makePemmy(kP004Pemmyroom);
    ASSERT_NE(pemmy, nullptr);
    // The hat's setup picture is 96 x 52 centred 110 above the head bone, which stands 260 above the
    // skeleton's origin; the demo pack paints hat03 #3cc5f2 and the skeleton's page #f4a0b8.
    const Vec2 hat = pemmy->getSkeleton()->convertToWorldSpace(Vec2(0, 370));
    const Vec2 body = pemmy->getSkeleton()->convertToWorldSpace(Vec2(0, 190));
    GLFixture::clearScreen();
    eng::Renderer& renderer = eng::Renderer::instance();
    renderer.clear();
    scene()->visit(&renderer, eng::Mat4::IDENTITY, eng::FLAGS_TRANSFORM_DIRTY);
    renderer.render();
    const eng::Rgba8 atHat = GLFixture::readPixel(static_cast<int>(hat.x), static_cast<int>(hat.y));
    EXPECT_TRUE(colorNear(atHat, eng::Rgba8(0x3c, 0xc5, 0xf2, 0xff), 3)) << atHat;
    // The body shows cloth00 (nothing chosen), drawn from its part picture too.
    const eng::Rgba8 atBody = GLFixture::readPixel(static_cast<int>(body.x), static_cast<int>(body.y));
    EXPECT_FALSE(colorNear(atBody, eng::Rgba8(0xf4, 0xa0, 0xb8, 0xff), 3)) << atBody;
    EXPECT_EQ(atBody.a, 255);
}

TEST_F(PemmyTest, IsDrawnAroundWhereSheIsPlacedAtEveryScale) {
    // Nothing worn: her skeleton's feet stand 35 above its origin, her hat ends 396 above it and her
    // hands reach 70 to each side; the house map's layout draws her at half that size.
    expectDrawnAroundWhereItIsPlaced([this] { return makePemmy(kP004Pemmyroom, false); }, eng::Rect(-70, 35, 140, 361));
    expectDrawnAroundWhereItIsPlaced([this] { return makePemmy(kP031Main, false); }, eng::Rect(-35, 17.5f, 70, 180.5f));
}

TEST_F(PemmyTest, DefaultClothesStoreNothingWornAndShowTheZeroPieces) {
    store("hat", 3);
    store("head", 1);
    store("cloth", 2);
    store("item", 4);
    Pemmy* pemmy = makePemmy(kP004Cloth);
    ASSERT_NE(pemmy, nullptr);
    pemmy->loadDefaultClothes();
    for (const char* type : {"hat", "head", "cloth", "item"})
        EXPECT_EQ(storedInt(std::string("pemmy_select_") + type), 0);
    XKSkeletonAnimation* s = pemmy->getSkeleton();
    EXPECT_EQ(shownPicture(s, "hat"), kImage + "hat/image/hat00_hat.png");
    for (const char* slot : {"arml", "armr", "body", "legl", "legr"})
        EXPECT_EQ(shownPicture(s, slot), kImage + "cloth/image/cloth00_" + slot + ".png");
    for (const char* slot : {"meimaol", "meimaor", "toudinh", "neck", "pj", "arml2", "armr2"})
        EXPECT_TRUE(setupPicture(shownPicture(s, slot))) << slot;
}

TEST_F(PemmyTest, WearingPutsOnAndTakesOffWithOneSparklePer500Ms) {
    Pemmy* pemmy = makePemmy(kP004Cloth);
    ASSERT_NE(pemmy, nullptr);
    pemmy->loadDefaultClothes();
    XKSkeletonAnimation* s = pemmy->getSkeleton();
    step(1);

    // On: stored, sparkle above her, happy reaction, the dressing voice.
    pemmy->onWearMultiple(piece(4), "hat");
    EXPECT_EQ(storedInt("pemmy_select_hat"), 4);
    EXPECT_EQ(shownPicture(s, "hat"), kImage + "hat/image/hat04_hat.png");
    ASSERT_EQ(sparkles(pemmy), 1);
    EXPECT_TRUE(playing(pemmy) == "aniHappy01" || playing(pemmy) == "aniHappy02") << playing(pemmy);
    EXPECT_TRUE(Common::sound.isPlaying("Pemmy:change"));

    // A second piece within 500 ms: worn, but no second sparkle or reaction.
    stepSeconds(0.2f);
    pemmy->onWearMultiple(piece(2), "head");
    EXPECT_EQ(storedInt("pemmy_select_head"), 2);
    EXPECT_EQ(shownPicture(s, "neck"), kImage + "head/image/head02_neck.png");
    EXPECT_EQ(sparkles(pemmy), 1);

    // Another head piece: every head slot is cleared first, so head02's neck goes.
    stepSeconds(0.5f);
    pemmy->onWearMultiple(piece(1), "head");
    EXPECT_EQ(shownPicture(s, "neck"), "");
    EXPECT_EQ(shownPicture(s, "toudinh"), kImage + "head/image/head01_toudinh.png");
    EXPECT_EQ(sparkles(pemmy), 2);

    // Off: the worn piece again. Key 0, no sparkle; the hat shows hat00, head slots stay empty.
    stepSeconds(0.6f);
    Common::sound.stopAll();
    const int before = sparkles(pemmy);
    pemmy->onWearMultiple(piece(4), "hat");
    EXPECT_EQ(storedInt("pemmy_select_hat"), 0);
    EXPECT_EQ(shownPicture(s, "hat"), kImage + "hat/image/hat00_hat.png");
    pemmy->onWearMultiple(piece(1), "head");
    EXPECT_EQ(storedInt("pemmy_select_head"), 0);
    for (const char* slot : {"meimaol", "meimaor", "toudinh", "neck"})
        EXPECT_EQ(shownPicture(s, slot), "") << slot;
    EXPECT_EQ(sparkles(pemmy), before);
    EXPECT_FALSE(Common::sound.isPlaying("Pemmy:change"));

    // The sparkle removes itself when it is done.
    stepSeconds(2);
    EXPECT_EQ(sparkles(pemmy), 0);

    // A cloth without leg parts leaves the leg slots empty.
    pemmy->onWearMultiple(piece(5), "cloth");
    EXPECT_EQ(shownPicture(s, "legl"), "");
    EXPECT_EQ(shownPicture(s, "body"), kImage + "cloth/image/cloth05_body.png");

    // The outfit outlives her: a new heroine shows it.
    Pemmy* next = makePemmy(kP004Pemmyroom, false);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(shownPicture(next->getSkeleton(), "body"), kImage + "cloth/image/cloth05_body.png");
    EXPECT_EQ(shownPicture(next->getSkeleton(), "hat"), kImage + "hat/image/hat00_hat.png");
}

TEST_F(PemmyTest, TheSparkleRisesHalfTheBoxHeightMinus40AboveTheSkeleton) {
    Pemmy* pemmy = makePemmy(kP004Pemmyroom);
    ASSERT_NE(pemmy, nullptr);
    step(1);
    XKSkeletonAnimation* s = pemmy->getSkeleton();
    const float expectedY = s->getPositionY() + 0.5f * s->getBoundingBox().size.height - 40;
    pemmy->onPlayChangeParticle();
    ASSERT_EQ(sparkles(pemmy), 1);
    for (eng::Node* child : pemmy->getJsonLayer()->getChildren())
        if (auto* p = dynamic_cast<ParticleSystemQuadEx*>(child)) {
            EXPECT_EQ(p->getLocalZOrder(), 1000);
            EXPECT_FLOAT_EQ(p->getScale(), 1);
            EXPECT_FLOAT_EQ(p->getPositionX(), s->getPositionX());
            EXPECT_FLOAT_EQ(p->getPositionY(), expectedY);
        }
    EXPECT_TRUE(XKUtils::startWith(playing(pemmy), "aniHappy"));
    pemmy->onPlayChangeParticle(); // within 500 ms: nothing
    EXPECT_EQ(sparkles(pemmy), 1);
}

TEST_F(PemmyTest, TheHappyReactionIsNotRestartedButStillVoices) {
    Pemmy* pemmy = makePemmy(kP004Cloth);
    ASSERT_NE(pemmy, nullptr);
    pemmy->onPlayHappyAni();
    const std::string first = playing(pemmy);
    ASSERT_TRUE(first == "aniHappy01" || first == "aniHappy02") << first;
    stepSeconds(0.2f);
    const float time = pemmy->getSkeleton()->getCurrent(0)->time;
    Common::sound.stopAll();
    pemmy->onPlayHappyAni();
    EXPECT_EQ(playing(pemmy), first);
    EXPECT_FLOAT_EQ(pemmy->getSkeleton()->getCurrent(0)->time, time) << "not restarted";
    EXPECT_TRUE(Common::sound.isPlaying("Pemmy:change")) << "the key was silent";

    // The idle voice is cut. (The sound table lets "Pemmy:cloth" block "Pemmy:change", so while the
    // idle voice sounds the dressing voice does not start.)
    Common::sound.stopAll();
    Common::sound.play("Pemmy:cloth");
    ASSERT_TRUE(Common::sound.isPlaying("Pemmy:cloth"));
    pemmy->onPlayHappyAni();
    EXPECT_FALSE(Common::sound.isPlaying("Pemmy:cloth"));

    // Outside dress-up mode: the animation, no voice.
    Common::sound.stopAll();
    Pemmy* room = makePemmy(kP004Pemmyroom);
    ASSERT_NE(room, nullptr);
    room->onPlayHappyAni();
    EXPECT_TRUE(XKUtils::startWith(playing(room), "aniHappy"));
    EXPECT_FALSE(Common::sound.isPlaying("Pemmy:change"));
}

TEST_F(PemmyTest, IdlesFollowEachOtherAndTheDressUpModeWaitsFiveSeconds) {
    Pemmy* room = makePemmy(kP004Pemmyroom);
    Pemmy* wardrobe = makePemmy(kP004Cloth);
    ASSERT_TRUE(room && wardrobe);
    step(6);
    EXPECT_TRUE(XKUtils::startWith(playing(room), "aniIdle0")) << "0.1 s after entry: " << playing(room);
    EXPECT_EQ(playing(wardrobe), "");

    // Over 20 s the room heroine is never idle for more than one check between animations.
    int emptyRun = 0, longestEmpty = 0, starts = 0;
    std::string last = playing(room);
    bool wardrobeStarted = false;
    for (int i = 6; i < 60 * 20; ++i) {
        step(1);
        const std::string now = playing(room);
        emptyRun = now.empty() ? emptyRun + 1 : 0;
        longestEmpty = std::max(longestEmpty, emptyRun);
        if (!now.empty() && now != last) ++starts;
        if (!now.empty()) last = now;
        if (!wardrobeStarted && !playing(wardrobe).empty()) {
            wardrobeStarted = true;
            EXPECT_NEAR(i + 1, 5 * 60 + 6, 2) << "the wardrobe's first idle check comes 5 s after entry";
        }
    }
    EXPECT_LE(longestEmpty, 6);
    EXPECT_GT(starts, 5);
    EXPECT_TRUE(wardrobeStarted);

    // A scene animation gives way when it ends.
    room->getSkeleton()->playAnimation("aniHappy02", false, 0);
    stepSeconds(0.5f);
    EXPECT_EQ(playing(room), "aniHappy02");
    stepSeconds(0.3f);
    EXPECT_TRUE(XKUtils::startWith(playing(room), "aniIdle0"));
}

TEST_F(PemmyTest, IdleVoicesOnlyInDressUpModeButBothMoveTheSharedClock) {
    GameManager* progress = GameManager::getInstance();
    const int64_t now = eng::clock::nowMs();
    for (bool dressUp : {true, false}) {
        SCOPED_TRACE(dressUp ? "dress-up" : "plain");
        Common::sound.unloadAll();
        progress->lastRandomDressTime = now - 10000;
        progress->lastIdleVoiceTime = now - 20000;
        Pemmy* pemmy = makePemmy(dressUp ? kP004Cloth : kP004Pemmyroom, false);
        ASSERT_NE(pemmy, nullptr);
        pemmy->onPlayIdleAni(0);
        EXPECT_EQ(progress->lastIdleVoiceTime, eng::clock::nowMs());
        EXPECT_EQ(Common::sound.isPlaying("Pemmy:cloth"), dressUp);
        if (!dressUp) {
            EXPECT_EQ(soundKeys(), std::vector<std::string>{});
        }

        // Not again within 15 s, nor while a piece was dressed at random less than 5 s ago.
        Common::sound.stopAll();
        pemmy->getSkeleton()->stopAnimation(0);
        progress->lastIdleVoiceTime = eng::clock::nowMs() - 14000;
        pemmy->onPlayIdleAni(0);
        EXPECT_EQ(progress->lastIdleVoiceTime, eng::clock::nowMs() - 14000) << "unchanged at 14 s";
        EXPECT_FALSE(Common::sound.isPlaying("Pemmy:cloth"));
        progress->lastIdleVoiceTime = eng::clock::nowMs() - 20000;
        progress->lastRandomDressTime = eng::clock::nowMs() - 1000;
        pemmy->getSkeleton()->stopAnimation(0);
        pemmy->onPlayIdleAni(0);
        EXPECT_FALSE(Common::sound.isPlaying("Pemmy:cloth"));
        EXPECT_EQ(progress->lastIdleVoiceTime, eng::clock::nowMs() - 20000);
    }
}

TEST_F(PemmyTest, TheThoughtBubbleShowsTheProgressStoresPictureFlipped) {
    Pemmy* pemmy = makePemmy(kP004Pemmyroom);
    ASSERT_NE(pemmy, nullptr);
    EXPECT_EQ(pemmy->getThoughtBubble(), nullptr);
    pemmy->loadThoughtBubble();
    ThoughtBubble* bubble = pemmy->getThoughtBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getParent(), pemmy);
    EXPECT_EQ(bubble->getPosition(), pemmy->getJsonLayer()->getSubLayer("pemmyBubble")->getPosition());
    EXPECT_EQ(bubble->getAnchorPoint(), Vec2(0, 0));
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_TRUE(bubble->isFlipX());
    EXPECT_EQ(bubble->getThoughtSkeleton()->getPlayingAnimationName(0), "aniStartF");
    EXPECT_EQ(bubble->getThoughtIcon()->getSpriteFileName(), GameManager::getInstance()->getPemmyThoughtFilename());
}

TEST_F(PemmyTest, MissingLayoutsSkeletonsAndPicturesGiveALogLineAndASafeResult) {
    using layouttext::layout, layouttext::node, layouttext::scene;
    const struct {
        const char* what;
        std::string content;
    } layouts[] = {
        {"broken layout", "{"},
        {"no skeleton node", layout(scene({node("SingleNodeObjectData", "pemmyBubble")}), "", "pemmy")},
        {"skeleton file missing",
         layout(scene({node("ZPSpineObjectData", "pemmy", R"("JsonFile":"game/skeleton/none/none.json")")}), "",
                "pemmy")},
    };
    for (const auto& c : layouts) {
        overrideAssets({{"game/json/pemmy.json", c.content}});
        eng::LogCapture log;
        EXPECT_EQ(Pemmy::create(kP004Pemmyroom), nullptr) << c.what;
        EXPECT_TRUE(log.contains("Pemmy::initFromJsonFile")) << c.what;
    }

    // A part picture that cannot be decoded: the slot keeps what it shows.
    overrideAssets({{"game/json/pemmy.json",
                     eng::FileUtils::getInstance()->getStringFromFile(testenv::demoAssets() + "/game/json/pemmy.json")},
                    {"game/p004_pemmyroom/cloth/hat/image/hat06_hat.png", "not a picture"}});
    store("hat", 6);
    eng::LogCapture log;
    Pemmy* pemmy = makePemmy(kP004Pemmyroom);
    ASSERT_NE(pemmy, nullptr);
    EXPECT_TRUE(setupPicture(shownPicture(pemmy->getSkeleton(), "hat")));
    EXPECT_TRUE(log.contains("hat06_hat.png"));

    // An item number without parts is stored, shows nothing, and says so; a null piece does nothing.
    log.clear();
    eng::Node* unknown = piece(42);
    pemmy->onWearMultiple(unknown, "hat");
    EXPECT_EQ(storedInt("pemmy_select_hat"), 42);
    EXPECT_EQ(shownPicture(pemmy->getSkeleton(), "hat"), "");
    EXPECT_TRUE(log.contains("hat42"));
    pemmy->onWearMultiple(nullptr, "hat");
    EXPECT_EQ(storedInt("pemmy_select_hat"), 42);
    // A slot type the catalogue does not hold: stored, nothing cleared or applied.
    store("shoes", 0);
    pemmy->onWearMultiple(piece(3), "shoes");
    EXPECT_EQ(storedInt("pemmy_select_shoes"), 3);
    EXPECT_EQ(shownPicture(pemmy->getSkeleton(), "body"), kImage + "cloth/image/cloth00_body.png");
}

TEST_F(PemmyTest, ASlotWithoutASetupPictureTakesNoPart) {
    // The hat slot has no setup picture, the pj slot names one that no skin holds.
    const std::string file = "game/skeleton/pemmy/pemmy.json";
    std::string skeleton = eng::FileUtils::getInstance()->getStringFromFile(testenv::demoAssets() + "/" + file);
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"\"bone\": \"head\",\n   \"attachment\": \"hat\"", "\"bone\": \"head\""},
          {"\"bone\": \"body\",\n   \"attachment\": \"pj\"", "\"bone\": \"body\",\n   \"attachment\": \"nothing\""}}) {
        ASSERT_NE(skeleton.find(from), std::string::npos) << from;
        skeleton.replace(skeleton.find(from), from.size(), to);
    }
    // Read again from the override, and forgotten again whatever the test's end.
    XKSkeletonDataCache::getInstance()->removeSkeletonData(file);
    struct Forget {
        std::string file;
        ~Forget() { XKSkeletonDataCache::getInstance()->removeSkeletonData(file); }
    } forget{file};
    overrideAssets({{file, skeleton}});
    store("hat", 3);
    store("item", 1);
    store("cloth", 2);
    Pemmy* pemmy = makePemmy(kP004Pemmyroom);
    ASSERT_NE(pemmy, nullptr);
    EXPECT_EQ(shownPicture(pemmy->getSkeleton(), "hat"), "");
    EXPECT_EQ(shownPicture(pemmy->getSkeleton(), "pj"), "");
    EXPECT_EQ(shownPicture(pemmy->getSkeleton(), "body"), kImage + "cloth/image/cloth02_body.png");
    pemmy->removeFromParent();
}

} // namespace
