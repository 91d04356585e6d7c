// The music box played through touches on the virtual clock: gears dragged onto their axles (a wrong
// axle sends a gear back), the box closing into its skeleton, the crank turned clockwise raising the
// bar, lighting the lamps and playing the tune in order, the autoplay and the way back to the hall;
// the tune's rhythm, the crank's turn rule and the note tracks on their own.
#include "HallPlays.h"

#include "engine/scene/ProgressTimer.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "game/scene_base/TipArrowSprite.h"
#include "game/scenes/lobby_hall/P002.h"
#include "game/scenes/lobby_hall/P0023.h"

#include <gtest/gtest.h>

#include <cmath>

using eng::Vec2;

namespace {

class MusicBox : public HallPlays {};

} // namespace

TEST_F(MusicBox, PlayedFromNoRecordThroughGearsCrankAndAutoplayBackToTheHall) {
    const int live = hall::RecordHolder::liveRecords();
    P0023* box = enterMusicBox();
    ASSERT_NE(box, nullptr);
    HallData* record = box->getRecord();
    EXPECT_FALSE(record->introPending);
    stepSeconds(3.5f);
    EXPECT_EQ(box->getTipStep(), P0023::kTipsGears);
    ASSERT_EQ(box->getGears().size(), 3u);

    // Onto the free axle of another number: it wobbles and goes back to the board, takeable again.
    XKSprite* first = box->getGears()[0].get();
    const Vec2 home = first->getPosition();
    dropGearOn(first, axle(box, 2));
    EXPECT_NE(first->getPosition(), home); // still wobbling there
    stepSeconds(1.5f);
    EXPECT_EQ(first->getTag(), P0023::kFree);
    EXPECT_EQ(first->getPosition(), home);
    EXPECT_TRUE(first->isEnabled());

    seatAllGears(box);
    for (const auto& gear : box->getGears())
        EXPECT_EQ(gear->getTag(), P0023::kSeated) << gear->getName();
    auto* board = dynamic_cast<XKSprite*>(box->getChildByName("board"));
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(played("P002:sfx_08"));
    EXPECT_EQ(box->getStep(), 2);
    eng::Node* gear4 = box->getSceneJson()->getSubLayer("axi")->getChildByName("gear4");
    ASSERT_NE(gear4, nullptr);
    const float turned = gear4->getRotation();
    stepSeconds(0.5f);
    EXPECT_LT(gear4->getRotation(), turned); // gear 4 turns anticlockwise
    for (int n = 1; n <= 4; ++n)
        EXPECT_NE(box->getSceneJson()->getSubLayer("axi")->getChildByName("gear" + std::to_string(n)), nullptr) << n;

    stepSeconds(4.5f);
    EXPECT_EQ(board->getPosition(), board->getSavedPosition()); // slid out again
    EXPECT_EQ(box->getStep(), 3);
    EXPECT_TRUE(box->getMusicBoxSkeleton()->isVisible());
    EXPECT_FALSE(box->getSceneJson()->getSubSprite("box1")->isVisible());
    EXPECT_EQ(box->getTipStep(), P0023::kTipsCrank);

    // Anticlockwise: nothing turns and the bar's target stays 0.
    {
        const Vec2 centre = crankCentre(box);
        XKSprite* handle = box->getSceneJson()->getSubSprite("handle");
        testtouch::down(around(centre, 60, -1.5708f));
        step(1);
        for (int i = 1; i <= 3; ++i) {
            testtouch::move(around(centre, 60, -1.5708f + 0.2f * i));
            step(1);
        }
        EXPECT_FLOAT_EQ(handle->getRotation(), 0.0f);
        EXPECT_FLOAT_EQ(box->getProgressTarget(), 0.0f);
        testtouch::up(around(centre, 60, -1.5708f + 0.6f));
        step(1);
    }

    // Clockwise: the crank follows the finger, the bar's target grows, the notes play in order.
    crank(box, 10);
    EXPECT_NEAR(box->getProgressTarget(), 200.0f, 1.0f);
    EXPECT_TRUE(played("P002:sfx_09"));
    EXPECT_TRUE(played("P002:sfx_13"));
    EXPECT_EQ(box->getNextNoteIndex(), 1); // the rhythm held back attempts within 301 ms
    // Resting on the crank keeps the target: the bar climbs by itself and the lamps follow it.
    eng::ProgressTimer* bar = box->getProgressTimer();
    ASSERT_TRUE(waitFor([&] { return bar->getPercentage() >= 31; }, 60 * 4));
    step(1);
    EXPECT_TRUE(lamp(box, 1)->isVisible());
    EXPECT_FALSE(lamp(box, 2)->isVisible());
    EXPECT_TRUE(played("P002:sfx_10"));
    ASSERT_TRUE(waitFor([&] { return bar->getPercentage() >= 71; }, 60 * 4));
    step(1);
    EXPECT_TRUE(lamp(box, 2)->isVisible());
    EXPECT_TRUE(played("P002:pemmy_intro04"));
    EXPECT_FALSE(lamp(box, 3)->isVisible());
    ASSERT_TRUE(waitFor([&] { return box->getStep() == 4; }, 60 * 4));
    EXPECT_TRUE(lamp(box, 3)->isVisible());
    EXPECT_EQ(box->getStep(), 4);
    EXPECT_NE(XKUtils::s_currentBGMusic.find("P002_music"), std::string::npos) << XKUtils::s_currentBGMusic;
    EXPECT_FALSE(box->getBackButton()->isVisible() && box->getBackButton()->isEnabled());
    EXPECT_FALSE(box->getSceneJson()->getSubSprite("handle")->isEnabled());
    const float crankAt = box->getSceneJson()->getSubSprite("handle")->getRotation();
    stepSeconds(0.7f);
    EXPECT_NEAR(box->getSceneJson()->getSubSprite("handle")->getRotation() - crankAt, 2 * box->getPlayMusicAngle(),
                3.0f);
    EXPECT_FALSE(record->musicBoxDone);
    testtouch::up(crankCentre(box));

    stepSeconds(10.0f);
    EXPECT_TRUE(record->musicBoxDone);
    EXPECT_TRUE(record->cameBack);
    P002* hall = waitForScene<P002>(kP002Hall);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->getRecord(), record);
    ASSERT_NE(hall->getMusicBoxSkeleton(), nullptr);
    EXPECT_EQ(hall->getMusicBoxSkeleton()->getPlayingAnimationName(0), "aniIdle");
    EXPECT_FALSE(hall->getThing(P002::kTouchMusicBox)->isVisible());
    EXPECT_TRUE(hall->getThing(P002::kTouchNote)->getChildByName("correct02")->isVisible());
    clearStage();
    EXPECT_EQ(hall::RecordHolder::liveRecords(), live);
}

