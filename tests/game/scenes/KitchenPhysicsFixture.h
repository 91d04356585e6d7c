// A running test app with a plain layout at the origin (layout space = world space, as the
// packing stage's layout is) holding image sprites registered by name, for the physics worlds of
// the kitchen.
#pragma once

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

#include "engine/core/Director.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "framework/widgets/PhysicsLoader.h"
#include "game/shell/Common.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/TouchHelpers.h"

#include <string>

// A layout with no file: nodes are added and registered by the test.
class HandLayout : public XKLayerJson {
  public:
    static HandLayout* create() {
        return eng::createAutoreleased<HandLayout>([&](HandLayout* layout) {
            layout->init();
            return true;
        });
    }
    XKActionTimeline* playAllAnimation(bool, bool, eng::Node*, const AnimationStartCallback&) override {
        return nullptr;
    }
    XKActionTimeline* playAnimation(const char*, bool, bool, eng::Node*, const AnimationStartCallback&) override {
        return nullptr;
    }
    void stopAllAnimation() override {}
    float getAnimationDuration(const char*) override { return 0; }
};

class KitchenPhysicsFixture : public AppFixture {
  protected:
    static constexpr const char* kShapes = "game/box2d/test_kitchen_biscuits.plist";
    static constexpr const char* kSmallImage = "test/render/rect_red_64x32.png";       // 64 wide
    static constexpr const char* kWideImage = "test/render/labelled_green_128x64.png"; // 128 wide

    void SetUp() override {
        AppFixture::SetUp();
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
        PhysicsLoader::getInstance()->reset();
        Common::sound.unloadAll();
        layout = HandLayout::create();
        scene()->addChild(layout);
    }
    void TearDown() override {
        PhysicsLoader::getInstance()->reset();
        AppFixture::TearDown();
    }

    // An image sprite in the layout at p, registered under name, with its properties saved.
    XKSprite* addSprite(const std::string& name, const char* image, const eng::Vec2& p) {
        XKSprite* sprite = XKSprite::create(image);
        sprite->setPosition(p);
        layout->addChild(sprite);
        layout->addSubNode(name, sprite);
        sprite->saveCurrentProperties();
        return sprite;
    }

    // Frames with the world stepped after each, as the owner's per-frame update does.
    template <class World> void runWorld(World& world, int frames) {
        for (int i = 0; i < frames; ++i) {
            step(1);
            world.update(1.0f / 60);
        }
    }

    HandLayout* layout = nullptr;
};
