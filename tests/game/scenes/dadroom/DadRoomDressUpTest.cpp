// Dressing the dad as a child does it: the door opens, items tapped or dragged onto him, a shelf
// switch through the door, a drop beside him, the random outfit, then the next button back to the
// room with the record; the back key before the door has opened.
#include "DadRoomFixture.h"

#include "engine/core/Director.h"
#include "engine/io/SettingsStore.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/P042.h"
#include "game/scene_base/Vampire.h"
#include "game/scenes/dining_dadroom/P0061.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using eng::Vec2;

namespace {

class DressUpFixture : public DadRoomFixture {
  protected:
    P0061* enterDressUp(DadRoomData* record) {
        dressUp = enterWith<P0061>(kP006Change, record);
        return dressUp;
    }
    eng::Node* part(const char* name) const { return dressUp->getSceneJson()->getSubNode(name); }
    bool untilBarOpen(const char* current) { return untilShelfOpen(dressUp, current); }
    int worn(const char* slot) {
        return eng::SettingsStore::getInstance()->getInt(std::string("vampire_select_") + slot);
    }
    // A drag of the item's picture in small steps to `to`, then lifted.
    void dragPicture(eng::Node* item, const Vec2& to) {
        const Vec2 from = centre(item);
        testtouch::down(from);
        testtouch::stepFrame();
        for (int i = 1; i <= 12; ++i) {
            testtouch::move(from + (to - from) * (static_cast<float>(i) / 12));
            testtouch::stepFrame();
        }
        testtouch::up(to);
        testtouch::stepFrame();
    }
    // A tap on the open question's button of that name; false when none shows.
    bool tapQuestionButton(const char* name) {
        eng::Node* button = nullptr;
        std::function<void(eng::Node*)> find = [&](eng::Node* n) {
            if (!button && n->getName() == name && n->isVisible()) button = n;
            for (eng::Node* child : n->getChildren())
                find(child);
        };
        if (eng::Node* question = dressUp->getChildByTag(P042::kDialogTag)) find(question);
        if (!button) return false;
        testtouch::tap(centre(button));
        return true;
    }
    static bool anySoundHalted() {
        for (const auto& entry : Common::sound.conParams)
            if (entry.second.halted) return true;
        return false;
    }
    P0061* dressUp = nullptr;
};

} // namespace

TEST_F(DressUpFixture, DressingTheDadAndGoingBackToTheRoom) {
    eng::RefPtr<DadRoomData> record(DadRoomData::create());
    record->hearts = 3;
    record->packDone = true;
    ASSERT_NE(enterDressUp(record.get()), nullptr);
    // Nothing takes a touch before the door's first opening has ended.
    for (const auto& icon : dressUp->getClothIcons())
        EXPECT_FALSE(XKBase::convertToXKBase(icon.get())->isEnabled());
    ASSERT_TRUE(untilBarOpen("hat"));

    // A tap puts hat 3 on and hides its picture in the wardrobe.
    testtouch::tap(centre(part("hat03")));
    step(30);
    EXPECT_EQ(worn("hat"), 3);
    EXPECT_FALSE(part("hat03")->getChildByName("object")->isVisible());
    EXPECT_TRUE(dressUp->getNextButton()->isVisible());
    // Hat 1 instead: hat 3's picture comes back.
    testtouch::tap(centre(part("hat01")));
    step(30);
    EXPECT_EQ(worn("hat"), 1);
    EXPECT_TRUE(part("hat03")->getChildByName("object")->isVisible());

    // The head shelf through the door; the head icon itself stays shut, and nothing on the bar
    // takes a touch until the door has opened again.
    testtouch::tap(centre(part("headicon")));
    for (const auto& icon : dressUp->getClothIcons())
        EXPECT_FALSE(XKBase::convertToXKBase(icon.get())->isEnabled()) << icon->getName();
    ASSERT_TRUE(untilBarOpen("head"));
    EXPECT_EQ(dressUp->getClothTypeNumber(), 2);
    EXPECT_TRUE(part("head")->isVisible());
    EXPECT_FALSE(part("hat")->isVisible());
    // The bar lights the current shelf's icon.
    for (const auto& icon : dressUp->getClothIcons()) {
        const std::string word = icon->getName().substr(0, icon->getName().find("icon"));
        const std::string picture = dynamic_cast<XKSprite*>(icon.get())->getSpriteFileName();
        EXPECT_NE(picture.find(word + (word == "head" ? "Highlight.png" : "Normal.png")), std::string::npos) << picture;
    }
    // Dropped beside the dad the picture flies back; dropped on him it is worn.
    dragPicture(part("head02"), Vec2(1300, 700));
    step(30);
    EXPECT_EQ(worn("head"), 0);
    EXPECT_TRUE(part("head02")->getChildByName("object")->isVisible());
    EXPECT_EQ(dressUp->getDragCopy(part("head02")), nullptr);
    dragPicture(part("head02"), centre(dressUp->getDad()->getSkeleton()));
    step(30);
    EXPECT_EQ(worn("head"), 2);
    EXPECT_FALSE(part("head02")->getChildByName("object")->isVisible());
    // A worn item cannot be dragged: no copy, still worn.
    dragPicture(part("head02"), centre(dressUp->getDad()->getSkeleton()));
    step(30);
    EXPECT_EQ(worn("head"), 2);
    EXPECT_EQ(dressUp->getDragCopy(part("head02")), nullptr);
    // A tap on the worn head takes it off, and its picture is back in the wardrobe.
    testtouch::tap(centre(part("head02")));
    step(30);
    EXPECT_EQ(worn("head"), 0);
    EXPECT_TRUE(part("head02")->getChildByName("object")->isVisible());

    // Next: 1.5 s, the record marks the dress-up done, 2 s, back to the room with it.
    EXPECT_FALSE(record->changeDone);
    testtouch::tap(centre(dressUp->getNextButton()));
    step(2);
    // He cheers, and the camera and random buttons are done.
    EXPECT_EQ(dressUp->getDad()->getSkeleton()->getAnimationName(0), "aniHappy");
    EXPECT_FALSE(dressUp->getRandomButton()->isEnabled());
    stepSeconds(1.6f);
    EXPECT_TRUE(record->changeDone);
    stepSeconds(2.1f + 1.0f);
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    P006* back = nullptr;
    for (eng::Node* child : running->getChildren())
        if ((back = dynamic_cast<P006*>(child))) break;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getRoomData(), record.get());
    EXPECT_EQ(worn("hat"), 1);
}

