// What the dining room draws: the slices' cut-out bites, and the tablecloth's change and shine.
#include "DiningFixture.h"

#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "framework/core/XKLayer.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/ThoughtBubble.h"
#include "game/scenes/dining_dadroom/HNpcModle.h"
#include "game/scenes/dining_dadroom/HStencilNode.h"
#include "support/GLFixture.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using eng::Rgba8;
using eng::Vec2;

namespace {

// The slices are drawn through a 4-bit-per-channel render texture.
constexpr int kQuantised = 20;

// `root` drawn alone now onto a cleared screen, bottom row first.
std::vector<uint8_t> drawnFrame(eng::Node* root) {
    GLFixture::clearScreen();
    eng::Renderer& renderer = eng::Renderer::instance();
    renderer.clear();
    root->visit(&renderer, eng::Mat4::IDENTITY, eng::FLAGS_TRANSFORM_DIRTY);
    renderer.render();
    return GLFixture::readFrame(eng::RowOrder::BottomRowFirst);
}

Rgba8 frameAt(const std::vector<uint8_t>& frame, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * GLFixture::kWidth + static_cast<size_t>(x)) * 4;
    return Rgba8(frame[i], frame[i + 1], frame[i + 2], frame[i + 3]);
}

} // namespace

// Each guest's wish, as the child sees it in the bubble: the picture drawn alone the right way round
// where the icon stands must match the room's frame at nearly every pixel it covers, and above all
// at the pixels where it differs from its own mirror image (its label).
TEST_F(DiningFixture, EveryWishShowsWholeAndTheRightWayRoundInItsBubble) {
    ASSERT_TRUE(enterAndPlayTo(Point::FoodTray));
    const std::vector<uint8_t> frame = drawnFrame(scene());
    for (int seat = 0; seat < P005::kSeats; ++seat) {
        HNpcModle* guest = room->getGuest(seat);
        ASSERT_NE(guest, nullptr) << seat;
        ThoughtBubble* bubble = guest->getThoughtBubble();
        ASSERT_NE(bubble, nullptr) << seat;
        ASSERT_TRUE(bubble->isVisible()) << seat;
        XKSprite* icon = bubble->getThoughtIcon();
        EXPECT_EQ(icon->getSpriteFileName(), P005::foodImage(room->getFoodType(seat)->food, 1)) << seat;

        const Vec2 at = centre(icon);
        const Vec2 scale = XKUtils::getNodeToWorldScale(icon);
        const eng::Size size = icon->getContentSize();
        const float halfW = std::fabs(scale.x) * size.width / 2, halfH = std::fabs(scale.y) * size.height / 2;
        EXPECT_GE(at.x - halfW, 0) << seat;
        EXPECT_LE(at.x + halfW, GLFixture::kWidth) << seat;
        EXPECT_LE(at.y + halfH, GLFixture::kHeight) << "seat " << seat << ": the wish leaves the screen at the top";
        std::vector<uint8_t> pictures[2];
        for (int mirrored = 0; mirrored < 2; ++mirrored) {
            eng::RefPtr<eng::Sprite> picture(eng::Sprite::create(icon->getSpriteFileName()));
            ASSERT_NE(picture, nullptr);
            picture->setPosition(at);
            picture->setScaleX(std::fabs(scale.x));
            picture->setScaleY(std::fabs(scale.y));
            picture->setFlippedX(mirrored == 1);
            pictures[mirrored] = drawnFrame(picture.get());
        }
        int covered = 0, shown = 0, telling = 0, toldRight = 0;
        const int x0 = std::max(0, static_cast<int>(at.x - halfW)), x1 = std::min(1362, static_cast<int>(at.x + halfW));
        const int y0 = std::max(0, static_cast<int>(at.y - halfH)), y1 = std::min(767, static_cast<int>(at.y + halfH));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const Rgba8 right = frameAt(pictures[0], x, y);
                if (right.a != 255 || frameAt(pictures[1], x, y).a != 255) continue;
                const bool same = colorNear(frameAt(frame, x, y), right, 24);
                ++covered;
                shown += same ? 1 : 0;
                if (colorNear(right, frameAt(pictures[1], x, y), 24)) continue;
                ++telling;
                toldRight += same ? 1 : 0;
            }
        EXPECT_GT(covered, 1000) << "seat " << seat << ": a wish big enough to see";
        EXPECT_GE(shown, covered * 95 / 100) << "seat " << seat << ": the wish is hidden in part";
        EXPECT_GT(telling, 20) << seat;
        EXPECT_GE(toldRight, telling * 9 / 10) << "seat " << seat << ": the wish is drawn mirrored";
    }
}

