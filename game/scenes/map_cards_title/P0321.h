// P0321: the card making (GameNumber 20, "P032Send"), entered from the card choice with the card
// selection (10 x recipient code + card number; 0 means daddy and card 1).
//
// The chosen card rises into view with the recipient's greeting, then three panels slide in from
// the right one after the other, each moved on by the next button:
//   step 0  stickers: pulled out of a scrolling bar onto the card, moved, thrown off the card
//   step 1  drawing: six coloured pencils and an eraser on a canvas over the card
//   step 2  sending: e-mail, share and photo album, each with a capture of the card
// After step 2 the card flies up, slides into an envelope, the envelope closes and flies away and
// the house map comes back. Any sending button counts the achievement clear02. The back button and
// the back key return to the card choice; nothing of the card is kept.
//
// The stickers and pencils live in P0321Deco.cpp. Engine thread only.
#pragma once

#include "game/scene_base/PBase.h"

#include "engine/base/RefCounted.h"

#include <functional>
#include <string>

class XKCanvas;
class XKPen;
class XKScrollLayer;
class XKSprite;
class XKTouchEvent;

class P0321 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p032_card_make.json";
    enum SendTag { kTagEmail = 102, kTagShare = 104, kTagPhoto = 110 };
    static constexpr float kCardDrop = 700;
    static constexpr float kPanelAway = 300;
    static constexpr int kStickerZOrder = 100;
    static constexpr int kCanvasZOrder = 101;
    static constexpr int kPencilCount = 7;
    static constexpr int kEraser = 7;
    static constexpr int kStickerCount = 8;
    static constexpr int kDebounceMs = 500;
    static constexpr int kPhotoDebounceMs = 2000;
    static constexpr int kPenDebounceMs = 350;
    static constexpr const char* kAlbumName = "PemmyChristmas";

    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();
    // The scene argument of a card selection.
    static void* selectionArgument(int selection);

    ~P0321() override;

    GameNumber getGameNumber() override { return kP032Send; }
    void initSceneJson(const char* file) override;
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onNextButtonClick(eng::Node* node, XKTouchEvent* event) override;
    void onBackClick() override;

    void showDecoLayer();
    void hideDecoLayer();
    void showPenLayer();
    void hidePenLayer();
    void showButtonLayer();
    void onButtonClick(eng::Node* node, XKTouchEvent* event);

    // Stickers and pencils (P0321Deco.cpp).
    bool onDecoTouchAble(eng::Node* node, XKTouchEvent* event);
    bool onDecoWillMoveTo(eng::Node* node, XKTouchEvent* event);
    void onDecoTouchEnd(eng::Node* node, XKTouchEvent* event);
    bool onNewDecoTouchAble(eng::Node* node, XKTouchEvent* event);
    bool onNewDecoWillMoveTo(eng::Node* node, XKTouchEvent* event);
    void onNewDecoTouchEnd(eng::Node* node, XKTouchEvent* event);
    void initDrawLayer();
    bool onPenTouchAble(eng::Node* node, XKTouchEvent* event);
    void onPenClick(eng::Node* pencil, XKTouchEvent* event);
    // Pencil n (1 to 7, 7 the eraser) as the layout's name registry finds it, wherever it is nested.
    eng::Node* pencilNode(int n) const;

    int getCardNumber() const { return cardNumber; }
    const std::string& getRecipient() const { return recipient; }
    XKSprite* getCardPicture() const { return cardPicture.get(); }
    XKLayer* getCardLayer() const { return cardLayer.get(); }
    XKScrollLayer* getDecoScroll() const { return decoScroll.get(); }
    XKLayer* getDecoLayer() const { return decoLayer.get(); }
    XKLayer* getPencilLayer() const { return pencilLayer.get(); }
    XKLayer* getButtonLayer() const { return buttonLayer.get(); }
    XKSprite* getLetter() const { return letter.get(); }
    XKSprite* getLetterFront() const { return letterFront.get(); }
    XKCanvas* getCanvas() const { return canvas.get(); }
    XKPen* getPen() const { return pen.get(); }
    int getPlacedCount() const { return placedCount; }
    int getCurrentPencil() const { return currentPencil; }
    int getMakeStep() const { return makeStep; }

  private:
    friend eng::Node* PBase::createSceneNodeOf<P0321>(void*);
    P0321() = default;

    void decodeSelection();
    void initCardLayer();
    void initGreeting();
    void initPanel(XKLayer* panel);
    void initDecoBar();
    void initPencils();
    void slidePanel(XKLayer* panel, bool in, const std::function<void()>& end);
    void setNextEnabled(bool enabled);
    void captureCard();
    void sendShare();
    void sendPhoto();
    void sendEmail();
    void flyCardUp();
    void playEnvelope();
    void sealEnvelope();
    void flyEnvelopeAway();
    // The world rectangle of the card picture, where a sticker must land to stay.
    bool isOnCard(eng::Node* node) const;
    void resumeDecoBar();
    void returnSticker(XKBase* sticker);

    int cardNumber = 1;
    std::string recipient = "daddy";
    eng::RefPtr<XKSprite> cardPicture;
    eng::RefPtr<XKSprite> letter;
    eng::RefPtr<XKSprite> letterFront;
    eng::RefPtr<XKLayer> buttonLayer;
    eng::RefPtr<XKLayer> decoLayer;
    eng::RefPtr<XKScrollLayer> decoScroll;
    eng::RefPtr<XKLayer> pencilLayer;
    eng::RefPtr<XKLayer> cardLayer;
    int placedCount = 0;
    eng::RefPtr<XKCanvas> canvas;
    eng::RefPtr<XKPen> pen;
    int currentPencil = 0;
    int makeStep = 0;
};
