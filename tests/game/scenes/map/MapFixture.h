// The house map's fixture: the headless app with the demo pack, the desktop Java side, a fresh
// settings store and progress model per test, and stand-ins (small scenes of the scene base) for
// every game the map can enter that has no scene of its own in this binary. A test enters the map
// the way the game does (through the loading screen) or puts one on stage directly, then plays it
// with real touches.
#pragma once

#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKLayerJson.h"
#include "framework/services/JavaSide.h"
#include "framework/services/XKUtils.h"
#include "framework/services/ZPToolbar.h"
#include "game/scene_base/PBase.h"
#include "game/scenes/map_cards_title/P031.h"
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
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace mapfixture {

// How often each stand-in was made.
inline std::map<int, int>& made() {
    static std::map<int, int> counts;
    return counts;
}

// A room game that only has the scene base's frame; its layout is a single node.
template <int N> class RoomStandIn : public PBase {
  public:
    GameNumber getGameNumber() override { return static_cast<GameNumber>(N); }
    static eng::Node* create(void* arg) {
        ++made()[N];
        return PBase::createSceneNodeOf<RoomStandIn<N>>(arg);
    }
};

template <int N> void standIn() {
    static std::unique_ptr<PLoader> loader;
    if (!PLoader::getLoader(N)) loader.reset(new PLoader(static_cast<GameNumber>(N), &RoomStandIn<N>::create, nullptr));
}

template <int... Ns> void standIns() { (standIn<Ns>(), ...); }

// The scene of the scene base on stage now (null during a change's fade).
inline PBase* runningGame() {
    eng::Director* director = eng::Director::getInstance();
    if (director->isInTransition()) return nullptr;
    eng::Scene* running = director->getRunningScene();
    if (!running) return nullptr;
    for (eng::Node* child : running->getChildren())
        if (auto* scene = dynamic_cast<PBase*>(child)) return scene;
    return nullptr;
}

using roomtest::centreOf;
using roomtest::findBelow;

inline eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }

} // namespace mapfixture

class MapFixture : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(roomtest::startGameServices("map"));
        XKUtils::setAdsDisabled(false);
        GameManager::destroy();
        mapfixture::standIns<1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22>();
        mapfixture::made().clear();
    }
    void TearDown() override {
        javaside::waitForAnswers();
        untilNoChange();
        eng::Director::getInstance()->getRunningScene()->removeAllChildren();
        step(2);
        Common::sound.unloadAll();
        XKUtils::stopBackgroundMusic();
        GameManager::destroy();
        AppFixture::TearDown();
    }

    // Frames until `done` (at most `limit`); whether it came true. The preloader's workers run on
    // the wall clock: each frame leaves them a moment.
    bool until(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            step(1);
        }
        return done();
    }
    void untilNoChange() {
        until([] { return !Loading::isChangeRunning(); }, 600);
        javaside::untilTheAdHasClosed(); // a change may show one
    }

    // The map as the game shows it: through the loading screen, on stage with its entry finished.
    P031* enterMapThroughLoading() {
        untilNoChange();
        Loading::gotoScene(kP031Main, nullptr);
        if (!until([] { return dynamic_cast<P031*>(mapfixture::runningGame()) != nullptr; })) return nullptr;
        step(1);
        return dynamic_cast<P031*>(mapfixture::runningGame());
    }
    // A scene made by its registration and put on the running scene (its entry finishes at once).
    template <class T> T* onStage(GameNumber number) {
        PLoader* loader = PLoader::getLoader(number);
        auto* made = loader ? dynamic_cast<T*>(loader->getCreateSceneSelector()(nullptr)) : nullptr;
        // The fixture's own scene is gone once a change has run: the running one holds the new scene.
        if (made) eng::Director::getInstance()->getRunningScene()->addChild(made);
        step(1);
        return made;
    }
    P031* mapOnStage() { return onStage<P031>(kP031Main); }
    // The number of the scene the game has changed to, once the change has ended (0 when none).
    int enteredGame() {
        untilNoChange();
        step(1);
        PBase* game = mapfixture::runningGame();
        return game ? game->getGameNumber() : 0;
    }

    static eng::Node* layoutNode(P031* map, const std::string& name) {
        return map->getSceneJson() ? map->getSceneJson()->getSubNode(name) : nullptr;
    }
    static std::string shadow(int room) { return XKUtils::stringAddInt("shadow_", room, 2); }
};
