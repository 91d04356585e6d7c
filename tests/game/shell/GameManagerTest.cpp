// The progress store: every key goes through the settings store at once, hearts are capped,
// achievements raise their level flags, card marks follow the prices.
#include "ShellFixture.h"

#include <cstdlib>
#include <regex>
#include <set>

namespace {
// The number is padded to two digits, so 1 gives "Card01Buy" and 5 gives "Card05Buy". These are
// the purchase flags the card checks read, so the spelling has to match theirs exactly.
std::string cardKey(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "Card%02dBuy", n);
    return buf;
}
} // namespace

class Progress : public ShellFixture {
  protected:
    GameManager* gm() { return GameManager::getInstance(); }
};

TEST_F(Progress, EveryKeyIsReadAndWrittenThroughTheSettingsStoreAtOnce) {
    // Written by the progress store, there in the store file at once (a reopen reads the file).
    gm()->setHeartNum(42);
    // The amount is added to the stored count, so 3 is read back only because the store starts
    // empty. The level-up setters come after this call because an achievement that reaches a
    // threshold writes those same keys itself.
    gm()->setAchievement(kAchieveP005, 3);
    gm()->setNeedShowLevelUpDialog(true);
    gm()->setLastLevelUpKey(kAchieveCollect);
    gm()->setShownCardIcon(true);
    // Each call advances a stored counter, so a single call leaves pemmyThoughtFlag at 1.
    gm()->setPemmyThoughtShow();
    reopenStore();
    // The fallback in each of these reads differs from the expected value, so a key that never
    // reached the file fails the check instead of passing by its default.
    EXPECT_EQ(store()->getInt("heartNum", -1), 42);
    EXPECT_EQ(store()->getInt("p005_achievment", -1), 3);
    EXPECT_TRUE(store()->getBool("needShowLevelUpDialog", false));
    EXPECT_EQ(store()->getInt("lastLevelUpKey", -1), kAchieveCollect);
    EXPECT_TRUE(store()->getBool("isShownCardIcon", false));
    EXPECT_EQ(store()->getInt("pemmyThoughtFlag", -1), 1);
    gm()->setNeedLevelUp(true);
    reopenStore();
    EXPECT_TRUE(store()->getBool("needLevelUp", false));
    // Clearing this flag also clears the dialog flag that was set to true above. Both are read
    // back with a fallback of true, so false must really have been written.
    gm()->setNeedLevelUp(false);
    reopenStore();
    EXPECT_FALSE(store()->getBool("needLevelUp", true));
    EXPECT_FALSE(store()->getBool("needShowLevelUpDialog", true));

    // Written to the store behind its back, read by the progress store at once (no copy kept).
    const char* const shortNames[] = {"p001", "p002", "p003",    "p004",    "p005",    "p006",   "p007",
                                      "p008", "p009", "collect", "clear01", "clear02", "clear03"};
    // The array follows the order of AchievementEnum, so a new enum value needs its short name at
    // the same index. Otherwise the loop pairs names wrongly or runs past the end.
    for (int a = 0; a < kAchievementCount; ++a) {
        EXPECT_STREQ(achievementShortName(static_cast<AchievementEnum>(a)), shortNames[a]);
        // The count differs for each achievement, so reading a neighbour's key would show. Writing
        // straight to the store also bypasses the threshold check in setAchievement.
        store()->setInt(std::string(shortNames[a]) + "_achievment", 100 + a);
        store()->setInt(std::string(shortNames[a]) + "_level", 2);
        EXPECT_EQ(gm()->getAchievement(static_cast<AchievementEnum>(a)), 100 + a);
        EXPECT_EQ(gm()->getAchievement(std::string(shortNames[a])), 100 + a);
        // The level comes from its own "_level" key and is not worked out from the count: p003
        // holds 102 here, far past its last threshold of 22, and still answers 2.
        EXPECT_EQ(gm()->getCurrentLevel(static_cast<AchievementEnum>(a)), 2);
        EXPECT_EQ(gm()->getCurrentLevel(std::string(shortNames[a])), 2);
    }
    store()->setInt("heartNum", 7);
    EXPECT_EQ(gm()->getHeartNum(), 7);
    store()->setBool("needLevelUp", true);
    EXPECT_TRUE(gm()->isLevelUp());
    store()->setBool("needShowLevelUpDialog", false);
    EXPECT_FALSE(gm()->isShowLevelUpDialog());
    store()->setInt("lastLevelUpKey", kAchieveClear02);
    EXPECT_EQ(gm()->getLastLevelUpKey(), kAchieveClear02);
    store()->setBool("isShownCardIcon", false);
    EXPECT_FALSE(gm()->isShownCardIcon());
    // With no hearts left nothing can be afforded, so the owned card alone must make the icon
    // appear.
    store()->setBool(cardKey(5), true);
    store()->setInt("heartNum", 0);
    EXPECT_TRUE(gm()->canShowCardIcon());
}

