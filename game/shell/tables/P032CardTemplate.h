// Card prices in hearts, keyed by the card number "1" to "8".
#pragma once

#include "game/shell/tables/ConfigDataTemplate.h"

#include <cstdint>
#include <string>

struct P032CardTemplate {
    std::string key;
    int32_t price;

    static void InitData();
};
