// Contents: 1. what the frame is, by number  2. creation and the engine hooks  3. layout, back and
//           next buttons  4. banner placeholder and banner requests  5. music  6. pause and resume
// The popup menu, the snapshot and the info dialog are in PBaseMenu.cpp; the end of a game in PBaseFinish.cpp.
#include "game/scene_base/PBase.h"
#include "game/shell/ShellLog.h"

#include "android/JavaActions.h"
#include "engine/actions/Delay.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/MoveActions.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/TransformActions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/LayerColor.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonDataCache.h"
#include "framework/services/XKUtils.h"
#include "framework/services/ZPToolbar.h"
#include "framework/widgets/XKButton.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/SceneTraits.h"

// ---- 1. what the frame is, by number ----------------------------------------------------------------

namespace {

// How far the frame's buttons stand in from the edges of the visible screen, in points.
constexpr float kBackButtonInset = 10;
// In initNextButton the visible origin is subtracted from the window's width as well, so this
// inset counts from the visible right edge when the visible area is centred in the window.
constexpr float kNextButtonInsetX = 30;
constexpr float kNextButtonInsetY = 10;
// The gap between the top banner and the frame's buttons it pushes down.
constexpr float kBannerGap = 10;
// Where the hidden top banner waits above the screen.
constexpr float kHiddenBannerLift = 5;
// How far a button slides up out of sight.
constexpr float kSlideOutRise = 400;

// init asks this to choose the placeholder and showGameAds asks it to choose the request, so the
// two agree for a scene. A scene for which both tests fail gets no placeholder in init.
bool isTopBannerScene(int n) { return sceneTraits(n).banner == BannerPlace::Top; }
bool isBottomBannerScene(int n) { return sceneTraits(n).banner == BannerPlace::Bottom; }

} // namespace

// playGameBgMusic reads the first character without a null test, so the traits must hold "" and
// not null for a scene without music.
const char* PBase::musicKeyFor(int n) { return sceneTraits(n).musicKey; }

// ---- 2. creation and the engine hooks ------------------------------------------------------------------

PBase::~PBase() { removeLifeCycleListeners(); }

// The window and visible measures come first because the buttons and the banner placeholder are
// placed from them. getGameNumber is virtual, so this must run on the finished object and not from
// a constructor.
bool PBase::init() {
    if (!XKLayer::init()) return false;
    eng::Director* director = eng::Director::getInstance();
    m_winSize = director->getWinSize();
    m_visibleSize = director->getVisibleSize();
    m_visibleOrigin = director->getVisibleOrigin();
    m_visibleRect = eng::Rect(m_visibleOrigin, m_visibleSize);

    m_topUILayer = XKLayer::create();
    // The saved position is the rest place from which the banner code computes its shift. It has
    // to be stored before initAdsBanner, whose first refresh may already move this layer.
    m_topUILayer->saveCurrentPosition();
    addChild(m_topUILayer, kZUILayer);
    m_bottomUILayer = XKLayer::create();
    m_bottomUILayer->saveCurrentPosition();
    addChild(m_bottomUILayer, kZUILayer);

    const int n = getGameNumber();
    if (n == kP041Home) {
        // The title screen's back key belongs to the Java side.
        addChild(ZPToolbar::createBackKey([] { XKUtils::callaction_void(eng::jni::action::kBackKey, ""); }), 0);
    } else {
        initSnapshot();
    }
    // kP031Main gets the popup menu in place of a back button, and kP004Cloth and kP041Home get
    // neither here.
    if (n == kP031Main)
        initPopupMenu();
    else if (n != kP004Cloth && n != kP041Home)
        initBackButton();

    // This comes after the UI layers exist, since the first refresh uses them without a null test.
    if (isTopBannerScene(n))
        initAdsBanner();
    else if (isBottomBannerScene(n))
        initAdsBannerBottom();
    return true;
}

void PBase::onEnter() {
    XKLayer::onEnter();
    // Old registrations are dropped first, so entering again cannot leave the scene answering one
    // event twice.
    removeLifeCycleListeners();
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    // The handler captures the bare scene pointer, so the registration must not outlive the scene.
    // Both onExit and the destructor release it.
    m_pauseListener =
        eng::listenToCustomEvent(dispatcher, kPauseEvent, [this](eng::EventCustom*) { onRealGamePause(); });
    m_resumeListener =
        eng::listenToCustomEvent(dispatcher, kResumeEvent, [this](eng::EventCustom*) { onRealGameResume(); });
}

