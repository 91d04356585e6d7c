/*
 * Shows the splash layer, builds the title scene behind it and swaps the two once a minimum time
 * has passed. The clock starts in init; the end of the entering transition schedules the build,
 * which then hands over at once or through a timer. m_nextScene carries the built scene between
 * these steps and blocks a second build meanwhile.
 */
#include "game/shell/Splash.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "framework/services/XKUtils.h"
#include "game/shell/GameNumber.h"
#include "game/shell/PLoader.h"
#include "game/shell/ShellLog.h"

#include <string>

eng::Scene* Splash::createScene() {
    eng::Scene* scene = eng::Scene::create();
    if (Splash* layer = Splash::create()) scene->addChild(layer);
    return scene;
}

Splash* Splash::create() {
    return eng::createAutoreleased<Splash>([](Splash* layer) { return layer->init(); });
}

Splash::~Splash() = default;

bool Splash::init() {
    if (!eng::Layer::init()) return false;
    m_startTime = XKUtils::millisecond();
    return true;
}

void Splash::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    // On the next frame, so the splash is on screen before the title's synchronous build starts.
    scheduleOnce([this](float dt) { onCreateNextScene(dt); }, 0.0f, "onCreateNextScene");
}

void Splash::onCreateNextScene(float) {
    if (m_nextScene) return;
    PLoader* loader = PLoader::getLoader(kP041Home);
    if (!loader || !loader->getCreateSceneSelector()) {
        shellLog("Splash::onCreateNextScene", "no title scene registered under 22; the splash stays");
        return;
    }
    eng::Scene* scene = eng::Scene::create();
    // If the creation function answers null, the scene stays empty but is still shown.
    if (eng::Node* title = loader->getCreateSceneSelector()(nullptr)) scene->addChild(title);
    m_nextScene = scene;

    // Taken after the title is built, so the building time counts towards the minimum; 300 ms left
    // become a wait of 0.3 s.
    const int64_t remaining = m_startTime + kMinimumShowMs - XKUtils::millisecond();
    if (remaining <= 0)
        onGotoNextScene(0.0f);
    else
        scheduleOnce([this](float dt) { onGotoNextScene(dt); }, static_cast<float>(remaining) / 1000.0f,
                     "onGotoNextScene");
}

void Splash::onGotoNextScene(float) {
    if (!m_nextScene) return;
    eng::Director::getInstance()->replaceScene(m_nextScene.get());
    XKUtils::callaction_void(kBridgeActionHandedOver, "");
    // Cleared last, since replaceScene still needs the pointer; a repeated call then stops at the
    // check above.
    m_nextScene.reset();
}
