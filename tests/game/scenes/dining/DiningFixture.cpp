/*
 * Plays the dining room through synthetic touches on stepped frames and reads the outcome back
 * from the room object and its named scene nodes. Entering sets `room`, which the moves depend on;
 * play then runs in a fixed order: foods onto plates, cuts along the lines, pieces onto plates,
 * glasses filled from the bottle. Waits are polls with a frame limit, so a stalled room yields
 * false instead of hanging the test. The longer helpers chain the short ones and stop at the first
 * that fails.
 */
#include "DiningFixture.h"

#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/JavaSide.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/P034.h"
#include "game/scenes/dining_dadroom/HNpcModle.h"
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"
#include "support/GLFixture.h"
#include "support/TestEnv.h"
#include "support/TouchHelpers.h"

#include <algorithm>
#include <set>
#include <string>

using eng::Vec2;

P005* DiningFixture::enterRoom() {
    room = enter<P005>(kP005Dining);
    return room;
}

// Null until a room with its scene JSON is there, so a caller needs only one pointer test.
XKSprite* DiningFixture::sprite(const char* name) const {
    return room && room->getSceneJson() ? room->getSceneJson()->getSubSprite(name) : nullptr;
}

eng::Node* DiningFixture::node(const char* name) const {
    return room && room->getSceneJson() ? room->getSceneJson()->getSubNode(name) : nullptr;
}

Vec2 DiningFixture::centre(eng::Node* n) { return roomtest::centreOf(n); }

// The condition is tested before each frame and once more after the last, so one that already
// holds costs no frame. The default limit of 1200 is 20 seconds at 60 frames a second.
bool DiningFixture::until(const std::function<bool()>& condition, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (condition()) return true;
        step(1);
    }
    return condition();
}

void DiningFixture::drag(const Vec2& from, const Vec2& to, int steps, int hold) {
    testtouch::down(from);
    // A picked item first glides under the finger (0.2 s) before it follows it.
    testtouch::stepFrame(kSettleFrames);
    // Starts at 1 so that the last move lands exactly on `to`; `steps` must be at least 1 or the
    // finger never moves.
    for (int i = 1; i <= steps; ++i) {
        testtouch::move(from + (to - from) * (static_cast<float>(i) / steps));
        testtouch::stepFrame();
    }
    // The last move's own frame counts as the first held one, so hold = 1 adds none.
    for (int i = 1; i < hold; ++i)
        testtouch::stepFrame();
    testtouch::up(to);
    testtouch::stepFrame();
}

bool DiningFixture::untilTrayIn() {
    XKSprite* tray = sprite("plates");
    eng::Node* place = node("platepos5");
    // Stillness alone would also hold for a tray that has not set off yet, hence the distance
    // check as well.
    return tray && place && until([&]() {
               return tray->getNumberOfRunningActions() == 0 && tray->getPosition().distance(place->getPosition()) < 1;
           });
}

bool DiningFixture::serveAllFoods() {
    for (int i = 1; i <= P005::kSeats; ++i) {
        XKSprite* food = sprite(("food_p" + std::to_string(i)).c_str());
        XKSprite* plate = sprite(("plate0" + std::to_string(i)).c_str());
        if (!food || !plate) return false;
        drag(centre(food), centre(plate));
        // Lets the food land before the guest's animation is read. `reactions` is only appended
        // to, so a further visit adds to the earlier entries.
        step(20);
        HNpcModle* guest = room->getGuest(i - 1);
        reactions.push_back(guest ? guest->getAnimationName(0) : "");
    }
    return room->getPlacedCount() == P005::kSeats;
}

bool DiningFixture::playUntilCutting() {
    // The step is awaited first: the tray check alone could be met by the food tray still standing
    // at the same place.
    return until([&]() { return room->getStep() == 2 && room->getCakeType() != 0; }, 2400) && untilTrayIn() &&
           until([&]() { return !room->getArrows().empty(); });
}

bool DiningFixture::cutTheDish() {
    XKSprite* tray = sprite("plates");
    // The line's ends are read anew for each swipe and converted from the tray's space, as touches
    // are in world points.
    for (int swipe = 0; swipe < 3 && !room->isCuttingFinished(); ++swipe)
        drag(tray->convertToWorldSpace(room->getLineStart()), tray->convertToWorldSpace(room->getLineEnd()));
    return room->isCuttingFinished();
}

bool DiningFixture::servePieces() {
    for (int k = 1; k <= P005::kSeats; ++k) {
        XKSprite* piece = room->cakePiece(k);
        XKSprite* plate = sprite(("plate0" + std::to_string(k)).c_str());
        if (!piece || !plate) return false;
        drag(centre(piece), centre(plate));
        step(20);
    }
    return room->getPlacedCount() == P005::kSeats;
}

bool DiningFixture::untilBottleReady() {
    XKSprite* cap = sprite("cap");
    return cap && until(
                      [&]() {
                          return room->getStep() == 3 && cap->getOpacity() == 0 &&
                                 cap->getNumberOfRunningActions() == 0;
                      },
                      3000);
}

bool DiningFixture::playUntilPouring() { return untilBottleReady(); }