void PBase::onEnterTransitionDidFinish() {
    XKLayer::onEnterTransitionDidFinish();
    showGameAds();
    playGameBgMusic();
    // A room game started with a scene argument is not counted. A missing counter reads as 0, so
    // the first counted game stores 1.
    if (sceneTraits(getGameNumber()).roomGame && !m_sceneArg) {
        eng::SettingsStore* store = eng::SettingsStore::getInstance();
        store->setInt("gameCount", store->getInt("gameCount", 0) + 1);
    }
    runAction(eng::Sequence::create(eng::Delay::create(kPurgeDelaySeconds), eng::CallFunction::create([] {
                                        shellLog("PBase::onEnterTransitionDidFinish",
                                                 "------------- PBase: release unused resource.------------- ");
                                        XKSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
                                        eng::Director::getInstance()->purgeCachedData();
                                    })));
}

void PBase::onExit() {
    removeLifeCycleListeners();
    XKLayer::onExit();
    XKUtils::hideAds();
}

// Called on entering, on leaving and on destruction, so it has to work on empty registrations too,
// as at the first onEnter.
void PBase::removeLifeCycleListeners() {
    m_pauseListener.reset();
    m_resumeListener.reset();
}

std::string PBase::getGameName() { return Common::getGameName(getGameNumber()); }

// ---- 3. layout, back and next buttons ----------------------------------------------------------------------

void PBase::initSceneJson(const char* file) {
    // Once a layout exists, later calls are ignored, even with another file name. After a failure
    // the pointer is still null, so another call tries again.
    if (m_sceneJson) return;
    m_sceneJson = file ? XKLayerJson::create(file) : nullptr;
    if (!m_sceneJson) {
        shellLog("PBase::initSceneJson", "the scene has no layout: its file cannot be read");
        return;
    }
    // With the anchor respected, the position below refers to the layout's middle and not to its
    // lower left corner.
    m_sceneJson->setIgnoreAnchorPointForPosition(false);
    m_sceneJson->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    m_sceneJson->setPosition(eng::Vec2(m_winSize.width * 0.5f, m_winSize.height * 0.5f));
    addChild(m_sceneJson, kZLayout);
}

void PBase::initBackButton() {
    if (m_backButton) return;
    m_backButton = XKButton::create("button/back.png");
    if (!m_backButton) {
        shellLog("PBase::initBackButton", "button/back.png cannot be loaded");
    } else {
        m_backButton->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        const eng::Size size = m_backButton->getContentSize();
        // The centre is half the button plus the inset away from both edges. With an 80 x 80
        // button, a left edge at 0 and a top at 768, it lands on (50, 718), leaving 10 free on the
        // left and above.
        m_backButton->setPosition(eng::Vec2(m_visibleOrigin.x + size.width * 0.5f + kBackButtonInset,
                                            m_visibleRect.getMaxY() - kBackButtonInset - size.height * 0.5f));
        // The tag leads the tap through onPopupMenuClick to onBackClick, the method the hardware
        // key calls directly.
        m_backButton->setTag(kTagBack);
        m_backButton->setOnClick([this](eng::Node* node, XKTouchEvent* event) { onPopupMenuClick(node, event); });
        m_backButton->setClickAniType(XKButton::kClickAniPress);
        m_backButton->noClickMoveEffect();
        m_topUILayer->addChild(m_backButton, kZBackButton);
        // Saved after placing, because slideUpAndHide takes the saved position as the start of its
        // path.
        m_backButton->saveCurrentProperties();
    }
    // The hardware back key works even without the button's image.
    m_topUILayer->addChild(ZPToolbar::createBackKey([this] { onBackClick(); }), 0);
}

void PBase::onBackClick() {
    // The button and the hardware key share the "back" entry, so a press of one also counts
    // against the other.
    if (!XKUtils::canClick("back", 500)) return;
    // Everything is silenced before the click sound starts; the other way round the click would be
    // cut off too.
    Common::sound.stopAll();
    Common::sound.play("Common:button");
    Loading::gotoScene(kP031Main, nullptr);
}