TEST_F(Progress, DefaultsOfAnEmptyStore) {
    EXPECT_EQ(gm()->getHeartNum(), 0);
    EXPECT_EQ(gm()->getAchievement(kAchieveClear03), 0);
    EXPECT_FALSE(gm()->isLevelUp());
    EXPECT_FALSE(gm()->isShowLevelUpDialog());
    // An empty store answers the first achievement, not a "none" value, so this key means
    // something only while isLevelUp is true.
    EXPECT_EQ(gm()->getLastLevelUpKey(), kAchieveP001);
    EXPECT_FALSE(gm()->isShownCardIcon());
    EXPECT_FALSE(gm()->canShowCardIcon());
    EXPECT_FALSE(gm()->canShowCardNew());
    EXPECT_EQ(gm()->getCurrentModelNo(), kModelNone);
    EXPECT_EQ(gm()->getLastPlayedGame(), kGameNone);
    EXPECT_EQ(gm()->getTempHeartNum(), 0);
}

TEST_F(Progress, HeartsAreNeverStoredAbove99) {
    struct Case {
        int stored; // -1000: nothing stored
        bool add;   // addHeartNum(n) instead of setHeartNum(n)
        int n;
        int expectStored;
    };
    // Only the upper end is limited: 97 + 5 = 102 is stored as 99, while 5 - 8 is stored as -3. A
    // stored 1500 comes down to 99 with the next add.
    const Case cases[] = {
        {-1000, false, 150, 99}, {-1000, false, 99, 99}, {-1000, false, -3, -3},    {97, true, 5, 99},
        {10, true, 3, 13},       {1500, true, 5, 99},    {0, true, 2147483647, 99}, {5, true, -8, -3},
    };
    for (const Case& c : cases) {
        // Each row starts without the key, so no result carries over from the row before.
        store()->deleteKey("heartNum");
        if (c.stored != -1000) store()->setInt("heartNum", c.stored);
        if (c.add)
            gm()->addHeartNum(c.n);
        else
            gm()->setHeartNum(c.n);
        EXPECT_EQ(store()->getInt("heartNum", -1000), c.expectStored) << c.stored << (c.add ? " + " : " set ") << c.n;
    }
    store()->setInt("heartNum", 1500); // never written by the game, read capped at 999
    EXPECT_EQ(gm()->getHeartNum(), 999);

    gm()->addHeartNumTemp(3);
    gm()->addHeartNumTemp(2);
    // The second call replaces the first amount, so the answer is 2 and not 5.
    EXPECT_EQ(gm()->getTempHeartNum(), 2);
}

// Hearts confirmed in the reward popup wait for the house map to count them; an app closed in
// between (a new process) still finds them pending, with the game they were earned in.
TEST_F(Progress, PendingHeartsAndTheirGameOutliveTheProcess) {
    gm()->addHeartNumTemp(3);
    gm()->setLastPlayedGame(kP005Dining);
    GameManager::destroy();
    reopenStore();
    EXPECT_EQ(gm()->getTempHeartNum(), 3);
    EXPECT_EQ(gm()->getLastPlayedGame(), kP005Dining);
    // The house map counts them and clears the pending ones.
    gm()->addHeartNum(gm()->getTempHeartNum());
    gm()->addHeartNumTemp(0);
    GameManager::destroy();
    reopenStore();
    EXPECT_EQ(gm()->getTempHeartNum(), 0);
    EXPECT_EQ(gm()->getHeartNum(), 3);
}

