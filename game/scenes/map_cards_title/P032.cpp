// Contents: 1. registration and creation  2. set-up  3. the wheel's events  4. buying  5. sending
#include "game/scenes/map_cards_title/P032.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/text/Label.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/P042.h"
#include "game/scene_base/ZPModalDialogEx.h"
#include "game/scenes/map_cards_title/CardLayer.h"
#include "game/scenes/map_cards_title/CardSprite.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/tables/MessageTemplate.h"

#include <cstdint>
#include <string>

namespace {

// Must stay below 10: a card selection keeps the card number in its last decimal digit, and the
// card making reads it back with % 10.
constexpr int kCardCount = 8;
// The counter uses the same layout as the house map's HUD, where these nodes lead elsewhere or
// announce news. Hiding them leaves the heart and its number.
const char* const kHudHidden[] = {"card", "achieve", "new", "read", "newCard"};
// The position in this list gives the recipient code, so reordering it changes what the card
// making receives; its own list must keep the same order. The strings are also the names of the
// tappable nodes in the dialog.
const char* const kRecipients[] = {"daddy", "mommy", "brother", "sister"}; // codes 1 to 4

void cardLog(const char* function, const std::string& message) {
    eng::logPrint(eng::LogPriority::Debug, "P032", "%s: %s", function, message.c_str());
}

// A missing row gives an empty string, so the popup opens without text instead of reading through
// a null row.
std::string messageText(const char* key) {
    const MessageTemplate* row = ConfigDataTemplate<MessageTemplate>::getRow(key);
    return row ? row->text : std::string();
}

// Stops what a button runs and sets whether it shows and reacts.
void setButtonLive(XKButton* button, bool live) {
    if (!button) return;
    // Stops leftover actions first, so that none of them goes on changing a button whose state is
    // set here.
    button->stopAllActions();
    button->setClickAble(live);
    button->setVisible(live);
}

// ---- 1. registration and creation ----------------------------------------------------------------
PLoader s_loader(kP032Card, &P032::createSceneNode, &P032::asyncLoadSceneResource);

} // namespace

eng::Node* P032::createSceneNode(void* arg) { return PBase::createSceneNodeOf<P032>(arg); }

void P032::asyncLoadSceneResource() { XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {}); }

// Puts the code in the tens and the card number in the units: "brother" is at index 2, so its code
// is 3, and card 5 gives 35. A known name gives at least 10 for card numbers from 0 up, which
// leaves 0 free to mean "unknown name".
int P032::cardSelection(const std::string& name, int number) {
    for (int code = 1; code <= 4; ++code)
        if (name == kRecipients[code - 1]) return code * 10 + number;
    return 0;
}

P032::P032() {
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    // Both handlers are registered before init has built anything, so they have to cope with a
    // null wheel and null buttons.
    cardStopListener = dispatcher->addCustomEventListener("cardStopEvent", [this](eng::EventCustom*) { onCardStop(); });
    cardStartListener =
        dispatcher->addCustomEventListener("cardStartEvent", [this](eng::EventCustom*) { onCardStart(); });
}

P032::~P032() {
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    // The dispatcher outlives the scene and the callbacks hold a bare this, so a listener left
    // behind would call into a destroyed scene at the next turn of a wheel.
    if (cardStopListener) dispatcher->removeEventListener(cardStopListener);
    if (cardStartListener) dispatcher->removeEventListener(cardStartListener);
}

void P032::initSceneJson(const char* file) { PBase::initSceneJson(file); }

// ---- 2. set-up ------------------------------------------------------------------------------------------

bool P032::init() {
    // A failure of the base makes init fail; a missing layout does not, because the base's
    // controls are enough to leave the scene.
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    if (!m_sceneJson) {
        cardLog("P032::init", std::string("the layout cannot be read: ") + kLayoutFile);
        return true; // the back button still leads home
    }
    unlockButton = m_sceneJson->getSubButton("unlock");
    sendButton = m_sceneJson->getSubButton("send");
    if (unlockButton) {
        unlockButton->setOnClick([this](eng::Node* n, XKTouchEvent* e) { onUnlockClick(n, e); });
        // Both buttons start hidden and stay so until initCard knows the front card. If the wheel
        // cannot be created, neither appears.
        unlockButton->setVisible(false);
    }
    if (sendButton) {
        sendButton->setOnClick([this](eng::Node* n, XKTouchEvent* e) { onSendClick(n, e); });
        sendButton->setVisible(false);
    }
    // Comes after the button look-up because it ends in showButtonsFor, which needs both pointers
    // to show the right one.
    initCard();
    initChoosePopup();
    initHudLayer();
    return true;
}

