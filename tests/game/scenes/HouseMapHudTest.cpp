// The story button's rule: hidden in English on every store and channel, and on the stores and
// channels that do not carry the story link.
#include "game/scenes/map_cards_title/HouseMapHud.h"

#include <gtest/gtest.h>

TEST(HouseMapHudTest, ReadButtonFollowsLanguageStoreAndChannel) {
    struct Case {
        int language;
        const char* store;
        const char* channel;
        bool shown;
    };
    const Case cases[] = {
        {1, "GooglePlay", "OFFICIAL", true},
        {0, "GooglePlay", "OFFICIAL", false},
        {0, "", "", false},
        {2, "360", "OFFICIAL", false},
        {2, "China_Telecom", "", false},
        {2, "XIAOMI", "", false},
        {2, "OPPO_APP", "", false},
        {2, "OPPO", "", true}, // OPPO is a channel name, not a store
        {2, "", "AUDIT", false},
        {2, "", "OPPO", false},
        {2, "", "VIVO", false},
        {2, "", "HUAWEI_GAME", false},
        {2, "", "xiaomi", true}, // names are matched exactly
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HouseMapHud::isReadButtonShown(c.language, c.store, c.channel), c.shown)
            << c.language << " " << c.store << " " << c.channel;
    }
}