TEST_F(MusicBox, TheBoxItsAxlesAndTheSeatedGearsShowSharpOverTheBlurredRoom) {
    drawFrames();
    P0023* box = enterMusicBox();
    ASSERT_NE(box, nullptr);
    stepSeconds(3.5f);
    ASSERT_EQ(box->getBlurSprite()->getOpacity(), 255);
    XKLayerJson* layout = box->getSceneJson();
    // Beside the axles, between the box's front and its open lid: the box's own brown.
    eng::Node* body = layout->getSubSprite("box1");
    const Vec2 onBox = body->getParent()->convertToWorldSpace(Vec2(520, 300));
    EXPECT_TRUE(colorNear(GLFixture::readPixel(int(onBox.x), int(onBox.y)), eng::Rgba8(0xc0, 0x80, 0x40, 0xff), 12))
        << GLFixture::readPixel(int(onBox.x), int(onBox.y));
    // A free axle: its dark spot over the box (beside its printed number).
    const auto spot = [](eng::Node* node) {
        return node->convertToWorldSpace(Vec2(node->getContentSize().width * 0.8f, node->getContentSize().height / 2));
    };
    const Vec2 onAxle = spot(axle(box, 1));
    const eng::Rgba8 darkened(0xc0 * 0x9f / 0xff, 0x80 * 0x9f / 0xff, 0x40 * 0x9f / 0xff, 0xff);
    EXPECT_TRUE(colorNear(GLFixture::readPixel(int(onAxle.x), int(onAxle.y)), darkened, 12))
        << GLFixture::readPixel(int(onAxle.x), int(onAxle.y));
    // A seated gear: its light grey on its axle.
    XKSprite* gear = nullptr;
    for (const auto& g : box->getGears())
        if (g->getName() == "gear1") gear = g.get();
    ASSERT_NE(gear, nullptr);
    dropGearOn(gear, axle(box, 1));
    ASSERT_EQ(gear->getTag(), P0023::kSeated);
    const Vec2 onGear = spot(gear);
    EXPECT_TRUE(colorNear(GLFixture::readPixel(int(onGear.x), int(onGear.y)), eng::Rgba8(0xd0, 0xd0, 0xe0, 0xff), 12))
        << GLFixture::readPixel(int(onGear.x), int(onGear.y));
    clearStage();
}

