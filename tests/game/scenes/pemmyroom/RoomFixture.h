// Pemmy's room and its two sub-games on the virtual clock: the hall's harness (a headless app with
// the Java side, a fresh settings store per test, scenes made through their registrations and put
// on stage as the loading screen does, touches through the real dispatcher, a stand-in house map)
// with stand-ins for the sub-games that a test does not play.
#pragma once

#include "../hall/HallFixture.h"

#include "engine/particles/ParticleSystem.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/widgets/XKButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Stands in for a scene of the road that is not under test here.
template <GameNumber N> class RoomStandIn : public PBase {
  public:
    GameNumber getGameNumber() override { return N; }
};

class RoomFixture : public HallFixture {
  protected:
    void SetUp() override {
        HallFixture::SetUp();
        standIn<kP004Sock>();
        standIn<kP004Cloth>();
    }

    template <GameNumber N> static void standIn() {
        static std::unique_ptr<PLoader> loader;
        if (!PLoader::getLoader(N)) loader.reset(new PLoader(N, &PBase::createSceneNodeOf<RoomStandIn<N>>, nullptr));
    }
    static eng::SettingsStore* settings() { return eng::SettingsStore::getInstance(); }
    static void* argOf(int n) { return reinterpret_cast<void*>(static_cast<intptr_t>(n)); }
    // The scene on stage now answers this number.
    static bool onStage(GameNumber number) {
        PBase* now = runningScene();
        return now && now->getGameNumber() == number;
    }
    static eng::Vec2 worldOf(eng::Node* node) {
        return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
    }
    void tapAndStep(eng::Node* node, float seconds) {
        tapNode(node);
        stepSeconds(seconds);
    }
    template <class T> static void collect(eng::Node* node, std::vector<T*>& out) {
        for (eng::Node* child : node->getChildren()) {
            if (auto* t = dynamic_cast<T*>(child)) out.push_back(t);
            collect<T>(child, out);
        }
    }
    // Follows a walk to `destination` that has just started from points[0], at 150 px/s: at the end
    // of each leg she stands on its point, facing the destination all the way (X scale positive when
    // it lies to the left of the start, negative otherwise).
    void followWalk(XKSkeletonAnimation* walker, const std::vector<eng::Vec2>& points, const eng::Vec2& destination) {
        const float facing = points[0].x > destination.x ? 1.0f : -1.0f;
        for (size_t i = 1; i < points.size(); ++i) {
            stepSeconds(points[i].distance(points[i - 1]) / 150.0f);
            EXPECT_NEAR(walker->getPositionX(), points[i].x, 6) << "point " << i;
            EXPECT_NEAR(walker->getPositionY(), points[i].y, 3) << "point " << i;
            EXPECT_GT(walker->getScaleX() * facing, 0) << "point " << i;
        }
    }
    // Particle systems playing now whose world position lies within `radius` of `at`.
    static int particlesNear(const eng::Vec2& at, float radius) {
        std::vector<eng::ParticleSystem*> found;
        collect<eng::ParticleSystem>(stage(), found);
        int n = 0;
        for (eng::ParticleSystem* p : found)
            if (worldOf(p).distance(at) <= radius) ++n;
        return n;
    }

    // One pixel of the stage drawn now.
    eng::Rgba8 pixelAt(const eng::Vec2& p) { return GLFixture::drawnPixel(scene(), p); }

