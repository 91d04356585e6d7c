// ZPModalDialogEx: the modal dialog behind every in-game popup. Adds to the framework's dialog
// (ZPModalDialog.h) seven more show and close animations (types 3 to 9), the sounds
// "Common:popup" and "Common:close" on every show and close, buttons of the content layout that pop
// in one after the other once the dialog opens, and a call-back run when the close animation ends.
//
// Animation types, show / close (each close mirrors the show of its number, so close(-1) plays the
// matching exit):
//   1 pop, 2 spring (the base's motions; the close gains the sound and the done call-back)
//   3 fade in and pop to 110 % in 0.3 s (mask 0.3 s) / pop and fade out in 0.3 s
//   4 grow from 0 with an overshoot in 0.5 s / overshoot and shrink to 0 in 0.3 s
//   5 shrink from 150 % while fading in, 0.2 s (mask 0.2 s) / grow to 150 % and fade, 0.2 s
//   6 drop in from above the window, overshooting by 50 units / back up over the top
//   7 rise from below the window, overshooting by 50 units / back down below the bottom
//   8 unfold from a flat strip while fading in, 0.4 s (mask 0.4 s) / fold back and fade
//   9 at once
// Types 3, 5 and 8 change the mask duration after the mask's fade-in has started, so the new one
// governs the next mask fade (the fade-out of the close, and any later show).
//
// Order of a close: base on-close call-back (the close begins), close animation, close-done
// call-back (its end, at most 0.5 s later), the dialog hides at 0.6 s and, with remove-on-close,
// leaves its parent at 0.7 s. The close-done call-back survives closes and re-shows.
//
// Engine thread only.
#pragma once

#include "framework/services/ZPModalDialog.h"

#include <string>
#include <vector>

class ZPModalDialogEx : public ZPModalDialog {
  public:
    static constexpr float kDefaultButtonInterval = 0.2f;
    // The first button starts popping in this long after the show animation began.
    static constexpr float kButtonFirstDelay = 0.2f;

    // Autoreleased; null (the half-built dialog destroyed) when the base cannot be initialised.
    static ZPModalDialogEx* create(XKBase* content, bool removeOnClose);
    ZPModalDialogEx() = default;
    ~ZPModalDialogEx() override;

    using ZPModalDialog::init;
    bool init(XKBase* content, bool removeOnClose) override;

    // An empty function clears it.
    void setOnDialogCloseDone(const DialogCallback& callback) { m_onCloseDone = callback; }
    void setAddButtonInterval(float seconds) { m_buttonInterval = seconds; }
    float getAddButtonInterval() const { return m_buttonInterval; }
    // Names of sprites in the content layout, popped in in the order added.
    void addAniButton(std::string name) { m_buttonNames.push_back(std::move(name)); }
    const std::vector<std::string>& getAniButtons() const { return m_buttonNames; }
    // Starts the pop-in of every named button; nothing when the content is not a layout.
    void playButtonShowAni();

    void doShowAnimation(int type) override;
    void doCloseAnimation(int type) override;
    void onDialogShown() override;
    virtual void onDialogClosedDone();

  private:
    std::vector<std::string> m_buttonNames;
    float m_buttonInterval = kDefaultButtonInterval;
    DialogCallback m_onCloseDone;
    // Where a close of type 6 or 7 took the content from: a later slide-in settles there again
    // instead of at the off-screen place the slide-out left it.
    eng::Vec2 m_slideRestPosition;
    bool m_hasSlideRestPosition = false;
};
