// The card making's first two steps: stickers pulled out of the bar onto the card, and drawing on
// the card with the pencils and the eraser.
//
// A pulled-out bar sticker hides and leads its copy, which lives on the card at z 100 and follows
// it every frame until the finger lifts; the copy stays where the bar sticker was released when
// that point lies on the card picture, and goes otherwise. Contents: 1. bar stickers
// 2. placed stickers  3. drawing and pencils
#include "game/scenes/map_cards_title/P0321.h"

#include "engine/base/Math.h"
#include "engine/core/Touch.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/XKButton.h"
#include "framework/widgets/XKCanvas.h"
#include "framework/widgets/XKPen.h"
#include "framework/widgets/XKScrollLayer.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/shell/Common.h"

#include <string>

namespace {

// Multiplies a bar sticker's saved scale, but is set directly on a placed sticker, whose resting
// scale is 1.
constexpr float kGrabScale = 1.05f;
// A pull-out: more than 10 points to the left, straying less than 50 points up or down, with a
// horizontal distance more than 0.4 times the vertical one.
constexpr float kPullSlope = 20, kPullStray = 50, kPullDistance = 10;
// Taken off the whole width and height, not off each side: a 600 x 400 picture gets a 560 x 360
// canvas.
constexpr float kCanvasMargin = 40;
constexpr float kPencilOut = 50;
constexpr float kPencilSize = 0.3f;
constexpr float kEraserSize = 1.0f;
const eng::Vec2 kStay(-9999, -9999);

// Pencils 1 to 6; 7 is the eraser.
const eng::Rgb8 kPencilColours[] = {{255, 8, 27},  {253, 76, 30},   {255, 222, 66},
                                    {125, 212, 0}, {121, 180, 255}, {255, 125, 178}};

// The touch in the coordinates of the node's parent, ready for a move. Without a touch or a parent
// it answers the node's own position, so a snap to it leaves the node where it is.
eng::Vec2 touchInParent(eng::Node* node, XKTouchEvent* event) {
    if (!event || !event->touch || !node->getParent()) return node->getPosition();
    return node->getParent()->convertToNodeSpace(event->touch->getLocation());
}

} // namespace

// Tests only the node's position point, not its outline, so a sticker overlapping the edge can
// still count as off the card. World coordinates are needed because bar stickers and the picture
// need not share a parent.
bool P0321::isOnCard(eng::Node* node) const {
    if (!node || !node->getParent() || !cardPicture) return false;
    const eng::Vec2 world = node->getParent()->convertToWorldSpace(node->getPosition());
    return cardPicture->getContentRectInWorld().containsPoint(world);
}

// ---- 1. bar stickers -------------------------------------------------------------------------------------

bool P0321::onDecoTouchAble(eng::Node* node, XKTouchEvent* event) {
    // The paused scroll doubles as the mark that a sticker is out of the bar; until resumeDecoBar
    // clears it, no other bar sticker can be grabbed.
    if (!decoScroll || decoScroll->isScrollPaused()) return false;
    if (!event || !decoScroll->containsTouchLocation(event->touch)) return false;
    if (XKBase* sticker = XKBase::convertToXKBase(node)) node->setScale(kGrabScale * sticker->getSavedScale());
    return true;
}

