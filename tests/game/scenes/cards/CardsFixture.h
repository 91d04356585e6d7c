// The card scenes from the demo pack, headless on the virtual clock, with the desktop Java side
// recording every call. A heart counter layout missing from the pack is given one.
#pragma once

#include "framework/services/JavaSide.h"

#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "framework/services/XKUtils.h"
#include "framework/services/ZPToolbar.h"
#include "game/scenes/map_cards_title/P031.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/LayoutText.h"
#include "support/RoomSceneFixture.h"
#include "support/TestEnv.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace cardtest {

// The heart counter with the nodes the card choice reads, for a pack that does not hold one yet.
inline void heartCounterIfMissing() {
    if (eng::FileUtils::getInstance()->isFileExist("game/json/hud_heart.json")) return;
    static const std::string dir = testenv::makeTempFolder("hud");
    ::mkdir((dir + "/game").c_str(), 0700);
    ::mkdir((dir + "/game/json").c_str(), 0700);
    std::ofstream out(dir + "/game/json/hud_heart.json");
    using namespace layouttext;
    const std::string button = file("NormalFileData", "button/next.png"), picture = file("FileData", "button/next.png");
    out << layout(scene({node("TextObjectData", "num", position(120, 60) + R"(,"FontSize":30,"LabelText":"0")"),
                         node("ButtonObjectData", "card", position(200, 60) + "," + button),
                         node("ButtonObjectData", "achieve", position(300, 60) + "," + button),
                         node("ButtonObjectData", "read", position(350, 60) + "," + button),
                         node("SpriteObjectData", "new", position(320, 80) + "," + picture),
                         node("SpriteObjectData", "newCard", position(220, 80) + "," + picture)},
                        size(400, 120)));
    out.close();
    eng::FileUtils::getInstance()->addSearchPath(dir + "/", false);
}

inline std::vector<javaside::Call> callsOf(int action) {
    std::vector<javaside::Call> out;
    for (const javaside::Call& c : javaside::record())
        if (c.action == action) out.push_back(c);
    return out;
}

// The first eight bytes of a PNG file.
inline bool isPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    return in.gcount() == 8 && std::string(magic, 8) == "\x89PNG\r\n\x1a\n";
}

using roomtest::findBelow;
using roomtest::findInRunningScene;

inline eng::Vec2 worldCentre(eng::Node* node) { return roomtest::centreOf(node); }

class CardsFixture : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The card tests wait for the desktop's own ad length.
        ASSERT_NO_FATAL_FAILURE(roomtest::startGameServices("cards", false));
        heartCounterIfMissing();
        // The house map's registration comes with its object file, which nothing else here names.
        static eng::Node* (*volatile linkTheMap)(void*) = &P031::createSceneNode;
        (void)linkTheMap;
        ASSERT_NE(PLoader::getLoader(kP031Main), nullptr);
    }
    void TearDown() override {
        javaside::waitForAnswers();
        step(2);
        Common::sound.unloadAll();
        XKUtils::stopBackgroundMusic();
        GameManager::destroy();
        AppFixture::TearDown();
    }

    // One frame drawn with the engine's renderer, so that the screen can be read back (the other
    // frames of a test only step the clock and the scene).
    void drawFrame() {
        eng::Renderer& renderer = eng::Renderer::instance();
        renderer.reset();
        const eng::RgbaF clear = renderer.getClearColor();
        renderer.setClearColor(eng::RgbaF(0, 0, 0, 0));
        eng::Director::getInstance()->setRenderer(&renderer);
        step(1);
        eng::Director::getInstance()->setRenderer(nullptr);
        renderer.setClearColor(clear);
    }
    // A scene as the loading road puts it on stage: made by its registration, added to a running scene.
    template <class Scene> Scene* enter(GameNumber number, void* arg) {
        PLoader* loader = PLoader::getLoader(number);
        if (!loader) return nullptr;
        auto* made = dynamic_cast<Scene*>(loader->getCreateSceneSelector()(arg));
        if (made) scene()->addChild(made);
        return made;
    }
    // Frames until the condition holds (a minute at the most); answers whether it did.
    template <class Condition> bool until(Condition condition, int limit = 3600) {
        for (int i = 0; i < limit; ++i) {
            if (condition()) return true;
            step(1);
        }
        return condition();
    }
    // The loading screen of the next change once it runs; null when none comes within 10 s.
    Loading* loadingScreen() {
        Loading* loading = nullptr;
        until([&] { return (loading = findInRunningScene<Loading>()) != nullptr; }, 600);
        return loading;
    }
};

} // namespace cardtest
