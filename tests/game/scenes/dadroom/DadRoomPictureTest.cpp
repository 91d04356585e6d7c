// What the dad's room draws once tidy: each thing in its place in its tidy picture, the bin's
// rubbish out of sight; a wrapped present.
#include "DadRoomFixture.h"

#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "game/scene_base/Vampire.h"
#include "game/scenes/dining_dadroom/P0061.h"
#include "game/scenes/dining_dadroom/P0062.h"
#include "support/GLFixture.h"

#include <gtest/gtest.h>

using eng::Rgba8;
using eng::Vec2;

namespace {

Rgba8 pixelAt(eng::Scene* scene, const Vec2& p) {
    GLFixture::clearScreen();
    eng::Renderer& renderer = eng::Renderer::instance();
    renderer.clear();
    scene->visit(&renderer, eng::Mat4::IDENTITY, eng::FLAGS_TRANSFORM_DIRTY);
    renderer.render();
    return GLFixture::readPixel(static_cast<int>(p.x), static_cast<int>(p.y));
}

} // namespace

TEST_F(DadRoomFixture, TheTidyRoomShowsEachThingInItsPlace) {
    ASSERT_NE(enterRoom(), nullptr);
    ASSERT_TRUE(untilDropped());
    // A corner of the book's place, off the picture's label: the desk's top before.
    const Vec2 bookCorner = worldOf(node("pos_4")) + Vec2(-30, -22);
    const Vec2 picCorner = worldOf(node("pos_1")) + Vec2(-30, -40);
    const Rgba8 bookTidy(0x60, 0x80, 0xf0, 255);
    const Rgba8 picture(0xc0, 0x40, 0x80, 255);
    EXPECT_NE(pixelAt(scene(), bookCorner), bookTidy);
    EXPECT_NE(pixelAt(scene(), picCorner), picture);
    // The bin's lid lies on the bin from the start, just where it shuts after every throw.
    const eng::Rect lid = drawnBoxOf(scene(), node("trashUp"));
    const eng::Rect body = drawnBoxOf(scene(), node("trash")->getChildByName("trashBody"));
    EXPECT_GE(lid.getMinX(), body.getMinX() - 15);
    EXPECT_LE(lid.getMaxX(), body.getMaxX() + 15);
    ASSERT_TRUE(tidyUp());
    step(30);
    const eng::Rect shut = drawnBoxOf(scene(), node("trashUp"));
    EXPECT_NEAR(shut.getMinX(), lid.getMinX(), 1);
    EXPECT_NEAR(shut.getMinY(), lid.getMinY(), 1);
    EXPECT_EQ(pixelAt(scene(), bookCorner), bookTidy);
    // The picture keeps its own look on the wall.
    EXPECT_EQ(pixelAt(scene(), picCorner), picture);
    // The thrown rubbish is hidden in the bin: where the last piece fell the bin shows.
    const Rgba8 bin(0x50, 0x80, 0xa0, 255);
    EXPECT_EQ(pixelAt(scene(), centre(node("trash")) + Vec2(-40, -50)), bin);
}