void PBase::initNextButton() {
    if (m_nextButton) return;
    m_nextButton = XKButton::create("button/next.png");
    if (!m_nextButton) {
        shellLog("PBase::initNextButton", "button/next.png cannot be loaded");
        return;
    }
    // The wiggle in showNextButton turns about this point, above the button's middle. It also
    // explains the 0.3 below: with a height of 100 and a window 768 high, y is 768 - 30 - 10 =
    // 728, and the top edge is at 758.
    m_nextButton->setAnchorPoint(eng::Vec2(0.5f, 0.7f));
    const eng::Size size = m_nextButton->getContentSize();
    m_nextButton->setPosition(eng::Vec2(m_winSize.width - size.width * 0.5f - m_visibleOrigin.x - kNextButtonInsetX,
                                        m_winSize.height - size.height * 0.3f - kNextButtonInsetY));
    m_nextButton->setOnClick([this](eng::Node* node, XKTouchEvent* event) { onNextButtonClick(node, event); });
    m_nextButton->setVisible(false);
    m_nextButton->setClickAniType(XKButton::kClickAniPress);
    m_nextButton->noClickMoveEffect();
    m_topUILayer->addChild(m_nextButton, kZNextButton);
    // showNextButton and slideUpAndHide both work from this rest place, never from where an
    // animation has left the button.
    m_nextButton->saveCurrentPosition();
}

void PBase::showNextButton() {
    if (!m_nextButton) return;
    // A button that is sliding out is still visible but already disabled, so it passes this test
    // and can be called back.
    if (m_nextButton->isVisible() && m_nextButton->isEnabled()) return;
    if (!XKUtils::canClick("nextShow", 500)) return;
    m_nextButton->setEnabled(true, true);
    // This cancels a slide-out still under way, whose final Hide would otherwise make the button
    // vanish after it was shown.
    m_nextButton->stopAllActions();
    const eng::Vec2 rest = m_nextButton->getSavedPosition();
    // One round takes 0.8 s and ends upright, so the second round starts without a jump.
    eng::FiniteTimeAction* wiggle = eng::Sequence::create(
        eng::RotateTo::create(0.2f, 10.0f), eng::RotateTo::create(0.4f, -10.0f), eng::RotateTo::create(0.2f, 0.0f));
    // The button is moved above its place before Show, so it does not flash at the rest position.
    // From a rest height of 728 it starts at 1028, drops to 718 and settles back at 728.
    m_nextButton->runAction(eng::Sequence::create(eng::Place::create(rest + eng::Vec2(0, 300)), eng::Show::create(),
                                                  eng::MoveTo::create(0.2f, rest - eng::Vec2(0, 10)),
                                                  eng::MoveTo::create(0.1f, rest), eng::Repeat::create(wiggle, 2)));
}

namespace {
// The button is disabled at once, so it takes no taps during the 0.2 s slide. Its rotation is
// reset because stopping a wiggle halfway would leave it tilted. The target comes from the saved
// position, so repeated calls do not push it higher.
void slideUpAndHide(XKButton* button) {
    if (!button) return;
    button->stopAllActions();
    button->setRotation(0);
    button->setEnabled(false, true);
    button->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.2f, button->getSavedPosition() + eng::Vec2(0, kSlideOutRise)), eng::Hide::create()));
}
} // namespace

void PBase::hideNextButton() { slideUpAndHide(m_nextButton); }
void PBase::hideBackButton() { slideUpAndHide(m_backButton); }

// ---- 4. banner placeholder and banner requests ---------------------------------------------------------------

void PBase::placeBannerAway(bool top) {
    const eng::Size banner = Common::getAdsSize();
    // The colour has alpha 0, so the placeholder is not seen; its height is what the refresh
    // methods use to shift the UI layers.
    m_adBanner = eng::LayerColor::create(eng::Rgba8(110, 110, 110, 0), m_winSize.width, banner.height);
    m_adBanner->setIgnoreAnchorPointForPosition(false);
    m_adBanner->setAnchorPoint(top ? eng::Vec2(0, 1) : eng::Vec2(0, 0));
    // The anchor is the edge that will touch the screen's border. For a height of 90 and a top at
    // 768, the top banner's upper edge is at 863 and its lower edge at 773, 5 above the screen.
    // The bottom one starts at -95 and ends 5 below the screen.
    m_adBanner->setPosition(top ? eng::Vec2(0, m_visibleRect.getMaxY() + banner.height + 5)
                                : eng::Vec2(0, -5 - banner.height));
    m_adBannerShown = false;
    addChild(m_adBanner, kZBanner);
}

void PBase::initAdsBanner() {
    // Top and bottom share one placeholder and one shown flag, so whichever set-up runs first
    // wins.
    if (m_adBanner) return;
    placeBannerAway(true);
    // Duration 0 puts everything in place at once, so a banner that is already up does not cause a
    // slide. The repeating action then checks again every 0.2 s.
    refreshAdBanner(0);
    runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::Delay::create(kBannerRefreshSeconds),
                              eng::CallFunction::create([this] { refreshAdBanner(kBannerRefreshSeconds); }))));
}

