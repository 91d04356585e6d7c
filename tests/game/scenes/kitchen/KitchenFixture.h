// The kitchen on the headless app: the stages entered by the real road (Loading::gotoScene), touches
// through the GL view, the virtual clock, a settings store of the test's own and a stand-in house
// map under 18.
#pragma once

#include "engine/base/Clock.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "framework/services/ZPToolbar.h"
#include "framework/widgets/PhysicsLoader.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/TipArrowSprite.h"
#include "game/scenes/kitchen_room/Box2dHandlerP003.h"
#include "game/scenes/kitchen_room/P003.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/RoomSceneFixture.h"
#include "support/TestEnv.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace kitchentest {

struct HouseMap {
    int made = 0;
};
inline HouseMap& houseMap() {
    static HouseMap map;
    return map;
}

class HouseMapStandIn : public XKLayer {
  public:
    static eng::Node* make(void*) {
        auto* layer = eng::createAutoreleased<HouseMapStandIn>([](HouseMapStandIn* made) { return made->init(); });
        ++houseMap().made;
        return layer;
    }
};

inline void standInForHouseMap() {
    static std::unique_ptr<PLoader> loader;
    if (PLoader::getLoader(kP031Main)) return;
    loader.reset(new PLoader(kP031Main, &HouseMapStandIn::make, nullptr));
}

inline eng::Vec2 worldOf(eng::Node* node, const eng::Vec2& local) { return node->convertToWorldSpace(local); }
using roomtest::centreOf;
using roomtest::findBelow;
using roomtest::findInRunningScene;

} // namespace kitchentest

class KitchenFixture : public AppFixture {
  protected:
    using Vec2 = eng::Vec2;
    void SetUp() override {
        AppFixture::SetUp();
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
        eng::Renderer::instance().reset();
        ASSERT_FALSE(testenv::openFreshSettings("kitchen").empty());
        XKUtils::start();
        ZPToolbar::setBackKeyEnabled(true);
        Common::sound.unloadAll();
        PhysicsLoader::getInstance()->reset();
        GameManager::getInstance()->setCurrentModelNo(-1);
        kitchentest::standInForHouseMap();
        kitchentest::houseMap() = kitchentest::HouseMap();
    }
    void TearDown() override {
        step(2);
        Common::sound.unloadAll();
        XKUtils::stopBackgroundMusic();
        PhysicsLoader::getInstance()->reset();
        eng::Director::getInstance()->setRenderer(nullptr);
        eng::Renderer::instance().reset();
        AppFixture::TearDown();
    }

    P003* kitchen() const { return kitchentest::findInRunningScene<P003>(); }
    XKLayerJson* layout() const { return kitchen() ? kitchen()->getSceneJson() : nullptr; }
    eng::Node* sub(const char* name) const { return layout() ? layout()->getSubNode(name) : nullptr; }
    eng::Vec2 centre(const char* name) const { return kitchentest::centreOf(sub(name)); }
    eng::Vec2 worldOfPoint(const char* name, const eng::Vec2& local) const {
        return sub(name)->convertToWorldSpace(local);
    }

    // Frames are drawn only where a test reads what the child sees: the software renderer's
    // drawing is most of a frame's cost. This one frame is drawn, then the pixel at p is read.
    eng::Rgba8 pixelAt(const eng::Vec2& p) {
        eng::Director::getInstance()->setRenderer(&eng::Renderer::instance());
        step(1);
        const eng::Rgba8 c = GLFixture::readPixel(int(p.x), int(p.y));
        eng::Director::getInstance()->setRenderer(nullptr);
        eng::Renderer::instance().reset();
        return c;
    }

