// InteractiveAnimation: ready-made animations the scenes run on their nodes (a static class).
//
// Each family builds one engine action sequence whose step lengths are fractions of a duration d
// and runs it on the node under the family's tag, so that a new call of the family replaces the
// one still running. Sizes and angles are relative to the node's saved scale and saved rotation
// (the mixin's saved properties), so presets that end at rest (bounce, idle, hints) end there
// however often and however abruptly they are restarted.
//
// Nodes: every family but move and score needs a framework node (one with the mixin); a null or
// plain node makes it do nothing (0 for the families with a result). move and score take any node;
// a null node does nothing there too. A type value outside a family's table starts nothing, after
// the family's stop step has run. Engine thread only.
//
// Contents: enums; tags; the families; convenience variants (InteractiveAnimation.cpp).
#pragma once

#include "engine/base/Math.h"

#include <functional>
#include <string>

namespace eng {
class Node;
}

// Values by number; the names say what each shows.
enum ZPAniTypeChange : int { ZPAniTypeChangePress = 0, ZPAniTypeChangeBounce = 1 };
enum ZPAniTypeIdle : int { ZPAniTypeIdleBreathe = 0, ZPAniTypeIdleWobble = 1 };
enum ZPAniTypeShow : int { ZPAniTypeShowPopIn = 0, ZPAniTypeShowFadeIn = 1, ZPAniTypeShowSettle = 2 };
enum ZPAniTypeHide : int { ZPAniTypeHideShrink = 0, ZPAniTypeHideFadeOut = 1, ZPAniTypeHideBurst = 2 };
enum ZPAniTypeTip : int {
    ZPAniTypeTipPulse = 0,
    ZPAniTypeTipBlinkFromHidden = 1,
    ZPAniTypeTipTextureBlink = 2,
    ZPAniTypeTipBlinkFromShown = 3,
    ZPAniTypeTipShake = 4,
    ZPAniTypeTipSwing = 5,
};
enum ZPAniTypeMove : int {
    ZPAniTypeMoveGlide = 0,
    ZPAniTypeMoveSlowGlide = 1,
    ZPAniTypeMoveSnap = 2,
    ZPAniTypeMoveMediumGlide = 3,
    ZPAniTypeMoveDropIn = 4,
    ZPAniTypeMoveBackOut = 5,
    ZPAniTypeMoveBackIn = 6,
};
enum ZPAniTypeScore : int { ZPAniTypeScoreRise = 0 };

class InteractiveAnimation {
  public:
    using Callback = std::function<void()>; // an empty one does nothing

    InteractiveAnimation() = delete;

    // ---- action tags -------------------------------------------------------------------------------
    static constexpr int kTagChange = 99989;
    static constexpr int kTagMove = 99990;
    static constexpr int kTagHide = 99991;
    static constexpr int kTagShow = 99992;
    static constexpr int kTagTipSwing = 99993;           // tip type 5
    static constexpr int kTagTipShake = 99994;           // tip type 4
    static constexpr int kTagTipBlinkFromShown = 99995;  // tip type 3
    static constexpr int kTagTipTextureBlink = 99996;    // tip type 2
    static constexpr int kTagTipBlinkFromHidden = 99997; // tip type 1
    static constexpr int kTagTipPulse = 99998;           // tip type 0
    static constexpr int kTagIdle = 99999;
    static constexpr int kTagDelayedStart = 100000; // the wait before a delayed idle or tip (shared)

    // ---- families (times in seconds) ------------------------------------------------------------
    // Results: the whole length of the sequence, delay included; 0 when nothing started.
    // Press (type 0: first records the current scale as the saved one) or bounce.
    static float change(eng::Node* node, ZPAniTypeChange type, float delay, float duration,
                        const Callback& end = Callback());
    // One cycle repeated forever; `cycle` runs at the end of each. Runs stopIdle first.
    static void idle(eng::Node* node, ZPAniTypeIdle type, float delay, float duration,
                     const Callback& cycle = Callback());
    // Cancels a delayed start and the idle, each time putting the scale back to the saved scale.
    static void stopIdle(eng::Node* node);
    // `fade` scales the fade-in of type 1 (f x d).
    static float show(eng::Node* node, ZPAniTypeShow type, float delay, float duration, float fade,
                      const Callback& start, const Callback& end);
    // The motion takes d / 2; then the node is hidden and, with remove, removed with clean-up.
    // Type 0 shrinks towards target, or in place for (-9999, -9999).
    static float hide(eng::Node* node, ZPAniTypeHide type, float delay, float duration, const eng::Vec2& target,
                      bool remove, const Callback& start, const Callback& end);
    // count 0: 3 (4 for types 4 and 5). forever: start, body, wait `pause`, again; no end call.
    // Runs stopTip first. Type 2 needs an image node (XKSprite).
    static void tip(eng::Node* node, ZPAniTypeTip type, float delay, int count, bool forever, float pause,
                    float duration, const Callback& start, const Callback& end);
    // Cancels a delayed start, then stops the running hint and puts its property back.
    static void stopTip(eng::Node* node);
    // To target + offset; duration 0 takes the type's own; times are multiplied by `speed`.
    static float move(eng::Node* node, ZPAniTypeMove type, const eng::Vec2& target, float delay, float duration,
                      const eng::Vec2& offset, float speed, const Callback& start = Callback(),
                      const Callback& end = Callback());
    // count labels of the bitmap font rising from position, half a second apart; `callback` runs once
    // per label when it has grown. Only type 0.
    static void score(eng::Node* parent, const eng::Vec2& position, ZPAniTypeScore type, const std::string& fontFile,
                      const std::string& text, int count, const Callback& callback = Callback());

    // ---- convenience variants ------------------------------------------------------------------------
    static float changeDefault(eng::Node* node, ZPAniTypeChange type);
    static float changeWithFunc(eng::Node* node, ZPAniTypeChange type, const Callback& end);
    static void idleWithFunc(eng::Node* node, ZPAniTypeIdle type, const Callback& cycle);
    static void idleDefault(eng::Node* node, ZPAniTypeIdle type);
    static float showDelay(eng::Node* node, ZPAniTypeShow type, float delay);
    static float showWithStartFunc(eng::Node* node, ZPAniTypeShow type, const Callback& start);
    static float showWithEndFunc(eng::Node* node, ZPAniTypeShow type, const Callback& end);
    // Keeps the node in its parent, hidden; the other hide variants remove it after the end call.
    static float hideNotCleanUp(eng::Node* node, ZPAniTypeHide type);
    static float hideDelay(eng::Node* node, ZPAniTypeHide type, float delay);
    static float hideWithStartFunc(eng::Node* node, ZPAniTypeHide type, const Callback& start);
    static float hideWithEndFunc(eng::Node* node, ZPAniTypeHide type, const Callback& end);
    static void tipDelay(eng::Node* node, ZPAniTypeTip type, float delay);
    static void tipRepeat(eng::Node* node, ZPAniTypeTip type);
    static void tipWithFunc(eng::Node* node, ZPAniTypeTip type, const Callback& start);
    static float moveWithStartFunc(eng::Node* node, ZPAniTypeMove type, const eng::Vec2& target, const Callback& start);
    static float moveWithEndFunc(eng::Node* node, ZPAniTypeMove type, const eng::Vec2& target, const Callback& end);
    static void scoreWithFunc(eng::Node* parent, const Callback& callback);
    static void scoreDefault(eng::Node* parent);
};
