// Contents: 1. registration and creation  2. set-up  3. entry and panels  4. next and back
//           5. sending  6. the envelope
#include "game/scenes/map_cards_title/P0321.h"

#include "android/JavaActions.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/XKButton.h"
#include "framework/widgets/XKCanvas.h"
#include "framework/widgets/XKPen.h"
#include "framework/widgets/XKScrollLayer.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/tables/CommonTemplate.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// The order is the code order, and the strings do double duty: initGreeting uses them as the name
// of a child in the card's layout and as the start of the greeting's file name.
const char* const kRecipients[] = {"daddy", "mommy", "brother", "sister"}; // codes 1 to 4
constexpr int kCardCount = 8;
// The bar waits, then scrolls from its end back to its start, before it takes stickers.
constexpr float kBarWaitSeconds = 0.3f, kBarScrollSeconds = 1.0f;
// The envelope rises from this far below its place; the card goes this far into it.
constexpr float kEnvelopeRise = 1000, kCardIntoEnvelope = 120;
// The closed envelope steps this far down-left, then leaves this far beyond the window's corner.
constexpr float kEnvelopeAside = 200, kBeyondWindow = 200;
const eng::Vec2 kSealedAnchor(0.5f, 0.3f);
const eng::Vec2 kSealParticleOffset(0, 20);
const eng::Vec2 kStay(-9999, -9999);

void makeLog(const char* function, const std::string& message) {
    eng::logPrint(eng::LogPriority::Debug, "P0321", "%s: %s", function, message.c_str());
}

// Adds no leading zero: "card" and 3 give "card3", the form of the layout's node names, while the
// card picture's file name uses two digits.
std::string numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

// ---- 1. registration and creation ----------------------------------------------------------------
PLoader s_loader(kP032Send, &P0321::createSceneNode, &P0321::asyncLoadSceneResource);

} // namespace

eng::Node* P0321::createSceneNode(void* arg) { return PBase::createSceneNodeOf<P0321>(arg); }

void P0321::asyncLoadSceneResource() { XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {}); }

// The number itself travels in the pointer's bits, with no memory behind it, so the result must
// never be dereferenced or freed. decodeSelection turns it back by the same route through
// intptr_t.
void* P0321::selectionArgument(int selection) { return reinterpret_cast<void*>(static_cast<intptr_t>(selection)); }

P0321::~P0321() = default;

void P0321::initSceneJson(const char* file) { PBase::initSceneJson(file); }

// ---- 2. set-up --------------------------------------------------------------------------------------------

bool P0321::init() {
    // The order matters: the layout must be loaded before nodes are looked up in it, and the
    // selection decoded before initCardLayer uses the card number and the recipient. The next
    // button is made before the layout check, so it exists without a layout too.
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    initNextButton();
    decodeSelection();
    if (!m_sceneJson) {
        makeLog("P0321::init", std::string("the layout cannot be read: ") + kLayoutFile);
        return true; // the back button still leads back
    }
    initCardLayer();
    buttonLayer = m_sceneJson->getSubLayer("buttonLayer");
    initPanel(buttonLayer.get());
    const std::pair<const char*, int> buttons[] = {{"email", kTagEmail}, {"share", kTagShare}, {"photo", kTagPhoto}};
    for (const auto& b : buttons)
        if (XKBase* button = m_sceneJson->getSubBase(b.first)) {
            // The tag is how the shared handler onButtonClick tells the three buttons apart. A
            // button the layout lacks is skipped.
            button->nodeInstance()->setTag(b.second);
            button->setOnClick([this](eng::Node* n, XKTouchEvent* e) { onButtonClick(n, e); });
        }
    letterFront = m_sceneJson->getSubSprite("letterFront");
    letter = m_sceneJson->getSubSprite("letter");
    // Both envelope parts stay hidden until playEnvelope places them below the screen's content
    // and shows them.
    if (letterFront) letterFront->setVisible(false);
    if (letter) letter->setVisible(false);
    initDecoBar();
    initPencils();
    return true;
}

// The tens carry the recipient and the units the card: 23 gives code 2 and number 3, so mommy and
// card 3. 20 (card 0), 19 (card 9) and 53 (code 5) are refused, and so are negative values, whose
// code is below 1. A refused value leaves both members untouched.
void P0321::decodeSelection() {
    const int a = static_cast<int>(reinterpret_cast<intptr_t>(m_sceneArg));
    if (a == 0) return; // daddy and card 1
    const int code = a / 10, number = a % 10;
    if (code < 1 || code > 4 || number < 1 || number > kCardCount) {
        makeLog("P0321::decodeSelection", "no card selection " + std::to_string(a) + ", daddy and card 1 shown");
        return;
    }
    recipient = kRecipients[code - 1];
    cardNumber = number;
}

