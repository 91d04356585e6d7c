// Contents: 1. registration and creation  2. building the screen  3. the toolbar  4. the start box
//           5. entry and exit
#include "game/scenes/map_cards_title/P041.h"
#include "game/shell/ShellLog.h"

#include "engine/base/Log.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "framework/services/ZPToolbar.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/TestGameMenu.h"
#include "game/shell/tables/CommonTemplate.h"

#include <string>

namespace {

// The maker's pages and the store search for its other apps (configuration values; only the
// paths, the scheme and the query keys are fixed).
const char* const kForParentsPage = "https://pemmyhouse.example/for_parents.html";
// The link carries the language in its name, and onToolbarClick opens it for the privacy button
// without looking at the device's language.
const char* const kPrivacyPageChinese = "https://pemmyhouse.example/privacy_policy_zh.html";
const char* const kStoreSearchLink = "market://search?q=pub:Pemmy%20House&c=apps";

// ---- 1. registration and creation --------------------------------------------------------------------
PLoader s_loader(kP041Home, &P041::createSceneNode, &P041::asyncLoadSceneResource);

// Only the address is handed out, and nothing here reads the value. Static storage keeps that
// address valid after this scene is gone, so the next scene can receive it safely as its argument.
int s_houseMapMarker = 1;

} // namespace

void* P041::houseMapArgument() { return &s_houseMapMarker; }

eng::Node* P041::createSceneNode(void* arg) { return PBase::createSceneNodeOf<P041>(arg); }

void P041::asyncLoadSceneResource() { XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {}); }

void P041::initSceneJson(const char* file) { PBase::initSceneJson(file); }

// ---- 2. building the screen --------------------------------------------------------------------------

bool P041::init() {
    // A failed base init stops here, before any layout or toolbar exists.
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);

    const std::string channel = XKUtils::getVormaChannel();
    // A layout that cannot be read is logged but does not fail init: the toolbar and the channel's
    // extras are still built, and onEnterTransitionDidFinish tests m_sceneJson again before it
    // touches the skeletons.
    if (m_sceneJson) {
        if (eng::Node* notice = m_sceneJson->getSubNode("HealthNotice")) {
            // The notice comes with the layout, so every channel other than AUDIT has to hide it
            // explicitly; on AUDIT it is moved to a z-order above the toolbar and the other
            // buttons added here.
            if (channel == "AUDIT")
                PemmyUtils::layerChange(notice, m_sceneJson, kHealthNoticeZOrder);
            else
                notice->setVisible(false);
        }
    } else {
        shellLog("P041::init", "the title layout cannot be read");
    }

    initToolbar();

    // This button is a child of the scene, not of the toolbar, so its click goes straight to the
    // Java action and never passes through onToolbarClick.
    if (channel == "OPPO") {
        if (XKSprite* more = XKSprite::create("button/more.png", true)) {
            addChild(more, kMoreButtonZOrder);
            more->setPosition(eng::Vec2(m_visibleOrigin.x + 100, m_visibleOrigin.y + 0.5f * m_visibleSize.height));
            more->setOnClick([](eng::Node*, XKTouchEvent*) { XKUtils::callaction_void(kActionMoreChannelButton, ""); });
        }
    }

    // initToolbar leaves m_toolbar null when creation fails, and the title then goes on without a
    // toolbar.
    if (m_toolbar) {
        const float maxX = m_visibleRect.getMaxX(), maxY = m_visibleRect.getMaxY();
        if (XKButton* age = m_toolbar->addButton("button/age8.png", maxX - 180, maxY - 130, kTagAge, 1.0f, nullptr,
                                                 nullptr, 0, 0)) {
            // With the anchor at the middle of the left edge, x is where the badge begins: for a
            // visible right edge at 1280 it starts at 1100 and extends to the right, centred 130
            // below the top.
            age->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
            age->setClickAble(false);
        }
    }
    return true;
}

// ---- 3. the toolbar ------------------------------------------------------------------------------------