TEST_F(Progress, CrossingALevelThresholdSetsTheLevelUpFlags) {
    // p003 thresholds 4, 10, 22.
    gm()->setAchievement(kAchieveP003, 3);
    EXPECT_FALSE(gm()->isLevelUp());
    EXPECT_FALSE(store()->hasKey("isNewUnlockp0031"));

    gm()->setAchievement(kAchieveP003, 1); // 3 -> 4 reaches level 1
    EXPECT_TRUE(store()->getBool("isNewUnlockp0031", false));
    EXPECT_TRUE(gm()->isLevelUp());
    EXPECT_TRUE(gm()->isShowLevelUpDialog());
    EXPECT_EQ(gm()->getLastLevelUpKey(), kAchieveP003);

    // The desk clears the flags; 4 -> 30 crosses levels 2 and 3: only the highest is marked.
    gm()->setNeedLevelUp(false);
    store()->setBool("isNewUnlockp0031", false);
    gm()->setAchievement(kAchieveP003, 26);
    EXPECT_EQ(gm()->getAchievement(kAchieveP003), 30);
    EXPECT_FALSE(store()->getBool("isNewUnlockp0032", false));
    EXPECT_TRUE(store()->getBool("isNewUnlockp0033", false));
    EXPECT_FALSE(store()->getBool("isNewUnlockp0031", false));
    EXPECT_TRUE(gm()->isLevelUp());

    // Already past level 1, reaching level 2 marks level 2 (p006: 3, 10, 20).
    store()->setInt("p006_achievment", 5);
    gm()->setAchievement(kAchieveP006, 5);
    EXPECT_TRUE(store()->getBool("isNewUnlockp0062", false));
    EXPECT_FALSE(store()->hasKey("isNewUnlockp0061"));

    // Equal thresholds: 0 -> 1 marks level 3 only.
    gm()->setAchievement(kAchieveClear02, 1);
    EXPECT_TRUE(store()->getBool("isNewUnlockclear023", false));
    EXPECT_FALSE(store()->hasKey("isNewUnlockclear021"));
    EXPECT_EQ(gm()->getLastLevelUpKey(), kAchieveClear02);

    // A step that starts on a threshold has crossed it already: p003 from 4 to 5 raises nothing.
    gm()->setNeedLevelUp(false);
    store()->setInt("p003_achievment", 4);
    store()->deleteKey("isNewUnlockp0031");
    gm()->setAchievement(kAchieveP003, 1);
    EXPECT_FALSE(gm()->isLevelUp());
    EXPECT_FALSE(store()->hasKey("isNewUnlockp0031"));
    EXPECT_EQ(gm()->getLastLevelUpKey(), kAchieveClear02);
}

// Every game number, each from counters at 0: its room's achievement gets the amount, the hall
// group's games also one "clear01", nothing else moves; numbers of no room game count nowhere.
TEST_F(Progress, EveryGameNumberRoutesToItsAchievement) {
    struct Route {
        GameNumber game;
        int achievement; // -1: none
    };
    const Route routes[] = {
        {kP001Lobby, kAchieveP001},
        {kP002Hall, kAchieveP002},
        {kP002Fire, kAchieveP002},
        {kP002Tree, kAchieveP002},
        {kP002Music, kAchieveP002},
        {kP003Kitchen, kAchieveP003},
        {kP004Pemmyroom, kAchieveP004},
        {kP004Sock, kAchieveP004},
        {kP004Cloth, kAchieveP004},
        {kP005Dining, kAchieveP005},
        {kP006Dadroom, kAchieveP006},
        {kP006Change, kAchieveP006},
        {kP006Packaging, kAchieveP006},
        {kP007Attic, kAchieveP007},
        {kP007Firework, kAchieveP007},
        {kP008Snowfight, kAchieveP008},
        {kP009Ski, kAchieveP009},
        {kP031Main, -1},
        {kP032Card, -1},
        {kP032Send, -1},
        {kP033Achieve, -1},
        {kP041Home, -1},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(static_cast<int>(r.game));
        for (int a = 0; a < kAchievementCount; ++a)
            store()->deleteKey(std::string(achievementShortName(static_cast<AchievementEnum>(a))) + "_achievment");
        gm()->setAchievementByGameNo(r.game, 2);
        const bool hallGroup = r.game >= kP002Hall && r.game <= kP002Music;
        for (int a = 0; a < kAchievementCount; ++a) {
            const int expected = a == r.achievement ? 2 : (a == kAchieveClear01 && hallGroup) ? 1 : 0;
            EXPECT_EQ(gm()->getAchievement(static_cast<AchievementEnum>(a)), expected)
                << achievementShortName(static_cast<AchievementEnum>(a));
        }
    }
}

