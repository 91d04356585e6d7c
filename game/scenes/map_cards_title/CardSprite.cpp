/*
 * Builds one card from a JSON layout, a picture chosen by number and a price looked up in the card
 * table, then keeps its look in step with the purchase flag and the player's hearts. The card
 * number is kept as the node tag and also forms the settings key, so a later purchase is saved
 * under the tag. A missing layout leaves a card that has a price and can be bought but shows
 * nothing. Buying does not redraw the card, so refreshStatus must follow to take the cover off.
 */
#include "game/scenes/map_cards_title/CardSprite.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/io/SettingsStore.h"
#include "engine/text/Label.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "game/shell/GameManager.h"
#include "game/shell/tables/P032CardTemplate.h"

#include <cstdio>
#include <string>

namespace {
// The number is padded to two digits, so card 3 gives "Card03Buy". Changing the format would lose
// purchases already stored.
std::string boughtKey(int number) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "Card%02dBuy", number);
    return buf;
}
} // namespace

CardSprite* CardSprite::create(int number) {
    if (number < 1 || number > 8) {
        eng::logPrint(eng::LogPriority::Error, "CardSprite", "no card %d", number);
        return nullptr;
    }
    return eng::createAutoreleased<CardSprite>([&](CardSprite* card) { return card->initWithNumber(number); });
}

bool CardSprite::initWithNumber(int number) {
    if (!XKLayer::init()) return false;
    setTag(number);
    // A layer is screen sized; the wheel scales each card about the point it places it at.
    setContentSize(eng::Size(0, 0));
    cardLayout = XKLayerJson::create("game/json/card.json");
    if (cardLayout) {
        if (XKSprite* picture = cardLayout->getSubSprite("card")) {
            char file[64];
            std::snprintf(file, sizeof file, "game/p032_card/card/icon/card%02d.png", number);
            picture->loadSpriteTexture(file, false, true);
        }
    }
    P032CardTemplate::InitData();
    // A card without a row keeps the price 0, and a negative price becomes 0 so that the unsigned
    // field cannot wrap.
    if (P032CardTemplate* row = ConfigDataTemplate<P032CardTemplate>::getRow(std::to_string(number)))
        price = row->price > 0 ? static_cast<unsigned int>(row->price) : 0u;
    if (cardLayout) {
        if (eng::Label* label = cardLayout->getSubLabel("price")) label->setString(std::to_string(price));
    }
    unlocked = eng::SettingsStore::getInstance()->getBool(boughtKey(number), false);
    refreshStatus();
    if (cardLayout) addChild(cardLayout);
    return true;
}

void CardSprite::refreshStatus() {
    if (!cardLayout) return;
    if (unlocked) {
        if (XKLayer* cover = cardLayout->getSubLayer("coverLayer")) cover->setVisible(false);
        return;
    }
    if (eng::Label* label = cardLayout->getSubLabel("price")) {
        const bool short_ = GameManager::getInstance()->getHeartNum() < static_cast<int>(price);
        label->setColor(short_ ? eng::Rgb8(255, 0, 0) : eng::Rgb8(255, 255, 255));
    }
}

bool CardSprite::unlockCard() {
    GameManager* gm = GameManager::getInstance();
    const int hearts = gm->getHeartNum();
    // Having exactly the price is enough: 30 hearts buy a card for 30 and leave 0.
    if (hearts < static_cast<int>(price)) return false;
    gm->setHeartNum(hearts - static_cast<int>(price));
    eng::SettingsStore::getInstance()->setBool(boughtKey(getTag()), true);
    unlocked = true;
    gm->setAchievement(kAchieveCollect, 1);
    return true;
}
