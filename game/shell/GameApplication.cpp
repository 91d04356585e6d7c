/*
 * Carries the process through the engine's lifecycle callbacks: surface format, launch, background
 * and foreground. The launch handler builds up in steps that depend on each other, from the view
 * to the first scene and the session timer. The last two handlers mirror each other and share
 * m_backgroundTime, from which the length of the absence decides between a new session and a plain
 * resume.
 */
#include "game/shell/GameApplication.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/GLView.h"
#include "engine/io/FileUtils.h"
#include "framework/services/XKUtils.h"
#include "game/shell/Common.h"
#include "game/shell/ConfigLanguageSetting.h"
#include "game/shell/ShellLog.h"
#include "game/shell/Splash.h"
#include "game/shell/ToScale.h"

#include <string>

namespace {

const int kLanguageChinese = 1;

// Without a dispatcher the event is dropped silently.
void post(const char* event) {
    if (eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher())
        dispatcher->dispatchCustomEvent(event);
}

} // namespace

GameApplication* gameAppInit() {
    eng::logPrint(eng::LogPriority::Debug, "main", "gameAppInit: making the application");
    return new GameApplication();
}

void GameApplication::initGLContextAttrs() {
    eng::GLContextAttrs attrs; // red, green, blue, alpha 8; depth 24; stencil 8 (the clipping nodes need it)
    attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    eng::Application::setGLContextAttrs(attrs);
    // The view takes its own structure, so the values are copied from attrs; a change to the
    // format above then reaches both.
    eng::GLContextAttributes viewAttrs;
    viewAttrs.red = attrs.redBits;
    viewAttrs.green = attrs.greenBits;
    viewAttrs.blue = attrs.blueBits;
    viewAttrs.alpha = attrs.alphaBits;
    viewAttrs.depth = attrs.depthBits;
    viewAttrs.stencil = attrs.stencilBits;
    eng::GLView::setGLContextAttributes(viewAttrs);
}

bool GameApplication::applicationDidFinishLaunching() {
    eng::Director* director = eng::Director::getInstance();
    eng::GLView* view = director->getOpenGLView();
    if (!view) {
        eng::GLView* made = eng::GLView::create("Vorma Game");
        director->setOpenGLView(made);
        view = made;
    }
    director->setProjection(eng::Director::Projection::ORTHOGRAPHIC_2D);
    // NO_BORDER scales until the screen is filled and crops what sticks out, so the visible area
    // can be smaller than the design area.
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::NO_BORDER);

    const eng::Size visible = director->getVisibleSize();
    const eng::Size design = view->getDesignResolutionSize();
    // Needs the design resolution set above. On a 1024 x 768 screen the scale is 1 and the visible
    // width 1024, so the width ratio is 1024 / 1363, about 0.75, and the height ratio 1.
    TO_SCALE_WIDTH = visible.width / design.width;
    TO_SCALE_HEIGHT = visible.height / design.height;

    ConfigLanguageSetting* language = ConfigLanguageSetting::instance();
    // Replaces on every launch whatever code instance() has just read from the store, before the
    // first scene can ask for texts.
    language->setCurLanguage(kLanguageChinese);
    if (language->getCurLanguage() == kLanguageChinese) eng::FileUtils::getInstance()->addSearchPath("zh-cn/", true);

    // Comes before the splash and the session timer, so the switch is set before either can ask
    // for an ad.
    if (XKUtils::getPlatformStoreName() == "China_Telecom" || XKUtils::getVormaChannel() == "AUDIT")
        XKUtils::setAdsDisabled(true);

    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60.0f);

    director->runWithScene(Splash::createScene());

    XKUtils::start();
    XKUtils::randomize();
    m_timer.sessionStart();
    Common::loadCommonEffect();

    if (DEBUG_NO_ADS) XKUtils::setAdsDisabled(true);

    shellLog("GameApplication::applicationDidFinishLaunching", "-- APP TARGET Google --");
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
    XKUtils::pauseSound3x();
    // Noted for applicationWillEnterForeground, which subtracts it from the time of the return.
    m_backgroundTime = XKUtils::millisecond();
    post(kPauseEvent);
}

void GameApplication::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    XKUtils::resumeSound();
    const long long elapsed = XKUtils::millisecond() - m_backgroundTime;
    // The limit itself counts as a new session: 29999 ms away takes the plain branch, 30000 ms
    // this one. Both branches report to onAppResume, with true only here.
    if (elapsed >= kSessionResumeMs) {
        XKUtils::showChartboostOnAppResume(true, false, 1);
        m_timer.sessionResume();
        XKUtils::onAppResume(true);
    } else {
        shellLog("GameApplication::applicationWillEnterForeground",
                 "session resume less than: " + std::to_string(static_cast<int>(kSessionResumeMs)));
        XKUtils::onAppResume(false);
    }
    // Posted last, so listeners run with the frame loop and the sounds already going again.
    post(kResumeEvent);
}

// Read at run time like DEBUG_APP: on only in a build that defines PEMMY_DEBUG_NO_ADS.
#ifdef PEMMY_DEBUG_NO_ADS
bool DEBUG_NO_ADS = true;
#else
bool DEBUG_NO_ADS = false;
#endif
