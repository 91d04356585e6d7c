// Contents: 1. choosing the road and the direct fade  2. the loading layer  3. the load step
//           4. creating and showing the next scene
#include "game/shell/Loading.h"

#include "engine/actions/Delay.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/Sequence.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/TransitionFade.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonDataCache.h"
#include "framework/services/XKUtils.h"
#include "framework/services/ZPToolbar.h"
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"
#include "game/shell/SceneTraits.h"
#include "game/shell/ShellLog.h"

#include <string>

int Loading::s_loadingType = 2;

namespace {

const int kRoadDirect = 1;
const int kRoadLoadingScreen = 2;

void fadeTo(eng::Scene* scene) {
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(Loading::kFadeSeconds, scene));
}

} // namespace

// ---- 1. choosing the road and the direct fade ------------------------------------------------------

Loading* Loading::gotoScene(GameNumber game, void* arg) {
    // Every caller passes a registered number; one without a registration would leave the game on a
    // loading screen that can never end, so the change is refused and the running scene stays.
    if (!PLoader::getLoader(game)) {
        shellLog("Loading::gotoScene", "no scene registered under " + std::to_string(static_cast<int>(game)));
        return nullptr;
    }
    // One change at a time: a tap that lands while the map's outdoor place opens, or a second tap
    // during a fade, would otherwise start a second change over the first.
    if (isChangeRunning()) {
        shellLog("Loading::gotoScene", "a scene change is under way; the change to " +
                                           std::to_string(static_cast<int>(game)) + " is ignored");
        return nullptr;
    }
    s_loadingType = (arg != nullptr || sceneTraits(game).subGame) ? kRoadDirect : kRoadLoadingScreen;
    return gotoPhase(game, arg);
}

bool Loading::isChangeRunning() {
    eng::Director* director = eng::Director::getInstance();
    if (director->getNextScene() || director->isInTransition()) return true;
    eng::Scene* running = director->getRunningScene();
    if (!running) return false;
    for (eng::Node* child : running->getChildren())
        if (dynamic_cast<Loading*>(child)) return true;
    return false;
}

Loading* Loading::gotoPhase(GameNumber game, void* arg) {
    ZPToolbar::setBackKeyEnabled(false);
    if (s_loadingType == kRoadDirect) {
        fadeTo(createNextScene(game, arg));
        ZPToolbar::setBackKeyEnabled(true);
        return nullptr;
    }
    Loading* layer = eng::createAutoreleased<Loading>([&](Loading* made) {
        made->init(game, arg);
        return true;
    });
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(layer);
    fadeTo(scene);
    return layer;
}

eng::Node* Loading::createNextSceneNode(GameNumber game, void* arg) {
    PLoader* loader = PLoader::getLoader(game);
    if (!loader || !loader->getCreateSceneSelector()) {
        shellLog("Loading::createNextSceneNode", "no creation function for " + std::to_string(static_cast<int>(game)));
        return nullptr;
    }
    return loader->getCreateSceneSelector()(arg);
}

eng::Scene* Loading::createNextScene(GameNumber game, void* arg) {
    eng::Scene* scene = eng::Scene::create();
    if (eng::Node* node = createNextSceneNode(game, arg)) scene->addChild(node);
    return scene;
}

// ---- 2. the loading layer --------------------------------------------------------------------------

Loading::~Loading() { removePreloadListeners(); }

bool Loading::init(GameNumber game, void* arg) {
    if (!XKLayer::init()) return false;
    m_nextGame = game;
    m_nextArg = arg;
    m_loadStartTime = 0;

    const eng::Size win = eng::Director::getInstance()->getWinSize();
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(eng::Rect(0, 0, win.width, win.height), false);

    const char* file =
        (game == kP032Card || game == kP033Achieve) ? "game/json/p045_loading2.json" : "game/json/p044_loading1.json";
    m_layout = XKLayerJson::create(file);
    if (!m_layout) {
        // The screen stays black but still takes every touch, and the change goes on.
        shellLog("Loading::init", std::string("layout not readable: ") + file);
        return true;
    }
    m_layout->setIgnoreAnchorPointForPosition(false);
    m_layout->setAnchorPoint(eng::Vec2(0.5f, 0.0f));
    m_layout->setPosition(eng::Vec2(win.width / 2, 0));
    if (XKUtils::getVormaChannel() != "AUDIT") {
        if (eng::Node* notice = m_layout->getSubNode("HealthNotice")) notice->setVisible(false);
    }
    addChild(m_layout);
    return true;
}