void P0321::initCardLayer() {
    // All eight cards are hidden first, so only the chosen one shows, whatever visibility the
    // layout gave them.
    for (int n = 1; n <= kCardCount; ++n)
        if (eng::Node* card = m_sceneJson->getSubNode(numbered("card", n))) card->setVisible(false);
    cardLayer = m_sceneJson->getSubLayer(numbered("card", cardNumber));
    if (!cardLayer) {
        makeLog("P0321::initCardLayer", "the layout has no " + numbered("card", cardNumber));
        return;
    }
    cardLayer->setVisible(true);
    // Lowers the card to its starting point for the entry. The saved position is deliberately not
    // renewed here, because the entry move and the envelope steps use it as the card's home.
    cardLayer->setPositionY(cardLayer->getPositionY() - kCardDrop);

    // The node named "card" only marks a spot: the picture takes its position and z-order. It goes
    // under the same parent, as the position would mean another point under a different one.
    eng::Node* place = cardLayer->getChildByName("card");
    char file[64];
    std::snprintf(file, sizeof file, "game/p032_card/card/item/card%02d.png", cardNumber);
    cardPicture = XKSprite::create(file, true);
    if (place && place->getParent() && cardPicture) {
        cardPicture->setPosition(place->getPosition());
        place->getParent()->addChild(cardPicture.get(), place->getLocalZOrder());
    }
    initGreeting();
}

// Needs a card layer; initCardLayer calls it only after checking that. The marker's tag selects
// the word picture, so a marker "mommy" with tag 2 loads "mommy2.png".
void P0321::initGreeting() {
    eng::Node* place = cardLayer->getChildByName(recipient);
    if (!place || !place->getParent()) {
        makeLog("P0321::initGreeting", "the card has no place for " + recipient);
        return;
    }
    char file[96];
    std::snprintf(file, sizeof file, "game/p032_card/make/word/%s%01d.png", recipient.c_str(), place->getTag());
    if (XKSprite* greeting = XKSprite::create(file, true)) {
        greeting->setPosition(place->getPosition());
        place->getParent()->addChild(greeting, place->getLocalZOrder());
    }
}

// The home position must be saved between the two shifts: after the correction for the visible
// origin, before the push aside. With x 800 and an origin of 40, the home is 760 and the panel
// waits at 760 + kPanelAway. slidePanel relies on that saved value.
void P0321::initPanel(XKLayer* panel) {
    if (!panel) return;
    panel->setPositionX(panel->getPositionX() - m_visibleOrigin.x);
    panel->saveCurrentPosition();
    panel->setPositionX(panel->getPositionX() + kPanelAway);
}

void P0321::initDecoBar() {
    decoLayer = m_sceneJson->getSubLayer("decoLayer");
    initPanel(decoLayer.get());
    decoScroll = m_sceneJson->getSubScrollLayer("decoScroll");
    if (!decoScroll) {
        makeLog("P0321::initDecoBar", "the layout has no \"decoScroll\"");
        return;
    }
    // The bar is parked at its end and held there, so that showDecoLayer can scroll it back to the
    // start before it is released.
    decoScroll->showLast(false, false);
    decoScroll->pauseScroll();
    for (int n = 1; n <= kStickerCount; ++n) {
        XKBase* sticker = m_sceneJson->getSubBase(numbered("deco", n));
        if (!sticker) continue;
        // The tag is the sticker's number from the layout name, so a gap in the layout does not
        // shift the numbers after it.
        sticker->nodeInstance()->setTag(n);
        sticker->noClickMoveEffect();
        sticker->setOnTouchAble([this](eng::Node* s, XKTouchEvent* e) { return onDecoTouchAble(s, e); });
        sticker->setOnWillMoveTo([this](eng::Node* s, XKTouchEvent* e) { return onDecoWillMoveTo(s, e); });
        sticker->setOnTouchEnded([this](eng::Node* s, XKTouchEvent* e) { onDecoTouchEnd(s, e); });
    }
}

