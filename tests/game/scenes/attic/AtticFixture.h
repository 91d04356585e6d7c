// The attic's two scenes from the demo pack, headless on the virtual clock: a scene made by its
// registration and put on stage as the loading screen would, a house map stood in for by a small
// layer under 18 when the real one is not linked, a fresh settings store and Java side per test,
// and helpers that step frames until something holds.
#pragma once

#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/JavaSide.h"
#include "framework/services/XKUtils.h"
#include "framework/services/ZPToolbar.h"
#include "game/scene_base/P034.h"
#include "game/scene_base/PBase.h"
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/TestEnv.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace attictest {

class MapStandIn : public XKLayer {
  public:
    static eng::Node* make(void*) {
        auto* layer = new MapStandIn();
        layer->init();
        layer->autorelease();
        return layer;
    }
};

inline void standInForMap() {
    static std::unique_ptr<PLoader> loader;
    if (!PLoader::getLoader(kP031Main)) loader.reset(new PLoader(kP031Main, &MapStandIn::make, nullptr));
}

// The scene of that number on stage in the running scene, or null.
template <class T = PBase> T* runningGame(GameNumber number) {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) return nullptr;
    for (eng::Node* child : running->getChildren())
        if (auto* scene = dynamic_cast<PBase*>(child); scene && scene->getGameNumber() == number)
            return dynamic_cast<T*>(scene);
    return nullptr;
}

inline bool onHouseMap() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) return false;
    for (eng::Node* child : running->getChildren())
        if (dynamic_cast<MapStandIn*>(child)) return true;
    return runningGame(kP031Main) != nullptr;
}

template <class T> T* findBelow(eng::Node* node) {
    if (!node) return nullptr;
    for (eng::Node* child : node->getChildren()) {
        if (auto* t = dynamic_cast<T*>(child)) return t;
        if (T* t = findBelow<T>(child)) return t;
    }
    return nullptr;
}

template <class T> int countBelow(eng::Node* node) {
    int n = 0;
    for (eng::Node* child : node->getChildren()) n += (dynamic_cast<T*>(child) ? 1 : 0) + countBelow<T>(child);
    return n;
}

inline eng::Vec2 worldOf(eng::Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }

class AtticFixture : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
        ASSERT_TRUE(javaside::reset());
        javaside::setAdDurationMs(0);
        static int counter = 0;
        const std::string dir = testenv::sandbox() + "attic_" + std::to_string(++counter) + "/";
        eng::FileUtils::createDirectory(dir);
        ASSERT_TRUE(eng::SettingsStore::getInstance()->openAt(dir));
        XKUtils::start();
        ZPToolbar::setBackKeyEnabled(true);
        Common::sound.unloadAll();
        // Debounce stamps outlive a test: each test runs an hour after the one before.
        eng::clock::advanceUs(int64_t(counter) * 3600 * 1000000);
        standInForMap();
        eng::Renderer::instance().reset();
        savedClear = eng::Renderer::instance().getClearColor();
    }
    // Frames are drawn from now on (the tests that read pixels back).
    void drawFrames() {
        eng::Renderer::instance().setClearColor(eng::RgbaF(0, 0, 0, 1));
        eng::Director::getInstance()->setRenderer(&eng::Renderer::instance());
    }
    void TearDown() override {
        javaside::waitForAnswers();
        if (eng::Director::getInstance()->getRunningScene() == scene()) scene()->removeAllChildren();
        step(2);
        Common::sound.unloadAll();
        XKUtils::stopBackgroundMusic();
        eng::Director::getInstance()->setRenderer(nullptr);
        eng::Renderer::instance().setClearColor(savedClear);
        eng::Renderer::instance().reset();
        AppFixture::TearDown();
    }

    // The scene on stage (in the running scene), made by its registration.
    template <class T> T* enter(GameNumber number) {
        PLoader* loader = PLoader::getLoader(number);
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        if (!loader || !running) return nullptr;
        auto* game = dynamic_cast<T*>(loader->getCreateSceneSelector()(nullptr));
        if (game) running->addChild(game);
        return game;
    }

    // Frames until `done` holds, at most `limit`; the frames it took (limit + 1 when it never held).
    int stepUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i <= limit; ++i) {
            if (done()) return i;
            step(1);
        }
        return limit + 1;
    }

    static bool played(const std::string& key) { return Common::sound.conParams.count(key) > 0; }
    static void forget(const std::string& key) { Common::sound.conParams.erase(key); }

    // Looked for on the running scene: the fixture's own scene is gone once the room has left.
    static P034* popup() { return findBelow<P034>(eng::Director::getInstance()->getRunningScene()); }

    eng::RgbaF savedClear;
};

} // namespace attictest