TEST_F(MusicBox, OnceClosedThePlayingBoxAndItsLampsShowOverTheLid) {
    P0023* box = enterMusicBox();
    ASSERT_NE(box, nullptr);
    stepSeconds(3.5f);
    seatAllGears(box);
    ASSERT_TRUE(waitFor([&] { return box->getStep() == 3; }, 60 * 6));
    drawFrames();
    step(1);
    // The first lamp, off, where its bone holds it on the box: its blue-grey, not the lid's brown.
    const Vec2 onLamp = centreOf(box->getSceneJson()->getSubSprite("lightoff1"));
    EXPECT_TRUE(colorNear(GLFixture::readPixel(int(onLamp.x), int(onLamp.y)), eng::Rgba8(0x40, 0x40, 0x60, 0xff), 12))
        << GLFixture::readPixel(int(onLamp.x), int(onLamp.y));
    // Beside the lamps, the playing box's own brown over the lid's darker one.
    const Vec2 onBox = box->getMusicBoxSkeleton()->convertToWorldSpace(Vec2(-90, 40));
    EXPECT_TRUE(colorNear(GLFixture::readPixel(int(onBox.x), int(onBox.y)), eng::Rgba8(0xc0, 0x80, 0x40, 0xff), 6))
        << GLFixture::readPixel(int(onBox.x), int(onBox.y));
    clearStage();
}

TEST_F(MusicBox, AGearFinishesItsShortMoveUnderTheFingerAndIsSeatedAtItsSavedScale) {
    P0023* box = enterMusicBox();
    ASSERT_NE(box, nullptr);
    stepSeconds(3.5f);
    XKSprite* gear = box->getGears()[0].get();
    const Vec2 taken = centreOf(gear);
    takeAndMoveOnAtOnce(gear, taken, Vec2(-200, 0),
                        [&] { return gear->getParent()->convertToNodeSpace(taken) + Vec2(-30, 25); });

    // Released on its axle: the saved scale comes back over 0.1 s beside the turn and the glide.
    dragTo(centreOf(gear), centreOf(axle(box, std::stoi(gear->getName().substr(4)))) + Vec2(30, -25), 12);
    EXPECT_EQ(gear->getNumberOfRunningActions(), 3u);
    // Seated: put into the layout at 1.2 times, from where it settles.
    ASSERT_TRUE(waitFor([&] { return gear->getParent() == box->getSceneJson(); }, 60));
    EXPECT_NEAR(gear->getScaleX(), 1.2f, 0.05f);
    stepSeconds(0.6f);
    EXPECT_EQ(gear->getTag(), P0023::kSeated);
    EXPECT_FLOAT_EQ(gear->getScaleX(), 1.0f);
    clearStage();
}

TEST_F(MusicBox, TheTuneKeepsItsRhythmAndComesBackToTheStart) {
    P0023* box = enterMusicBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->getNoteNumbers().size(), 20u);
    box->playMusic();
    EXPECT_EQ(box->getNextNoteIndex(), 1);
    box->playMusic(); // at once: note 1 waits 301 ms
    EXPECT_EQ(box->getNextNoteIndex(), 1);
    stepSeconds(0.3f);
    box->playMusic();
    EXPECT_EQ(box->getNextNoteIndex(), 1);
    step(1);
    box->playMusic();
    EXPECT_EQ(box->getNextNoteIndex(), 2);
    for (int i = 2; i < 20; ++i) {
        stepSeconds(float(box->getNoteDelays()[i]) / 1000 + 0.02f);
        box->playMusic();
        EXPECT_EQ(box->getNextNoteIndex(), (i + 1) % 20) << i;
    }
    EXPECT_TRUE(played("P002:sfx_34"));
    stepSeconds(1.0f);
    box->playMusic(); // the first note again needs its 1800 ms
    EXPECT_EQ(box->getNextNoteIndex(), 0);
    stepSeconds(0.9f);
    box->playMusic();
    EXPECT_EQ(box->getNextNoteIndex(), 1);
    clearStage();
}