void P0321::initPencils() {
    pencilLayer = m_sceneJson->getSubLayer("pencil");
    initPanel(pencilLayer.get());
    for (int n = 1; n <= kPencilCount; ++n) {
        XKBase* pencil = XKBase::convertToXKBase(pencilNode(n));
        if (!pencil) continue;
        pencil->nodeInstance()->setTag(n);
        pencil->noClickMoveEffect();
        // Movable, but with both axes locked: the pencil does not follow the finger.
        pencil->setMoveAble(true);
        pencil->setHorizontalMove(false);
        pencil->setVerticalMove(false);
        pencil->setOnTouchAble([this](eng::Node* p, XKTouchEvent* e) { return onPenTouchAble(p, e); });
    }
}

// Null without a layout or without that pencil; showPenLayer tests for it before picking the first
// pencil.
eng::Node* P0321::pencilNode(int n) const {
    return m_sceneJson ? m_sceneJson->getSubNode(numbered("pencil", n)) : nullptr;
}

// ---- 3. entry and panels ------------------------------------------------------------------------------------

void P0321::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    // Next stays disabled until the sticker bar has finished its opening scroll. Without a card
    // the panels never start, so the button is not enabled again and back is the way out.
    setNextEnabled(false);
    Common::sound.play("P032:sfx_04");
    if (!cardLayer) return;
    InteractiveAnimation::moveWithEndFunc(cardLayer.get(), ZPAniTypeMoveBackOut, cardLayer->getSavedPosition(),
                                          [this] { showDecoLayer(); });
}

void P0321::setNextEnabled(bool enabled) {
    if (m_nextButton) m_nextButton->setEnabled(enabled, true);
}

// A missing panel still runs the end callback, at once, so the chain of steps goes on. The target
// comes from the saved home and not from the current position, so a slide that begins halfway does
// not shift the panel for good.
void P0321::slidePanel(XKLayer* panel, bool in, const std::function<void()>& end) {
    if (!panel) {
        if (end) end();
        return;
    }
    const eng::Vec2 home = panel->getSavedPosition();
    const eng::Vec2 target = in ? home : home + eng::Vec2(kPanelAway, 0);
    InteractiveAnimation::moveWithEndFunc(panel, ZPAniTypeMoveSlowGlide, target, end);
}

void P0321::showDecoLayer() {
    if (decoScroll) decoScroll->showLast(false, false);
    Common::sound.play("Common:sfx_03");
    slidePanel(decoLayer.get(), true, [this] {
        if (!decoScroll) return;
        // The bar visibly scrolls from its end back to its start before it takes touches.
        decoScroll->runAction(
            eng::Sequence::create(eng::Delay::create(kBarWaitSeconds),
                                  eng::MoveTo::create(kBarScrollSeconds, decoScroll->getFirstPagePosition()),
                                  eng::CallFunction::create([this] {
                                      // Only now is the hold from initDecoBar lifted. Lifting it
                                      // before the move ends would let touches scroll the bar
                                      // while the action is still moving it.
                                      decoScroll->resumeScroll();
                                      decoScroll->updateScrollPosition(0, 0);
                                      setNextEnabled(true);
                                      showNextButton();
                                  })));
    });
}

// The pencils come in from the end callback, after the stickers have left. Next is disabled here
// and enabled again at the end of showPenLayer.
void P0321::hideDecoLayer() {
    setNextEnabled(false);
    if (decoScroll) decoScroll->setEnabled(false, true);
    slidePanel(decoLayer.get(), false, [this] {
        Common::sound.play("Common:sfx_03");
        showPenLayer();
    });
}

void P0321::showPenLayer() {
    slidePanel(pencilLayer.get(), true, [this] {
        // Picks pencil 1 as if it had been tapped, so a pen is chosen when drawing begins. There
        // is no touch behind this call, so onPenClick gets a null event.
        if (eng::Node* first = pencilNode(1)) onPenClick(first, nullptr);
        setNextEnabled(true);
    });
}

void P0321::hidePenLayer() {
    setNextEnabled(false);
    slidePanel(pencilLayer.get(), false, [this] { setNextEnabled(true); });
}

void P0321::showButtonLayer() {
    setNextEnabled(false);
    Common::sound.play("Common:sfx_03");
    slidePanel(buttonLayer.get(), true, [this] { setNextEnabled(true); });
}

// ---- 4. next and back ------------------------------------------------------------------------------------------