void P032::initCard() {
    cardWheel = CardLayer::create();
    if (!cardWheel) return;
    cardWheel->setEllipseRadius(kWheelRadiusX, kWheelRadiusY);
    // A card that cannot be created is left out and the wheel carries on with the others. From
    // here on a card's tag serves as its number, in buying as in sending.
    for (int n = 1; n <= kCardCount; ++n)
        if (CardSprite* card = CardSprite::create(n)) cardWheel->addCard(card);
    if (eng::Node* mid = m_sceneJson->getSubNode("cardMidNode")) cardWheel->setPosition(mid->getPosition());
    m_sceneJson->addChild(cardWheel.get(), kWheelZOrder);
    CardSprite* front = cardWheel->getCurrentCard();
    // No front card counts as "not bought", so "unlock" shows; a tap on it then ends at the null
    // check in onUnlockClick.
    showButtonsFor(front && front->isUnlocked());
}

void P032::initChoosePopup() {
    XKLayer* popup = m_sceneJson->getSubLayer("popup");
    if (!popup) {
        cardLog("P032::initChoosePopup", "the layout has no \"popup\"");
        return;
    }
    // Holds the popup while it has no parent. Without this reference, detaching it could release
    // the last one before the dialog takes the layer over.
    eng::RefPtr<XKLayer> keep(popup);
    popup->removeFromParentAndCleanup(false);
    popup->setIgnoreAnchorPointForPosition(false);
    popup->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    popup->setPosition(eng::Vec2(m_winSize.width / 2, m_winSize.height / 2));
    choosePopup = ZPModalDialogEx::create(popup, false);
    if (!choosePopup) return;
    m_sceneJson->addChild(choosePopup.get(), kPopupZOrder);

    closeButton = m_sceneJson->getSubNode("close");
    if (XKBase* close = XKBase::convertToXKBase(closeButton.get())) {
        close->setOnClick([this](eng::Node*, XKTouchEvent*) {
            if (XKUtils::canClick("close", kDebounceMs) && choosePopup) choosePopup->close(-1);
        });
    }
    // One handler serves all recipients and tells them apart by node name, so a renamed node in
    // the layout would no longer lead to a card selection.
    for (const char* name : kRecipients)
        if (XKBase* who = m_sceneJson->getSubBase(name))
            who->setOnClick([this](eng::Node* n, XKTouchEvent* e) { onChooseClick(n, e); });
}

void P032::initHudLayer() {
    hudLayout = XKLayerJson::create(kHudFile);
    if (!hudLayout) {
        cardLog("P032::initHudLayer", std::string("the heart counter cannot be read: ") + kHudFile);
        return;
    }
    hudLayout->setIgnoreAnchorPointForPosition(false);
    hudLayout->setAnchorPoint(eng::Vec2(0, 1));
    hudLayout->setPosition(eng::Vec2(-m_visibleOrigin.x, m_visibleRect.getMaxY()));
    m_topUILayer->addChild(hudLayout.get(), kHudZOrder);
    for (const char* name : kHudHidden)
        if (eng::Node* node = hudLayout->getSubNode(name)) node->setVisible(false);
    showHeartCount();
    if (XKSkeletonAnimation* heart = hudLayout->getSubSkeleton("heart")) heart->playAnimation("aniIdle", true, 0);
}

void P032::showHeartCount() {
    if (!hudLayout) return;
    // Reads the total anew instead of subtracting a price, so the number always comes from
    // GameManager, at set-up as after a purchase.
    if (eng::Label* num = hudLayout->getSubLabel("num"))
        num->setString(std::to_string(GameManager::getInstance()->getHeartNum()));
}

void P032::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    Common::sound.play("Pemmy:card");
    // init has already made the resting card's button live. The turn's start event deadens it and
    // its stop event picks the button for the card that ends up in front.
    if (cardWheel) cardWheel->scrollCard(kEntryScrollStep);
}

// ---- 3. the wheel's events -----------------------------------------------------------------------------------

void P032::onCardStart() {
    // A visible button stays on screen but does not react while the wheel turns.
    for (XKButton* button : {sendButton.get(), unlockButton.get()}) {
        // A hidden button needs nothing here, as setButtonLive already made it unclickable when it
        // hid it. onCardStop makes the fitting button clickable again.
        if (!button || !button->isVisible()) continue;
        button->stopAllActions();
        button->setClickAble(false);
    }
}

