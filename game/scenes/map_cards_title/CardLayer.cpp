/*
 * Arranges cards on an ellipse and turns them as a ring. The whole state is one angle,
 * angleOffset: drags and timed turns change it, and updateCardPosition then derives each card's
 * place, scale and depth from it. Touching a card halts a running turn, dragging shifts the angle,
 * and letting go starts a turn that settles on a whole step. Listeners follow this through
 * cardStartEvent and cardStopEvent.
 */
#include "game/scenes/map_cards_title/CardLayer.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/core/EventDispatcher.h"
#include "framework/core/XKTouchEvent.h"
#include "game/scenes/map_cards_title/CardSprite.h"
#include "game/shell/Common.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr float kFastRate = 1.7453293f;  // 100 degrees a second
constexpr float kSlowRate = 0.87266463f; // 50 degrees a second
const char* const kMoveKey = "cardMove";
} // namespace

CardLayer* CardLayer::create() {
    return eng::createAutoreleased<CardLayer>([](CardLayer* layer) { return layer->init(); });
}

bool CardLayer::init() { return XKLayer::init(); }

void CardLayer::setEllipseRadius(float rx, float ry) {
    radiusX = rx;
    radiusY = ry;
    updateCardPosition();
}

void CardLayer::addCard(CardSprite* card) {
    if (!card) return;
    card->setOnTouchAble([this](eng::Node* n, XKTouchEvent* e) { return onCardTouchAble(n, e); });
    card->setOnWillMoveTo([this](eng::Node* n, XKTouchEvent* e) { return onCardWillMoveTo(n, e); });
    card->setOnTouchEnded([this](eng::Node* n, XKTouchEvent* e) { onCardTouchEnd(n, e); });
    card->noClickMoveEffect();
    addChild(card);
    ++cardCount;
    updateCardPosition();
}

void CardLayer::updateCardPosition() {
    if (cardCount <= 0) return;
    for (int t = 1; t <= cardCount; ++t) {
        // Cards are found by tags 1 to cardCount; a card with another tag is never placed.
        eng::Node* card = getChildByTag(t);
        if (!card) continue;
        // With eight cards and offset 0, tag 1 gets -90 degrees, the lowest point of the ellipse,
        // which is the front.
        const float theta = static_cast<float>(2.0 * kPi * (t - 3) / cardCount + angleOffset);
        const float x = radiusX * std::cos(theta);
        const float y = radiusY * std::sin(theta);
        card->setPosition(eng::Vec2(x, y));
        // The divisor is 1 - sin 45°: the front card has scale 1, a card 45 degrees away 0.6, and
        // the clamp keeps those further back at 0.6.
        float scale = 1.0f + 0.4f * (-1.0f - std::sin(theta)) / 0.29289321881345254f;
        card->setScale(std::clamp(scale, 0.6f, 1.0f));
        // Lower cards are drawn in front; the factor 100 keeps small height differences from
        // vanishing in the cast to int.
        card->setLocalZOrder(static_cast<int>((2 * radiusY - y) * 100));
    }
}

int CardLayer::nearestStep() const {
    if (cardCount <= 0) return 0;
    // Counts half steps, then rounds to whole ones: with eight cards, offset 1.2 gives k = 3 and
    // step 2, and -1.2 gives -2.
    const int k = static_cast<int>(angleOffset * cardCount / kPi);
    return k / 2 + k % 2;
}

CardSprite* CardLayer::getCurrentCard() {
    // The ring is taken to have eight cards. Step 0 becomes w = 8 and tag 1, step 1 gives tag 8,
    // step -1 gives tag 2.
    int w = nearestStep() % 8;
    if (w < 1) w += 8;
    return dynamic_cast<CardSprite*>(getChildByTag(cardCount - w + 1));
}