void P0321::onNextButtonClick(eng::Node*, XKTouchEvent*) {
    if (!XKUtils::canClick("next", kDebounceMs)) return;
    Common::sound.play("Common:button");
    switch (makeStep) {
    case 0:
        hideDecoLayer();
        initDrawLayer();
        makeStep = 1;
        break;
    case 1:
        hidePenLayer();
        showButtonLayer();
        makeStep = 2;
        // Ends drawing by touch but leaves the canvas in place, so the finished drawing stays on
        // the card for the capture. The canvas may be null.
        if (canvas) canvas->setTouchDrawEnabled(false, false, false, false);
        break;
    default:
        // The last stage takes both navigation buttons away before the envelope animation, which
        // itself ends in a scene change.
        hideNextButton();
        hideBackButton();
        if (buttonLayer) InteractiveAnimation::hide(buttonLayer.get(), ZPAniTypeHideFadeOut, 0, 1, kStay, true, {}, {});
        flyCardUp();
        break;
    }
}

void P0321::onBackClick() {
    if (!XKUtils::canClick("back", kDebounceMs)) return;
    Common::sound.play("Common:button");
    Loading::gotoScene(kP032Card, nullptr);
}

// ---- 5. sending ------------------------------------------------------------------------------------------------

void P0321::onButtonClick(eng::Node* node, XKTouchEvent*) {
    if (!node) return;
    if (m_backButton) m_backButton->setVisible(false);
    showNextButton();
    // The capture must come before the switch, because all three ways of sending store the last
    // screenshot taken. Each tap captures anew.
    captureCard();
    switch (node->getTag()) {
    case kTagShare:
        sendShare();
        break;
    case kTagPhoto:
        sendPhoto();
        break;
    case kTagEmail:
        sendEmail();
        break;
    default:
        break;
    }
    // Also when the album's debounce refused the save.
    GameManager::getInstance()->setAchievement(kAchieveClear02, 1);
}

// The card layer alone (picture, greeting, stickers, drawing) over its own content rectangle.
void P0321::captureCard() {
    if (!cardLayer) return;
    eng::Rect rect = cardLayer->getContentRectInWorld();
    // Takes the layer's own position out of the rectangle: a world origin of (300, 100) with the
    // layer at (250, 80) becomes (50, 20).
    rect.origin = rect.origin - cardLayer->getPosition();
    XKUtils::captureScreen(cardLayer.get(), rect, false);
}

void P0321::sendShare() {
    Common::sound.play("Common:button");
    const std::string path = XKUtils::saveLastScreenShot(false, true);
    if (path.empty()) {
        // A share of no file would show the child an empty post.
        makeLog("P0321::sendShare", "the card could not be saved, nothing shared");
        return;
    }
    XKUtils::sharePhoto(path.c_str(), "", kSocialAppId);
}

void P0321::sendPhoto() {
    // A refused tap is silent and saves nothing. The key "photos" has its own time span, apart
    // from those of next and back.
    if (!XKUtils::canClick("photos", kPhotoDebounceMs)) return;
    Common::sound.play("Common:button");
    XKUtils::saveLastScreenShotToSystemAlbum(kAlbumName, false, true);
}

void P0321::sendEmail() {
    Common::sound.play("Common:button");
    const std::string path = XKUtils::saveLastScreenShot(false, true);
    std::string mail = CommonTemplate::composeAttachmentMail("EMAIL_SEND_CARD", path);
    // This test has to stay ahead of the mail.back() below, which is undefined for an empty
    // string. An empty mail means there is nothing to send.
    if (mail.empty()) return;
    if (path.empty()) {
        // The mail goes without its attachment field rather than naming a file that is not there.
        makeLog("P0321::sendEmail", "the card could not be saved, the mail goes without it");
        // With an empty path the composed text can end in a bare separator: "a|b|" becomes "a|b".
        // Only one character is removed, so empty fields before it stay.
        if (mail.back() == '|') mail.pop_back();
    }
    XKUtils::callaction_void(eng::jni::action::kSendMail, mail.c_str());
}

// ---- 6. the envelope --------------------------------------------------------------------------------------------

void P0321::flyCardUp() {
    if (!cardLayer) {
        playEnvelope();
        return;
    }
    InteractiveAnimation::move(cardLayer.get(), ZPAniTypeMoveBackIn, cardLayer->getSavedPosition(), 0, 0,
                               eng::Vec2(0, kCardDrop), 1, {}, [this] { playEnvelope(); });
}

