/*
 * Judges flicks from a touch's totals and passes the click flag through to the touched node. Each
 * single-direction test first checks the distance along the axis, then the largest stray across
 * it, then the slope. With a = 60, b = 30, c = 50, a move of (80, 20) that strayed at most 25 is a
 * drag to the right: 80 > 50, 25 < 30 and 80 / 20 = 4 > 60 / 30 = 2.
 */
#include "framework/core/XKTouchEvent.h"

#include "framework/core/XKBase.h"

#include <cmath>

bool XKTouchEvent::isClick() const { return base ? base->isClick() : false; }

void XKTouchEvent::setIsClick(bool click) {
    if (base) base->setIsClick(click);
}

namespace {
// Along, across and slope, in the order the conditions are evaluated.
bool horizontalRatio(const XKTouchEvent& e, float a, float b) {
    // A perfectly straight move divides by zero and gives infinity, which passes a finite a / b.
    return std::fabs(e.worldMoveX) / std::fabs(e.worldMoveY) > a / b;
}
bool verticalRatio(const XKTouchEvent& e, float a, float b) {
    return std::fabs(e.worldMoveY) / std::fabs(e.worldMoveX) > a / b;
}
} // namespace

bool XKTouchEvent::isDragOutLeft(float a, float b, float c) const {
    return worldMoveX < -c && maxWorldMoveY < b && horizontalRatio(*this, a, b);
}

bool XKTouchEvent::isDragOutRight(float a, float b, float c) const {
    return worldMoveX > c && maxWorldMoveY < b && horizontalRatio(*this, a, b);
}

bool XKTouchEvent::isDragOutLeftRight(float a, float b, float c) const {
    return std::fabs(worldMoveX) > c && maxWorldMoveY < b && horizontalRatio(*this, a, b);
}

bool XKTouchEvent::isDragOutUp(float a, float b, float c) const {
    return worldMoveY > c && maxWorldMoveX < b && verticalRatio(*this, a, b);
}

bool XKTouchEvent::isDragOutDown(float a, float b, float c) const {
    return worldMoveY < -c && maxWorldMoveX < b && verticalRatio(*this, a, b);
}

bool XKTouchEvent::isDragOutUpDown(float a, float b, float c) const {
    return std::fabs(worldMoveY) > c && maxWorldMoveX < b && verticalRatio(*this, a, b);
}

bool XKTouchEvent::isDragOut(float a, float b, float c) const {
    return isDragOutLeftRight(a, b, c) || isDragOutUpDown(a, b, c);
}