TEST_F(Progress, FinishedGamesRouteToTheirAchievements) {
    gm()->setAchievementByGameNo(kP002Tree, 4);
    EXPECT_EQ(gm()->getAchievement(kAchieveClear01), 1);
    EXPECT_EQ(gm()->getAchievement(kAchieveP002), 4);
    const std::pair<GameNumber, AchievementEnum> routes[] = {
        {kP001Lobby, kAchieveP001},     {kP003Kitchen, kAchieveP003},   {kP004Cloth, kAchieveP004},
        {kP005Dining, kAchieveP005},    {kP006Packaging, kAchieveP006}, {kP007Firework, kAchieveP007},
        {kP008Snowfight, kAchieveP008}, {kP009Ski, kAchieveP009},
    };
    for (auto& [game, achievement] : routes) {
        // The count is compared with its value before the call, so a route is judged by its own
        // step of 2.
        const int before = gm()->getAchievement(achievement);
        gm()->setAchievementByGameNo(game, 2);
        EXPECT_EQ(gm()->getAchievement(achievement), before + 2) << game;
    }
    EXPECT_EQ(gm()->getAchievement(kAchieveClear01), 1); // only the hall group counts there

    // Every room counter is now above 0: each further achievement adds 1 to clear03 ...
    EXPECT_EQ(gm()->getAchievement(kAchieveClear03), 1); // from the last route above
    gm()->setAchievement(kAchieveCollect, 1);
    EXPECT_EQ(gm()->getAchievement(kAchieveClear03), 2);
    EXPECT_TRUE(store()->getBool("isNewUnlockclear033", false));
    // ... and a clear03 step does not count itself again.
    gm()->setAchievement(kAchieveClear03, 1);
    EXPECT_EQ(gm()->getAchievement(kAchieveClear03), 3);

    const int total = gm()->getAchievement(kAchieveP001);
    gm()->setAchievementByGameNo(kP031Main, 5);
    gm()->setAchievementByGameNo(static_cast<GameNumber>(99), 5);
    EXPECT_EQ(gm()->getAchievement(kAchieveP001), total);
    // With all rooms above 0, any achievement step would also raise clear03, so an unchanged 3
    // shows that neither call was routed anywhere.
    EXPECT_EQ(gm()->getAchievement(kAchieveClear03), 3);
}

TEST_F(Progress, CardMarksFollowPricesAndPurchases) {
    store()->setInt("heartNum", 4);
    EXPECT_FALSE(gm()->canShowCardIcon());
    EXPECT_FALSE(gm()->canShowCardNew());
    store()->setInt("heartNum", 5);
    EXPECT_TRUE(gm()->canShowCardIcon());
    EXPECT_TRUE(gm()->canShowCardNew());

    // Card 1 bought: 5 hearts afford nothing new; 10 afford card 2.
    store()->setBool(cardKey(1), true);
    EXPECT_FALSE(gm()->canShowCardNew());
    store()->setInt("heartNum", 10);
    EXPECT_TRUE(gm()->canShowCardNew());

    // Only the last card left: new once the hearts reach its price, 40.
    for (int n = 1; n <= 7; ++n)
        store()->setBool(cardKey(n), true);
    store()->setInt("heartNum", 39);
    EXPECT_FALSE(gm()->canShowCardNew());
    store()->setInt("heartNum", 40);
    EXPECT_TRUE(gm()->canShowCardNew());

    for (int n = 1; n <= 8; ++n)
        store()->setBool(cardKey(n), true);
    store()->setInt("heartNum", 99);
    EXPECT_FALSE(gm()->canShowCardNew());
    store()->setInt("heartNum", 0);
    EXPECT_TRUE(gm()->canShowCardIcon());
}