    // Frames until pred holds (checked after each frame); false when it never did.
    bool stepUntil(const std::function<bool()>& pred, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            step(1);
            if (pred()) return true;
        }
        return false;
    }
    // The kitchen on stage with that number once its entry transition has finished (the running
    // scene holds it only then). The loading screen's preload runs on a worker thread, which needs
    // a little real time between frames.
    bool untilStage(int stage, int maxFrames = 900) {
        return stepUntil(
            [this, stage] {
                if (kitchen() && kitchen()->getStage() == stage) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return false;
            },
            maxFrames);
    }
    P003* enterStage(int stage) {
        Loading::gotoScene(kP003Kitchen, reinterpret_cast<void*>(static_cast<intptr_t>(stage)));
        return untilStage(stage) ? kitchen() : nullptr;
    }

    // A finger drag from `from` to `to` in `steps` moves, one frame each, then up.
    void dragSteps(const eng::Vec2& from, const eng::Vec2& to, int steps) { testtouch::drag(from, to, steps); }

    // ---- the dough stage's gestures ---------------------------------------------------------------
    void dragHead(const Vec2& by) {
        const Vec2 from = centre("blenderHead");
        dragSteps(from, from + by, 3);
    }
    void liftHead() {
        dragHead(Vec2(-10, 10));
        stepSeconds(1.1f);
    }
    // Down on the ingredient and moves toward the bowl opening until the drop takes it; the pour
    // is still running after this.
    void startPour(const char* name) {
        const Vec2 from = centre(name), to = kitchentest::centreOf(sub("conLayer"));
        testtouch::down(from);
        step(1);
        Vec2 at = from;
        for (int k = 1; k <= 40 && !kitchen()->isPourBusy(); ++k) {
            at = from + (to - from) * (k / 40.0f);
            testtouch::move(at);
            step(1);
        }
        testtouch::up(at);
        ASSERT_TRUE(kitchen()->isPourBusy()) << name;
    }
    // The whole pour, until the next ingredient may be taken.
    void pour(const char* name) {
        ASSERT_NO_FATAL_FAILURE(startPour(name));
        ASSERT_TRUE(stepUntil([this] { return !kitchen()->isPourBusy(); }, 400)) << name;
    }
    void pourAll() {
        for (const char* name : {"honeybattl", "egg", "flourbag"})
            pour(name);
    }
    // Lifted, filled, mixer in the middle and head lowered: the switch blinks.
    void readyToMix() {
        liftHead();
        pourAll();
        ASSERT_TRUE(stepUntil([this] { return kitchen()->getMixBar() != nullptr; }, 200));
        step(2);
        dragHead(Vec2(10, -10));
        stepSeconds(0.6f);
    }
    void holdSwitchUntil(const std::function<bool()>& pred) {
        testtouch::down(centre("switch"));
        ASSERT_TRUE(stepUntil(pred, 600));
        testtouch::up(centre("switch"));
        step(1);
    }
    // Tilts the bowl with one small move and holds until the bar shows at least `percent`.
    void pourMould(float percent, const std::function<void()>& beforeRelease = {}) {
        const Vec2 finger = tiltBowl();
        ASSERT_TRUE(stepUntil([&] { return kitchen()->getMouldBar()->getPercentage() >= percent; }, 900));
        if (beforeRelease) beforeRelease();
        testtouch::up(finger);
        step(1);
    }
    // Down on the bowl and the one small move that starts its tilt; the finger stays down. Answers
    // where the finger is.
    Vec2 tiltBowl() {
        const Vec2 at = kitchentest::centreOf(sub("bowlPic"));
        testtouch::down(at);
        step(1);
        testtouch::move(at + Vec2(3, 0));
        return at + Vec2(3, 0);
    }
    // Until the bowl takes touches and a mould stands under it.
    bool untilBowlReady() {
        return stepUntil(
            [this] {
                auto* bowl = dynamic_cast<XKBase*>(sub("bowlLayer"));
                return bowl && bowl->isEnabled() && kitchen()->getMouldPot() &&
                       kitchen()->getMouldPot()->getNumberOfRunningActions() == 0 &&
                       sub("bowlLayer")->getNumberOfRunningActions() == 0 && kitchen()->getArrow() &&
                       kitchen()->getArrow()->getParent() == sub("bowlLayer");
            },
            400);
    }

    // ---- the oven stage's ------------------------------------------------------------------------
    XKButton* button() const { return layout()->getSubButton("Button"); }
    std::string shown() const { return layout()->getSubLabel("time")->getString(); }
    eng::Node* glow() const { return layout()->getSubLayer("masterLayer")->getProtectedNode()->getChildByTag(32020); }
    // Until the moulds are in and the switch blinks.
    void untilSwitchBlinks() {
        ASSERT_TRUE(stepUntil([this] { return button()->getNumberOfRunningActions() > 0; }, 400));
    }
    void press() { testtouch::tap(kitchentest::centreOf(button())); }

    // ---- the packing stage's ---------------------------------------------------------------------
    Box2dHandlerP003* world() const { return kitchen()->getPackingWorld(); }
    std::string named(const char* prefix, int i) const {
        return prefix + std::to_string(kitchen()->getBatchIndex() + 1) + "_" + std::to_string(i);
    }
    XKSprite* biscuit(int i) const { return layout()->getSubSprite(named("ginger", i)); }
    XKSprite* slot(int i) const { return layout()->getSubSprite(named("gingers", i)); }
    // Until every biscuit of the batch is a body and the slots have faded in.
    void untilBatchReady() {
        const size_t n = static_cast<size_t>(kitchen()->getBatchSize(kitchen()->getBatchIndex()));
        ASSERT_TRUE(stepUntil(
            [this, n] {
                return world() && world()->getDynamicBodyBodyList().size() == n && slot(1)->getOpacity() == 255 &&
                       slot(1)->getNumberOfRunningActions() == 0;
            },
            600))
            << "bodies " << (world() ? world()->getDynamicBodyBodyList().size() : 0) << " slot op "
            << int(slot(1)->getOpacity()) << " actions " << slot(1)->getNumberOfRunningActions();
    }
    // Down on the biscuit, a drag in ten moves to `to`, held there until the biscuit has come (at
    // most two seconds), up.
    void dragBiscuit(XKSprite* b, const Vec2& to) {
        const Vec2 from = kitchentest::centreOf(b);
        testtouch::down(from);
        step(1);
        for (int k = 1; k <= 10; ++k) {
            testtouch::move(from + (to - from) * (k / 10.0f));
            step(1);
        }
        for (int k = 0; k < 120 && kitchentest::centreOf(b).distance(to) > 3; ++k) {
            testtouch::move(to + Vec2(k % 2 ? 0.5f : -0.5f, 0));
            step(1);
        }
        testtouch::up(to);
        step(1);
    }
    void packBatch() {
        untilBatchReady();
        const int n = kitchen()->getBatchSize(kitchen()->getBatchIndex());
        for (int i = 1; i <= n; ++i) {
            dragBiscuit(biscuit(i), kitchentest::centreOf(slot(i)));
            ASSERT_EQ(biscuit(i)->getTag(), P003::kPackedTag) << named("ginger", i);
            stepSeconds(0.35f);
        }
    }
};