void P0321::playEnvelope() {
    if (!letter || !letterFront) {
        // Without an envelope the card still ends on the house map.
        runAction(eng::Sequence::create(eng::Delay::create(0.5f),
                                        eng::CallFunction::create([] { Loading::gotoScene(kP031Main, nullptr); })));
        return;
    }
    for (XKSprite* sprite : {letterFront.get(), letter.get()}) {
        // Starts both parts the same distance below their homes, so they rise as one: a home y of
        // 300 gives a start at -700.
        sprite->setPosition(sprite->getSavedPosition() - eng::Vec2(0, kEnvelopeRise));
        sprite->setVisible(true);
    }
    Common::sound.play("P032:sfx_06");
    runAction(eng::Sequence::create(eng::Delay::create(0.5f),
                                    eng::CallFunction::create([] { Common::sound.play("Common:movein01"); })));
    InteractiveAnimation::move(letterFront.get(), ZPAniTypeMoveSlowGlide, letterFront->getSavedPosition(), 0.5f, 0.5f,
                               eng::Vec2(), 1);
    // Only this one of the two equal moves carries the end callback, so that sealEnvelope runs
    // once.
    InteractiveAnimation::move(letter.get(), ZPAniTypeMoveSlowGlide, letter->getSavedPosition(), 0.5f, 0.5f,
                               eng::Vec2(), 1, {}, [this] { sealEnvelope(); });
}

// Both envelope sprites must exist; playEnvelope has checked them. The card ends 120 below its
// home, so a home y of 320 gives 200. The steps add up to 1.5 s until the envelope closes (0.3 +
// 0.5 + 0.7), and it leaves after one more second.
void P0321::sealEnvelope() {
    if (!cardLayer) {
        flyEnvelopeAway();
        return;
    }
    const eng::Vec2 inside = cardLayer->getSavedPosition() - eng::Vec2(0, kCardIntoEnvelope);
    cardLayer->runAction(eng::Sequence::create(
        eng::Delay::create(0.3f), eng::CallFunction::create([] { Common::sound.play("P032:sfx_07"); }),
        eng::Ease::create(eng::MoveTo::create(0.5f, inside), eng::ease::Type::SineOut), eng::Delay::create(0.7f),
        eng::CallFunction::create([this] {
            Common::sound.play("P032:sfx_08");
            // From here the front sprite alone stands for the whole envelope, which is why
            // flyEnvelopeAway moves nothing else.
            letterFront->loadSpriteTexture("game/p032_card/make/letter02.png", false, true);
            letter->setVisible(false);
            // The card is hidden, not removed: this sequence runs on it, and removing the node
            // would end the sequence before the envelope flies off.
            cardLayer->setVisible(false);
            // The anchor is the pivot for the turning and shrinking in flyEnvelopeAway: the middle
            // across, 30 percent up.
            XKUtils::setNodeAnchorPoint(letterFront.get(), kSealedAnchor);
            PemmyUtils::playParticle(letterFront.get(), "particles/correct01.plist", kSealParticleOffset);
        }),
        eng::Delay::create(1.0f), eng::CallFunction::create([this] { flyEnvelopeAway(); })));
}

void P0321::flyEnvelopeAway() {
    // Both targets are fixed before the flight starts. In a 960 by 640 window, the second is
    // (1160, 840), outside the upper right corner.
    const eng::Vec2 aside = letterFront->getSavedPosition() - eng::Vec2(kEnvelopeAside, kEnvelopeAside);
    const eng::Vec2 away(m_winSize.width + kBeyondWindow, m_winSize.height + kBeyondWindow);
    auto quadOut = [](eng::ActionInterval* a) { return eng::Ease::create(a, eng::ease::Type::QuadraticOut); };
    // The first turn is absolute and the second relative, so the envelope tilts to 45 degrees and
    // leaves at 30. The scene changes after 1.5 s (0.5 + 0.8 + 0.2), once the envelope is out of
    // the window.
    letterFront->runAction(eng::Sequence::create(
        quadOut(eng::Spawn::create(eng::MoveTo::create(0.5f, aside), eng::RotateTo::create(0.5f, 45.0f))),
        eng::CallFunction::create([] { Common::sound.play("P032:sfx_09"); }),
        quadOut(eng::Spawn::create(eng::MoveTo::create(0.8f, away), eng::ScaleTo::create(0.8f, 0.5f),
                                   eng::RotateBy::create(0.8f, -15.0f))),
        eng::Delay::create(0.2f), eng::CallFunction::create([] { Loading::gotoScene(kP031Main, nullptr); })));
}