// target is an absolute step, not a distance. A turn of length zero is still scheduled, so it too
// ends with cardStopEvent.
void CardLayer::startTurn(int target, float rate) {
    moveStartAngle = angleOffset;
    moveElapsed = 0;
    const float goal = cardCount > 0 ? static_cast<float>(2.0 * kPi * target / cardCount) : angleOffset;
    moveDeltaAngle = goal - angleOffset;
    moveDuration = std::fabs(moveDeltaAngle) / rate;
    schedule([this](float dt) { updateCardMove(dt); }, 0, kMoveKey);
}

void CardLayer::scrollCard(int step) {
    startTurn(step, kFastRate);
    if (getEventDispatcher()) getEventDispatcher()->dispatchCustomEvent("cardStartEvent");
}

void CardLayer::refreshCardStatus() {
    for (int t = 1; t <= cardCount; ++t)
        if (auto* card = dynamic_cast<CardSprite*>(getChildByTag(t))) card->refreshStatus();
}

bool CardLayer::isTurning() const { return isScheduled(kMoveKey); }

void CardLayer::updateCardMove(float dt) {
    moveElapsed += dt;
    const float t = std::clamp(moveElapsed / std::max(moveDuration, 1.1920929e-7f), 0.0f, 1.0f);
    if (t < 1) {
        // Fast at first, then slowing: at half the time about 71 percent of the turn is done.
        angleOffset = moveStartAngle + moveDeltaAngle * std::sin(t * static_cast<float>(kPi) / 2);
    } else {
        angleOffset = moveStartAngle + moveDeltaAngle;
    }
    updateCardPosition();
    if (t >= 1) {
        // Unscheduled before the event, so a listener sees isTurning() as false and can start a
        // new turn that is not cancelled here.
        unschedule(kMoveKey);
        if (getEventDispatcher()) getEventDispatcher()->dispatchCustomEvent("cardStopEvent");
    }
}

bool CardLayer::onCardTouchAble(eng::Node* n_, XKTouchEvent*) {
    if (isScheduled(kMoveKey)) unschedule(kMoveKey);
    isDragging = false;
    return true;
}

bool CardLayer::onCardWillMoveTo(eng::Node*, XKTouchEvent* event) {
    if (!event || radiusY == 0) return false;
    const float d = std::atan(event->stepX / radiusY);
    if (!isDragging) {
        isDragging = true;
        if (getEventDispatcher()) getEventDispatcher()->dispatchCustomEvent("cardStartEvent");
    }
    // With stepX 20 and radiusY 100, the ring turns 0.3 * 0.197 = 0.059 radians, about 3.4
    // degrees.
    angleOffset += 0.3f * d;
    updateCardPosition();
    return false;
}

void CardLayer::onCardTouchEnd(eng::Node* node, XKTouchEvent* event) {
    if (!event || cardCount <= 0) return;
    int s = nearestStep();
    int target = s;
    float rate = kSlowRate;
    if (event->isClick()) {
        // Brings the step into -4 to 4 by whole rounds of eight, which changes no card's place, so
        // the turn stays short.
        while (s > 4)
            s -= 8;
        while (s < -4)
            s += 8;
        const int front = s >= 1 ? 9 - s : 1 - s;
        angleOffset = static_cast<float>(2.0 * kPi * s / cardCount);
        target = s;
        const int tapped = node ? node->getTag() : front;
        if (tapped != front) {
            Common::sound.play("Common:movecard");
            int t = front - tapped;
            // Takes the shorter way round: with card 1 in front and card 8 tapped, t = -7 becomes
            // 1.
            if (t < -4) t += 8;
            if (t >= 4) t -= 8;
            target = s + t;
        }
        rate = kFastRate;
    } else if (event->duration > 0 && event->duration < 300 && std::fabs(event->worldMoveX) > 30) {
        const float v = event->worldMoveX / static_cast<float>(event->duration);
        // A flick of 150 over duration 100 gives 1.5, cut to one step. Below 1 the ring only
        // settles on the nearest step, at the fast rate.
        const int steps = v >= 5 ? 5 : (v <= -5 ? -5 : static_cast<int>(v));
        Common::sound.play("Common:movecard");
        target = s + steps;
        rate = kFastRate;
    }
    startTurn(target, rate);
}
