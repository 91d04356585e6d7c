// P042: the shared message popup. One text label and either "yes" and "no" or a single "ok", from
// the layout "game/json/p042_popup.json" (nodes "textImage", "yes", "no", "ok"), shown modally over
// a scene in an extended modal dialog (type 3) that carries tag 999042 in its parent.
//
// Use: create, setPopupType, setText, set the call-backs, show(parent, z). A tap on a button runs its
// call-back, then closes the dialog; 0.7 s after the close began the dialog and the popup leave the
// parent. A popup is shown once.
//
// Back key: "no" carries tag 3103 and "ok" 3104, the tags the dialog's back key looks for: a yes/no
// popup answers it like a tap on "no" (the call-back gets no touch event); an OK notice finds the
// hidden "no" first and ignores the back key, so it closes only with its button.
//
// The popup has no size of its own: its origin is the window's centre, where the layout is centred.
#pragma once

#include "framework/core/XKLayer.h"

#include "engine/base/CreateAutoreleased.h"

#include <cstdint>

class XKLayerJson;
class ZPModalDialogEx;

// Which buttons show; applied when the popup enters the stage.
enum kPopupType : int32_t {
    kPopupTypeYesNo = 0, // "yes" and "no"
    kPopupTypeOk = 1,    // "ok"
};

class P042 : public XKLayer {
  public:
    static constexpr const char* kLayoutFile = "game/json/p042_popup.json";
    static constexpr int kDialogTag = 999042;
    static constexpr int kNoTag = 3103;
    static constexpr int kOkTag = 3104;
    static constexpr float kMaxLineWidth = 400;

    // Autoreleased; null (with a log line) when the layout cannot be built.
    static P042* create();
    ~P042() override;
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    virtual kPopupType getPopupType() { return m_popupType; }
    // Takes effect when the popup enters the stage: set it before show.
    virtual void setPopupType(kPopupType type) { m_popupType = type; }

    // Centred, lines at most 400 units wide, broken at spaces only.
    void setText(const char* text);
    // "yes" and "ok" share one call-back: whichever setter runs last wins.
    void setOnYesClick(const TouchCallback& callback) { m_positiveCallback = callback; }
    void setOnOKClick(const TouchCallback& callback) { m_positiveCallback = callback; }
    void setOnNoClick(const TouchCallback& callback) { m_negativeCallback = callback; }

    // False (nothing shown) when the parent already holds an open message popup, or for no parent.
    bool show(eng::Node* parent, int z);

    void onYesButtonClick(eng::Node* button, XKTouchEvent* event);
    void onOkButtonClick(eng::Node* button, XKTouchEvent* event);
    void onNoButtonClick(eng::Node* button, XKTouchEvent* event);

    XKLayerJson* getLayout() const { return m_layout; }
    ZPModalDialogEx* getDialog() const { return m_dialog; }

  protected:
    template <class T, class Init> friend T* eng::createAutoreleased(Init&& init);
    P042() = default;

  private:
    void runAndClose(const TouchCallback& callback, eng::Node* button, XKTouchEvent* event);

    kPopupType m_popupType = kPopupTypeYesNo;
    XKLayerJson* m_layout = nullptr; // a child of the popup
    TouchCallback m_positiveCallback;
    TouchCallback m_negativeCallback;
    ZPModalDialogEx* m_dialog = nullptr; // owned by the node it was added to (the popup is its content)
};