TEST_F(Progress, ThoughtBubbleDrawsAndPicture) {
    // The first three draws never show the bubble, so these checks hold whatever the random
    // numbers are.
    for (int i = 0; i < 3; ++i) {
        gm()->setPemmyThoughtShow();
        EXPECT_FALSE(gm()->isPemmyThoughtShow());
    }
    EXPECT_EQ(store()->getInt("pemmyThoughtFlag", -1), 3);

    const std::string picture = gm()->getPemmyThoughtFilename();
    // The picture is kept after the first request, so asking again must not draw another.
    EXPECT_EQ(gm()->getPemmyThoughtFilename(), picture);
    // The back reference makes the file name repeat its folder, as in
    // game/p032_cloth/hat/icon/hat07.png.
    EXPECT_TRUE(std::regex_match(picture, std::regex(R"(game/p032_cloth/(cloth|hat|head|item)/icon/\1\d\d\.png)")))
        << picture;

    // From the fourth draw on a bubble comes with rising odds; once chosen, the counter restarts
    // and the picture is drawn again.
    int draws = 0;
    // The limit ends the loop if no bubble ever comes, and the assertion after it then fails
    // instead of the test hanging.
    while (!gm()->isPemmyThoughtShow() && draws < 1000) {
        gm()->setPemmyThoughtShow();
        ++draws;
    }
    ASSERT_TRUE(gm()->isPemmyThoughtShow());
    EXPECT_EQ(store()->getInt("pemmyThoughtFlag", -1), 0);
    // The field is read directly because the getter would draw a new picture and fill it.
    EXPECT_TRUE(gm()->pemmyThoughtFilename.empty());
    gm()->setPemmyThoughtHide();
    EXPECT_FALSE(gm()->isPemmyThoughtShow());
}

// A draw at counter a chooses a bubble with the odds (a - 2) / (a - 1): 1/2 at 3, 2/3 at 4, 7/8 at 9.
TEST_F(Progress, ThoughtBubbleOddsRiseWithTheCounter) {
    struct Case {
        int counter;
        double odds;
    };
    gm(); // its first use reseeds: seed after it
    std::srand(11);
    for (const Case& c : {Case{3, 1.0 / 2}, Case{4, 2.0 / 3}, Case{9, 7.0 / 8}}) {
        const int draws = 600;
        int chosen = 0;
        for (int i = 0; i < draws; ++i) {
            store()->setInt("pemmyThoughtFlag", c.counter);
            gm()->setPemmyThoughtShow();
            chosen += gm()->isPemmyThoughtShow();
            ASSERT_EQ(store()->getInt("pemmyThoughtFlag", -1), gm()->isPemmyThoughtShow() ? 0 : c.counter + 1);
        }
        EXPECT_NEAR(static_cast<double>(chosen) / draws, c.odds, 0.06) << "counter " << c.counter;
    }
}

TEST_F(Progress, ThoughtBubblePicturesCoverEverySlotAndNumber) {
    const std::regex path(R"(game/p032_cloth/(cloth|hat|head|item)/icon/\1(\d\d)\.png)");
    std::set<std::string> slots;
    std::set<int> numbers;
    for (int i = 0; i < 300; ++i) {
        gm()->pemmyThoughtFilename.clear(); // as a chosen bubble does
        const std::string picture = gm()->getPemmyThoughtFilename();
        std::smatch m;
        ASSERT_TRUE(std::regex_match(picture, m, path)) << picture;
        slots.insert(m[1].str());
        numbers.insert(std::stoi(m[2].str()));
    }
    EXPECT_EQ(slots, (std::set<std::string>{"cloth", "hat", "head", "item"}));
    EXPECT_EQ(numbers, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}