void Loading::onEnterTransitionDidFinish() {
    XKLayer::onEnterTransitionDidFinish();
    doLoading();

    // Full-screen ad pacing; the store is not flushed here.
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    const XKUtils::XKChartboostLocation sceneChange = static_cast<XKUtils::XKChartboostLocation>(3);
    if (store->getInt("gameCount", 0) > kAdPacingThreshold) {
        Common::showChartBoost(sceneChange, false, false);
        store->setInt("gameCount", 0);
    } else if (store->getInt("modelCount", 0) > kAdPacingThreshold) {
        Common::showChartBoost(sceneChange, false, false);
        store->setInt("modelCount", 0);
    }
}

void Loading::onExit() {
    XKLayer::onExit();
    removePreloadListeners();
}

void Loading::removePreloadListeners() {
    m_startListener.reset();
    m_completeListener.reset();
}

// ---- 3. the load step --------------------------------------------------------------------------------

void Loading::doLoading() {
    m_loadStartTime = XKUtils::millisecond();
    runAction(eng::Sequence::create(eng::Delay::create(kLoadDelaySeconds),
                                    eng::CallFunction::create([this] { loadStep(); })));
}

void Loading::loadStep() {
    Common::sound.stopAll();
    releaseResources();
    loadNextSceneResources();
    loadNextSceneSound();
}

void Loading::releaseResources() {
    XKSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    XKUtils::releaseLastScreenShot();
    eng::Director::getInstance()->purgeCachedData();
    Common::sound.stopAll();
    Common::sound.unloadAll();
}

void Loading::loadNextSceneResources() {
    PLoader* loader = PLoader::getLoader(m_nextGame);
    PLoader::AsyncLoadSceneSelector preload = loader ? loader->getAsyncLoadSceneSelector() : nullptr;
    if (!preload) {
        createAndShowNextScene();
        return;
    }
    m_pendingPreloads = 0;
    removePreloadListeners();
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    m_startListener = eng::listenToCustomEvent(dispatcher, XKLayerJsonPreload::kStartNotification,
                                               [this](eng::EventCustom*) { ++m_pendingPreloads; });
    m_completeListener =
        eng::listenToCustomEvent(dispatcher, XKLayerJsonPreload::kCompleteNotification, [this](eng::EventCustom*) {
            --m_pendingPreloads;
            if (m_pendingPreloads <= 0) createAndShowNextScene();
        });
    preload();
    // Wait only for what this scene announced: a request of someone else still in flight would keep
    // the task count up while this scene's count can never come back to 0.
    if (m_pendingPreloads > 0 && XKLayerJsonPreload::getInstance()->getTaskCount() > 0) return;
    createAndShowNextScene();
}

void Loading::loadNextSceneSound() { Common::loadCommonEffect(); }

// ---- 4. creating and showing the next scene -------------------------------------------------------------

void Loading::createAndShowNextScene() {
    // Once per change, whatever completions still arrive afterwards.
    if (m_nextNode || m_shown) return;
    eng::Node* node = createNextSceneNode(m_nextGame, m_nextArg);
    if (!node) {
        // Shown as an empty scene rather than leaving the child on the loading screen.
        node = eng::Node::create();
    }
    m_nextNode = node;

    const int64_t now = XKUtils::millisecond();
    if (now - m_loadStartTime >= kMinimumLoadingMs) {
        showNextScene(node);
        return;
    }
    const float wait = static_cast<float>(m_loadStartTime + kMinimumLoadingMs - now) / 1000.0f;
    runAction(eng::Sequence::create(eng::Delay::create(wait),
                                    eng::CallFunction::create([this] { showNextScene(m_nextNode.get()); })));
}

void Loading::showNextScene(eng::Node* node) {
    if (!node || m_shown) return;
    m_shown = true;
    ZPToolbar::setBackKeyEnabled(true);
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(node);
    fadeTo(scene);
    if (m_nextNode == node) m_nextNode.reset(); // the new scene holds it now
}