TEST_F(DressUpFixture, AnItemIsBackAtItsRestSizeAfterEveryTouch) {
    eng::RefPtr<DadRoomData> record(DadRoomData::create());
    ASSERT_NE(enterDressUp(record.get()), nullptr);
    ASSERT_TRUE(untilBarOpen("hat"));
    eng::Node* item = part("hat02");
    const float rest = XKBase::convertToXKBase(item)->getSavedScale();
    // Pressed, then slid too far for a tap and too wide for a drag out: neither puts it on, and
    // each press starts from the rest size.
    for (int touch = 0; touch < 3; ++touch) {
        const Vec2 at = centre(item);
        testtouch::down(at);
        testtouch::stepFrame();
        EXPECT_NEAR(item->getScale(), rest * 1.1f, 1e-4f) << touch;
        testtouch::move(at + Vec2(60, 60));
        testtouch::stepFrame();
        testtouch::up(at + Vec2(60, 60));
        testtouch::stepFrame();
        EXPECT_FLOAT_EQ(item->getScale(), rest) << touch;
    }
    EXPECT_EQ(worn("hat"), 0);
    // A tap puts it on at its rest size too.
    testtouch::tap(centre(item));
    step(30);
    EXPECT_EQ(worn("hat"), 2);
    EXPECT_FLOAT_EQ(item->getScale(), rest);
}

