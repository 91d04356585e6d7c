// The lobby drawn through the engine's renderer and read back at chosen pixels: the shoes lying in
// their box, the drawers open beside the chest, and the floor clean after the cleaner.
#include "LobbyFixture.h"

#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "support/DrawnFrames.h"
#include "support/GLFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

class LobbyPicture : public LobbyFixture {
  protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        drawn.emplace();
    }
    void TearDown() override {
        drawn.reset();
        LobbyFixture::TearDown();
    }
    // The frame just drawn, at a world point; with PEMMY_LOBBY_SHOTS set, saved there as well.
    eng::Rgba8 at(const eng::Vec2& p) { return GLFixture::readPixel(int(p.x), int(p.y)); }
    void keep(const char* name) {
        const char* dir = std::getenv("PEMMY_LOBBY_SHOTS");
        if (!dir) return;
        std::vector<uint8_t> frame = GLFixture::readFrame();
        eng::RefPtr<eng::Image> image = eng::Image::create();
        image->initWithRawData(frame.data(), frame.size(), GLFixture::kWidth, GLFixture::kHeight,
                               eng::PixelFormat::RGBA8888, false);
        image->saveToFile(std::string(dir) + "/" + name + ".png");
    }
    std::optional<testenv::DrawnFrames> drawn;
};

const eng::Rgba8 kFloor(0xd8, 0xc8, 0xa8, 0xff);
const eng::Rgba8 kDrawer(0xb0, 0x78, 0x40, 0xff);
const eng::Rgba8 kPairColour[4] = {
    {0xe0, 0x40, 0x40, 0xff}, {0x40, 0xa0, 0xe0, 0xff}, {0x40, 0xc0, 0x60, 0xff}, {0xe0, 0xc0, 0x20, 0xff}};

TEST_F(LobbyPicture, ShoesInTheBoxOpenDrawersAndACleanFloor) {
    ASSERT_NE(enterLobby(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return lobby->getWorld()->GetBodyCount() > 6; }, 3));
    step(1);
    keep("shoes");
    // The topmost shoe shows its pair's colour below its name, inside the box.
    XKSprite* top = lobby->getShoes().back().get();
    const int pair = top->getName()[4] - '0';
    const eng::Vec2 onShoe = top->convertToWorldSpace(eng::Vec2(25, 8));
    EXPECT_TRUE(colorNear(at(onShoe), kPairColour[pair - 1], 3)) << at(onShoe);
    EXPECT_TRUE(lobby->getShoesRect().containsPoint(worldOf(top)));
    EXPECT_TRUE(colorNear(at({1000, 400}), kFloor, 3)) << at({1000, 400});

    ASSERT_NO_FATAL_FAILURE(playShoes());
    stepSeconds(1.5f);
    step(1);
    keep("drawers");
    // Beyond the chest's edges (x 480..880) only an open drawer is drawn.
    for (const char* box : {"drawer_1", "drawer_2", "drawer_3", "drawer_4"}) {
        eng::Node* drawer = node(box);
        const eng::Vec2 outer = drawer->convertToWorldSpace(box[7] > '2' ? eng::Vec2(20, 90) : eng::Vec2(160, 90));
        EXPECT_TRUE(outer.x < 480 || outer.x > 880) << box;
        EXPECT_TRUE(colorNear(at(outer), kDrawer, 3)) << box << " " << at(outer);
    }

    ASSERT_NO_FATAL_FAILURE(playSocks());
    stepSeconds(3.5f);
    keep("rubbish");
    ASSERT_NO_FATAL_FAILURE(playCleaner());
    step(1);
    keep("clean");
    // Where rubbish lay the floor shows again (away from the footprints, the box and the chest).
    int checked = 0;
    for (eng::Node* area : node("rubbish")->getChildren()) {
        const eng::Vec2 c = centreOf(area);
        if (c.x < 560 || c.y < 200) continue;
        EXPECT_TRUE(colorNear(at(c), kFloor, 3)) << area->getName() << " " << at(c);
        ++checked;
    }
    EXPECT_GT(checked, 3);
    ASSERT_NO_FATAL_FAILURE(playMatAndNext());
    keep("mat");
}

} // namespace
