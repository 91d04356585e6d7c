// Thresholds of the three levels of each achievement, keyed by the achievement's short name.
#pragma once

#include "game/shell/tables/ConfigDataTemplate.h"

#include <cstdint>
#include <string>

struct P033AchieveTemplate {
    std::string key;
    int32_t level1;
    int32_t level2;
    int32_t level3;

    static void InitData();
};
