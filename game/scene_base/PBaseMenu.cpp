// The parts of the scene base that face the parents rather than the game: the house map's popup
// menu, the snapshot with mail, share and album, and the info dialog.
// Contents: 1. popup menu and its taps  2. snapshot layer  3. info dialog
#include "android/JavaActions.h"
#include "game/scene_base/PBase.h"
#include "game/shell/ShellLog.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "framework/core/XKLayerJson.h"
#include "framework/services/XKUtils.h"
#include "framework/services/ZPModalDialog.h"
#include "framework/services/ZPPopupMenu.h"
#include "framework/services/ZPSnapshotLayer.h"
#include "framework/widgets/XKButton.h"
#include "game/shell/Common.h"
#include "game/shell/ConfigLanguageSetting.h"
#include "game/shell/Loading.h"
#include "game/shell/ToScale.h"
#include "game/shell/tables/CommonTemplate.h"

#include <string>

namespace {

// Public identifiers of the maker's pages (configuration, not secrets).
const char* const kMakerPageChinese = "https://pemmyhouse.example/cn";
const char* const kMakerPageOther = "https://pemmyhouse.example/en";
// Used when the channel name matches exactly; other channels get the store link from the template
// table.
const char* const kOppoRatingLink = "https://pemmyhouse.example/oppo-rate";
const char* const kRatingMessage = "If you like this game please rate it to keep free updates coming. Thanks!";
const char* const kAlbumPrefix = "PemmyHolidays";
// The menu button's centre and the maker's mark stand this far in from their screen corners.
constexpr float kMenuButtonInset = 60;
constexpr float kMarkInset = 20;

// Accepts null, so the results of the menu's button calls can be passed straight in.
void pressLook(XKButton* button) {
    if (!button) return;
    button->setClickAniType(XKButton::kClickAniPress);
    button->noClickMoveEffect();
}

} // namespace

// ---- 1. popup menu and its taps -------------------------------------------------------------------------

void PBase::initPopupMenu() {
    if (m_popupMenu) return;
    m_popupMenu = ZPPopupMenu::create([this](eng::Node* node, XKTouchEvent* event) { onPopupMenuClick(node, event); });
    if (!m_popupMenu) {
        shellLog("PBase::initPopupMenu", "the popup menu cannot be made");
        return;
    }
    m_popupMenu->setAutoCloseMenu(true);
    // The centre is 60 in from the visible left and top edges: with a left edge at 0 and a top at
    // 768 it is (60, 708).
    pressLook(m_popupMenu->setMainButton("button/menu.png", m_visibleOrigin.x + kMenuButtonInset,
                                         m_visibleRect.getMaxY() - kMenuButtonInset, kTagMenu, 1.0f, nullptr, nullptr,
                                         100, 0));
    pressLook(m_popupMenu->addHorizontalButton("button/home.png", kTagHome, 1.0f, nullptr, nullptr, 0));
    pressLook(m_popupMenu->addVerticalButton("button/music_on.png", kTagMusic, 1.0f, nullptr, nullptr, 0));
    pressLook(m_popupMenu->addVerticalButton("button/camera.png", kTagCamera, 1.0f, nullptr, nullptr, 0));
    // The rate button is left out for three store names and for one channel, all compared as exact
    // strings. Its tag is kTagInfo, so a tap opens the info dialog and not a rating page directly.
    const std::string store = XKUtils::getPlatformStoreName();
    const bool infoAllowed = store != "Huawei_InTouch" && store != "Huawei_Store" && store != "China_Telecom" &&
                             XKUtils::getVormaChannel() != "AUDIT";
    if (infoAllowed) pressLook(m_popupMenu->addVerticalButton("button/rate.png", kTagInfo, 1.0f, nullptr, nullptr, 0));
    m_popupMenu->setMusicButtonFile("button/music_on.png", "button/music_off.png");
    m_popupMenu->saveCurrentPosition();
    // As a child of the top UI layer, the menu moves along when refreshAdBanner shifts that layer.
    m_topUILayer->addChild(m_popupMenu, kZBackButton);
}

// Taps are told apart by tag alone, so a button added to the menu needs a tag of its own and a
// case here. The back button from initBackButton reports here too.
void PBase::onPopupMenuClick(eng::Node* node, XKTouchEvent*) {
    if (!node) return;
    switch (node->getTag()) {
    case kTagCamera:
        // A refused tap does nothing at all; the camera sound is played inside showSnapshot.
        if (XKUtils::canClick("camera", 2000)) showSnapshot(nullptr);
        break;
    case kTagInfo:
        showInfoDialog();
        break;
    case kTagMenu:
        Common::sound.play("Common:button");
        break;
    case kTagBack:
        // No sound here, because onBackClick plays it after silencing the rest.
        onBackClick();
        break;
    case kTagHome:
        Common::sound.play("Common:button");
        // Home leads to the title screen, whereas onBackClick leads to kP031Main.
        Loading::gotoScene(kP041Home, nullptr);
        break;
    default:
        break; // the music button switched the sound itself
    }
}

