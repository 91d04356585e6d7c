// The thirteen turns of the fireworks game, keyed by the turn number "1" to "13".
//
// speedN: rise speed (points per second) of the rocket of launch point N ("firepos_N"); 0: none.
// interval: seconds between launch slots. order: one digit per launch point 1 to 7, digit d
// launching (d - 1) * interval after the turn starts and 9 launching none; the one-character
// order "0" launches the turn's rockets one after another in random order, interval apart.
#pragma once

#include "game/shell/tables/ConfigDataTemplate.h"

#include <string>

struct P007AtticTemplate {
    std::string key;
    float speed1, speed2, speed3, speed4, speed5, speed6, speed7;
    float interval;
    std::string order;

    static void InitData();
};
