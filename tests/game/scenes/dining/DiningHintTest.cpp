// The dining room's hints: the idle pulse on a thing still to serve, the wish that blinks on its
// plate while a food is held, and the arrows that run along the line to cut.
#include "DiningFixture.h"

#include "framework/core/XKSprite.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using eng::Vec2;

namespace {

// Three pulses to 1.1 x the saved scale within 0.6 s make one hint.
struct Hint {
    float at;
    int item;
};

std::vector<Hint> hintsOf(const std::vector<HintPulse>& pulses) {
    std::vector<Hint> hints;
    for (size_t i = 0; i < pulses.size();) {
        size_t j = i;
        while (j < pulses.size() && pulses[j].item == pulses[i].item && pulses[j].at - pulses[i].at < 0.6f)
            ++j;
        EXPECT_EQ(j - i, 3u) << "pulses of the hint at " << pulses[i].at << " s";
        for (size_t k = i; k < j; ++k)
            EXPECT_NEAR(pulses[k].peak, 1.1f, 0.02f) << "pulse at " << pulses[k].at << " s";
        hints.push_back({pulses[i].at, pulses[i].item});
        i = j;
    }
    return hints;
}

} // namespace

TEST_F(DiningFixture, TheIdleHintPulsesAFoodStillToServeEverySixSecondsUntilNoneIsLeft) {
    ASSERT_TRUE(enterAndPlayTo(Point::FoodTray));
    std::vector<XKSprite*> foods;
    for (int slot = 1; slot <= P005::kSeats; ++slot) {
        foods.push_back(sprite(("food_p" + std::to_string(slot)).c_str()));
        ASSERT_NE(foods.back(), nullptr);
    }
    // The tray has just come in: 3 s of rest, the pulses, 3 s of rest, the next hint.
    std::vector<Hint> hints = hintsOf(watchPulses(foods, 13.5f));
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_NEAR(hints[0].at, 3.0f, 0.05f);
    EXPECT_NEAR(hints[1].at, 9.6f, 0.05f);

    // Foods 2 to 4 on their plates, then food 1 onto plate 4, which sends food 4 back to the tray:
    // every later hint points at food 4, the only one left to serve.
    for (int slot = 2; slot <= P005::kSeats; ++slot) {
        drag(centre(foods[slot - 1]), centre(sprite(("plate0" + std::to_string(slot)).c_str())));
        step(20);
    }
    drag(centre(foods[0]), centre(sprite("plate04")));
    step(30);
    ASSERT_EQ(room->getPlacedCount(), 3);
    hints = hintsOf(watchPulses(foods, 14));
    ASSERT_GE(hints.size(), 2u);
    for (const Hint& hint : hints)
        EXPECT_EQ(hint.item, 3) << "hint at " << hint.at << " s";

    // The last food served: nothing is left to point at, and the hint stays still.
    drag(centre(foods[3]), centre(sprite("plate01")));
    step(20);
    ASSERT_EQ(room->getPlacedCount(), 4);
    EXPECT_TRUE(watchPulses(foods, 7).empty());
}

TEST_F(DiningFixture, TheCakeAndTheBottleAreHintedThreeSecondsAfterTheyCanBeTaken) {
    ASSERT_TRUE(enterAndPlayTo(Point::CakeTray));
    ASSERT_TRUE(cutTheDish());
    std::vector<XKSprite*> pieces;
    for (int k = 1; k <= P005::kSeats; ++k)
        pieces.push_back(room->cakePiece(k));
    std::vector<Hint> hints = hintsOf(watchPulses(pieces, 4));
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_NEAR(hints[0].at, 3.0f, 0.05f);

    ASSERT_TRUE(servePieces());
    ASSERT_TRUE(playUntilPouring());
    hints = hintsOf(watchPulses({sprite("bottle")}, 4));
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_NEAR(hints[0].at, 3.0f, 0.1f);
}

// The wishes on the plates stay hidden; a food held for 2 s makes its own wish blink on the plate
// of the guest who wished for it, and the blinking ends with the drop.
TEST_F(DiningFixture, AFoodHeldBlinksItsWishOnItsGuestsPlate) {
    ASSERT_TRUE(enterAndPlayTo(Point::FoodTray));
    std::vector<XKSprite*> wishes;
    for (int seat = 0; seat < P005::kSeats; ++seat) {
        XKSprite* plate = sprite(("plate0" + std::to_string(seat + 1)).c_str());
        XKSprite* wish = nullptr;
        for (eng::Node* child : plate->getChildren())
            if (auto* icon = dynamic_cast<XKSprite*>(child)) wish = icon;
        ASSERT_NE(wish, nullptr) << seat;
        EXPECT_EQ(wish->getSpriteFileName(), P005::foodImage(room->getFoodType(seat)->food, 1));
        EXPECT_EQ(wish->getOpacity(), 0) << seat;
        wishes.push_back(wish);
    }
    // Tray slot 3 holds seat 2's wish.
    XKSprite* food = sprite("food_p3");
    const Vec2 held(681, 560);
    testtouch::down(centre(food));
    testtouch::stepFrame(kSettleFrames);
    testtouch::move(held);
    testtouch::stepFrame();
    const auto brightest = [&](int seat, float seconds) {
        int most = 0;
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            testtouch::stepFrame();
            most = std::max<int>(most, wishes[seat]->getOpacity());
        }
        return most;
    };
    EXPECT_EQ(brightest(2, 1.6f), 0) << "before 2 s";
    EXPECT_GT(brightest(2, 1.5f), 128) << "after 2 s";
    for (int seat : {0, 1, 3})
        EXPECT_EQ(wishes[seat]->getOpacity(), 0) << seat;
    testtouch::up(held);
    testtouch::stepFrame();
    EXPECT_EQ(brightest(2, 2), 0) << "after the drop";
}