Vec2 DiningFixture::holdBottleOver(eng::Node* area) {
    XKSprite* bottle = sprite("bottle");
    const Vec2 from = bottle->getParent()->convertToWorldSpace(bottle->getPosition());
    // The finger travels by the vector from the bottle's mouth to the area: mouth at (300, 400)
    // and area at (500, 250) move it by (200, -150), wherever on the bottle it holds.
    const Vec2 to = from + (centre(area) - centre(node("top")));
    testtouch::down(from);
    testtouch::stepFrame(kSettleFrames);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        testtouch::move(from + (to - from) * (static_cast<float>(i) / steps));
        testtouch::stepFrame();
    }
    return to;
}

bool DiningFixture::pourGlass(int glass) {
    eng::Node* area = node(("touch_" + std::to_string(glass + 1)).c_str());
    XKSkeletonAnimation* g = room->getGlass(glass);
    if (!sprite("bottle") || !area || !node("top") || !g) return false;
    const Vec2 to = holdBottleOver(area);
    // Tag 999 is what counts as a full glass here. The finger is lifted even after a timeout, so
    // no touch stays down for the next move.
    const bool full = until([&]() { return g->getTag() == 999; }, 600);
    testtouch::up(to);
    testtouch::stepFrame();
    return full;
}

bool DiningFixture::tapRewardOk() {
    P034* popup = nullptr;
    if (!until([&]() { return (popup = roomtest::findBelow<P034>(room)) != nullptr; }, 600)) return false;
    eng::Node* ok = popup->getFinishJson() ? popup->getFinishJson()->getSubNode("ok") : nullptr;
    // The button must be at rest, or its centre could have moved on by the time the tap lands.
    if (!ok || !until([&]() { return ok->isVisible() && ok->getNumberOfRunningActions() == 0; }, 600)) return false;
    testtouch::tap(centre(ok));
    step(2);
    return true;
}

// Each point includes all the earlier ones; BottleReady is the one that falls through to the last
// line.
bool DiningFixture::enterAndPlayTo(Point point) {
    if (!enterRoom() || !untilTrayIn()) return false;
    if (point == Point::FoodTray) return true;
    if (!serveAllFoods() || !playUntilCutting()) return false;
    if (point == Point::CakeTray) return true;
    if (!cutTheDish() || !servePieces()) return false;
    if (point == Point::SlicesServed) return true;
    return playUntilPouring();
}

bool DiningFixture::forEachDish(const std::function<void(int dish)>& play) {
    std::set<int> seen;
    for (int visit = 0; visit < 20 && seen.size() < 3; ++visit) {
        if (room) {
            room->removeFromParent();
            step(2);
            // The room seeds its draws with the clock's seconds.
            eng::clock::advanceUs(int64_t(visit + 1) * 7919 * 1000);
        }
        if (!enterAndPlayTo(Point::CakeTray)) return false;
        const int dish = room->getCakeType();
        // A dish seen before uses up one of the 20 visits without calling `play`.
        if (!seen.insert(dish).second) continue;
        play(dish);
        // A fatal assertion only leaves `play` itself, so the loop has to stop here.
        if (::testing::Test::HasFatalFailure()) return false;
    }
    return seen.size() == 3;
}

bool DiningFixture::playToTheEnd(float idleSeconds) {
    if (!enterRoom()) return false;
    // The idle time runs from entry, so the tray's way in is part of it.
    stepSeconds(idleSeconds);
    if (!untilTrayIn() || !serveAllFoods() || !playUntilCutting() || !cutTheDish() || !servePieces() ||
        !playUntilPouring())
        return false;
    for (int glass = 0; glass < P005::kSeats; ++glass)
        if (!pourGlass(glass)) return false;
    return until([&]() { return room->getFinishCount() > 0; }, 1200);
}

eng::Rgba8 DiningFixture::pixelAt(const Vec2& p) { return GLFixture::drawnPixel(scene(), p); }

std::vector<HintPulse> DiningFixture::watchPulses(const std::vector<XKSprite*>& items, float seconds) {
    std::vector<HintPulse> pulses;
    // For each item, the index of its pulse in progress, or -1. Ratios of 1.0, 1.02, 1.06, 1.0 on
    // frames 0 to 3 make one pulse, at 1/60 s with peak 1.06.
    std::vector<int> open(items.size(), -1);
    const int frames = static_cast<int>(seconds * 60 + 0.5f);
    for (int frame = 0; frame <= frames; ++frame) {
        for (size_t i = 0; i < items.size(); ++i) {
            const float ratio = items[i]->getScaleX() / items[i]->getSavedScaleX();
            if (ratio > 1.005f) {
                if (open[i] < 0) {
                    open[i] = static_cast<int>(pulses.size());
                    pulses.push_back({frame / 60.0f, static_cast<int>(i), ratio});
                }
                pulses[open[i]].peak = std::max(pulses[open[i]].peak, ratio);
            } else {
                open[i] = -1;
            }
        }
        // No step after the last sample: half a second takes 31 samples but 30 steps.
        if (frame < frames) step(1);
    }
    return pulses;
}
