// The attic's two scenes from the demo pack on the shared room harness (support/RoomSceneFixture.h).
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
#include "game/scene_base/PBase.h"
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

namespace attictest {

using namespace roomtest;

class AtticFixture : public RoomSceneFixture {
  protected:
    AtticFixture() : RoomSceneFixture("attic") {}
};

} // namespace attictest
