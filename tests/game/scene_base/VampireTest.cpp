// The dad built from the demo pack: where he differs from the heroine. Item numbers from piece
// names, his catalogue's zero pieces, clearing at creation, the larger sparkle, his voices, the
// idle schedule before and after his entry transition, the end-of-dressing reaction, bad input.
#include "game/scene_base/Vampire.h"

#include "CharacterFixture.h"
#include "engine/base/Clock.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "engine/core/TransitionFade.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKLayerJson.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scene_base/ThoughtBubble.h"
#include "support/LayoutText.h"

#include <gtest/gtest.h>

using eng::Vec2;

namespace {

// A piece's picture path is this prefix, the type, the size folder and a name of type, two digits
// and slot: hat 2 at full size is game/p006_dadroom/cloth/hat/image/hat02_hat.png.
const std::string kImage = "game/p006_dadroom/cloth/";
const std::string kSetup = "game/skeleton/vampire/vampire.png";

// Records the skin calls onWearMultiple makes.
class RecordingVampire : public Vampire {
  public:
    // Goes through DressUpCharacter::init and initSceneJson itself instead of one of Vampire's
    // create functions. Dress-up mode is set before both calls, so it already holds while the
    // layout is being built. The object is fully constructed by then, so a loadVampireSkin call
    // made during the set-up would be recorded too.
    static RecordingVampire* create() {
        return eng::createAutoreleased<RecordingVampire>([](RecordingVampire* dad) {
            dad->dressUpMode = true;
            return dad->DressUpCharacter::init() && dad->initSceneJson(true);
        });
    }
    // The base version is not called, so the skin change is only written down. The pictures that
    // the tests still see changing on this dad therefore do not come from this call.
    void loadVampireSkin(bool worn, const std::string& type) override {
        calls.push_back((worn ? "on " : "off ") + type);
    }
    // Grows in call order for the object's whole life; a test that wants only its latest steps
    // clears it first.
    std::vector<std::string> calls;
};

class VampireTest : public CharacterFixture {
  protected:
    // The skip is raised after the base set-up; the test body is then left out, but TearDown still
    // runs.
    void SetUp() override {
        CharacterFixture::SetUp();
        if (!hasGL()) GTEST_SKIP() << "no GL";
    }
    // The outfit is read while the dad is being created, so this has to come before the create
    // call to have an effect.
    static void store(const std::string& type, int item) {
        eng::SettingsStore::getInstance()->setInt("vampire_select_" + type, item);
    }
    static eng::Node* piece(const std::string& name) {
        eng::Node* node = eng::Node::create();
        node->setName(name);
        return node;
    }
    // Counts only direct children of the layout layer. With several sparkles the scale is that of
    // the last one in the list; with none, the caller's value stays as it was.
    static int sparkles(Vampire* dad, float* scale = nullptr) {
        int n = 0;
        for (eng::Node* child : dad->getJsonLayer()->getChildren())
            if (auto* p = dynamic_cast<ParticleSystemQuadEx*>(child)) {
                ++n;
                if (scale) *scale = p->getScale();
            }
        return n;
    }
    // Track 0 only; the tests read an empty name as nothing playing.
    static std::string playing(Vampire* d) { return d->getSkeleton()->getPlayingAnimationName(0); }
    // Compares the end of the path only, so a folder in front of it does not matter. The length is
    // checked first because the subtraction is unsigned and would wrap for a shorter path, such as
    // the empty one of a bare slot.
    static bool setupPicture(const std::string& shown) {
        return shown.size() >= kSetup.size() && shown.compare(shown.size() - kSetup.size(), kSetup.size(), kSetup) == 0;
    }
    // Null passes through untouched, so the caller's own ASSERT_NE reports a failed creation.
    Vampire* onStage(Vampire* dad) {
        if (dad) scene()->addChild(dad);
        return dad;
    }
};

TEST_F(VampireTest, BuildsForHisScenesAndShowsTheStoredOutfit) {
    const struct {
        GameNumber number;
        bool dressUp;
        float scale;
        const char* folder;
    } cases[] = {
        {kP006Dadroom, true, 1, "image/"},
        {kP006Change, true, 1, "image/"},
        {kP031Main, false, 0.5f, "image_small/"},
    };
    // Stored once for all three cases: the later ones show hat 2 and item 3 only if the earlier
    // creations left the settings alone.
    store("hat", 2);
    store("item", 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        Vampire* dad = Vampire::create(c.number);
        ASSERT_NE(dad, nullptr);
        EXPECT_EQ(dad->getGameNumber(), c.number);
        EXPECT_EQ(dad->isDressUpMode(), c.dressUp);
        XKSkeletonAnimation* s = dad->getSkeleton();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s, dad->getJsonLayer()->getSubSkeleton("vampire"));
        EXPECT_EQ(s->skeleton().skin()->name(), "wanzheng");
        EXPECT_FLOAT_EQ(s->getScaleX(), c.scale);
        EXPECT_EQ(shownPicture(s, "hat"), kImage + "hat/" + c.folder + "hat02_hat.png");
        EXPECT_EQ(shownPicture(s, "item"), kImage + "item/" + c.folder + "item03_item.png");
        EXPECT_EQ(shownPicture(s, "legl2"), kImage + "item/" + c.folder + "item03_legl2.png");
        // Nothing chosen for the cloth: its "00" parts.
        EXPECT_EQ(shownPicture(s, "pifengs"), kImage + "cloth/" + c.folder + "cloth00_pifengs.png");
        EXPECT_TRUE(setupPicture(shownPicture(s, "head"))) << "no head chosen, and no head00";
        EXPECT_EQ(dad->getFilesListFromVector("item").size(), 35u);
    }
    EXPECT_EQ(storedInt("vampire_select_hat"), 2) << "create(GameNumber) keeps the stored outfit";
}

