// The hall on its own: the opening show of a first visit, the room rebuilt from the record after a
// sub-game, the note and its dialog, the 5 s hints, the way into a sub-game and the finale that ends
// the hall with the record's hearts and amount.
#include "HallFixture.h"

#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/ZPModalDialog.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scenes/lobby_hall/P002.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The tests drive the hall through a record: its flags decide at entry whether the opening show
// runs, which things count as finished and whether a return is shown. Most checks follow a fixed
// stretch of stepped time.
class HallHub : public HallFixture {
  protected:
    // A record as a sub-game leaves it (made here, so the hall's freeing is balanced by hand).
    static HallData* returnedRecord() {
        // Clearing introPending makes the hall skip the opening show, so its things can be used
        // soon after entry.
        auto* record = new HallData();
        record->introPending = false;
        return record;
    }
    P002* enterHall(HallData* record) {
        P002* hall = enter<P002>(kP002Hall, record);
        return hall;
    }
    XKSprite* sprite(P002* hall, const char* name) { return hall->getSceneJson()->getSubSprite(name); }
};

} // namespace

TEST_F(HallHub, FirstVisitPopsTheThingsInOneBySecondThenRaisesTheNote) {
    P002* hall = enterHall(nullptr);
    ASSERT_NE(hall, nullptr);
    HallData* record = hall->getRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->introPending);
    for (int type = P002::kTouchFire; type <= P002::kTouchNote; ++type)
        EXPECT_FALSE(hall->getThing(type)->isVisible());

    stepSeconds(0.6f); // 0.5 s and the 0.2 s delay of the first pop
    EXPECT_TRUE(hall->getThing(P002::kTouchFire)->isVisible());
    EXPECT_FALSE(hall->getThing(P002::kTouchMusicBox)->isVisible());
    stepSeconds(1.0f);
    EXPECT_TRUE(hall->getThing(P002::kTouchMusicBox)->isVisible());
    EXPECT_FALSE(hall->getThing(P002::kTouchTree)->isVisible());
    stepSeconds(1.0f);
    EXPECT_TRUE(hall->getThing(P002::kTouchTree)->isVisible());
    EXPECT_FALSE(record->introPending);
    EXPECT_FALSE(hall->isTipsOn());

    // The note rises from 200 px below its place.
    XKSprite* note = hall->getThing(P002::kTouchNote);
    ASSERT_TRUE(waitFor([&] { return note->isVisible(); }, 90));
    step(1);
    EXPECT_LT(note->getPositionY(), note->getSavedPosition().y - 100);
    stepSeconds(1.0f);
    EXPECT_NEAR(note->getPositionY(), note->getSavedPosition().y, 0.5f);
    EXPECT_TRUE(hall->isTipsOn());
    EXPECT_EQ(hall->getTipStep(), P002::kTipsThings);
    for (int type = P002::kTouchFire; type <= P002::kTouchNote; ++type)
        EXPECT_TRUE(hall->getThing(type)->isEnabled());
    EXPECT_TRUE(played("Common:jelly"));
    EXPECT_TRUE(played("P002:pemmy_intro01"));
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(sprite(hall, ("bgs" + std::to_string(i)).c_str())->isVisible());

    // 5 s of idleness pulse one unfinished thing, never the note.
    stepSeconds(5.05f);
    int pulsing = 0;
    for (int type = P002::kTouchFire; type <= P002::kTouchTree; ++type)
        pulsing += hall->getThing(type)->getActionByTag(P002::kHintTag) ? 1 : 0;
    EXPECT_EQ(pulsing, 1);
    EXPECT_EQ(note->getActionByTag(P002::kHintTag), nullptr);
}

