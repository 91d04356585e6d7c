// The hall's scenes on the virtual clock: a headless app with the Java side, a fresh settings store
// per test, the scenes made through their registrations and put on stage like the loading screen
// does, and touches through the real dispatcher. A house map that is not built yet is stood in for.
#pragma once

#include "framework/services/JavaSide.h"

#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKLayerJson.h"
#include "framework/services/XKUtils.h"
#include "framework/services/ZPToolbar.h"
#include "game/scene_base/P034.h"
#include "game/scene_base/PBase.h"
#include "game/scenes/lobby_hall/HallData.h"
#include "game/scenes/lobby_hall/HallShared.h"
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/RoomSceneFixture.h"
#include "support/TestEnv.h"
#include "support/TouchHelpers.h"

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class HallStandIn : public PBase {
  public:
    GameNumber getGameNumber() override { return m_number; }
    GameNumber m_number = kGameNone;
};

class HallFixture : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(roomtest::startGameServices("hall"));
        standInFor(kP031Main);
    }
    void TearDown() override {
        javaside::waitForAnswers();
        step(2);
        eng::Director::getInstance()->setRenderer(nullptr);
        eng::Renderer::instance().reset();
        Common::sound.unloadAll();
        XKUtils::stopBackgroundMusic();
        AppFixture::TearDown();
    }

    static void standInFor(GameNumber number) {
        static std::vector<std::unique_ptr<PLoader>> loaders;
        if (PLoader::getLoader(number)) return;
        PLoader::CreateSceneSelector make = nullptr;
        switch (number) {
        case kP002Fire:
            make = &makeStandIn<kP002Fire>;
            break;
        case kP002Tree:
            make = &makeStandIn<kP002Tree>;
            break;
        case kP002Music:
            make = &makeStandIn<kP002Music>;
            break;
        default:
            make = &makeStandIn<kP031Main>;
            break;
        }
        loaders.emplace_back(new PLoader(number, make, nullptr));
    }
    template <GameNumber N> static eng::Node* makeStandIn(void* arg) {
        auto* scene = static_cast<HallStandIn*>(PBase::createSceneNodeOf<HallStandIn>(arg));
        scene->m_number = N;
        return scene;
    }

    // The scene the director shows now, when it is a T.
    template <class T> static T* running() {
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        if (!scene) return nullptr;
        for (eng::Node* child : scene->getChildren())
            if (auto* found = dynamic_cast<T*>(child)) return found;
        return nullptr;
    }
    // From now on frames are drawn, as on a device, so that pixels can be read back (slow on a
    // software renderer: only the tests that look at the screen draw).
    static void drawFrames() {
        eng::Renderer::instance().reset();
        eng::Director::getInstance()->setRenderer(&eng::Renderer::instance());
    }
    // The engine scene the director shows now (the fixture's own until a scene change).
    static eng::Scene* stage() { return eng::Director::getInstance()->getRunningScene(); }
    // Takes every scene off the stage, as leaving for the house map would (their records go with them).
    void clearStage() {
        stage()->removeAllChildren();
        step(2);
    }
    // The PBase the director shows now.
    static PBase* runningScene() { return running<PBase>(); }

    // A scene made by its registration and put on the running scene, as after the loading screen.
    template <class T> T* enter(GameNumber number, void* arg) {
        PLoader* loader = PLoader::getLoader(number);
        if (!loader) return nullptr;
        auto* made = dynamic_cast<T*>(loader->getCreateSceneSelector()(arg));
        if (made) stage()->addChild(made);
        step(1);
        return made;
    }
    // Frames until `done` (at most `limit`); true when it came.
    bool waitFor(const std::function<bool()>& done, int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            step(1);
        }
        return done();
    }
    // Frames until the scene of the number is on stage and its entry has finished (the 0.8 s fade).
    template <class T> T* waitForScene(GameNumber number, int limit = 600) {
        T* found = nullptr;
        waitFor(
            [&] {
                PBase* now = runningScene();
                found = now && now->getGameNumber() == number ? dynamic_cast<T*>(now) : nullptr;
                return found != nullptr;
            },
            limit);
        if (found) stepSeconds(0.1f);
        return found;
    }

    static eng::Vec2 centreOf(eng::Node* node) {
        const eng::Size& size = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
    }
    static void tapNode(eng::Node* node) { testtouch::tap(centreOf(node)); }
    // Down at `from`, moves along the line in `steps` (a frame each), held `holdFrames`, up.
    static void dragTo(const eng::Vec2& from, const eng::Vec2& to, int steps = 12) { testtouch::drag(from, to, steps); }

    static bool played(const std::string& key) { return Common::sound.conParams.count(key) > 0; }
    // The key's last start is still sounding (neither stopped nor over).
    static bool sounding(const std::string& key) {
        auto it = Common::sound.conParams.find(key);
        return it != Common::sound.conParams.end() && XKUtils::isEffectPlayingOrPaused(it->second.effectId);
    }
    static int stateOf(const std::string& key) {
        auto it = Common::sound.conParams.find(key);
        return it == Common::sound.conParams.end() ? -1 : it->second.state;
    }

    template <class T> static T* findBelow(eng::Node* node) {
        for (eng::Node* child : node->getChildren()) {
            if (auto* t = dynamic_cast<T*>(child)) return t;
            if (T* t = findBelow<T>(child)) return t;
        }
        return nullptr;
    }
};