TEST_F(VampireTest, CreatedClearedHeShowsTheZeroClothAndItemAndHisOwnHatAndHead) {
    store("hat", 2);
    store("head", 1);
    store("cloth", 3);
    store("item", 4);
    // The first argument clears the stored outfit, the second sets dress-up mode. No game number
    // is given, so it reads kGameNone.
    Vampire* dad = Vampire::create(true, false);
    ASSERT_NE(dad, nullptr);
    EXPECT_FALSE(dad->isDressUpMode());
    EXPECT_EQ(dad->getGameNumber(), kGameNone);
    for (const char* type : {"hat", "head", "cloth", "item"})
        EXPECT_EQ(storedInt(std::string("vampire_select_") + type), 0);
    XKSkeletonAnimation* s = dad->getSkeleton();
    for (const char* slot : {"arml1", "arml2", "armr1", "armr2", "body", "pifengs", "pifengx"})
        EXPECT_EQ(shownPicture(s, slot), kImage + "cloth/image/cloth00_" + slot + ".png");
    for (const char* slot : {"item", "legl1", "legl2", "legr1", "legr2"})
        EXPECT_EQ(shownPicture(s, slot), kImage + "item/image/item00_" + slot + ".png");
    // On a newly built dad a slot without a "00" piece keeps the skeleton's own picture. This
    // differs from taking a piece off, after which the same slot is empty.
    for (const char* slot : {"hat", "head", "meil", "meir", "arml3", "armr3"})
        EXPECT_TRUE(setupPicture(shownPicture(s, slot))) << slot;

    Vampire* keeps = Vampire::create(false, true);
    ASSERT_NE(keeps, nullptr);
    EXPECT_TRUE(keeps->isDressUpMode());
}

TEST_F(VampireTest, IsDrawnAroundWhereHeIsPlacedAtEveryScale) {
    // Nothing worn: his feet stand 30 above his skeleton's origin, his hat ends 430 above it, his
    // cape reaches 79 to the left and the zero item in his right hand 108 to the right; the house
    // map's layout draws him at half that size.
    expectDrawnAroundWhereItIsPlaced([] { return Vampire::create(kP006Dadroom); }, eng::Rect(-79, 30, 187, 400));
    // Half of the rectangle above: -79 becomes -39.5, 30 becomes 15, the width 79 + 108 = 187
    // becomes 93.5 and the height 430 - 30 = 400 becomes 200.
    expectDrawnAroundWhereItIsPlaced([] { return Vampire::create(kP031Main); }, eng::Rect(-39.5f, 15, 93.5f, 200));
}

