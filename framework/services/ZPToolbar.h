// ZPToolbar: a layer of buttons that share one click callback, with two built-in behaviours:
//   - the music button (tag 3102) switches music and effects together and shows the matching image;
//   - the Android back and menu keys: back taps the screen's back (3103), home (3105) or close (3104)
//     button, in that order of preference, and/or runs a callback; menu sends Java action 16.
// A toolbar without buttons is a pure back-key catcher (the modal dialog and the snapshot layer
// use one).
//
// Keys are heard through a keyboard listener at the toolbar's scene-graph priority, and only while
// the toolbar and all its ancestors are visible. The times of the last accepted back and menu keys
// are shared by every toolbar, so one press (and any press within 800 ms of it) is taken by one
// toolbar only: whichever hears it first.
#pragma once

#include "framework/core/XKLayer.h"

#include "engine/core/EventKeyboard.h"

#include <cstdint>
#include <functional>
#include <string>

namespace eng {
class EventListenerKeyboard;
}

class XKButton;

class ZPToolbar : public XKLayer {
  public:
    enum ButtonTag {
        kTagPopupMain = 3101,
        kTagMusic = 3102,
        kTagBack = 3103,
        kTagClose = 3104,
        kTagHome = 3105,
    };
    // Keys within this many milliseconds of the last accepted one are ignored.
    static constexpr int64_t kKeyIntervalMs = 800;
    static constexpr const char* kDefaultMusicOnFile = "button/music_def_on.png";
    static constexpr const char* kDefaultMusicOffFile = "button/music_def_off.png";

    static ZPToolbar* create(const XKBase::TouchCallback& callback);
    // No buttons, no click callback; the back key runs onBack.
    static ZPToolbar* createBackKey(const std::function<void()>& onBack);

    ZPToolbar();
    ~ZPToolbar() override;

    // Called for every button click (node: the button) and for the back key's tap (null event).
    virtual void onMenuButtonClick(eng::Node* node, XKTouchEvent* event);
    using XKLayer::init;
    virtual bool init(const XKBase::TouchCallback& callback);

    // A button from the image file at (x, y), clicking into onMenuButtonClick; null when the image
    // cannot be loaded. The suffixes are the pressed look (held as the mixin holds them).
    XKButton* addButton(const char* file, float x, float y, int tag, float scale = 1.0f, const char* suffix1 = nullptr,
                        const char* suffix2 = nullptr, int zOrder = 0, int touchPriority = 0);
    // The direct child with that tag when it is a button.
    XKButton* getButtonByTag(int tag) const;

    // Null or empty: the default images.
    void setMusicButtonFile(const char* onFile, const char* offFile);
    // Loads the music button's image for the present mute state (no music button: nothing).
    void musicButtonStatus();
    void resetMusicButtonStatus() { musicButtonStatus(); }

    void setOnBackKey(const std::function<void()>& callback) { m_backKeyCallback = callback; }
    // True: the back key may tap a back button that is hidden.
    void setInvisibleBackKey(bool on) { m_invisibleBackKey = on; }
    bool isInvisibleBackKey() const { return m_invisibleBackKey; }
    static void setBackKeyEnabled(bool enabled) { s_backKeyEnabled = enabled; }

    // The layer's entering, then the music button's image.
    void onEnter() override;
    // Back and menu keys (see the top of this file).
    virtual void onKeyReleased(eng::KeyCode code, eng::Event* event);

    static bool s_backKeyEnabled;
    static int64_t s_keyBackClickedTime;
    static int64_t s_keyMenuClickedTime;

  protected:
    void setClickCallback(const XKBase::TouchCallback& callback) { m_clickCallback = callback; }

  private:
    void registerKeyListener();

    std::string m_musicOnFile;
    std::string m_musicOffFile;
    XKBase::TouchCallback m_clickCallback;
    std::function<void()> m_backKeyCallback;
    bool m_invisibleBackKey = false;
    eng::RefPtr<eng::EventListenerKeyboard> m_keyListener;
};