void P041::initToolbar() {
    // All toolbar clicks arrive in one handler, which tells the buttons apart by tag, so each
    // button needs a tag of its own.
    m_toolbar = ZPToolbar::create([this](eng::Node* button, XKTouchEvent* event) { onToolbarClick(button, event); });
    if (!m_toolbar) {
        shellLog("P041::initToolbar", "the toolbar cannot be made");
        return;
    }
    const std::string store = XKUtils::getPlatformStoreName();
    const std::string channel = XKUtils::getVormaChannel();
    const bool audit = channel == "AUDIT";
    const float minX = m_visibleOrigin.x, minY = m_visibleOrigin.y;
    const float maxX = m_visibleRect.getMaxX(), maxY = m_visibleRect.getMaxY();

    // Each caller passes the anchor of the screen corner its button sits in, so the offsets
    // measure the gap between the screen edge and the picture's edge, whatever the picture's size.
    // The result may be null, as addButton's is.
    auto add = [this](const char* file, float x, float y, int tag, const eng::Vec2& anchor) {
        XKButton* button = m_toolbar->addButton(file, x, y, tag, 1.0f, nullptr, nullptr, 0, 0);
        if (button) button->setAnchorPoint(anchor);
        return button;
    };

    // Store and channel are separate filters. For example, Huawei_Store on a channel other than
    // AUDIT gets the parents button but not the info button below, while AUDIT gets neither on any
    // store.
    if (store != "China_Telecom" && !audit) add("button/forParents.png", minX + 20, maxY - 20, kTagForParents, {0, 1});
    if (store != "Huawei_InTouch" && store != "Huawei_Store" && store != "China_Telecom" && !audit)
        add("button/uiButton014.png", minX + 20, minY + 20, kTagInfo, {0, 0});

    const bool small = XKUtils::isSmallScreen();
    // The button starts with a placeholder picture, and setMusicButtonFile then names the pictures
    // for sound on and off. With a right edge at 1280, the button's right edge lies at 1120 on a
    // small screen and at 1165 otherwise.
    add("base/none.png", small ? maxX - 160 : maxX - 115, small ? minY + 20 : minY + 25, kTagMusic, {1, 0});
    m_toolbar->setMusicButtonFile("button/uiButton015.png", "button/uiButton016.png");

    // AUDIT is not excluded here, so the privacy button also appears where the info button is left
    // out; its x stays at 190 from the left edge either way.
    if (channel != "iOS" && channel != "GOOGLE_PLAY" && channel != "AMAZON" && channel != "CAFE_BAZAAR") {
        if (XKButton* privacy = add("button/privacy.png", minX + 190, minY + 20, kTagPrivacy, {0, 0}))
            privacy->setScale(0.8f);
    }

    addChild(m_toolbar, kToolbarZOrder);
}

void P041::onToolbarClick(eng::Node* button, XKTouchEvent*) {
    if (!button) return;
    switch (button->getTag()) {
    case kTagInfo:
        showInfoDialog();
        break;
    case kTagForParents:
        Common::sound.play("Common:button");
        // With DEBUG_APP set, the parents button opens the test menu in place of the parents'
        // dialog.
        if (DEBUG_APP) {
            TestGameMenu::show();
        } else {
            const std::string appId = CommonTemplate::googleValue("THIS_APP_ID");
            XKUtils::showForParentDialog(appId.c_str(), kForParentsPage);
        }
        break;
    case kTagPrivacy:
        XKUtils::openURL(kPrivacyPageChinese, true);
        break;
    default:
        break; // the music button has switched the sound itself; the age badge takes no clicks
    }
}

// ---- 4. the start box ------------------------------------------------------------------------------------

void P041::onStartClick(eng::Node* node, XKTouchEvent* event) {
    auto* start = dynamic_cast<XKSkeletonAnimation*>(node);
    if (!start) return;
    // The checks run from the tap's position to the animation state to the debounce, and the first
    // that fails drops the tap without a sound or a scene change.
    if (!PemmyUtils::isClickInSkeleton(start, "clickbox", event)) return;
    // The opening must be over; asked before the debounce so an early tap uses nothing up.
    if (start->getPlayingAnimationName(0) != "aniIdle2") return;
    if (!XKUtils::canClick("start", kStartDebounceMs)) return;

    Common::sound.play("Common:button");
    if (XKUtils::getPlatformStoreName() != "GOOGLE_PLAY") Common::showChartBoostOnPlayButton(true);
    Loading::gotoScene(kP031Main, houseMapArgument());
}

// ---- 5. entry and exit -------------------------------------------------------------------------------------

void P041::onEnterTransitionDidFinish() {
    // The base runs first. The more-games button and the greetings wait for the end of the
    // transition and do not depend on the layout, so they come before the m_sceneJson check.
    PBase::onEnterTransitionDidFinish();

    const std::string appId = CommonTemplate::googleValue("THIS_APP_ID");
    XKUtils::showMoreGameButton(-1, -1, 74, 74, appId.c_str(), kStoreSearchLink, XKUtils::XKAlignmentViewport, '1');

    Common::sound.play("Homepage:gift");
    Common::sound.play("Homepage:title");

    if (!m_sceneJson) return;
    if (XKSkeletonAnimation* logo = m_sceneJson->getSubSkeleton("logo")) logo->playAnimation("aniIdle", false, 0);
    // Both boxes play the opening once and then loop "aniIdle2", queued behind it. onStartClick
    // compares against that exact name, so renaming or dropping the loop would leave the start box
    // deaf to taps.
    for (const char* name : {"box1", "start"}) {
        if (XKSkeletonAnimation* box = m_sceneJson->getSubSkeleton(name)) {
            box->playAnimation("aniIdle", false, 0);
            box->addAnimation("aniIdle2", true, 0, 0);
        }
    }
    if (XKSkeletonAnimation* start = m_sceneJson->getSubSkeleton("start")) {
        // Completions of the looping "aniIdle2" say nothing: the voice greets once, after the opening.
        start->completeListener = [start](int, int) {
            if (start->getAnimationName(0) == "aniIdle") Common::sound.play("Pemmy:intro");
        };
        // The click handler is attached only now, so taps during the entry transition do not reach
        // onStartClick.
        start->setOnClick([this](eng::Node* node, XKTouchEvent* event) { onStartClick(node, event); });
    }
}

// The more-games button is shown through XKUtils and is not a child of this scene, so removing the
// scene's nodes would not take it away. Every entry shows it again.
void P041::onExit() {
    PBase::onExit();
    XKUtils::hideMoreGameButton();
}