TEST_F(VampireTest, ThePiecesNameGivesTheItemNumber) {
    RecordingVampire* dad = RecordingVampire::create();
    ASSERT_NE(dad, nullptr);
    onStage(dad);
    XKSkeletonAnimation* s = dad->getSkeleton();

    // The type is skipped and the digits after it are read: "item05" gives 5. Nothing was worn, so
    // this counts as putting on.
    dad->onWearMultiple(piece("item05"), "item");
    EXPECT_EQ(storedInt("vampire_select_item"), 5);
    EXPECT_EQ(shownPicture(s, "item"), kImage + "item/image/item05_item.png");
    float scale = 0;
    EXPECT_EQ(sparkles(dad, &scale), 1);
    EXPECT_FLOAT_EQ(scale, 2) << "the dad's sparkle is twice as large";
    EXPECT_EQ(playing(dad), "aniHappy");
    EXPECT_TRUE(Common::sound.isPlaying("P006:vampire_change"));
    // The exact list also shows that creating him made no skin call.
    EXPECT_EQ(dad->calls, std::vector<std::string>{"on item"});

    // No digits after the type: item 0, which differs from the worn 5: stored with the sparkle, and
    // the "00" parts show.
    stepSeconds(0.6f);
    dad->onWearMultiple(piece("item"), "item");
    EXPECT_EQ(storedInt("vampire_select_item"), 0);
    EXPECT_EQ(shownPicture(s, "legr1"), kImage + "item/image/item00_legr1.png");
    // The sparkle of the first piece is still on the layer 0.6 s later, so both are counted.
    EXPECT_EQ(sparkles(dad), 2);

    // Taking off: the hat and head slots stay empty (no "00" pieces), the cloth shows cloth00.
    stepSeconds(0.6f);
    dad->onWearMultiple(piece("hat03"), "hat");
    dad->onWearMultiple(piece("head02"), "head");
    dad->onWearMultiple(piece("cloth04"), "cloth");
    EXPECT_EQ(shownPicture(s, "meil"), kImage + "head/image/head02_meil.png");
    dad->calls.clear();
    // Wearing the number already worn takes it off: 3 is stored and the name gives 3, so 0 is
    // stored and the call is recorded as "off".
    dad->onWearMultiple(piece("hat03"), "hat");
    // Gives 2, the head worn now, so this takes it off as "head02" would.
    dad->onWearMultiple(piece("head02x"), "head"); // reading stops at the first non-digit
    dad->onWearMultiple(piece("cloth04"), "cloth");
    EXPECT_EQ(dad->calls, (std::vector<std::string>{"off hat", "off head", "off cloth"}));
    for (const char* type : {"hat", "head", "cloth"})
        EXPECT_EQ(storedInt(std::string("vampire_select_") + type), 0);
    for (const char* slot : {"hat", "head", "meil", "meir"})
        EXPECT_EQ(shownPicture(s, slot), "") << slot;
    EXPECT_EQ(shownPicture(s, "body"), kImage + "cloth/image/cloth00_body.png");
    EXPECT_EQ(shownPicture(s, "arml3"), "") << "cloth00 has no third arm part";
}

TEST_F(VampireTest, TheIdleCheckRunsEveryFiveSecondsUntilHisEntryTransitionHasFinished) {
    // A scene coming in through a 12 s fade: he is on the stage, his entry transition not finished.
    eng::Scene* next = eng::Scene::create();
    Vampire* dad = Vampire::create(kP006Dadroom);
    ASSERT_NE(dad, nullptr);
    // He joins the incoming scene, not the running one, so his entry is finished only when the
    // fade is.
    next->addChild(dad);
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(12, next));
    std::vector<int> idleStarts;
    bool was = false;
    // 660 frames at 60 a second are 11 s, which stays inside the 12 s fade.
    for (int i = 1; i <= 60 * 11; ++i) {
        step(1);
        const bool now = playing(dad) == "aniIdle";
        // Only the frame where the idle begins is noted. A second start can be seen only if the
        // first idle has ended in between.
        if (now && !was) idleStarts.push_back(i);
        was = now;
    }
    ASSERT_EQ(idleStarts.size(), 2u);
    // Five seconds are 300 frames; the tolerance allows 3 frames either way.
    EXPECT_NEAR(idleStarts[0], 300, 3);
    EXPECT_NEAR(idleStarts[1], 600, 3);

    // After the transition: every 0.1 s, so each idle follows the last at once.
    stepSeconds(1.5f);
    // By now 12.5 s have passed, so the fade is over. The longest stretch of frames without an
    // animation measures the gap between two idles.
    int emptyRun = 0, longest = 0;
    for (int i = 0; i < 60 * 5; ++i) {
        step(1);
        emptyRun = playing(dad).empty() ? emptyRun + 1 : 0;
        longest = std::max(longest, emptyRun);
    }
    // Six frames are 0.1 s, one interval of the faster check.
    EXPECT_LE(longest, 6);

    // The end of dressing: happy once, his laugh, the change voice cut, and no idle ever again.
    Common::sound.play("P006:vampire_change");
    dad->onPlayHapplyAni();
    EXPECT_EQ(playing(dad), "aniHappy");
    EXPECT_TRUE(Common::sound.isPlaying("Vampire:happy"));
    EXPECT_FALSE(Common::sound.isPlaying("P006:vampire_change"));
    EXPECT_FALSE(dad->isScheduled(Vampire::kIdleScheduleKey));
    // Long enough for the happy animation to end and for two of the slower five-second checks to
    // have come round.
    stepSeconds(12);
    EXPECT_EQ(playing(dad), "");
    dad->onEnterTransitionDidFinish(); // entering again does not bring the idles back
    // Six seconds would include a check at either rate, had one been scheduled again.
    stepSeconds(6);
    EXPECT_EQ(playing(dad), "");
}

