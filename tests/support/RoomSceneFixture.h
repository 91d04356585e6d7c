// A room's scenes from the demo pack, headless on the virtual clock: the desktop Java side with
// instant ads, a fresh settings store per test, the scene made by its registration and put on stage
// as the loading screen would, a house map stood in for by a small layer when the real one is not
// linked, and helpers that step frames until something holds. Header only: it needs the game's
// libraries, which only the scene test executables link.
#pragma once

#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKLayer.h"
#include "framework/services/JavaSide.h"
#include "framework/services/XKUtils.h"
#include "framework/services/ZPToolbar.h"
#include "game/scene_base/P034.h"
#include "game/scene_base/PBase.h"
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"
#include "support/AppFixture.h"
#include "support/AssetOverrides.h"
#include "support/GLFixture.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace roomtest {

// The house map when this executable does not link it: an empty layer.
class MapStandIn : public XKLayer {
  public:
    static eng::Node* make(void*) {
        return eng::createAutoreleased<MapStandIn>([](MapStandIn* layer) { return layer->init(); });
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

// The running scene shows the house map: the real one when it is linked, else the stand-in.
inline bool onHouseMap() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) return false;
    for (eng::Node* child : running->getChildren())
        if (dynamic_cast<MapStandIn*>(child)) return true;
    return runningGame(kP031Main) != nullptr;
}

// The first child of the running scene of that class, or null.
template <class T> T* findInRunningScene() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) return nullptr;
    for (eng::Node* child : running->getChildren())
        if (auto* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
}

// The first node of that class below `node`, depth first.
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
    for (eng::Node* child : node->getChildren())
        n += (dynamic_cast<T*>(child) ? 1 : 0) + countBelow<T>(child);
    return n;
}

// Where the node's position stands in world space.
inline eng::Vec2 worldOf(eng::Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// The world centre of the node's box.
inline eng::Vec2 centreOf(eng::Node* node) {
    const eng::Size s = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
}

// The game's services as a launch leaves them: the desktop Java side (its ads over at once unless
// `instantAds` is false), a fresh settings store, the utilities started, the back key on and no keyed
// sounds. Call it under ASSERT_NO_FATAL_FAILURE: it fails the test when one of them does not come up.
inline void startGameServices(const std::string& settingsName, bool instantAds = true) {
    ASSERT_NE(GLFixture::context(), nullptr);
    ASSERT_TRUE(javaside::reset());
    if (instantAds) javaside::setAdDurationMs(0);
    ASSERT_FALSE(testenv::openFreshSettings(settingsName).empty());
    XKUtils::start();
    // A change by the loading screen switches the back key off until its next scene is on stage.
    ZPToolbar::setBackKeyEnabled(true);
    Common::sound.unloadAll();
}

class RoomSceneFixture : public AppFixture {
  protected:
    explicit RoomSceneFixture(const char* settingsName) : m_settingsName(settingsName) {}

    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(startGameServices(m_settingsName, m_instantAds));
        standInForMap();
        // An empty renderer with the design projection, for the tests that draw the stage themselves.
        eng::Renderer::instance().reset();
        eng::Renderer::instance().getMatrixStack().setProjection2D(GLFixture::kWidth, GLFixture::kHeight);
        m_savedClear = eng::Renderer::instance().getClearColor();
    }
    void TearDown() override {
        javaside::waitForAnswers();
        // A scene change has replaced the fixture's scene (and freed it) when the map was entered.
        if (eng::Director::getInstance()->getRunningScene() == scene()) scene()->removeAllChildren();
        step(2);
        Common::sound.unloadAll();
        XKUtils::stopBackgroundMusic();
        m_assets.restore();
        eng::Director::getInstance()->setRenderer(nullptr);
        eng::Renderer::instance().setClearColor(m_savedClear);
        eng::Renderer::instance().reset();
        AppFixture::TearDown();
    }

    // Frames are drawn from now on (the tests that read pixels back).
    void drawFrames() {
        eng::Renderer::instance().setClearColor(eng::RgbaF(0, 0, 0, 1));
        eng::Director::getInstance()->setRenderer(&eng::Renderer::instance());
    }

    // The scene of that number made by its registration and put on stage (in the running scene).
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

    // Frames until `done` holds, for at most `seconds` of real time. For what the preloader's worker
    // threads bring (the house map coming back): a loaded machine slows them in real time, not in
    // frames, so a frame count would run out before them. A short pause a frame leaves them the CPU.
    bool stepUntilReal(const std::function<bool()>& done, double seconds = 120) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            step(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    // Files put in front of the demo pack until the test ends.
    void overrideAssets(const std::map<std::string, std::string>& files) { m_assets.put(files); }
    void restoreAssets() { m_assets.restore(); }

    static bool played(const std::string& key) { return Common::sound.conParams.count(key) > 0; }
    static void forget(const std::string& key) { Common::sound.conParams.erase(key); }

    // Looked for on the running scene: the fixture's own scene is gone once the room has left.
    static P034* popup() { return findBelow<P034>(eng::Director::getInstance()->getRunningScene()); }

    // A room whose tests wait for the desktop's own ad length sets this false in its constructor.
    bool m_instantAds = true;

  private:
    const char* m_settingsName;
    testenv::AssetOverrides m_assets;
    eng::RgbaF m_savedClear;
};

} // namespace roomtest
