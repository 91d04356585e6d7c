// XKTouchEvent: one moment of one touch on one framework node, handed to every touch callback.
//
// The record lives for the duration of that call only; never keep it. Locations are in the
// coordinates of the node's parent, offsets marked "world" in world coordinates.
#pragma once

#include <cstdint>

namespace eng {
class Touch;
}
class XKBase;

class XKTouchEvent {
  public:
    // The touch location in the parent's coordinates; during a drag the callbacks
    // doEventWillMoveTo and doEventMoving get the node's target position here instead.
    float x = 0, y = 0;
    // Location minus the location at touch began (parent's coordinates).
    float moveX = 0, moveY = 0;
    // World location minus the world location at touch began.
    float worldMoveX = 0, worldMoveY = 0;
    // Largest absolute worldMoveX / worldMoveY of this touch so far, this event included.
    float maxWorldMoveX = 0, maxWorldMoveY = 0;
    // World location minus the previous event's (0 at touch began).
    float stepX = 0, stepY = 0;
    // World location minus the point where the drag last changed direction.
    float turnMoveX = 0, turnMoveY = 0;
    // Milliseconds since touch began.
    int64_t duration = 0;
    eng::Touch* touch = nullptr;
    XKBase* base = nullptr;

    // The node's click flag: true while the touch still counts as a click.
    bool isClick() const;
    void setIsClick(bool click);

    // Flick tests. a / b is the least slope (along per across), b bounds how far the finger ever
    // strayed across the axis during the touch, c is the least distance along it. Strict comparisons.
    bool isDragOutLeft(float a, float b, float c) const;
    bool isDragOutRight(float a, float b, float c) const;
    bool isDragOutLeftRight(float a, float b, float c) const;
    bool isDragOutUp(float a, float b, float c) const;
    bool isDragOutDown(float a, float b, float c) const;
    bool isDragOutUpDown(float a, float b, float c) const;
    // The horizontal answer first, then the vertical one.
    bool isDragOut(float a, float b, float c) const;
};