bool P0321::onDecoWillMoveTo(eng::Node* node, XKTouchEvent* event) {
    if (!decoScroll || !event) return false;
    if (decoScroll->isScrollPaused()) return true;
    // By the limits above, 12 points left and 40 down is no pull-out, since 12 is less than 0.4 x
    // 40 = 16; 20 left and 40 down is one.
    if (!event->isDragOutLeft(kPullSlope, kPullStray, kPullDistance)) return false;

    XKBase* sticker = XKBase::convertToXKBase(node);
    if (!sticker || !cardLayer) return false;
    decoScroll->pauseScroll();
    decoScroll->setEnabled(false, true);
    node->stopAllActions();
    InteractiveAnimation::move(node, ZPAniTypeMoveSnap, touchInParent(node, event), 0, 0, eng::Vec2(), 1);

    // The copy belongs to the card layer, so it can stay there after the drop while the original
    // goes home to the bar.
    XKBase* copy = sticker->cloneToNode(cardLayer.get(), kStickerZOrder, false, true);
    eng::Node* copyNode = copy ? copy->nodeInstance() : nullptr;
    if (copyNode) {
        copy->followNode(node, eng::Vec2(0, 0));
        copy->noClickMoveEffect();
        copy->setOnTouchAble([this](eng::Node* n, XKTouchEvent* e) { return onNewDecoTouchAble(n, e); });
        copy->setOnWillMoveTo([this](eng::Node* n, XKTouchEvent* e) { return onNewDecoWillMoveTo(n, e); });
        copy->setOnTouchEnded([this](eng::Node* n, XKTouchEvent* e) { onNewDecoTouchEnd(n, e); });
        copy->autoAddTouchEventListener();
        copyNode->setVisible(true);
    }
    // Links the sticker to its copy until the drop or the flight back ends. If cloning failed this
    // is null, and the release then takes the flight back, which shows the sticker again.
    sticker->setUserRef(copyNode);
    node->setVisible(false);
    return false;
}

// Also runs after a touch that never became a pull-out: there is no copy then, so the sticker just
// glides home and the bar has nothing to resume.
void P0321::onDecoTouchEnd(eng::Node* node, XKTouchEvent*) {
    XKBase* sticker = XKBase::convertToXKBase(node);
    if (!sticker) return;
    node->stopAllActions();
    node->setScale(sticker->getSavedScale());
    auto* copyNode = dynamic_cast<eng::Node*>(sticker->getUserRef());
    XKBase* copy = XKBase::convertToXKBase(copyNode);
    if (copy && isOnCard(node)) {
        // Must come before the bar sticker is put back, or the copy would follow it off the card.
        copy->followNode(nullptr);
        copy->setEnabled(true, true);
        copyNode->setScale(1);
        node->setPosition(sticker->getSavedPosition());
        // The placed copy is now independent; a later return of this bar sticker must not remove
        // it.
        sticker->setUserRef(nullptr);
        InteractiveAnimation::showWithEndFunc(node, ZPAniTypeShowPopIn, [this] { resumeDecoBar(); });
        ++placedCount;
        if (placedCount > 0) showNextButton();
        return;
    }
    // After a pull-out the bar sticker is still hidden and the copy still follows it, so the copy
    // is what is seen flying back. The bar stays paused until the flight ends.
    InteractiveAnimation::moveWithEndFunc(node, ZPAniTypeMoveGlide, sticker->getSavedPosition(),
                                          [this, sticker] { returnSticker(sticker); });
}

// The flight back has ended: the copy leaves the card and the bar sticker is there again.
void P0321::returnSticker(XKBase* sticker) {
    if (auto* copyNode = dynamic_cast<eng::Node*>(sticker->getUserRef())) {
        if (XKBase* copy = XKBase::convertToXKBase(copyNode)) copy->followNode(nullptr);
        copyNode->removeFromParent();
    }
    sticker->setUserRef(nullptr);
    sticker->nodeInstance()->setVisible(true);
    resumeDecoBar();
}

void P0321::resumeDecoBar() {
    if (!decoScroll || !decoScroll->isScrollPaused()) return;
    decoScroll->resumeScroll();
    decoScroll->setEnabled(true, true);
}

// ---- 2. placed stickers ---------------------------------------------------------------------------------

bool P0321::onNewDecoTouchAble(eng::Node* node, XKTouchEvent* event) {
    // Placed stickers can be moved only during the sticker step.
    if (makeStep != 0 || !event) return false;
    node->setScale(kGrabScale);
    InteractiveAnimation::move(node, ZPAniTypeMoveSnap, eng::Vec2(event->x, event->y), 0, 0, eng::Vec2(), 1);
    return true;
}