TEST_F(DiningFixture, SlicesShowTheirCutOutAndAMovedStencilLeavesNoOldHole) {
    ASSERT_TRUE(enterAndPlayTo(Point::SlicesServed));
    ASSERT_EQ(room->getSliceNodes().size(), 4u);
    HStencilNode* slice = room->getSliceNodes()[0].get();
    const eng::Size size = slice->getStencilSize();
    const Vec2 middle(size.width / 2, size.height / 2);
    const auto onScreen = [&](const Vec2& p) { return slice->convertToWorldSpace(p - middle); };
    // A bite and a place well away from it, both off the picture's label (its middle row).
    const bool wide = size.width >= size.height;
    const Vec2 bite = wide ? Vec2(size.width * 0.25f, size.height * 0.25f) : Vec2(size.width / 2, size.height * 0.2f);
    const Vec2 kept = wide ? Vec2(size.width * 0.85f, size.height * 0.25f) : Vec2(size.width / 2, size.height * 0.8f);

    // A hole shows what the slice stands on (its plate or the cloth).
    slice->setVisible(false);
    const Rgba8 behind = pixelAt(onScreen(bite));
    slice->setVisible(true);
    const Rgba8 whole = pixelAt(onScreen(bite));
    EXPECT_TRUE(colorNear(pixelAt(onScreen(kept)), whole, kQuantised)) << pixelAt(onScreen(kept)) << " " << whole;
    EXPECT_FALSE(colorNear(whole, behind, kQuantised)) << "the slice covers what it stands on";
    slice->setStencil(nullptr, bite);
    EXPECT_TRUE(colorNear(pixelAt(onScreen(bite)), behind, kQuantised)) << "the bite's hole";
    EXPECT_TRUE(colorNear(pixelAt(onScreen(kept)), whole, kQuantised)) << "beside the bite";

    slice->getStencilList().back()->setPosition(Vec2(9999, 9999));
    EXPECT_TRUE(colorNear(pixelAt(onScreen(bite)), whole, kQuantised)) << "where the moved bite was";
}

// When the tray leaves, each piece on its plate turns into its cut-out slice: the slice covers the
// piece's place to its edges, so the child sees the same piece, neither shrunk nor cut at its border.
TEST_F(DiningFixture, EachSliceTakesItsPiecesPlaceAndSize) {
    ASSERT_TRUE(enterAndPlayTo(Point::SlicesServed));
    ASSERT_EQ(room->getSliceNodes().size(), 4u);
    const std::vector<uint8_t> frame = drawnFrame(scene());
    for (int k = 1; k <= P005::kSeats; ++k) {
        XKSprite* piece = room->cakePiece(k);
        ASSERT_NE(piece, nullptr);
        EXPECT_FALSE(piece->isVisible()) << k;
        ASSERT_NE(room->getStencilByiD(k), nullptr) << k;
        const eng::Rect box = piece->getBoundingBox();
        const Vec2 low = piece->getParent()->convertToWorldSpace(box.origin);
        const Vec2 high = piece->getParent()->convertToWorldSpace(box.origin + Vec2(box.size.width, box.size.height));
        const auto at = [&](float x, float y) { return frameAt(frame, static_cast<int>(x), static_cast<int>(y)); };
        // The picture's plain colour a quarter in from its lower left corner, off its label (its
        // middle row), and on that quarter's lines just inside each edge.
        const Vec2 quarter = low + (high - low) * 0.25f;
        const Rgba8 colour = at(quarter.x, quarter.y);
        const float in = 3;
        for (const Vec2& p : {Vec2(low.x + in, quarter.y), Vec2(high.x - in, quarter.y), Vec2(quarter.x, low.y + in),
                              Vec2(quarter.x, high.y - in)})
            EXPECT_TRUE(colorNear(at(p.x, p.y), colour, kQuantised))
                << "piece " << k << " at " << p.x << "," << p.y << ": " << at(p.x, p.y) << " not " << colour;
    }
}

TEST_F(DiningFixture, ATapOffTheTableThingsChangesTheClothWithItsShine) {
    ASSERT_NE(enterRoom(), nullptr);
    XKSprite* cloth01 = sprite("cloth01");
    XKSprite* cloth02 = sprite("cloth02");
    eng::ProgramState* plain = room->getClothPlainState();
    ASSERT_NE(plain, nullptr);
    const Vec2 free(1200, 200);
    const Vec2 middle(681.5f, 215);
    const Rgba8 before = pixelAt(middle);

    testtouch::tap(free);
    step(1);
    // cloth02 lies on top at first (later in the layout): cloth01 takes the new picture under it.
    ASSERT_EQ(room->getClothBack(), cloth01);
    EXPECT_FALSE(room->isClothIdle());
    EXPECT_NE(cloth01->getSpriteFileName(), "game/p005_dining/cloth/cloth01.png");
    EXPECT_NE(cloth01->getProgramState(), plain);
    // After the 0.5 s fade of the front cloth the new one is on top; a third of a second later
    // the band crosses the middle of the cloth (u + v = 1) and brightens it.
    stepSeconds(0.5f + 1.0f / 3);
    EXPECT_GT(cloth01->getLocalZOrder(), cloth02->getLocalZOrder());
    const Rgba8 shining = pixelAt(middle);
    stepSeconds(1);
    EXPECT_TRUE(room->isClothIdle());
    EXPECT_EQ(cloth01->getProgramState(), plain);
    EXPECT_EQ(cloth02->getProgramState(), plain);
    const Rgba8 after = pixelAt(middle);
    EXPECT_FALSE(colorNear(after, before, 8)) << "the new cloth shows";
    EXPECT_GT(shining.r + shining.g + shining.b, after.r + after.g + after.b + 60) << shining << " " << after;
}

