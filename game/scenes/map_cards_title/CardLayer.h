// The card wheel: eight cards on a flat ellipse around the layer's origin, turned by drags,
// flings and taps, always coming to rest with one card exactly at the front (the bottom).
// Posts "cardStartEvent" when a turn begins and "cardStopEvent" when a turn animation ends.
#pragma once

#include "framework/core/XKLayer.h"

class CardSprite;
class XKTouchEvent;

class CardLayer : public XKLayer {
  public:
    static CardLayer* create();
    bool init() override;

    void setEllipseRadius(float rx, float ry);
    void addCard(CardSprite* card);
    void updateCardPosition();
    // The front card for the nearest step; null when no child carries that tag.
    CardSprite* getCurrentCard();
    void scrollCard(int step);
    void refreshCardStatus();
    void updateCardMove(float dt);

    float getAngleOffset() const { return angleOffset; }
    bool isTurning() const;

  private:
    bool onCardTouchAble(eng::Node* node, XKTouchEvent* event);
    bool onCardWillMoveTo(eng::Node* node, XKTouchEvent* event);
    void onCardTouchEnd(eng::Node* node, XKTouchEvent* event);
    int nearestStep() const;
    void startTurn(int target, float rate);

    float angleOffset = -3.1415927f;
    int cardCount = 0;
    float radiusX = 0, radiusY = 0;
    bool isDragging = false;
    float moveDuration = 0, moveElapsed = 0, moveStartAngle = 0, moveDeltaAngle = 0;
};
