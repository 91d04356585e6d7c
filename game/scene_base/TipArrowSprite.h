// TipArrowSprite: the hint arrow. An arrow picture that waits invisible at its rest place and, when
// a hint is due, fades in, taps, pulses, slides or turns a few times and fades out again, once or
// forever with a pause between cycles.
//
// The rest state is the node's saved position, rotation and scale (the XKBase part). Every hint
// starts from it and every stop returns to it, so hints can be stopped and restarted at any moment
// without drift. Entering the stage saves the current properties as the rest state.
//
// Hint kinds (ZPAniTypeArrow), one cycle each; d is the rest rotation in radians:
//   0 tap    fade in 0.15 s, 3 x (move by (-10 cos d, 10 sin d) in 0.2 s and back), fade out. 1.5 s.
//   1 pulse  rotation 0 at the start; fade in, 3 x (scale to 1.1 x rest in 0.2 s and back), fade
//            out, then the end call. 1.5 s.
//   2 slide  3 x (move by (-50 cos d, 50 sin d) in 1 s while fading in 0.15 s, holding 0.7 s and
//            fading out 0.15 s; jump back; wait 0.5 s). 4.5 s.
//   3 turn   as slide with a turn of +45 degrees (-45 when the picture is mirrored), turned back at
//            once. 4.5 s.
//   4 spin   as turn with +-270 degrees over 3 s, fades of 0.2 s and a hold of 2.6 s. 10.5 s.
// The finite cycle carries the tag kTipActionTag; a forever hint wraps it (cycle, pause) in an
// untagged forever-repeat, so isPlayTipAni answers true only while a one-shot cycle runs.
#pragma once

#include "framework/core/XKSprite.h"

#include "engine/base/CreateAutoreleased.h"

namespace eng {
class ActionInstant;
class FiniteTimeAction;
} // namespace eng

// The hint kind: 0 tap, 1 pulse, 2 slide, 3 turn, 4 spin (the values have no names of their own).
enum ZPAniTypeArrow : int {};

class TipArrowSprite : public XKSprite {
  public:
    static constexpr int kTipActionTag = 14623;

    // Invisible, opacity 0, at the given rest state. Null when the image cannot be loaded.
    static TipArrowSprite* create(const char* file, const eng::Vec2& position, float rotation, float scale);
    // Shows the sprite's image with its properties (XKBase::copyProperties, no touch callbacks);
    // the sprite is taken out of its parent. Null for a null sprite or an unloadable image.
    static TipArrowSprite* create(XKSprite* sprite);

    // Set the property and make it the rest value.
    void updatePosition(const eng::Vec2& position);
    void updateRotation(float rotation);
    void updateScale(float scale);

    // Starts a hint from the rest state (a running one and a pending start are dropped first).
    // A kind outside 0..4 only stops, as stopTipAni does. The end call runs after each pulse cycle.
    void playTipAni(ZPAniTypeArrow kind, bool forever, float delay, float pause, eng::ActionInstant* end = nullptr);
    // Forever, 3 s between cycles.
    void playTipAniRapeat(ZPAniTypeArrow kind, float delay);
    // Forever, no pause between cycles.
    void playTipAniRapeatNotDelay(ZPAniTypeArrow kind, float delay, eng::ActionInstant* end = nullptr);
    // Back at rest: invisible, opacity 0.
    void stopTipAni();
    // A tagged one-shot cycle is running (not during a start delay, never for a forever hint).
    bool isPlayTipAni() const;

    // When set, every hint starts without its start delay.
    void setFirstTimeNotWait(bool notWait) { FirstTimeNotWait = notWait; }
    bool getFirstTimeNotWait() const { return FirstTimeNotWait; }

    void onEnter() override;

  private:
    template <class T, class Init> friend T* eng::createAutoreleased(Init&& init);
    TipArrowSprite() = default;
    void restoreRest();
    // The finite cycle of the kind, or null for an unknown kind.
    eng::FiniteTimeAction* buildCycle(int kind, eng::ActionInstant* end) const;

    bool FirstTimeNotWait = false;
};
