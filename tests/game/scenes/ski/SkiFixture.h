// The ski run from the demo pack, headless on the virtual clock: the scene made by its registration
// and put on stage as the loading screen would, a house map stood in for by a small layer under 18
// when the real one is not linked, a fresh settings store and Java side per test, and helpers that
// step frames until something holds and steer with one finger the way a child would.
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
#include "game/scenes/attic_snow_ski/P009.h"
#include "game/scenes/attic_snow_ski/SkiTrack.h"
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/TestEnv.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace skitest {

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

// The running scene shows the house map: the real one when it is linked, else the stand-in.
inline bool onHouseMap() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) return false;
    for (eng::Node* child : running->getChildren()) {
        if (dynamic_cast<MapStandIn*>(child)) return true;
        if (auto* scene = dynamic_cast<PBase*>(child); scene && scene->getGameNumber() == kP031Main) return true;
    }
    return false;
}

template <class T> T* findBelow(eng::Node* node) {
    if (!node) return nullptr;
    for (eng::Node* child : node->getChildren()) {
        if (auto* t = dynamic_cast<T*>(child)) return t;
        if (T* t = findBelow<T>(child)) return t;
    }
    return nullptr;
}

inline eng::Vec2 worldOf(eng::Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }

template <class T> int countBelow(eng::Node* node) {
    int n = 0;
    for (eng::Node* child : node->getChildren())
        n += (dynamic_cast<T*>(child) ? 1 : 0) + countBelow<T>(child);
    return n;
}

class SkiFixture : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
        ASSERT_TRUE(javaside::reset());
        javaside::setAdDurationMs(0);
        static int counter = 0;
        const std::string dir = testenv::sandbox() + "ski_" + std::to_string(++counter) + "/";
        eng::FileUtils::createDirectory(dir);
        ASSERT_TRUE(eng::SettingsStore::getInstance()->openAt(dir));
        XKUtils::start();
        ZPToolbar::setBackKeyEnabled(true);
        Common::sound.unloadAll();
        // Debounce stamps outlive a test: each test runs an hour after the one before.
        eng::clock::advanceUs(int64_t(counter) * 3600 * 1000000);
        standInForMap();
        savedSearchPaths = eng::FileUtils::getInstance()->getSearchPaths();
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
        // A scene change has replaced the fixture's scene (and freed it) when the map was entered.
        if (eng::Director::getInstance()->getRunningScene() == scene()) scene()->removeAllChildren();
        step(2);
        Common::sound.unloadAll();
        XKUtils::stopBackgroundMusic();
        eng::FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        eng::Director::getInstance()->setRenderer(nullptr);
        eng::Renderer::instance().setClearColor(savedClear);
        eng::Renderer::instance().reset();
        AppFixture::TearDown();
    }

    // The scene on stage (in the running scene), made by its registration.
    P009* enterSki() {
        PLoader* loader = PLoader::getLoader(kP009Ski);
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        if (!loader || !running) return nullptr;
        auto* ski = dynamic_cast<P009*>(loader->getCreateSceneSelector()(nullptr));
        if (ski) running->addChild(ski);
        return ski;
    }

    // Frames until `done` holds, at most `limit`; the frames it took (limit + 1 when it never held).
    int stepUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i <= limit; ++i) {
            if (done()) return i;
            step(1);
        }
        return limit + 1;
    }
    int untilRunning(P009* ski) { return stepUntil([ski] { return ski->isRunning(); }, 60 * 10); }

    // Files put in front of the demo pack until the test ends.
    void overrideAssets(const std::map<std::string, std::string>& files) {
        static int count = 0;
        const std::string dir = testenv::sandbox() + "ski_override" + std::to_string(++count) + "/";
        for (const auto& entry : files) {
            const std::string path = dir + entry.first;
            eng::FileUtils::createDirectory(path.substr(0, path.rfind('/')));
            eng::FileUtils::writeStringToFile(entry.second, path);
        }
        eng::FileUtils::getInstance()->addSearchPath(dir, true);
    }

    // The demo tuning with one key's value replaced ("" drops the key).
    static std::string tuningWith(const std::string& key, const std::string& value) {
        std::string plist = eng::FileUtils::getInstance()->getStringFromFile(SkiTuning::kFile);
        const std::string open = "<key>" + key + "</key>";
        const size_t at = plist.find(open);
        if (at == std::string::npos) return plist;
        const size_t end = plist.find('\n', at);
        plist.replace(at, end - at, value.empty() ? "" : open + "<real>" + value + "</real>");
        return plist;
    }

    // The x of the first flag not passed yet that is still below the board on screen, or the board's
    // own x when none is.
    static float nextFlagX(P009* ski) {
        const eng::Vec2 board = worldOf(ski->getBoard());
        for (XKSprite* flag : ski->getTrack()->flagSprites) {
            if (flag->getTag() != 1) continue;
            const eng::Vec2 p = worldOf(flag);
            if (p.y < board.y - 40) return p.x;
        }
        return board.x;
    }

    static bool played(const std::string& key) { return Common::sound.conParams.count(key) > 0; }
    static void forget(const std::string& key) { Common::sound.conParams.erase(key); }

    P034* popup() const { return findBelow<P034>(scene()); }

    std::vector<std::string> savedSearchPaths;
    eng::RgbaF savedClear;
};

} // namespace skitest