// ---- 2. snapshot layer ------------------------------------------------------------------------------------

void PBase::initSnapshot() {
    if (m_snapshotLayer) return;
    m_snapshotLayer =
        ZPSnapshotLayer::create([this](eng::Node* node, XKTouchEvent* event) { onSnapshotClick(node, event); });
    if (!m_snapshotLayer) {
        shellLog("PBase::initSnapshot", "the snapshot layer cannot be made");
        return;
    }
    m_snapshotLayer->addButton("button/snapshot/close.png", kTagClose, 1.0f, 0, 0, nullptr, nullptr, 0);
    m_snapshotLayer->addButton("button/snapshot/facebook.png", kTagSnapshotShare, TO_SCALE_HEIGHT * 0.8f, 0, 0, "_",
                               "selected", 0);
    m_snapshotLayer->addButton("button/snapshot/email.png", kTagSnapshotMail, TO_SCALE_HEIGHT * 0.7f, 0, 0, "_",
                               "selected", 0);
    m_snapshotLayer->addButton("button/snapshot/photos.png", kTagSnapshotAlbum, TO_SCALE_HEIGHT * 0.7f, 0, 0, "_",
                               "selected", 0);
    // The layer's z of 9000 puts it above the banner placeholder at 8000 and the UI layers at
    // 1000.
    addChild(m_snapshotLayer, kZSnapshot);
}

// The overlay argument is not used. The order matters: hide the menu and banner, add the mark,
// take the picture, remove the mark. The menu and banner do not return here but in
// onSnapshotClosed, when the close button is tapped.
void PBase::showSnapshot(const char*) {
    // The title screen has no snapshot layer.
    if (!m_snapshotLayer) return;
    onSnapshotBefore();
    Common::sound.play("Common:camera");
    // A missing image is no reason to stop; the picture is then taken without a mark.
    eng::Sprite* mark = eng::Sprite::create("appIcon.png");
    if (mark) {
        mark->setScale(TO_SCALE_HEIGHT);
        // Anchored at its lower right corner, the mark keeps its distance from the screen's corner
        // at any scale. With a right edge at 1366 and a bottom at 0, that corner is at (1346, 20).
        mark->setAnchorPoint(eng::Vec2(1, 0));
        mark->setPosition(eng::Vec2(m_visibleRect.getMaxX() - kMarkInset, m_visibleOrigin.y + kMarkInset));
        addChild(mark, kZSnapshot);
    }
    m_snapshotLayer->snapShow(this, eng::Rect(), true, true);
    // The mark goes straight after the call, which relies on the picture having been taken by the
    // time snapShow returns.
    if (mark) mark->removeFromParent();
    onSnapshotAfter();
}

void PBase::onSnapshotBefore() {
    if (m_popupMenu) m_popupMenu->setVisible(false);
    if (m_adBanner) m_adBanner->setVisible(false);
    // The banner is hidden before the refresh below, which asks whether it is still visible. If it
    // is reported gone, duration 0 puts the UI layer back at rest at once instead of sliding it.
    XKUtils::hideAds();
    const int n = getGameNumber();
    // The list is written out by scene number and not read from the traits, so a scene whose
    // banner place changes must be checked here too. Scenes without a placeholder are unaffected,
    // as both refresh methods return at once.
    if (n == kP031Main || n == kP004Pemmyroom || n == kP003Kitchen)
        refreshAdBannerBottom(0);
    else if (n != kP041Home)
        refreshAdBanner(0);
}

void PBase::onSnapshotClosed() {
    if (m_popupMenu) m_popupMenu->setVisible(true);
    if (m_adBanner) m_adBanner->setVisible(true);
    // This only requests the banner; the placeholder and the UI layer follow at the next repeated
    // check, once the banner is really visible.
    showGameAds();
    Common::showChartBoost(static_cast<XKUtils::XKChartboostLocation>(0), true, false);
}

