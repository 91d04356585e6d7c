// The demo pack's fixture skeleton, read from the source tree.
#pragma once

#include "skeleton/SkeletonRuntime.h"
#include "support/TestEnv.h"

#include <memory>
#include <string>

namespace skeltest {

inline std::string fixtureDir() { return testenv::sourceDir() + "/assets/demo/game/skeleton/fixture"; }

// The atlas is declared first so that it outlives the data, which was read with a pointer to it.
struct Loaded {
    std::unique_ptr<skel::Atlas> atlas;
    std::unique_ptr<skel::SkeletonData> data;
};

inline Loaded loadFixture(float scale = 1) {
    Loaded l;
    l.atlas = skel::Atlas::createFromFile(fixtureDir() + "/gingerbread.atlas");
    // Without an atlas the data stays null, so callers test data before using it.
    if (!l.atlas) return l;
    skel::SkeletonJson json(l.atlas.get());
    json.scale = scale;
    l.data = json.readSkeletonDataFile(fixtureDir() + "/gingerbread.json");
    return l;
}

} // namespace skeltest
