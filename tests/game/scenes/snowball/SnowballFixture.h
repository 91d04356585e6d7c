// The snowball yard from the demo pack, headless on the virtual clock: the scene made by its
// registration and put on stage as the loading screen would, a house map stood in for by a small
// layer under 18 when the real one is not linked, a fresh settings store and Java side per test,
// and helpers that throw the snowball with a finger the way a child would.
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
#include "game/scenes/attic_snow_ski/P008.h"
#include "game/scenes/attic_snow_ski/PalyerBall.h"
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

namespace snowtest {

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

template <class T> int countBelow(eng::Node* node) {
    int n = 0;
    for (eng::Node* child : node->getChildren())
        n += (dynamic_cast<T*>(child) ? 1 : 0) + countBelow<T>(child);
    return n;
}

inline eng::Vec2 worldOf(eng::Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }

// The world centre of a character's body area.
inline eng::Vec2 bodyCentre(XKSkeletonAnimation* npc) {
    eng::Node* body = npc->getChildByTag(P008::kBodyTag);
    const eng::Size s = body->getContentSize();
    return body->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
}

class SnowballFixture : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
        ASSERT_TRUE(javaside::reset());
        javaside::setAdDurationMs(0);
        static int counter = 0;
        const std::string dir = testenv::sandbox() + "snowball_" + std::to_string(++counter) + "/";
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

    P008* enterYard() {
        PLoader* loader = PLoader::getLoader(kP008Snowfight);
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        if (!loader || !running) return nullptr;
        auto* yard = dynamic_cast<P008*>(loader->getCreateSceneSelector()(nullptr));
        if (yard) running->addChild(yard);
        return yard;
    }

    int stepUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i <= limit; ++i) {
            if (done()) return i;
            step(1);
        }
        return limit + 1;
    }

    // Until the ball rests at the bottom and takes a finger.
    bool untilBallReady(P008* yard, int limit = 60 * 5) {
        return stepUntil([yard] { return ballReady(yard); }, limit) <= limit;
    }
    static bool ballReady(P008* yard) {
        XKSprite* ball = yard->getPlayerBall()->getBall();
        return ball->isVisible() && ball->getNumberOfRunningActions() == 0 &&
               ball->getPositionY() == PalyerBall::kRestY && yard->getPlayerBall()->isTouchable();
    }

    // A swipe from the ball aimed so that the ball comes down on `x` (world): the release lies on
    // the line from the ball towards the point of the aim line that the descent covers 62 % of.
    void throwAt(P008* yard, float x) {
        const eng::Vec2 b = worldOf(yard->getPlayerBall()->getBall());
        const float aimX = b.x + (x - b.x) / 0.62f;
        const eng::Vec2 dir = eng::Vec2(aimX - b.x, PalyerBall::kAimLineY - b.y);
        const eng::Vec2 release = b + dir * (200.0f / dir.y);
        testtouch::drag(b, release, 4);
    }

    // The practice throw at the practice character, then on to "go".
    bool playToGo(P008* yard) {
        if (!untilBallReady(yard)) return false;
        XKSkeletonAnimation* practice = yard->getPracticeNpc();
        stepUntil([practice] { return practice->getAnimationName(0) == "aniPrepare"; }, 60);
        throwAt(yard, practice->getChildByTag(P008::kBodyTag)->convertToWorldSpace(eng::Vec2(125, 110)).x);
        return stepUntil([yard] { return yard->isPlaying(); }, 60 * 10) <= 60 * 10;
    }

    // A wave of its own instead of the one drawn at go: the characters stop where they are.
    static void newWave(P008* yard, int count, float interval) {
        for (const auto& npc : yard->getCharacters())
            npc->stopAllActions();
        yard->resetNpcTatus();
        yard->setNpcHitInitStatus(count, interval);
    }

    static bool played(const std::string& key) { return Common::sound.conParams.count(key) > 0; }
    static void forget(const std::string& key) { Common::sound.conParams.erase(key); }
    P034* popup() const { return findBelow<P034>(scene()); }

    eng::RgbaF savedClear;
};

} // namespace snowtest