bool P0321::onNewDecoWillMoveTo(eng::Node*, XKTouchEvent*) { return true; }

void P0321::onNewDecoTouchEnd(eng::Node* node, XKTouchEvent*) {
    node->setScale(1);
    if (isOnCard(node)) return;
    // Disabled before the fade, so that a vanishing sticker cannot be grabbed again and counted
    // off twice.
    if (XKBase* sticker = XKBase::convertToXKBase(node)) sticker->setEnabled(false, true);
    InteractiveAnimation::hide(node, ZPAniTypeHideFadeOut, 0, 1, kStay, true, {}, {});
    --placedCount;
    // With two stickers placed, throwing off one leaves the button; throwing off the second hides
    // it.
    if (placedCount <= 0) hideNextButton();
}

// ---- 3. drawing and pencils ---------------------------------------------------------------------------------

void P0321::initDrawLayer() {
    // An existing canvas is kept, so a repeated call does not wipe the drawing.
    if (!cardPicture || !cardLayer || canvas) return;
    const eng::Size size = cardPicture->getContentSize();
    canvas = XKCanvas::create(size.width - kCanvasMargin, size.height - kCanvasMargin);
    if (!canvas) return;
    canvas->setIgnoreAnchorPointForPosition(false);
    canvas->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    canvas->setPosition(cardPicture->getPosition());
    canvas->setOnTouchDrawBegan([this](XKCanvas*, eng::Touch*) { showNextButton(); });
    canvas->setOnTouchDrawing([](XKCanvas*, eng::Touch*) { Common::sound.play("Common:draw"); });
    cardLayer->addChild(canvas.get(), kCanvasZOrder);

    pen = XKPen::create("pen/solid_32.png");
    if (pen) {
        pen->setPenColor(eng::Rgb8(255, 255, 0));
        pen->setPenSize(kPencilSize);
        canvas->setPen(pen.get());
    }
    // Drawing stays off until onPenClick picks a first pencil.
    canvas->setTouchDrawEnabled(false, false, false, false);
}

bool P0321::onPenTouchAble(eng::Node* node, XKTouchEvent* event) {
    // All pencils share the one key, so a quick tap on a different pencil is refused too.
    if (!XKUtils::canClick("pen", kPenDebounceMs)) return false;
    onPenClick(node, event);
    return true;
}

void P0321::onPenClick(eng::Node* pencil, XKTouchEvent* event) {
    XKBase* chosen = XKBase::convertToXKBase(pencil);
    if (!chosen) return;
    const int t = pencil->getTag();
    // Tapping the pencil already in use does nothing; it stays pulled out.
    if (t == currentPencil) return;
    if (event) Common::sound.play("Common:button");
    // Measured from the saved position, not the current one, so repeated picks never add up: a
    // pencil saved at x 900 always comes out to 850.
    InteractiveAnimation::move(pencil, ZPAniTypeMoveMediumGlide, chosen->getSavedPosition() - eng::Vec2(kPencilOut, 0),
                               0, 0, eng::Vec2(), 1);
    // currentPencil still names the previous pencil here, which is why it is updated last; 0 means
    // none was chosen yet.
    if (currentPencil > 0)
        if (eng::Node* old = pencilNode(currentPencil))
            if (XKBase* oldBase = XKBase::convertToXKBase(old))
                InteractiveAnimation::move(old, ZPAniTypeMoveMediumGlide, oldBase->getSavedPosition(), 0, 0,
                                           eng::Vec2(), 1);
    if (canvas) canvas->setTouchDrawEnabled(true, false, false, false);
    if (pen) {
        const bool eraser = t == kEraser;
        pen->setPenEraserMode(eraser);
        pen->setPenSize(eraser ? kEraserSize : kPencilSize);
        // Tag 3 takes entry 2, {255, 222, 66}. The range check keeps other tags from reading
        // outside the table.
        if (!eraser && t >= 1 && t <= kEraser - 1) pen->setPenColor(kPencilColours[t - 1]);
    }
    currentPencil = t;
}
