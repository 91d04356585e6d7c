// One Christmas card of the carousel: its picture, its price in hearts and, until bought, a cover.
#pragma once

#include "framework/core/XKLayer.h"

class XKLayerJson;

class CardSprite : public XKLayer {
  public:
    // number 1 to 8; null for another number.
    static CardSprite* create(int number);

    bool isUnlocked() const { return unlocked; }
    int getPrice() const { return static_cast<int>(price); }
    // Bought: the cover goes. Not bought: the price is red while the stored hearts do not reach it.
    void refreshStatus();
    // Pays the price in hearts; with too few hearts nothing changes. Answers whether it bought.
    bool unlockCard();

  private:
    bool initWithNumber(int number);

    XKLayerJson* cardLayout = nullptr;
    unsigned int price = 0;
    bool unlocked = false;
};