TEST_F(HallHub, ReturnFromTheFireplaceLightsItSpinsTheNoteAndTicksTheDialogOnce) {
    drawFrames();
    HallData* record = returnedRecord();
    record->fireDone = true;
    record->cameBack = true;
    record->lastTouchType = HallData::kTouchFire;
    const int live = hall::RecordHolder::liveRecords();
    P002* hall = enterHall(record);
    ASSERT_NE(hall, nullptr);

    XKSkeletonAnimation* fire = hall->getFireSkeleton();
    ASSERT_NE(fire, nullptr);
    EXPECT_NEAR(fire->getScaleX(), 0.0f, 0.05f);
    EXPECT_TRUE(sprite(hall, "fireplaceB01")->isVisible());
    EXPECT_TRUE(hall->getThing(P002::kTouchFire)->isVisible()); // the unlit one stays under the fade
    stepSeconds(0.9f);
    EXPECT_NEAR(fire->getScaleX(), 0.5f, 0.01f);
    EXPECT_EQ(fire->getPlayingAnimationName(0), "animation");
    EXPECT_EQ(sprite(hall, "fireplaceB01")->getOpacity(), 255);
    // On screen, beside the fire: the lit fireplace's warm brown over the unlit one's grey-pink.
    EXPECT_TRUE(colorNear(GLFixture::readPixel(150, 420), eng::Rgba8(0xa0, 0x60, 0x40, 0xff), 12))
        << GLFixture::readPixel(150, 420);
    EXPECT_FALSE(hall->getThing(P002::kTouchFire)->isEnabled());
    EXPECT_TRUE(hall->getThing(P002::kTouchTree)->isEnabled());
    EXPECT_NEAR(std::fmod(hall->getThing(P002::kTouchNote)->getRotation(), 360.0f), 0.0f, 0.5f);
    EXPECT_FALSE(record->cameBack);
    EXPECT_EQ(record->lastTouchType, HallData::kTouchNone);
    EXPECT_TRUE(hall->getThing(P002::kTouchNote)->getChildByName("correct01")->isVisible());
    EXPECT_FALSE(hall->getThing(P002::kTouchNote)->getChildByName("correct02")->isVisible());

    // The note opens its dialog: the fireplace tick pops in once it has opened, and its flag is cleared.
    ZPModalDialog* dialog = hall->getDialog();
    ASSERT_NE(dialog, nullptr);
    tapNode(hall->getThing(P002::kTouchNote));
    step(2);
    EXPECT_FALSE(findBelow<XKLayerJson>(dialog)->getSubSprite("correct1")->isVisible());
    stepSeconds(1.0f);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(played("Common:popup"));
    EXPECT_FALSE(record->fireTickPending);
    EXPECT_TRUE(record->musicBoxTickPending);
    auto* layout = dynamic_cast<XKLayerJson*>(findBelow<XKLayerJson>(dialog));
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->getSubSprite("correct1")->isVisible());
    EXPECT_FALSE(layout->getSubSprite("correct2")->isVisible());
    for (int type = P002::kTouchFire; type <= P002::kTouchNote; ++type)
        EXPECT_FALSE(hall->getThing(type)->isEnabled());

    tapNode(layout->getSubButton("close"));
    stepSeconds(1.0f);
    EXPECT_TRUE(played("Common:close"));
    EXPECT_TRUE(hall->getThing(P002::kTouchFire)->isEnabled()); // finished things can be replayed

    // Leaving for the house map frees the record with the hall.
    clearStage();
    EXPECT_EQ(hall::RecordHolder::liveRecords(), live - 1);
}

TEST_F(HallHub, HintsNeverPickAFinishedThingAndStopWhenAllAreDone) {
    HallData* record = returnedRecord();
    record->fireDone = true;
    record->musicBoxDone = true;
    P002* hall = enterHall(record);
    ASSERT_NE(hall, nullptr);
    // A single draw could hit the tree by luck, so twelve seeds are tried. With two things done,
    // the tree is the one valid answer each time.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::srand(seed);
        EXPECT_EQ(hall->randomHintThing(), hall->getThing(P002::kTouchTree));
    }
    // The flag is changed on the record the hall already holds, so this also shows that the choice
    // reads the record at each call. With nothing left to hint at, the answer is null.
    record->treeDone = true;
    EXPECT_EQ(hall->randomHintThing(), nullptr);
}

TEST_F(HallHub, ATapOnAThingLeavesForItsSubGameWithTheRecord) {
    const struct {
        int type;
        GameNumber number;
    } cases[] = {{P002::kTouchFire, kP002Fire}, {P002::kTouchMusicBox, kP002Music}, {P002::kTouchTree, kP002Tree}};
    for (const auto& c : cases) {
        standInFor(c.number);
        HallData* record = returnedRecord();
        P002* hall = enterHall(record);
        ASSERT_NE(hall, nullptr);
        stepSeconds(0.2f);
        Common::sound.play("P002:sfx_04");
        ASSERT_TRUE(sounding("P002:sfx_04"));
        tapNode(hall->getThing(c.type));
        EXPECT_FALSE(sounding("P002:sfx_04"));
        PBase* next = waitForScene<PBase>(c.number);
        ASSERT_NE(next, nullptr) << c.number;
        EXPECT_EQ(next->getSceneArg(), record);
        EXPECT_EQ(record->lastTouchType, c.type);
        EXPECT_FALSE(record->cameBack);
        EXPECT_EQ(stateOf("P002:sfx_04"), ConParam::Settled);
        // The sub-game still holds the record: give it back as a finished sub-game would.
        clearStage();
        delete record;
    }
}