TEST_F(MusicBox, TheCrankTurnsOnlyForwardAndNoteTracksRunOut) {
    P0023* box = enterMusicBox();
    ASSERT_NE(box, nullptr);
    const float pi = 3.14159265f;
    const struct {
        float a, b, turn;
    } offsets[] = {{-1.0f, -0.8f, -0.2f},
                   {0.5f, 0.3f, 0.2f},
                   {3.0f, -3.0f, 3.0f + (-pi + 3.0f) - pi},
                   {-3.0f, 3.0f, (pi - 3.0f) - 3.0f + pi},
                   {0.3f, -0.2f, 0.5f},
                   {2.0f, -0.5f, 0.0f},
                   {0.0f, 1.0f, 0.0f}};
    for (const auto& o : offsets)
        EXPECT_NEAR(box->computeRotateOffset(o.a, o.b), o.turn, 1e-4f) << o.a << " " << o.b;

    // With every note track busy no note animation starts; a free one is found again.
    for (int k = 1; k <= P0023::kNoteTracks; ++k)
        box->getNoteSkeleton()->playAnimation(hall::numbered("aniIdle%02d", k), false, k);
    EXPECT_EQ(box->getMusicNoteID(), -1);
    box->getNoteSkeleton()->stopAnimation(3);
    for (unsigned seed = 1; seed <= 5; ++seed) {
        std::srand(seed);
        EXPECT_EQ(box->getMusicNoteID(), 3);
    }
    clearStage();
}

TEST_F(MusicBox, BackLeavesOnceWithoutMarkingTheRecord) {
    HallData* record = new HallData();
    record->introPending = false;
    P0023* box = enterMusicBox(record);
    ASSERT_NE(box, nullptr);
    stepSeconds(3.5f);
    seatAllGears(box);
    box->onBackClick();
    box->onBackClick();
    EXPECT_TRUE(box->hasLeft());
    P002* hall = waitForScene<P002>(kP002Hall);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->getRecord(), record);
    EXPECT_FALSE(record->musicBoxDone);
    EXPECT_FALSE(record->cameBack);
    clearStage();
}

TEST_F(MusicBox, HintsShowAHeldGearsAxleThenTurnTheArrowAtTheCrank) {
    P0023* box = enterMusicBox();
    ASSERT_NE(box, nullptr);
    stepSeconds(3.5f);
    // Held 2 s: a faint copy of the gear on its own axle; 3 s later another, the first blinking.
    XKSprite* gear = box->getGears()[0].get();
    const Vec2 at = centreOf(gear);
    auto ghosts = [&] {
        std::vector<eng::Node*> found;
        for (eng::Node* child : box->getSceneJson()->getChildren())
            if (child->getLocalZOrder() == P0023::kZGhost && child->getName() == gear->getName())
                found.push_back(child);
        return found;
    };
    testtouch::down(at);
    stepSeconds(1.9f);
    EXPECT_TRUE(ghosts().empty());
    stepSeconds(0.2f);
    ASSERT_EQ(ghosts().size(), 1u);
    eng::Node* own = axle(box, std::stoi(gear->getName().substr(4)));
    EXPECT_LT(hall::nodePointInWorld(ghosts()[0]).distance(hall::nodePointInWorld(own)), 1.0f);
    stepSeconds(0.3f);
    EXPECT_GT(ghosts()[0]->getOpacity(), 0);
    stepSeconds(2.8f);
    EXPECT_EQ(ghosts().size(), 2u);
    testtouch::up(at);
    stepSeconds(0.6f);

    // A seated gear's axle is taken: another gear dropped there goes straight home, without a wobble.
    dropGearOn(gear, own);
    ASSERT_EQ(gear->getTag(), P0023::kSeated);
    XKSprite* other = box->getGears()[1].get();
    const Vec2 home = other->getPosition();
    dragTo(centreOf(other), centreOf(own) + Vec2(30, -25), 12);
    stepSeconds(0.3f);
    EXPECT_EQ(other->getPosition(), home);
    EXPECT_FLOAT_EQ(other->getRotation(), 0.0f);
    stepSeconds(0.3f);
    seatAllGears(box);
    ASSERT_EQ(box->getStep(), 2);
    // The crank stage: 3 s without a touch turn the arrow at the crank, once at a time.
    ASSERT_TRUE(waitFor([&] { return box->getTipStep() == P0023::kTipsCrank; }, 60 * 8));
    stepSeconds(1.0f);
    EXPECT_FALSE(box->getArrow()->isPlayTipAni());
    stepSeconds(2.2f);
    EXPECT_TRUE(box->getArrow()->isPlayTipAni());
    clearStage();
}