TEST_F(DadRoomFixture, AWrappedPresentShowsItsPaperUnderItsRibbon) {
    eng::RefPtr<DadRoomData> record(DadRoomData::create());
    P0062* packing = enterPacking(record.get());
    ASSERT_NE(packing, nullptr);
    XKLayerJson* layout = packing->getSceneJson();
    ASSERT_TRUE(untilGiftsReady(packing));
    dragFinger(centre(packing->getGifts()[0].get()), centre(layout->getSubNode("contactBox")));
    ASSERT_TRUE(closeLid(packing));
    ASSERT_TRUE(until([&]() { return packing->getOrnamentStep() == P0062::kOrnamentPaper; }, 300));
    // A corner of the paper's place and the foot of the ribbon, both off the pictures' labels.
    const Vec2 paperCorner = worldOf(layout->getSubNode("ornament")) + Vec2(-110, -70);
    const Vec2 ribbonFoot = worldOf(layout->getSubNode("bletPoint03")) + Vec2(0, -75);
    const Rgba8 paper(0x30, 0xa0, 0xe0, 255);  // the second paper
    const Rgba8 ribbon(0xff, 0x40, 0x40, 255); // the third ribbon
    EXPECT_NE(pixelAt(scene(), paperCorner), paper);

    forget("Pemmy:tone");
    ASSERT_TRUE(wrapWith(packing, 1));
    step(30);
    EXPECT_FALSE(played("Pemmy:tone"));
    EXPECT_EQ(pixelAt(scene(), paperCorner), paper);
    EXPECT_EQ(pixelAt(scene(), ribbonFoot), paper);
    ASSERT_TRUE(tapNext(packing));
    ASSERT_TRUE(wrapWith(packing, 2));
    step(30);
    EXPECT_TRUE(played("Pemmy:tone"));
    EXPECT_EQ(pixelAt(scene(), ribbonFoot), ribbon);
    EXPECT_EQ(pixelAt(scene(), paperCorner), paper);
}

// Back from the dress-up the plain dad stands on his dress-up spot, and the dressed one takes his
// place there: each is drawn standing on the spot, none of him anywhere else.
TEST_F(DadRoomFixture, TheRevealShowsTheDadStandingOnHisSpot) {
    Vampire::create(true, false); // a clean outfit store
    eng::SettingsStore::getInstance()->setInt("vampire_select_hat", 2);
    eng::SettingsStore::getInstance()->setInt("vampire_select_cloth", 3);
    eng::RefPtr<DadRoomData> record(DadRoomData::create());
    record->packDone = true;
    record->changeDone = true;
    ASSERT_NE(enterRoom(record.get()), nullptr);
    const Vec2 spot = worldOf(node("vampirePos_2"));
    for (float seconds : {0.2f, 0.8f}) {
        stepSeconds(seconds);
        Vampire* shown = room->getDressedDad()->isVisible() ? room->getDressedDad() : room->getPlainDad();
        ASSERT_TRUE(shown->isVisible()) << seconds;
        EXPECT_EQ(shown == room->getDressedDad(), seconds > 0.5f);
        const eng::Rect drawn = drawnBoxOf(scene(), shown);
        ASSERT_GT(drawn.size.width, 20) << seconds;
        EXPECT_NEAR(drawn.getMidX(), spot.x, 40) << seconds;
        EXPECT_NEAR(drawn.getMinY(), spot.y, 40) << seconds;
        EXPECT_GT(drawn.getMaxY(), spot.y + 80) << seconds;
        EXPECT_LT(drawn.size.width, 200) << seconds;
        EXPECT_LT(drawn.size.height, 260) << seconds;
    }
}

// The dad of the dress-up stands on his place beside the wardrobe, at his dress-up size.
TEST_F(DadRoomFixture, TheDressUpShowsTheDadStandingOnHisSpot) {
    Vampire::create(true, false);
    eng::RefPtr<DadRoomData> record(DadRoomData::create());
    P0061* dressUp = enterWith<P0061>(kP006Change, record.get());
    ASSERT_NE(dressUp, nullptr);
    step(2);
    const Vec2 spot = worldOf(dressUp->getSceneJson()->getSubNode("vampireNode"));
    const eng::Rect drawn = drawnBoxOf(scene(), dressUp->getDad());
    ASSERT_GT(drawn.size.width, 20);
    EXPECT_NEAR(drawn.getMidX(), spot.x, 60);
    EXPECT_NEAR(drawn.getMinY(), spot.y, 60);
    // Three quarters of his size, as the room's dad at 0.36 is a third of it: about twice as tall.
    EXPECT_GT(drawn.size.height, 250);
    EXPECT_LT(drawn.size.height, 380);
}
