// Texts of the popups: "pemmy:*" for the shared popups, "p033:achieve01".."13" and
// "p033:done01".."13" for the achievements desk (numbered p001..p009, collect, clear01..clear03;
// their texts hold at most one "%d", the level's threshold). Chinese texts when the language
// name is "Chinese", English ones for every other name.
#pragma once

#include "game/shell/tables/ConfigDataTemplate.h"

#include <string>

struct MessageTemplate {
    std::string key;
    std::string text;

    static void InitData();
};