TEST_F(DressUpFixture, TheRandomOutfitDressesEverySlotAndKeepsTheShelf) {
    eng::RefPtr<DadRoomData> record(DadRoomData::create());
    ASSERT_NE(enterDressUp(record.get()), nullptr);
    ASSERT_TRUE(untilBarOpen("hat"));
    ASSERT_NE(dressUp->getRandomButton(), nullptr);
    const char* const slots[] = {"hat", "head", "cloth", "item"};
    auto outfit = [&]() {
        std::vector<int> now;
        for (const char* slot : slots)
            now.push_back(worn(slot));
        return now;
    };
    testtouch::tap(centre(dressUp->getRandomButton()));
    step(2);
    // Pressed again at once: the button waits half a second, and the outfit stays.
    const std::vector<int> first = outfit();
    testtouch::tap(centre(dressUp->getRandomButton()));
    step(28);
    EXPECT_EQ(outfit(), first);
    for (const char* slot : slots) {
        EXPECT_GE(worn(slot), 1) << slot;
        EXPECT_LE(worn(slot), 5) << slot;
    }
    EXPECT_EQ(dressUp->getClothTypeNumber(), 1);
    EXPECT_TRUE(dressUp->getNextButton()->isVisible());
    // Pressed again and again: every slot draws each of its five items, and drawing the worn one
    // takes it off.
    std::vector<std::set<int>> drawn(4);
    bool emptied = false;
    for (int press = 0; press < 80; ++press) {
        const std::vector<int> before = outfit();
        step(31);
        testtouch::tap(centre(dressUp->getRandomButton()));
        step(1);
        const std::vector<int> after = outfit();
        for (int i = 0; i < 4; ++i) {
            drawn[i].insert(after[i] ? after[i] : before[i]);
            emptied = emptied || after[i] == 0;
        }
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(drawn[i], (std::set<int>{1, 2, 3, 4, 5})) << slots[i];
    EXPECT_TRUE(emptied);
}

TEST_F(DressUpFixture, AFingerSlidOffAnIconKeepsTheShelf) {
    eng::RefPtr<DadRoomData> record(DadRoomData::create());
    ASSERT_NE(enterDressUp(record.get()), nullptr);
    ASSERT_TRUE(untilBarOpen("hat"));
    const Vec2 at = centre(part("clothicon"));
    testtouch::down(at);
    testtouch::stepFrame();
    for (const auto& icon : dressUp->getClothIcons())
        EXPECT_FALSE(XKBase::convertToXKBase(icon.get())->isEnabled()) << icon->getName();
    testtouch::move(at + Vec2(0, 150));
    testtouch::stepFrame();
    testtouch::up(at + Vec2(0, 150));
    step(30);
    EXPECT_EQ(dressUp->getClothTypeNumber(), 1);
    EXPECT_EQ(dressUp->getDoor()->getAnimationName(1), "");
    EXPECT_TRUE(part("hat")->isVisible());
    EXPECT_FALSE(part("cloth")->isVisible());
    EXPECT_FLOAT_EQ(part("clothicon")->getScale(), 1.0f);
    ASSERT_TRUE(untilBarOpen("hat"));
}

TEST_F(DressUpFixture, TheBackKeyBeforeTheDoorOpensGoesStraightToTheMapAndDropsTheRecord) {
    eng::RefPtr<DadRoomData> record(DadRoomData::create());
    step(1);
    const unsigned alone = record->getReferenceCount();
    ASSERT_NE(enterDressUp(record.get()), nullptr);
    EXPECT_EQ(record->getReferenceCount(), alone + 1);
    dressUp->onBackClick();
    step(40);
    // Pressed again while the question is open: still one question.
    dressUp->onBackClick();
    step(2);
    int questions = 0;
    for (eng::Node* child : dressUp->getChildren())
        questions += child->getTag() == P042::kDialogTag;
    EXPECT_EQ(questions, 1);
    ASSERT_TRUE(tapQuestionButton("yes"));
    // No door animation: the map comes at once, without the record, which goes with the dress-up.
    EXPECT_EQ(dressUp->getDoor()->getAnimationName(3), "");
    stepSeconds(Loading::kFadeSeconds * 2 + 1);
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    for (eng::Node* child : running->getChildren())
        EXPECT_EQ(dynamic_cast<P0061*>(child), nullptr);
    EXPECT_EQ(record->getReferenceCount(), alone);
}

TEST_F(DressUpFixture, TheBackKeyAfterTheDoorOpenedAsksThenStaysOrClosesTheDoorForTheMap) {
    eng::RefPtr<DadRoomData> record(DadRoomData::create());
    ASSERT_NE(enterDressUp(record.get()), nullptr);
    ASSERT_TRUE(untilBarOpen("hat"));
    eng::Node* picture = part("hat03")->getChildByName("object");
    testtouch::tap(centre(part("hat03")));
    step(5);
    // The question stops the room where it is: the wardrobe's fade stands still, sounds are held.
    testtouch::backKey();
    step(2);
    ASSERT_NE(dressUp->getChildByTag(P042::kDialogTag), nullptr);
    const uint8_t fading = picture->getOpacity();
    EXPECT_GT(fading, 0);
    EXPECT_LT(fading, 255);
    step(60);
    EXPECT_EQ(picture->getOpacity(), fading);
    EXPECT_TRUE(anySoundHalted());

    // No: the dress-up goes on where it was.
    ASSERT_TRUE(tapQuestionButton("no"));
    ASSERT_TRUE(until([&]() { return !dressUp->getChildByTag(P042::kDialogTag); }, 120));
    EXPECT_FALSE(anySoundHalted());
    EXPECT_FALSE(picture->isVisible());
    EXPECT_EQ(worn("hat"), 3);
    testtouch::tap(centre(part("headicon")));
    ASSERT_TRUE(untilBarOpen("head"));

    // Yes once the door has opened: the door closes, and its end leads to the map without the
    // record; what was put on so far stays stored.
    testtouch::backKey();
    step(40);
    ASSERT_TRUE(tapQuestionButton("yes"));
    step(1);
    EXPECT_EQ(dressUp->getDoor()->getAnimationName(3), "aniClose");
    EXPECT_FALSE(anySoundHalted());
    EXPECT_EQ(s_lastGame, kGameNone);
    ASSERT_TRUE(until([&]() { return s_lastGame == kP031Main; }, 600));
    EXPECT_EQ(s_lastArg, nullptr);
    EXPECT_FALSE(record->changeDone);
    EXPECT_EQ(worn("hat"), 3);
}
