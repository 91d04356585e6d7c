// XKButton: the framework's push button, an image view with an optional title, a click
// animation, an idle animation and a click sound played by key.
//
// The button takes no touches of its own: the mixin's touch dispatch calls the overridden event
// handlers below, which add the animation and the sound before or after the mixin's default
// handler runs the user's callbacks. A tap on a button of click type 1 plays the bounce, then the
// sound, then the click callback; a second click while the bounce runs is swallowed whole.
// Click type 2 squashes while the finger is down (the button is made movable so the mixin reports
// moves, but it never moves) and bounces when released or when the finger slides off.
//
// Action tags on the button: 6387 click bounce, 6388 idle, 6389 jump, 6390 press squash, 6391
// release bounce. Scales are multiples of the mixin's saved scale, saved when the button has
// entered the running scene and its transition has finished (which also (re)starts the idle
// animation). The class defaults apply to buttons made afterwards.
#pragma once

#include "framework/core/XKSpriteImageView.h"

#include <cstdint>
#include <string>

namespace eng {
class Label;
}

class XKButton : public XKSpriteImageView {
  public:
    enum ClickAniType : int32_t { kClickAniNone = 0, kClickAniScale = 1, kClickAniPress = 2 };
    // 1: a scale bounce every 5 s; 2: breathing between 100 % and 80 %; 3: alternating squash to 95 %.
    enum NormalAniType : int32_t {
        kNormalAniNone = 0,
        kNormalAniBounce = 1,
        kNormalAniBreath = 2,
        kNormalAniSquash = 3
    };

    enum ActionTag {
        kTagClickBounce = 6387,
        kTagIdle = 6388,
        kTagJump = 6389,
        kTagPress = 6390,
        kTagRelease = 6391,
    };

    // The image decoded with premultiplied alpha; null when the view can't be initialised.
    static XKButton* create(const char* file);
    // No image yet (layout readers load it afterwards).
    static XKButton* create();
    // No image and no inner sprite yet: for a reader that loads the normal image next.
    static XKButton* createAwaitingImage();

    XKButton();
    ~XKButton() override;

    // ---- title (a label in the protected node at z-order 1, centred once when made) -------------
    // Makes sure a title exists; shows it exactly when text is non-empty.
    void setTitle(const char* text);
    // Only when there is no title yet: a TTF (or system-font) label in the colour given.
    void setTitle(const char* text, const char* fontFile, float fontSize, const eng::Rgb8& color);
    void setTitleSystemFont(const char* text, const char* fontName, float fontSize, const eng::Rgb8& color);
    eng::Label* getTitleControl() const { return m_titleControl; }
    void setTitleFont(const char* fontFile);
    // The label's node colour (a tint), not its text colour.
    void setTitleColor(const eng::Rgb8& color);
    void setTitleFontSize(float size);

    // ---- animation types and sound ------------------------------------------------------------
    void setClickAniType(ClickAniType type);
    virtual ClickAniType getClickAniType() const { return m_clickAniType; }
    void setNormalAniType(NormalAniType type);
    virtual NormalAniType getNormalAniType() const { return m_normalAniType; }
    virtual const std::string& getClickSoundName() const { return m_clickSoundName; }
    virtual void setClickSoundName(const std::string& name) { m_clickSoundName = name; }

    static void setDefaultClickAniType(ClickAniType type) { s_defaultClickAniType = type; }
    static void setDefaultNormalAniType(NormalAniType type) { s_defaultNormalAniType = type; }
    static void setDefaultClickSoundName(const char* name) { s_defaultClickSoundName = name ? name : ""; }

    void playNormalAni();
    // False when a click bounce is already running.
    bool playClickAniScale();
    void playJumpAni();

    // ---- mixin handlers ------------------------------------------------------------------------
    void doEventClick(eng::Node* node, XKTouchEvent* event) override;
    bool doEventTouchAble(eng::Node* node, XKTouchEvent* event) override;
    bool doEventWillMoveTo(eng::Node* node, XKTouchEvent* event) override;
    void doEventTouchEnded(eng::Node* node, XKTouchEvent* event) override;

    void onEnterTransitionDidFinish() override;

    static ClickAniType s_defaultClickAniType;
    static NormalAniType s_defaultNormalAniType;
    static std::string s_defaultClickSoundName;

  private:
    void checkLabelControl();
    void addTitle(eng::Label* label, const eng::Rgb8& color);
    void runPressSquash(eng::Node* target);

    eng::Label* m_titleControl = nullptr; // owned by the protected node
    ClickAniType m_clickAniType;
    NormalAniType m_normalAniType;
    std::string m_clickSoundName;
    bool m_pressed = false;
};