TEST_F(DiningFixture, ATapOnAPlateOrAnOrnamentLeavesTheCloth) {
    ASSERT_TRUE(enterAndPlayTo(Point::FoodTray));
    XKSprite* ornament = sprite("zhuagnshi03");
    const std::string picture = sprite("cloth01")->getSpriteFileName();
    for (const Vec2& p : {centre(sprite("plate02")), centre(ornament), centre(sprite("plates")) + Vec2(0, -100)}) {
        testtouch::tap(p);
        step(2);
        EXPECT_TRUE(room->isClothIdle()) << p.x << "," << p.y;
        EXPECT_EQ(sprite("cloth01")->getSpriteFileName(), picture);
    }
    // Only where a touch begins counts, and the cloth never moves with a finger: a drag from a
    // plate onto the free cloth changes nothing, one from the cloth onto a plate changes it.
    XKLayer* clothLayer = dynamic_cast<XKLayer*>(node("clothLayer"));
    const Vec2 layerAt = clothLayer->getPosition();
    drag(centre(sprite("plate02")), Vec2(1200, 200));
    step(2);
    EXPECT_TRUE(room->isClothIdle()) << "a drag from a plate";
    drag(Vec2(1200, 200), centre(sprite("plate03")));
    step(2);
    EXPECT_FALSE(room->isClothIdle()) << "a drag onto a plate";
    EXPECT_EQ(clothLayer->getPosition(), layerAt);
    stepSeconds(2);

    // The ornament's picture is a disc: its corner is transparent and lets the tap through.
    testtouch::tap(ornament->convertToWorldSpace(Vec2(3, 3)));
    step(2);
    EXPECT_FALSE(room->isClothIdle());
}

TEST_F(DiningFixture, ClothChangesNeverRepeatAPictureAndIgnoreTapsWhileTheyRun) {
    ASSERT_NE(enterRoom(), nullptr);
    // With equal z-orders cloth02, drawn later, is the one in front: the new picture goes under it.
    sprite("cloth02")->setLocalZOrder(sprite("cloth01")->getLocalZOrder());
    std::string shown = "game/p005_dining/cloth/cloth01.png";
    // More than five changes, so that a picture drawn again at random would show.
    for (int change = 0; change < 20; ++change) {
        testtouch::tap(Vec2(1200, 200));
        step(1);
        XKSprite* back = room->getClothBack();
        ASSERT_NE(back, nullptr);
        if (change == 0) {
            EXPECT_EQ(back, sprite("cloth01"));
        }
        EXPECT_NE(back->getSpriteFileName(), shown) << change;
        shown = back->getSpriteFileName();
        // A tap in the middle of the change does nothing.
        stepSeconds(0.7f);
        testtouch::tap(Vec2(1200, 200));
        step(1);
        EXPECT_EQ(room->getClothBack(), back);
        EXPECT_EQ(back->getSpriteFileName(), shown);
        stepSeconds(1);
        EXPECT_TRUE(room->isClothIdle());
    }
}

// A reset between the steps while a shine runs: the cloth stays busy until the shine ends, and
// both cloths get the plain program back, never the shine's.
TEST_F(DiningFixture, AResetDuringAShineKeepsThePlainStateAndOneShine) {
    ASSERT_NE(enterRoom(), nullptr);
    eng::ProgramState* plain = room->getClothPlainState();
    ASSERT_TRUE(untilTrayIn());
    ASSERT_TRUE(serveAllFoods());
    // The step machine moves on; 0.8 s later the guests leave (0.5 s), then the reset runs.
    ASSERT_TRUE(until([&]() { return room->getStep() == 2; }, 2400));
    testtouch::tap(Vec2(1200, 200));
    step(1);
    ASSERT_FALSE(room->isClothIdle());
    XKSprite* back = room->getClothBack();
    const std::string picture = back->getSpriteFileName();
    stepSeconds(1.4f); // past the reset, inside the shine
    ASSERT_EQ(room->getGuest(0) != nullptr, true);
    EXPECT_FALSE(room->isClothIdle());
    testtouch::tap(Vec2(1200, 200));
    step(1);
    EXPECT_EQ(room->getClothBack(), back);
    EXPECT_EQ(back->getSpriteFileName(), picture);
    stepSeconds(0.5f);
    EXPECT_TRUE(room->isClothIdle());
    EXPECT_EQ(sprite("cloth01")->getProgramState(), plain);
    EXPECT_EQ(sprite("cloth02")->getProgramState(), plain);
    // The next change shines and ends on the same plain state.
    testtouch::tap(Vec2(1200, 200));
    step(1);
    EXPECT_FALSE(room->isClothIdle());
    stepSeconds(1.6f);
    EXPECT_TRUE(room->isClothIdle());
    EXPECT_EQ(room->getClothPlainState(), plain);
    EXPECT_EQ(sprite("cloth01")->getProgramState(), plain);
    EXPECT_EQ(sprite("cloth02")->getProgramState(), plain);
}
