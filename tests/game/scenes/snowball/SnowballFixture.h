// The snowball yard from the demo pack on the shared room harness (support/RoomSceneFixture.h), with
// helpers that throw the snowball with a finger the way a child would.
#pragma once

#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/JavaSide.h"
#include "framework/services/XKUtils.h"
#include "framework/services/ZPToolbar.h"
#include "game/scene_base/P034.h"
#include "game/scenes/attic_snow_ski/P008.h"
#include "game/scenes/attic_snow_ski/PalyerBall.h"
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"
#include "support/GLFixture.h"
#include "support/RoomSceneFixture.h"
#include "support/TestEnv.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace snowtest {

using namespace roomtest;

// The world centre of a character's body area.
inline eng::Vec2 bodyCentre(XKSkeletonAnimation* npc) {
    eng::Node* body = npc->getChildByTag(P008::kBodyTag);
    const eng::Size s = body->getContentSize();
    return body->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
}

class SnowballFixture : public RoomSceneFixture {
  protected:
    SnowballFixture() : RoomSceneFixture("snowball") {}

    P008* enterYard() { return enter<P008>(kP008Snowfight); }

    // Until the ball rests at the bottom and takes a finger.
    bool untilBallReady(P008* yard, int limit = 60 * 5) {
        return stepUntil([yard] { return ballReady(yard); }, limit) <= limit;
    }
    static bool ballReady(P008* yard) {
        XKSprite* ball = yard->getPlayerBall()->getBall();
        return ball->isVisible() && ball->getNumberOfRunningActions() == 0 &&
               ball->getPositionY() == PalyerBall::kRestY && yard->getPlayerBall()->isTouchable();
    }

    // A swipe from the ball aimed so that the ball comes down on `x` (world): the release lies on
    // the line from the ball towards the point of the aim line that the descent covers 62 % of.
    void throwAt(P008* yard, float x) {
        const eng::Vec2 b = worldOf(yard->getPlayerBall()->getBall());
        const float aimX = b.x + (x - b.x) / 0.62f;
        const eng::Vec2 dir = eng::Vec2(aimX - b.x, PalyerBall::kAimLineY - b.y);
        const eng::Vec2 release = b + dir * (200.0f / dir.y);
        testtouch::drag(b, release, 4);
    }

    // The practice throw at the practice character, then on to "go".
    bool playToGo(P008* yard) {
        if (!untilBallReady(yard)) return false;
        XKSkeletonAnimation* practice = yard->getPracticeNpc();
        stepUntil([practice] { return practice->getAnimationName(0) == "aniPrepare"; }, 60);
        throwAt(yard, practice->getChildByTag(P008::kBodyTag)->convertToWorldSpace(eng::Vec2(125, 110)).x);
        return stepUntil([yard] { return yard->isPlaying(); }, 60 * 10) <= 60 * 10;
    }

    // A wave of its own instead of the one drawn at go: the characters stop where they are.
    static void newWave(P008* yard, int count, float interval) {
        for (const auto& npc : yard->getCharacters())
            npc->stopAllActions();
        yard->resetNpcTatus();
        yard->setNpcHitInitStatus(count, interval);
    }
};

} // namespace snowtest