TEST_F(VampireTest, HisIdleVoiceComesBackAfterTenSecondsInDressUpMode) {
    GameManager* progress = GameManager::getInstance();
    Vampire* dad = Vampire::create(kP006Change);
    ASSERT_NE(dad, nullptr);
    progress->lastRandomDressTime = eng::clock::nowMs() - 6000;
    progress->lastIdleVoiceTime = eng::clock::nowMs() - 10500;
    // Called directly, since he is on no stage here and the result should depend only on the two
    // times set above.
    dad->onPlayIdleAni(0);
    EXPECT_TRUE(Common::sound.isPlaying("P006:vampire_cloth")) << "10.5 s after the last idle voice";
    // The time is stamped anew when the voice starts, which begins the next ten seconds. The exact
    // comparison works because the virtual clock does not move between steps.
    EXPECT_EQ(progress->lastIdleVoiceTime, eng::clock::nowMs());
    EXPECT_EQ(playing(dad), "aniIdle");

    // Not while his change voice sounds.
    Common::sound.stopAll();
    dad->getSkeleton()->stopAnimation(0);
    // Twenty seconds are well past the limit of ten, so only the sounding change voice can hold
    // the idle voice back.
    progress->lastIdleVoiceTime = eng::clock::nowMs() - 20000;
    Common::sound.play("P006:vampire_change");
    dad->onPlayIdleAni(0);
    EXPECT_FALSE(Common::sound.isPlaying("P006:vampire_cloth"));

    // The happy reaction of dress-up mode: his change voice, the idle voice cut.
    Common::sound.stopAll();
    Common::sound.play("P006:vampire_cloth");
    dad->onPlayHappyAni();
    EXPECT_TRUE(Common::sound.isPlaying("P006:vampire_change"));
    EXPECT_FALSE(Common::sound.isPlaying("P006:vampire_cloth"));
}

TEST_F(VampireTest, TheThoughtBubbleStandsAtVampireBubble) {
    Vampire* dad = onStage(Vampire::create(kP006Dadroom));
    ASSERT_NE(dad, nullptr);
    // The bubble is made by this call, and its position is compared with that of the layout's
    // placeholder layer.
    dad->loadThoughtBubble();
    ThoughtBubble* bubble = dad->getThoughtBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getPosition(), dad->getJsonLayer()->getSubLayer("VampireBubble")->getPosition());
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(bubble->getThoughtSkeleton()->getPlayingAnimationName(0), "aniStartF");
}

TEST_F(VampireTest, MissingLayoutOrSkeletonGivesNullAndUnknownPiecesAreSafe) {
    const std::string noSkeleton = layouttext::layout(layouttext::scene(), "", "vampire");
    // The first content is JSON cut off after its opening bracket; the second can be parsed but
    // holds no skeleton.
    for (const std::string& content : {std::string("["), noSkeleton}) {
        // Both the normal and the small layout are replaced, so no creation below can find a good
        // one in the demo pack.
        overrideAssets({{"game/json/vampire.json", content}, {"game/json/vampire_small.json", content}});
        // A new capture for each content, so a message logged for the first cannot satisfy the
        // check for the second.
        eng::LogCapture log;
        EXPECT_EQ(Vampire::create(kP006Change), nullptr);
        EXPECT_EQ(Vampire::create(kP031Main), nullptr);
        EXPECT_EQ(Vampire::create(true, true), nullptr);
        EXPECT_TRUE(log.contains("Vampire::initSceneJson"));
    }
    eng::FileUtils::getInstance()->purgeCachedEntries();
}

TEST_F(VampireTest, AnUnknownItemNumberIsStoredAndShowsNothing) {
    Vampire* dad = Vampire::create(true, true);
    ASSERT_NE(dad, nullptr);
    eng::LogCapture log;
    dad->onWearMultiple(piece("hat12"), "hat"); // every digit counts
    EXPECT_EQ(storedInt("vampire_select_hat"), 12);
    dad->onWearMultiple(piece("hat99999999999999"), "hat"); // far too many digits: no overflow
    // The number does not fit an int, so only its sign is checked: a wrapped value could be
    // negative, and 0 would mean that nothing is worn.
    EXPECT_GT(storedInt("vampire_select_hat"), 0);
    // The number is stored although no such hat exists, and the slot is then empty instead of
    // keeping the skeleton's own hat.
    EXPECT_EQ(shownPicture(dad->getSkeleton(), "hat"), "");
    EXPECT_TRUE(log.contains("no parts for hat"));
    dad->onWearMultiple(nullptr, "hat");
    EXPECT_TRUE(log.contains("Vampire::onWearMultiple"));
}

} // namespace
