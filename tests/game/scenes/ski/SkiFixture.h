// The ski run from the demo pack on the shared room harness (support/RoomSceneFixture.h), with
// helpers that steer with one finger the way a child would.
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
#include "game/scenes/attic_snow_ski/P009.h"
#include "game/scenes/attic_snow_ski/SkiTrack.h"
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"
#include "support/GLFixture.h"
#include "support/RoomSceneFixture.h"
#include "support/TestEnv.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace skitest {

using namespace roomtest;

class SkiFixture : public RoomSceneFixture {
  protected:
    SkiFixture() : RoomSceneFixture("ski") {}

    P009* enterSki() { return enter<P009>(kP009Ski); }

    int untilRunning(P009* ski) {
        return stepUntil([ski] { return ski->isRunning(); }, 60 * 10);
    }

    // The demo tuning with one key's value replaced ("" drops the key).
    static std::string tuningWith(const std::string& key, const std::string& value) {
        std::string plist = eng::FileUtils::getInstance()->getStringFromFile(SkiTuning::kFile);
        const std::string open = "<key>" + key + "</key>";
        const size_t at = plist.find(open);
        if (at == std::string::npos) return plist;
        const size_t end = plist.find('\n', at);
        plist.replace(at, end - at, value.empty() ? "" : open + "<real>" + value + "</real>");
        return plist;
    }

    // The x of the first flag not passed yet that is still below the board on screen, or the board's
    // own x when none is.
    static float nextFlagX(P009* ski) {
        const eng::Vec2 board = worldOf(ski->getBoard());
        for (XKSprite* flag : ski->getTrack()->flagSprites) {
            if (flag->getTag() != 1) continue;
            const eng::Vec2 p = worldOf(flag);
            if (p.y < board.y - 40) return p.x;
        }
        return board.x;
    }
};

} // namespace skitest