void PBase::onSnapshotClick(eng::Node* node, XKTouchEvent*) {
    if (!node) return;
    switch (node->getTag()) {
    case kTagSnapshotMail: {
        Common::sound.play("Common:button");
        // A picture that could not be written still sends the mail, without its attachment.
        const std::string path = XKUtils::saveLastScreenShot(true, false);
        if (path.empty())
            shellLog("PBase::onSnapshotClick", "the picture could not be saved; the mail goes without it");
        // The path may be empty here. If the composed mail is empty, the bare path is handed over
        // in its place.
        std::string mail = CommonTemplate::composeAttachmentMail("EMAIL_SHARE", path);
        // The mail always goes, also when the store has no template for it (the table logs that).
        if (mail.empty()) mail = path;
        XKUtils::callaction_void(eng::jni::action::kSendMail, mail.c_str());
        break;
    }
    case kTagSnapshotShare: {
        Common::sound.play("Common:button");
        const std::string path = XKUtils::saveLastScreenShot(true, false);
        // Unlike the mail, sharing has nothing to send without a picture, so it ends here.
        if (path.empty()) {
            shellLog("PBase::onSnapshotClick", "the picture could not be saved; nothing to share");
            break;
        }
        XKUtils::sharePhoto(path.c_str(), "", kSocialAppId);
        break;
    }
    case kTagSnapshotAlbum:
        // Tested before the sound, so a refused tap stays silent.
        if (!XKUtils::canClick("photos", 2000)) break;
        Common::sound.play("Common:button");
        XKUtils::saveLastScreenShotToSystemAlbum(kAlbumPrefix, true, false);
        break;
    case kTagClose:
        Common::sound.play("Common:close");
        onSnapshotClosed();
        break;
    default:
        break;
    }
}

// ---- 3. info dialog -----------------------------------------------------------------------------------------

void PBase::showInfoDialog() {
    Common::sound.play("Common:popup");
    XKLayerJson* layout = XKLayerJson::create("infoDialog/infoDialog.json");
    if (!layout) {
        shellLog("PBase::showInfoDialog", "infoDialog/infoDialog.json cannot be read");
        return;
    }
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    layout->setPosition(eng::Vec2(m_winSize.width * 0.5f, m_winSize.height * 0.5f));

    // The handler captures the layout and not the scene. It is set on the layout's own nodes, so
    // it is reached by taps on that layout.
    auto onTap = [layout](eng::Node* node, XKTouchEvent*) {
        const char* key = layout->getSubKeyByNode(node);
        // A node without a key becomes "", which matches no branch, so the tap is ignored.
        const std::string name = key ? key : "";
        if (name == "close") {
            Common::sound.play("Common:close");
            // The dialog is created after this handler, so it is looked up through the layout's
            // parent at tap time. The layout must therefore be a direct child of the dialog;
            // otherwise the cast gives null and nothing closes.
            if (ZPModalDialog* dialog = dynamic_cast<ZPModalDialog*>(layout->getParent())) dialog->close(-1);
        } else if (name == "likeUs") {
            Common::sound.play("Common:button");
            const bool chinese = ConfigLanguageSetting::instance()->getCurLanguage() == 1;
            XKUtils::openURL(chinese ? kMakerPageChinese : kMakerPageOther, false);
        } else if (name == "contactUs") {
            Common::sound.play("Common:button");
            const std::string version = XKUtils::callaction_retstr(eng::jni::action::kAppVersion, "");
            const std::string mail = CommonTemplate::composeFeedbackMail(version);
            // An empty mail is dropped here, whereas the snapshot's mail falls back to the
            // picture's path.
            if (!mail.empty()) XKUtils::callaction_void(eng::jni::action::kSendMail, mail.c_str());
        } else if (name == "rateUs") {
            Common::sound.play("Common:button");
            const bool oppo = XKUtils::getVormaChannel() == "OPPO";
            const std::string link =
                oppo ? std::string(kOppoRatingLink) : CommonTemplate::googleValue("THIS_APP_STORE_URL");
            XKUtils::promptForRating(nullptr, kRatingMessage, link.c_str(), false);
        }
    };
    for (const char* name : {"close", "likeUs", "contactUs", "rateUs"})
        layout->setSubNodeOnClick(name, onTap, -1, 0, true);
    // kTagBack is 3103, a tag that P042.h names as one the dialog's back key looks for.
    if (eng::Node* close = layout->getSubNode("close")) close->setTag(kTagBack);

    const std::string channel = XKUtils::getVormaChannel();
    // The channel tested in the next condition is in this list as well, so it loses both buttons.
    // The nodes are hidden and not removed, and a layout that lacks them is accepted.
    if (channel == "OPPO_APP" || channel == "VIVO" || channel == "OPPO" || channel == "HUAWEI_GAME") {
        if (eng::Node* like = layout->getSubNode("likeUs")) like->setVisible(false);
    }
    if (channel == "VIVO") {
        if (eng::Node* rate = layout->getSubNode("rateUs")) rate->setVisible(false);
    }

    ZPModalDialog* dialog = ZPModalDialog::create(layout, true);
    // The dialog is attached to the running scene and not to this layer, so it does not move with
    // the UI layers. Between scenes there may be none, hence the test.
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!dialog || !running) {
        shellLog("PBase::showInfoDialog", "the dialog cannot be shown");
        return;
    }
    running->addChild(dialog);
    dialog->show(1);
}
