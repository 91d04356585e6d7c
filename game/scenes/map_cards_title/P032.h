// P032: the card choice (GameNumber 19, "P032Card"), entered from the house map's card button.
//
// The child turns the card wheel, buys the front card with hearts when it is not bought yet (a
// yes/no popup first; too few hearts give a notice and buy nothing), taps "send" on a bought card
// and picks who gets it. The pick leaves for the card making (20) with the card selection
// 10 x recipient code (1 daddy, 2 mommy, 3 brother, 4 sister) + card number as the scene argument.
// The heart counter sits at the top; the base's back button and back key lead to the house map.
//
// Life cycle: construction listens to the wheel's "cardStartEvent" (the buttons go dead) and
// "cardStopEvent" (the button that fits the front card comes alive); init builds the layout, the
// wheel resting on card 5, the recipient dialog and the counter; the end of the entry transition
// turns the wheel half a turn to card 1. Engine thread only.
#pragma once

#include "game/scene_base/PBase.h"

#include "engine/base/RefCounted.h"

#include <string>

class CardLayer;
class XKButton;
class XKTouchEvent;
class ZPModalDialogEx;

class P032 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p032_card.json";
    static constexpr const char* kHudFile = "game/json/hud_heart.json";
    static constexpr float kWheelRadiusX = 340;
    static constexpr float kWheelRadiusY = 125;
    static constexpr int kWheelZOrder = 100;
    static constexpr int kPopupZOrder = 999;
    static constexpr int kHudZOrder = 1;
    static constexpr int kChooseShowAnimation = 3;
    static constexpr int kDebounceMs = 500;
    // The wheel turns from its start (card 5 at the front) half a turn to card 1.
    static constexpr int kEntryScrollStep = -8;

    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();
    // The card selection for a recipient node name and a card number; 0 for an unknown name.
    static int cardSelection(const std::string& recipient, int cardNumber);

    ~P032() override;

    GameNumber getGameNumber() override { return kP032Card; }
    void initSceneJson(const char* file) override;
    bool init() override;
    void onEnterTransitionDidFinish() override;

    void initCard();
    void initChoosePopup();
    void initHudLayer();

    void onUnlockClick(eng::Node* node, XKTouchEvent* event);
    void onSendClick(eng::Node* node, XKTouchEvent* event);
    void onChooseClick(eng::Node* node, XKTouchEvent* event);

    CardLayer* getCardWheel() const { return cardWheel.get(); }
    XKButton* getSendButton() const { return sendButton.get(); }
    XKButton* getUnlockButton() const { return unlockButton.get(); }
    ZPModalDialogEx* getChoosePopup() const { return choosePopup.get(); }
    XKLayerJson* getHudLayout() const { return hudLayout.get(); }
    int getCardNumber() const { return cardNumber; }

  private:
    friend eng::Node* PBase::createSceneNodeOf<P032>(void*);
    P032();

    void onCardStart();
    void onCardStop();
    // Shows "send" for a bought front card, else "unlock"; both come alive.
    void showButtonsFor(bool bought);
    void buyFrontCard(int number);
    void showHeartCount();

    eng::RefPtr<XKLayerJson> hudLayout;
    eng::RefPtr<ZPModalDialogEx> choosePopup;
    eng::RefPtr<eng::Node> closeButton;
    eng::EventListenerCustom* cardStopListener = nullptr;  // registered for the scene's lifetime
    eng::EventListenerCustom* cardStartListener = nullptr; // registered for the scene's lifetime
    eng::RefPtr<CardLayer> cardWheel;
    eng::RefPtr<XKButton> sendButton;
    eng::RefPtr<XKButton> unlockButton;
    std::string recipient;
    int cardNumber = 0;
};
