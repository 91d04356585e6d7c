// The sound table: every sound the game plays by key ("Group:name"), 275 rows in 24 groups, the
// same in every language.
//
// files: one or more paths joined by ":", one picked per play. playMode: how the pick is made
// ("NoRepetitionRandom" in every row; the controller also knows "Order"). duration: 0 plays to
// the end, above 0 stops the sound that many seconds after it starts. delay: 0 starts at once,
// above 0 starts that much later. blockers: keys joined by ","; the key does not start while one
// of them sounds (keys not in the table never block). Keys compare as exact bytes.
#pragma once

#include "game/shell/tables/ConfigDataTemplate.h"

#include <string>

struct SoundTemplate {
    std::string key;
    std::string files;
    std::string playMode;
    float duration;
    float delay;
    bool loop;
    std::string blockers;
    float volume;

    static void InitData();
};