    // The whole stage drawn once, read back bottom row first (a pixel per design unit).
    struct Frame {
        std::vector<uint8_t> px;
        eng::Rgba8 at(int x, int y) const {
            if (x < 0 || y < 0 || x >= GLFixture::kWidth || y >= GLFixture::kHeight) return {};
            const uint8_t* p = &px[(static_cast<size_t>(y) * GLFixture::kWidth + x) * 4];
            return {p[0], p[1], p[2], p[3]};
        }
        // Pixels of `area` within `tolerance` of `colour`; `box` gets their bounding box.
        int count(const eng::Rect& area, const eng::Rgba8& colour, int tolerance, eng::Rect* box = nullptr) const {
            return countWhere(area, box, [&](int x, int y) { return colorNear(at(x, y), colour, tolerance); });
        }
        // Pixels of `area` that differ from `other`; `box` gets their bounding box.
        int differences(const Frame& other, const eng::Rect& area, eng::Rect* box = nullptr) const {
            return countWhere(area, box, [&](int x, int y) { return !colorNear(at(x, y), other.at(x, y), 0); });
        }
        template <class F> int countWhere(const eng::Rect& area, eng::Rect* box, F&& hit) const {
            int n = 0, x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
            const int left = std::max(0, static_cast<int>(area.getMinX()));
            const int right = std::min(GLFixture::kWidth, static_cast<int>(area.getMaxX()));
            const int bottom = std::max(0, static_cast<int>(area.getMinY()));
            const int top = std::min(GLFixture::kHeight, static_cast<int>(area.getMaxY()));
            for (int y = bottom; y < top; ++y)
                for (int x = left; x < right; ++x)
                    if (hit(x, y)) {
                        ++n;
                        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                    }
            if (box) *box = n ? eng::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1) : eng::Rect();
            return n;
        }
    };
    // The demo pack's colour of the body part of her cloth n (0 is the "00" cloth she wears undressed).
    static eng::Rgba8 clothColour(int n) {
        static const eng::Rgba8 colours[] = {
            {0xf2, 0x3c, 0x3c, 0xff}, {0xf2, 0xa6, 0x3c, 0xff}, {0xd4, 0xf2, 0x3c, 0xff}, {0x6a, 0xf2, 0x3c, 0xff},
            {0x3c, 0xf2, 0x78, 0xff}, {0x3c, 0xf2, 0xe1, 0xff}, {0x3c, 0x98, 0xf2, 0xff}, {0x4a, 0x3c, 0xf2, 0xff},
            {0xb3, 0x3c, 0xf2, 0xff}, {0xf2, 0x3c, 0xc7, 0xff}};
        return colours[n];
    }
    static std::string text(const eng::Rect& r) {
        return "(" + std::to_string(int(r.getMinX())) + ", " + std::to_string(int(r.getMinY())) + ") " +
               std::to_string(int(r.size.width)) + " x " + std::to_string(int(r.size.height));
    }
    static eng::Rect wholeScreen() { return eng::Rect(0, 0, GLFixture::kWidth, GLFixture::kHeight); }
    // The stage drawn now; with PEMMY_ROOM_SHOTS set, also saved there as `name`.png to look at.
    static Frame drawnFrame(const char* name = nullptr) {
        GLFixture::drawnPixel(stage(), eng::Vec2());
        Frame frame{GLFixture::readFrame(eng::RowOrder::BottomRowFirst)};
        const char* dir = std::getenv("PEMMY_ROOM_SHOTS");
        if (dir && name) {
            std::vector<uint8_t> top = GLFixture::readFrame(eng::RowOrder::TopRowFirst);
            eng::RefPtr<eng::Image> image = eng::Image::create();
            image->initWithRawData(top.data(), top.size(), GLFixture::kWidth, GLFixture::kHeight,
                                   eng::PixelFormat::RGBA8888, false);
            image->saveToFile(std::string(dir) + "/" + name + ".png");
        }
        return frame;
    }
    // What `node` adds to the stage now: the stage drawn with it and without it, compared.
    static int drawnBy(eng::Node* node, eng::Rect* box) {
        const bool shown = node->isVisible();
        node->setVisible(true);
        const Frame with = drawnFrame();
        node->setVisible(false);
        const Frame without = drawnFrame();
        node->setVisible(shown);
        return with.differences(without, wholeScreen(), box);
    }
    // The reward popups open on the stage now.
    static std::vector<P034*> popups() {
        std::vector<P034*> found;
        if (stage()) collect<P034>(stage(), found);
        return found;
    }
};