void PBase::initAdsBannerBottom() {
    if (m_adBanner) return;
    placeBannerAway(false);
    refreshAdBannerBottom(0);
    runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::Delay::create(kBannerRefreshSeconds),
                              eng::CallFunction::create([this] { refreshAdBannerBottom(kBannerRefreshSeconds); }))));
}

namespace {
// This stops every action on the node, so do not run unrelated actions on the UI layers
// themselves; put them on their children.
void moveNode(eng::Node* node, float duration, const eng::Vec2& to) {
    node->stopAllActions();
    if (duration <= 0)
        node->setPosition(to);
    else
        node->runAction(eng::MoveTo::create(duration, to));
}
} // namespace

// Acts only when the platform's answer differs from m_adBannerShown, which makes it cheap to call
// repeatedly.
void PBase::refreshAdBanner(float duration) {
    if (!m_adBanner) return;
    const float top = m_visibleRect.getMaxY();
    if (XKUtils::isAdsReallyVisible()) {
        // Without this return each check would start the slide again.
        if (m_adBannerShown) return;
        m_adBannerShown = true;
        moveNode(m_adBanner, duration, eng::Vec2(0, top));
        // The shift is taken from the saved place and so does not add up. With a rest height of 0
        // and a banner of 90, the layer goes to -100.
        const eng::Vec2 rest = m_topUILayer->getSavedPosition();
        moveNode(m_topUILayer, duration,
                 eng::Vec2(rest.x, rest.y - (m_adBanner->getContentSize().height + kBannerGap)));
    } else if (m_adBannerShown) {
        m_adBannerShown = false;
        const eng::Size banner = Common::getAdsSize();
        moveNode(m_adBanner, duration, eng::Vec2(0, top + banner.height + kHiddenBannerLift));
        // A slide that is still running would go on pulling the layer towards the shifted place.
        m_topUILayer->stopAllActions();
        m_topUILayer->restoreSavedPosition(duration);
    }
}

// The mirror of refreshAdBanner: the bottom UI layer moves up, by 95 for a banner of 90. Both
// methods use the same flag, so a scene must call the one that matches its placeholder.
void PBase::refreshAdBannerBottom(float duration) {
    if (!m_adBanner) return;
    if (XKUtils::isAdsReallyVisible()) {
        if (m_adBannerShown) return;
        m_adBannerShown = true;
        moveNode(m_adBanner, duration, eng::Vec2(0, 0));
        const eng::Vec2 rest = m_bottomUILayer->getSavedPosition();
        moveNode(m_bottomUILayer, duration, eng::Vec2(rest.x, rest.y + m_adBanner->getContentSize().height + 5));
    } else if (m_adBannerShown) {
        m_adBannerShown = false;
        const eng::Size banner = Common::getAdsSize();
        moveNode(m_adBanner, duration, eng::Vec2(0, -5 - banner.height));
        m_bottomUILayer->stopAllActions();
        m_bottomUILayer->restoreSavedPosition(duration);
    }
}

// Runs after the entry transition and again when the snapshot closes. The kitchen with a scene
// argument asks for the bottom banner even if its traits do not, while init goes by the traits
// alone.
void PBase::showGameAds() {
    const int n = getGameNumber();
    if (isTopBannerScene(n))
        Common::showAds();
    else if (isBottomBannerScene(n) || (n == kP003Kitchen && m_sceneArg))
        Common::showAdsBottom();
}

// ---- 5. music ------------------------------------------------------------------------------------------------

void PBase::playGameBgMusic() {
    const int n = getGameNumber();
    // These two scenes are silenced whatever key their traits hold.
    if (n == kP002Music || n == kP004Sock) {
        XKUtils::stopBackgroundMusic();
        return;
    }
    const char* key = musicKeyFor(n);
    // An empty key starts nothing and stops nothing, so music that is already playing goes on.
    if (*key) Common::sound.playBackgroundMusic(key, -1);
}

// ---- 6. pause and resume -----------------------------------------------------------------------------------------

void PBase::pauseGame(eng::Node* node) {
    if (!node) return;
    node->pause();
    for (eng::Node* child : node->getChildren())
        pauseGame(child);
}

// No record is kept of what was paused earlier, so a node that had been paused on its own is
// resumed as well.
void PBase::resumeGame(eng::Node* node) {
    if (!node) return;
    node->resume();
    for (eng::Node* child : node->getChildren())
        resumeGame(child);
}