TEST_F(MusicBox, TheCrankFollowsOnlyForwardTurnsAwayFromItsCentre) {
    P0023* box = enterMusicBoxAtTheCrank();
    ASSERT_NE(box, nullptr);
    XKSprite* handle = box->getSceneJson()->getSubSprite("handle");
    const Vec2 centre = crankCentre(box);
    auto moveTo = [&](float radius, float angle) {
        testtouch::move(around(centre, radius, angle));
        step(1);
    };
    // The very first step counts only below the centre; closer than 10 px nothing counts.
    testtouch::down(around(centre, 60, 1.5708f));
    step(1);
    moveTo(60, 1.4f);
    EXPECT_FLOAT_EQ(handle->getRotation(), 0.0f);
    testtouch::up(around(centre, 60, 1.4f));
    testtouch::down(around(centre, 8, -1.2f));
    step(1);
    moveTo(8, -1.4f);
    moveTo(8, -1.6f);
    EXPECT_FLOAT_EQ(handle->getRotation(), 0.0f);
    EXPECT_FLOAT_EQ(box->getProgressTarget(), 0.0f);
    testtouch::up(around(centre, 8, -1.6f));

    // Forward steps below the centre towards the left: the crank points at the finger.
    testtouch::down(around(centre, 60, -1.5708f));
    step(1);
    for (float angle : {-1.8f, -2.1f, -2.4f, -2.6f, -2.8f})
        moveTo(60, angle);
    EXPECT_NEAR(handle->getRotation(), -((-2.8f + 1.5708f) * 57.29578f), 0.1f);
    const float pointed = handle->getRotation();
    // A step back, then across the left seam: the seam counts only after a forward step.
    moveTo(60, -2.7f);
    moveTo(60, 3.0f);
    EXPECT_FLOAT_EQ(handle->getRotation(), pointed);
    testtouch::up(around(centre, 60, 3.0f));
    clearStage();
}

TEST_F(MusicBox, NotesWaitForAFullTurnTheBarClimbsAtItsPaceAndTheVoiceComesOnce) {
    P0023* box = enterMusicBoxAtTheCrank();
    ASSERT_NE(box, nullptr);
    eng::LogCapture log;
    const Vec2 centre = crankCentre(box);
    float angle = -1.5708f;
    auto turn = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            angle -= 0.2f;
            testtouch::move(around(centre, 60, angle));
            step(1);
        }
    };
    testtouch::down(around(centre, 60, angle));
    step(1);
    // 30 degrees a note: the third 0.2 rad step plays the first note, and a note flies out.
    turn(3);
    EXPECT_EQ(box->getNextNoteIndex(), 1);
    int flying = 0;
    for (int k = 1; k <= P0023::kNoteTracks; ++k)
        flying += box->getNoteSkeleton()->getPlayingAnimationName(k) == hall::numbered("aniIdle%02d", k);
    EXPECT_EQ(flying, 1);
    // The next full turn comes too early for the tune and is lost; a small step after it plays nothing.
    stepSeconds(0.2f);
    turn(3);
    stepSeconds(0.1f);
    turn(1);
    EXPECT_EQ(box->getNextNoteIndex(), 1);
    turn(2);
    EXPECT_EQ(box->getNextNoteIndex(), 2);

    // Resting on the crank, the bar climbs one point every 0.05 s.
    eng::ProgressTimer* bar = box->getProgressTimer();
    const float from = bar->getPercentage();
    stepSeconds(1.0f);
    EXPECT_GE(bar->getPercentage() - from, 10.0f);
    EXPECT_LE(bar->getPercentage() - from, 20.5f);
    ASSERT_TRUE(waitFor([&] { return bar->getPercentage() >= 71; }, 60 * 4));
    step(1);
    EXPECT_TRUE(lamp(box, 2)->isVisible());
    // Let go, it sinks: the second lamp goes out with its sound as the bar passes 70.
    testtouch::up(around(centre, 60, angle));
    Common::sound.conParams.erase("P002:sfx_11");
    ASSERT_TRUE(waitFor([&] { return bar->getPercentage() < 70; }, 60));
    step(1);
    EXPECT_FALSE(lamp(box, 2)->isVisible());
    EXPECT_TRUE(lamp(box, 1)->isVisible());
    EXPECT_TRUE(played("P002:sfx_11"));
    // Taken again where it points and turned on past 70: the lamp comes back, the voice does not.
    testtouch::down(around(centre, 60, angle));
    step(1);
    turn(3);
    ASSERT_TRUE(waitFor([&] { return bar->getPercentage() >= 72; }, 60 * 2));
    step(1);
    EXPECT_TRUE(lamp(box, 2)->isVisible());
    int voices = 0;
    for (const auto& line : log.lines())
        voices += line.text.rfind("Play Sound : sound/voice_pemmy_P002_intro04", 0) == 0;
    EXPECT_EQ(voices, 1);
    testtouch::up(around(centre, 60, angle));
    clearStage();
}
