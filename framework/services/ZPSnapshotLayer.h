// ZPSnapshotLayer: shows the last screenshot to the player, modal over the scene: the picture framed
// on "snapshotBg.png", a camera flash ("snapshotEffect.png"), a row of buttons chosen by the game
// (share, mail, album...) and a close button (tag 3104).
//
// Created hidden and disabled. show() lays the frame, picture and buttons out for the window's
// orientation and shows them (after the flash when animated: the contents stay hidden and disabled
// until it has faded). While shown the layer takes every touch on the screen. It hides by its close
// button, by the back key or by hide(); either way the click callback hears of it once: with the
// touch event for the button, with none for the back key. Every other button click goes to the
// click callback too.
//
// Button visibility: the first time the layer enters the running scene it saves each listed
// button's visibility; show() brings each back to its saved visibility, so a game hides a button it
// does not want by hiding it before the layer enters.
#pragma once

#include "framework/core/XKLayer.h"

#include <vector>

namespace eng {
class Texture2D;
}

class XKButton;
class XKSprite;

class ZPSnapshotLayer : public XKLayer {
  public:
    static constexpr int kTagCloseButton = 3104;
    static constexpr const char* kBackgroundFile = "snapshotBg.png";
    static constexpr const char* kFlashFile = "snapshotEffect.png";
    static constexpr int kFlashZOrder = 10010;

    // Null when init fails (for example without the frame image).
    static ZPSnapshotLayer* create(const XKBase::TouchCallback& clickCallback);
    ZPSnapshotLayer();
    ~ZPSnapshotLayer() override;

    using XKLayer::init;
    bool init(const XKBase::TouchCallback& clickCallback);
    void setOnButtonClick(const XKBase::TouchCallback& callback) { m_clickCallback = callback; }

    // A button (disabled until shown) at z-order 2; x and y place it only when one is not 0 (show
    // places every button again). Tag 3104 makes it the close button. Null when the image is missing.
    XKButton* addButton(const char* file, int tag, float scale, float x, float y, const char* suffix, const char* extra,
                        int touchPriority);

    // Captures the node (rectangle width 0: the visible area) and shows the capture.
    void snapShow(eng::Node* node, const eng::Rect& rect, bool animated, bool frameSize);
    void snapShow(eng::Node* node, bool animated, bool frameSize);
    void snapShow(const char* file, bool animated);
    // Lays out and shows the picture; a null texture shows nothing (logged).
    void show(eng::Texture2D* texture, bool animated);
    // notify: tell the click callback, with the close button and no event.
    void hide(bool notify);
    void setControlVisibleEnabled(bool on);
    void playCameraEffect();
    void onButtonClick(eng::Node* node, XKTouchEvent* event);
    void onCameraEffectEnded() { setControlVisibleEnabled(true); }

    void setScaleToWidth(float f) { m_scaleToWidth = f; }
    void setScaleToHeight(float f) { m_scaleToHeight = f; }
    float getScaleToWidth() const { return m_scaleToWidth; }
    float getScaleToHeight() const { return m_scaleToHeight; }
    XKSprite* getSnapshotSprite() const { return m_snapshotSprite; }
    XKSprite* getBackgroundSprite() const { return m_backgroundSprite; }
    XKSprite* getFlashSprite() const { return m_flashSprite; }
    XKButton* getCloseButton() const { return m_closeButton; }
    const std::vector<XKButton*>& getButtons() const { return m_buttons; }

    // The layer's entering; the first time also saves the listed buttons' visibility.
    void onEnter() override;

  private:
    float m_scaleToWidth = 1;
    float m_scaleToHeight = 1;
    bool m_firstEnter = true;
    // Children of the layer; the fields are plain references.
    XKSprite* m_snapshotSprite = nullptr;
    XKSprite* m_flashSprite = nullptr;
    XKSprite* m_backgroundSprite = nullptr;
    XKButton* m_closeButton = nullptr;
    std::vector<XKButton*> m_buttons;
    XKBase::TouchCallback m_clickCallback;
};
