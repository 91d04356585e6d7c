// What the frame, the music and the scene changes need to know of each scene, one row per scene.
#pragma once

#include "game/shell/GameNumber.h"

enum class BannerPlace { None, Top, Bottom };

struct SceneTraits {
    GameNumber game;
    BannerPlace banner;
    const char* musicKey; // "" for a scene that keeps whatever plays
    bool roomGame;        // one of the nine room games (their entries count for the ad pacing)
    bool subGame;         // opened from its room: reached by a direct fade, without a loading screen
};

// The row of `game`; numbers outside the scenes get the row of kGameNone (nothing at all).
const SceneTraits& sceneTraits(int game);