void P032::onCardStop() {
    // Asked again after each stop, because the turn may have brought another card to the front.
    CardSprite* front = cardWheel ? cardWheel->getCurrentCard() : nullptr;
    showButtonsFor(front && front->isUnlocked());
}

void P032::showButtonsFor(bool bought) {
    setButtonLive(unlockButton.get(), !bought);
    setButtonLive(sendButton.get(), bought);
}

// ---- 4. buying ------------------------------------------------------------------------------------------------

void P032::onUnlockClick(eng::Node*, XKTouchEvent*) {
    // Cuts off the entry voice so that it does not talk over the buying or "more hearts" voice
    // started below.
    if (Common::sound.isPlaying("Pemmy:card")) Common::sound.stop("Pemmy:card");
    CardSprite* front = cardWheel ? cardWheel->getCurrentCard() : nullptr;
    if (!front) return;
    P042* popup = P042::create();
    // Equality is enough: a price of 5 with 5 hearts opens the yes/no popup, while 4 hearts lead
    // to the notice.
    if (front->getPrice() <= GameManager::getInstance()->getHeartNum()) {
        Common::sound.play("Pemmy:buy");
        if (!popup) return;
        popup->setPopupType(kPopupTypeYesNo);
        popup->setText(messageText("pemmy:unlock").c_str());
        // The callback carries the card's number instead of a pointer, and buyFrontCard looks the
        // card up again when "yes" is tapped.
        const int number = front->getTag();
        popup->setOnYesClick([this, number](eng::Node*, XKTouchEvent*) {
            Common::sound.stop("Pemmy:buy");
            buyFrontCard(number);
        });
        // "No" changes nothing but the voice: the card stays unbought and its "unlock" button
        // stays as it was.
        popup->setOnNoClick([](eng::Node*, XKTouchEvent*) { Common::sound.stop("Pemmy:buy"); });
        popup->show(m_sceneJson, kPopupZOrder);
        return;
    }
    if (popup) {
        popup->setPopupType(kPopupTypeOk);
        popup->setText(messageText("pemmy:more").c_str());
        popup->setOnOKClick([](eng::Node*, XKTouchEvent*) { Common::sound.stop("Pemmy:more"); });
        popup->show(m_sceneJson, kPopupZOrder);
    }
    // Outside the check, so the child hears why nothing was bought even when no popup could be
    // created.
    Common::sound.play("Pemmy:more");
}

// The card the popup was opened for: the wheel cannot turn under a modal popup.
void P032::buyFrontCard(int number) {
    // The cast gives null for a missing child as well as for one that is not a card, and both end
    // without a purchase.
    auto* card = cardWheel ? dynamic_cast<CardSprite*>(cardWheel->getChildByTag(number)) : nullptr;
    // Nothing below runs unless unlockCard reports success, so a refused purchase keeps the
    // "unlock" button. The counter must be refreshed after this call, since it shows the total
    // left by it.
    if (!card || !card->unlockCard()) return;
    cardWheel->refreshCardStatus();
    showButtonsFor(true);
    showHeartCount();
}

// ---- 5. sending ------------------------------------------------------------------------------------------------

void P032::onSendClick(eng::Node*, XKTouchEvent*) {
    CardSprite* front = cardWheel ? cardWheel->getCurrentCard() : nullptr;
    if (!front || !choosePopup) return;
    choosePopup->show(kChooseShowAnimation);
    // Kept for onChooseClick, which gets the recipient's node but knows nothing of the card.
    cardNumber = front->getTag();
}

void P032::onChooseClick(eng::Node* node, XKTouchEvent*) {
    // The recipients share one debounce key, so tapping a second one right after the first is
    // refused too and cannot start another scene change.
    if (!node || !XKUtils::canClick("choose", kDebounceMs)) return;
    Common::sound.play("Common:button");
    recipient = node->getName();
    const int selection = cardSelection(recipient, cardNumber);
    // An unknown name must stop here: passed on, 0 would be read by the card making as daddy and
    // card 1.
    if (selection == 0) return;
    // The pointer carries the number itself and must not be dereferenced. "mommy" and card 7
    // travel as 27, which P0321::decodeSelection turns back into a number.
    Loading::gotoScene(kP032Send, reinterpret_cast<void*>(static_cast<intptr_t>(selection)));
}
