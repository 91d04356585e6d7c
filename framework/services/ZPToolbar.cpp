// ZPToolbar: shared button callback, the music button and the back / menu keys.
#include "framework/services/ZPToolbar.h"
#include "framework/core/XKLog.h"

#include "framework/services/XKUtils.h"
#include "framework/widgets/XKButton.h"

#include "android/AndroidLog.h"
#include "android/JavaActions.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerKeyboard.h"

// Gives a toolbar's buttons one shared click path and turns the Back and Menu keys into clicks or
// callbacks. Touches and the Back key both end in the virtual onMenuButtonClick, so a subclass
// that overrides it sees both; a key press comes with a null event. The key listener is registered
// in init and again on entering if it was dropped, and the destructor removes it. The key switch
// and the press times are static, so all toolbars share them.
bool ZPToolbar::s_backKeyEnabled = true;
// Being shared, this time lets a single Back press act on one toolbar only, even when several
// listeners receive it.
int64_t ZPToolbar::s_keyBackClickedTime = 0;
int64_t ZPToolbar::s_keyMenuClickedTime = 0;

ZPToolbar* ZPToolbar::create(const XKBase::TouchCallback& callback) {
    return eng::createAutoreleased<ZPToolbar>([&](ZPToolbar* bar) { return bar->init(callback); });
}

// The bar has no click callback and starts without buttons, so Back goes straight to onBack in
// onKeyReleased.
ZPToolbar* ZPToolbar::createBackKey(const std::function<void()>& onBack) {
    ZPToolbar* bar = create(XKBase::TouchCallback());
    if (bar) bar->setOnBackKey(onBack);
    return bar;
}

ZPToolbar::ZPToolbar() = default;

// The listener's function holds a plain pointer to this toolbar, so it must not stay registered
// after the toolbar is gone.
ZPToolbar::~ZPToolbar() {
    if (m_keyListener && m_keyListener->isRegistered() && getEventDispatcher())
        getEventDispatcher()->removeEventListener(m_keyListener.get());
}

bool ZPToolbar::init(const XKBase::TouchCallback& callback) {
    if (!XKLayer::init()) return false;
    m_keyListener = eng::EventListenerKeyboard::create();
    m_keyListener->onReleased = [this](eng::KeyCode code, eng::Event* event) { onKeyReleased(code, event); };
    registerKeyListener();
    m_clickCallback = callback;
    return true;
}

void ZPToolbar::registerKeyListener() {
    // A removal with clean-up drops every listener of the node; entering again brings the key back.
    if (m_keyListener && !m_keyListener->isRegistered() && getEventDispatcher())
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_keyListener.get(), this);
}

// The mute setting may have changed while the toolbar was outside the scene, so the music button's
// image is brought up to date here.
void ZPToolbar::onEnter() {
    XKLayer::onEnter();
    registerKeyListener();
    musicButtonStatus();
}

// ---- buttons ----------------------------------------------------------------------------------------

XKButton* ZPToolbar::addButton(const char* file, float x, float y, int tag, float scale, const char* suffix1,
                               const char* suffix2, int zOrder, int touchPriority) {
    XKButton* button = XKButton::create(file);
    if (!button) {
        xkLog("ZPToolbar::addButton", file ? file : "(null)");
        return nullptr;
    }
    button->setPosition(x, y);
    button->setScale(scale);
    button->setTag(tag);
    button->setSelectedSpriteSuffix(suffix1, suffix2, false);
    button->setTouchSwallowsTouches(true);
    button->setTouchPriority(touchPriority);
    button->setOnClick([this](eng::Node* node, XKTouchEvent* event) { onMenuButtonClick(node, event); });
    addChild(button, zOrder);
    return button;
}

// Null when no child has the tag, and also when the child with that tag is not a button.
XKButton* ZPToolbar::getButtonByTag(int tag) const { return dynamic_cast<XKButton*>(getChildByTag(tag)); }

void ZPToolbar::onMenuButtonClick(eng::Node* node, XKTouchEvent* event) {
    eng::RefPtr<ZPToolbar> keep(this); // the callback may remove the toolbar
    if (node && node->getTag() == kTagMusic) {
        // Effects follow the music: one switch for the child.
        const bool mute = !XKUtils::getIsBGMusicMute();
        XKUtils::setIsBGMusicMute(mute);
        XKUtils::setIsEffectMute(mute);
        musicButtonStatus();
    }
    if (m_clickCallback) {
        const XKBase::TouchCallback callback = m_clickCallback;
        callback(node, event);
    }
}

// A null name is stored as empty, which musicButtonStatus reads as the default image. The button's
// image changes only at the next musicButtonStatus.
void ZPToolbar::setMusicButtonFile(const char* onFile, const char* offFile) {
    m_musicOnFile = onFile ? onFile : "";
    m_musicOffFile = offFile ? offFile : "";
}

void ZPToolbar::musicButtonStatus() {
    XKButton* button = getButtonByTag(kTagMusic);
    if (!button) return;
    std::string file;
    if (XKUtils::getIsBGMusicMute())
        file = m_musicOffFile.empty() ? kDefaultMusicOffFile : m_musicOffFile;
    else
        file = m_musicOnFile.empty() ? kDefaultMusicOnFile : m_musicOnFile;
    button->loadSpriteTexture(file.c_str(), false, true);
}

// ---- keys -------------------------------------------------------------------------------------------

void ZPToolbar::onKeyReleased(eng::KeyCode code, eng::Event*) {
    if (!XKUtils::isVisibleInParent(this)) return;
    eng::RefPtr<ZPToolbar> keep(this); // a callback may remove the toolbar
    const int64_t now = XKUtils::millisecond();

    if (code == eng::KeyCode::Back) {
        XKButton* button = nullptr;
        // The first tag found wins, in this order, even if that button is disabled or hidden.
        for (int tag : {kTagBack, kTagHome, kTagClose})
            if ((button = getButtonByTag(tag))) break;
        if (!s_backKeyEnabled) return;
        if (!button) {
            // The time is stamped only when there is a callback to run, so a toolbar with neither
            // button nor callback does not use up the press for the others.
            if (m_backKeyCallback && now - s_keyBackClickedTime > kKeyIntervalMs) {
                s_keyBackClickedTime = now;
                const std::function<void()> callback = m_backKeyCallback;
                callback();
            }
            return;
        }
        // A press exactly kKeyIntervalMs after the last accepted one is still dropped.
        if (now - s_keyBackClickedTime <= kKeyIntervalMs) return;
        s_keyBackClickedTime = now;
        // A disabled button is not clicked, and a hidden one only when m_invisibleBackKey is set.
        // Either way the press counts as used and the back callback below still runs, after any
        // click.
        if (button->isEnabled() && (m_invisibleBackKey || XKUtils::isVisibleInParent(button)))
            onMenuButtonClick(button, nullptr);
        if (m_backKeyCallback) {
            const std::function<void()> callback = m_backKeyCallback;
            callback();
        }
        return;
    }

    if (code == eng::KeyCode::Menu) {
        // Menu has its own time, so it neither blocks Back nor is blocked by it, and
        // s_backKeyEnabled does not affect it.
        if (now - s_keyMenuClickedTime > kKeyIntervalMs) {
            s_keyMenuClickedTime = now;
            XKUtils::callaction_void(eng::jni::action::kBackKey, "");
        }
    }
}