// The arrows stand evenly along the line to cut, which crosses the dish, for both lines of every
// dish; they light up from the line's start to its end, go out together and start again 1 s later;
// a swipe puts them out, and one that cuts nothing lights them again.
TEST_F(DiningFixture, TheArrowsRunAlongTheLineToCut) {
    const auto alongTheLine = [&](int dish, int line) {
        const std::vector<eng::RefPtr<XKSprite>>& arrows = room->getArrows();
        ASSERT_GE(arrows.size(), 5u) << "dish " << dish << ", line " << line;
        const Vec2 a = room->getLineStart(), b = room->getLineEnd();
        const Vec2 along = (b - a).normalized();
        const float gap = (arrows[1]->getPosition() - arrows[0]->getPosition()).length();
        for (size_t i = 0; i < arrows.size(); ++i) {
            const Vec2 p = arrows[i]->getPosition() - a;
            EXPECT_NEAR(p.cross(along), 0, 0.5f) << "dish " << dish << ", line " << line << ", arrow " << i;
            if (i > 0) {
                EXPECT_NEAR((arrows[i]->getPosition() - arrows[i - 1]->getPosition()).length(), gap, 0.5f) << i;
            }
        }
        const float w = arrows[0]->getContentSize().width;
        EXPECT_NEAR((arrows.back()->getPosition() - a).dot(along) + w / 2, (b - a).length(), w)
            << "dish " << dish << ", line " << line << ": the arrows span the line";
        // Both ends lie at the dish's edges.
        eng::Rect box = sprite(("cake" + std::to_string(dish)).c_str())->getBoundingBox();
        box.origin = box.origin - Vec2(40, 40);
        box.size = eng::Size(box.size.width + 80, box.size.height + 80);
        EXPECT_TRUE(box.containsPoint(a) && box.containsPoint(b)) << "dish " << dish << ", line " << line;
    };
    bool timed = false;
    ASSERT_TRUE(forEachDish([&](int dish) {
        alongTheLine(dish, 0);
        XKSprite* tray = sprite("plates");
        if (!timed) {
            timed = true;
            const std::vector<eng::RefPtr<XKSprite>>& arrows = room->getArrows();
            const Vec2 a = room->getLineStart(), b = room->getLineEnd();
            // Each arrow lights after the one before it; all go out; the run starts again.
            const auto firstLit = [&](float seconds) {
                std::vector<int> lit(arrows.size(), -1);
                for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
                    step(1);
                    for (size_t i = 0; i < arrows.size(); ++i)
                        if (lit[i] < 0 && arrows[i]->getOpacity() == 255) lit[i] = f;
                }
                return lit;
            };
            std::vector<int> lit = firstLit(0.5f + 0.2f * arrows.size() + 0.3f);
            for (size_t i = 0; i < arrows.size(); ++i) {
                ASSERT_GE(lit[i], 0) << i;
                if (i > 0) {
                    EXPECT_NEAR(lit[i] - lit[i - 1], 12, 1) << i;
                }
            }
            lit = firstLit(1.5f + 0.2f * arrows.size());
            EXPECT_GE(lit[0], 0) << "the run starts again";

            // A swipe the wrong way puts them out while the finger is down and lights them again.
            testtouch::down(tray->convertToWorldSpace(b));
            testtouch::stepFrame();
            for (const auto& arrow : arrows)
                EXPECT_EQ(arrow->getOpacity(), 0);
            testtouch::move(tray->convertToWorldSpace((a + b) * 0.5f));
            testtouch::stepFrame();
            testtouch::up(tray->convertToWorldSpace(a));
            testtouch::stepFrame();
            ASSERT_EQ(room->getCutIndex(), 0);
            lit = firstLit(1.5f + 0.2f * arrows.size());
            for (size_t i = 0; i < arrows.size(); ++i)
                EXPECT_GE(lit[i], 0) << i;
        }
        drag(tray->convertToWorldSpace(room->getLineStart()), tray->convertToWorldSpace(room->getLineEnd()));
        ASSERT_EQ(room->getCutIndex(), 1) << "dish " << dish;
        alongTheLine(dish, 1);
    }));
}
