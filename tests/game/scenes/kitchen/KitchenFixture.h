// The kitchen on the headless app: the stages entered by the real road (Loading::gotoScene), touches
// through the GL view, the virtual clock, a settings store of the test's own and a stand-in house
// map under 18.
#pragma once

#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "framework/services/ZPToolbar.h"
#include "framework/widgets/PhysicsLoader.h"
#include "game/scenes/kitchen_room/P003.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/TestEnv.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <string>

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
        auto* layer = new HouseMapStandIn();
        layer->init();
        layer->autorelease();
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
inline eng::Vec2 centreOf(eng::Node* node) {
    const eng::Size s = node->getContentSize();
    return worldOf(node, eng::Vec2(s.width / 2, s.height / 2));
}

template <class T> T* findInRunningScene() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) return nullptr;
    for (eng::Node* child : running->getChildren())
        if (auto* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
}

} // namespace kitchentest

class KitchenFixture : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
        static int counter = 0;
        const std::string dir = testenv::sandbox() + "kitchen_" + std::to_string(++counter) + "/";
        ::mkdir(dir.c_str(), 0700);
        ASSERT_TRUE(eng::SettingsStore::getInstance()->openAt(dir));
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
        AppFixture::TearDown();
    }

    P003* kitchen() const { return kitchentest::findInRunningScene<P003>(); }
    XKLayerJson* layout() const { return kitchen() ? kitchen()->getSceneJson() : nullptr; }
    eng::Node* sub(const char* name) const { return layout() ? layout()->getSubNode(name) : nullptr; }
    eng::Vec2 centre(const char* name) const { return kitchentest::centreOf(sub(name)); }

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
};