TEST_F(HallHub, WithAllThreeDoneTheGuestsDanceAndTheHallEndsWithTheRecordsHearts) {
    HallData* record = returnedRecord();
    record->fireDone = record->musicBoxDone = record->treeDone = true;
    record->cameBack = true;
    record->lastTouchType = HallData::kTouchTree;
    record->hearts = 3;
    record->achievementAmount = 8;
    record->potIndex = 2;
    record->topIndex = 4;
    for (int n = 1; n <= HallData::kHookCount; ++n)
        record->setDeco(n, 1 + n % 5);
    P002* hall = enterHall(record);
    ASSERT_NE(hall, nullptr);

    ASSERT_EQ(hall->getGuests().size(), 5u);
    EXPECT_EQ(hall->getGuests()[0]->getName(), "vampire");
    EXPECT_EQ(hall->getGuests()[4]->getName(), "tob");
    EXPECT_TRUE(hall->getSceneJson()->getSubLayer("treeData")->isVisible());
    ASSERT_NE(hall->getTreeSkeleton(), nullptr);
    EXPECT_EQ(hall->getTreeSkeleton()->getPlayingAnimationName(0), "aniLight");
    ASSERT_NE(hall->getMusicBoxSkeleton(), nullptr);
    EXPECT_EQ(hall->getMusicBoxSkeleton()->getPlayingAnimationName(0), "aniIdle");
    EXPECT_NE(XKUtils::s_currentBGMusic.find("BGM_music"), std::string::npos) << XKUtils::s_currentBGMusic;
    EXPECT_FALSE(hall->getThing(P002::kTouchTree)->isEnabled());
    EXPECT_TRUE(hall->getThing(P002::kTouchNote)->isEnabled());
    // The decorated tree: the record's decoration on each of its eight places.
    eng::Node* places = hall->getSceneJson()->getSubLayer("treeData")->getChildByName("decopos");
    for (int n = 1; n <= HallData::kHookCount; ++n) {
        const eng::Vec2 at = places->getChildByName(hall::numbered("pos%d", n))->getPosition();
        const std::string file = hall::numbered("deco/deco%02d.png", record->getDeco(n));
        int hung = 0;
        for (eng::Node* child : places->getChildren())
            if (auto* deco = dynamic_cast<XKSprite*>(child))
                hung += deco->getPosition() == at && deco->getSpriteFileName().find(file) != std::string::npos;
        EXPECT_EQ(hung, 1) << "place " << n;
    }

    // The vampire walks at once, the others wait 3 s.
    const eng::Vec2 vampireStart = hall->getGuests()[0]->getPosition();
    const eng::Vec2 secondStart = hall->getGuests()[1]->getPosition();
    stepSeconds(1.0f);
    EXPECT_NE(hall->getGuests()[0]->getPosition(), vampireStart);
    EXPECT_EQ(hall->getGuests()[1]->getPosition(), secondStart);

    // The pet sets off after 3 s too and always takes 5 s.
    XKSkeletonAnimation* pet = hall->getGuests()[4].get();
    stepSeconds(6.8f);
    EXPECT_NE(pet->getTag(), P002::kArrivedTag);
    stepSeconds(0.4f);
    EXPECT_EQ(pet->getTag(), P002::kArrivedTag);

    stepSeconds(2.0f);
    ASSERT_NE(hall->getBanner(), nullptr);
    EXPECT_TRUE(played("P002:pemmy_intro07"));
    EXPECT_EQ(findBelow<P034>(hall), nullptr);
    ASSERT_TRUE(waitFor([&] { return findBelow<P034>(hall) != nullptr; }, 60 * 8));
    P034* popup = findBelow<P034>(hall);
    EXPECT_EQ(popup->getHearts(), 3);
    EXPECT_EQ(popup->getAchievementAmount(), 8);
    EXPECT_EQ(popup->getGameNo(), kP002Hall);
    clearStage();
}
