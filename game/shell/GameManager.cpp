// Contents: instance; hearts; thought bubble; achievements; cards. Room guests: GameManagerGuests.cpp.
#include "game/shell/GameManager.h"

#include "engine/io/SettingsStore.h"
#include "framework/services/XKUtils.h"
#include "game/shell/ShellLog.h"
#include "game/shell/tables/P032CardTemplate.h"
#include "game/shell/tables/P033AchieveTemplate.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {
// Writes stop at 99 while reads tolerate up to 999, so a larger count already in the store is
// still reported, until the next set or add brings it down to 99.
const int kHeartStoreCap = 99;
const int kHeartReadCap = 999;
const int kCardCount = 8;

eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }

// Indexed by the enum value, so the order must follow AchievementEnum. A name is also part of the
// stored keys and the row key in the achievement table: renaming one makes its saved counter read
// 0.
const char* const kShortNames[kAchievementCount] = {
    "p001", "p002", "p003", "p004", "p005", "p006", "p007", "p008", "p009", "collect", "clear01", "clear02", "clear03",
};

// The spelling belongs to the saved data; a changed suffix would no longer find existing counters.
std::string counterKey(const std::string& shortName) { return shortName + "_achievment"; }

// The number is padded to two digits: card 3 gives "Card03Buy". The price table is keyed without
// padding, by "3".
std::string cardBoughtKey(int card) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "Card%02dBuy", card);
    return buf;
}

// Sums of stored counters stay inside int (a counter never wraps around).
int clampedSum(int64_t a, int64_t b) { return static_cast<int>(std::clamp<int64_t>(a + b, INT_MIN, INT_MAX)); }

// The heart price of card n, or -1 when the card table has no such card.
int cardPrice(int card) {
    const P032CardTemplate* row = ConfigDataTemplate<P032CardTemplate>::getRow(std::to_string(card));
    // -1 keeps a missing row apart from a price of 0, so callers must test price >= 0 before
    // comparing it with the hearts.
    return row ? row->price : -1;
}
} // namespace

// Answers an empty string, not null, for a value out of range; setAchievement relies on that to
// refuse it.
const char* achievementShortName(AchievementEnum achievement) {
    return (achievement >= 0 && achievement < kAchievementCount) ? kShortNames[achievement] : "";
}

// ---- instance ---------------------------------------------------------------------------------
GameManager* GameManager::s_instance = nullptr;

GameManager* GameManager::getInstance() {
    if (!s_instance) s_instance = new GameManager();
    return s_instance;
}

void GameManager::destroy() {
    if (!s_instance) return;
    GameManager* instance = s_instance;
    // Cleared before the release, so a getInstance() during the teardown cannot hand out the dying
    // object.
    s_instance = nullptr;
    instance->release();
}

GameManager::GameManager() { XKUtils::randomize(); }

GameManager::~GameManager() {
    // Covers a deletion that did not come through destroy(); the comparison keeps a newer instance
    // registered.
    if (s_instance == this) s_instance = nullptr;
}

// ---- hearts -----------------------------------------------------------------------------------
void GameManager::addHeartNumTemp(int n) { store()->setInt("tempHeartNum", n); }

int GameManager::getTempHeartNum() const { return store()->getInt("tempHeartNum", 0); }

void GameManager::setLastPlayedGame(GameNumber game) { store()->setInt("lastPlayedGame", game); }

GameNumber GameManager::getLastPlayedGame() const {
    return static_cast<GameNumber>(store()->getInt("lastPlayedGame", kGameNone));
}

void GameManager::setHeartNum(int n) { store()->setInt("heartNum", std::min(n, kHeartStoreCap)); }

int GameManager::getHeartNum() { return std::min(store()->getInt("heartNum", 0), kHeartReadCap); }

// d may be negative. With 97 stored, adding 5 gives 102 and stores 99.
void GameManager::addHeartNum(int d) {
    store()->setInt("heartNum", std::min(clampedSum(getHeartNum(), d), kHeartStoreCap));
}

// ---- thought bubble ---------------------------------------------------------------------------
// The first three draws after a chosen bubble choose none; then about 1/2, 2/3, 3/4, ...
void GameManager::setPemmyThoughtShow() {
    pemmyThoughtShow = false;
    // The number of draws since a bubble was last chosen, kept across restarts.
    const int a = store()->getInt("pemmyThoughtFlag", 0);
    int next = a + 1;
    if (a > 2) {
        const int r = XKUtils::randomInt(10000);
        // a is at least 3 here, so the divisor is never 0. a = 3 compares with 1/2, a = 4 with
        // 2/3: the longer the wait, the likelier the bubble.
        if (static_cast<float>(r) / 10000.0f <= static_cast<float>(a - 2) / static_cast<float>(a - 1)) {
            pemmyThoughtShow = true;
            // An empty name makes getPemmyThoughtFilename draw a new picture for this bubble.
            pemmyThoughtFilename.clear();
            next = 0;
        }
    }
    store()->setInt("pemmyThoughtFlag", next);
}

std::string GameManager::getPemmyThoughtFilename() {
    if (pemmyThoughtFilename.empty()) {
        static const char* const kSlots[] = {"cloth", "hat", "head", "item"};
        const char* slot = kSlots[XKUtils::randomInt(4)];
        // Numbers run from 1 to 9; slot "hat" with 4 gives "game/p032_cloth/hat/icon/hat04.png".
        const int number = XKUtils::randomInt(9) + 1;
        char buf[96];
        std::snprintf(buf, sizeof buf, "game/p032_cloth/%s/icon/%s%02d.png", slot, slot, number);
        pemmyThoughtFilename = buf;
    }
    return pemmyThoughtFilename;
}

// ---- achievements -----------------------------------------------------------------------------
int GameManager::getAchievement(AchievementEnum achievement) {
    return getAchievement(std::string(achievementShortName(achievement)));
}

int GameManager::getAchievement(const std::string& name) { return store()->getInt(counterKey(name), 0); }

int GameManager::getCurrentLevel(AchievementEnum achievement) {
    return getCurrentLevel(std::string(achievementShortName(achievement)));
}

// A stored value of its own, not worked out from the counter.
int GameManager::getCurrentLevel(const std::string& name) { return store()->getInt(name + "_level", 0); }

// The counter is saved first, then compared with the table's thresholds. Without a table row it
// still counts, but no level flag is raised.
void GameManager::setAchievement(AchievementEnum achievement, int amount) {
    const char* shortName = achievementShortName(achievement);
    if (!*shortName) {
        shellLog("GameManager::setAchievement", "no achievement " + std::to_string(achievement));
        return;
    }
    const int oldCount = getAchievement(achievement);
    const int newCount = clampedSum(oldCount, amount);
    store()->setInt(counterKey(shortName), newCount);

    if (const P033AchieveTemplate* row = ConfigDataTemplate<P033AchieveTemplate>::getRow(shortName)) {
        const int thresholds[3] = {row->level1, row->level2, row->level3};
        int highest = 0;
        for (int level = 1; level <= 3; ++level) {
            const int t = thresholds[level - 1];
            // True only for a threshold passed by this very call. With thresholds 5, 10 and 20,
            // going from 4 to 11 passes two, and only level 2 is flagged.
            if (oldCount < t && newCount >= t) highest = level;
        }
        if (highest > 0) {
            setNeedLevelUp(true);
            setLastLevelUpKey(achievement);
            store()->setBool("isNewUnlock" + std::string(shortName) + std::to_string(highest), true);
        }
    }
    // checkFinishAllGame itself calls setAchievement for clear03; without this test the two would
    // call each other endlessly once all nine rooms have been played.
    if (achievement != kAchieveClear03) checkFinishAllGame();
}

void GameManager::setAchievementByGameNo(GameNumber game, int amount) {
    switch (game) {
    case kP001Lobby:
        setAchievement(kAchieveP001, amount);
        break;
    case kP002Hall:
    case kP002Fire:
    case kP002Tree:
    case kP002Music:
        // Counts 1 whatever the amount. It comes before the room's own counter, so if both cross a
        // level, p002 remains as the last level-up key.
        setAchievement(kAchieveClear01, 1);
        setAchievement(kAchieveP002, amount);
        break;
    case kP003Kitchen:
        setAchievement(kAchieveP003, amount);
        break;
    case kP004Pemmyroom:
    case kP004Sock:
    case kP004Cloth:
        setAchievement(kAchieveP004, amount);
        break;
    case kP005Dining:
        setAchievement(kAchieveP005, amount);
        break;
    case kP006Dadroom:
    case kP006Change:
    case kP006Packaging:
        setAchievement(kAchieveP006, amount);
        break;
    case kP007Attic:
    case kP007Firework:
        setAchievement(kAchieveP007, amount);
        break;
    case kP008Snowfight:
        setAchievement(kAchieveP008, amount);
        break;
    case kP009Ski:
        setAchievement(kAchieveP009, amount);
        break;
    // Scenes outside the nine rooms, such as the card screens, earn nothing.
    default:
        break;
    }
}

void GameManager::checkFinishAllGame() {
    // Stepping through the enum needs P001 to P009 to have consecutive values.
    for (int a = kAchieveP001; a <= kAchieveP009; ++a)
        if (getAchievement(static_cast<AchievementEnum>(a)) == 0) return;
    setAchievement(kAchieveClear03, 1);
}

bool GameManager::isLevelUp() { return store()->getBool("needLevelUp", false); }

// Two flags, so that setNeedShowLevelUpDialog can clear the dialog request while the level-up
// itself stays pending.
void GameManager::setNeedLevelUp(bool b) {
    store()->setBool("needLevelUp", b);
    store()->setBool("needShowLevelUpDialog", b);
}

void GameManager::setNeedShowLevelUpDialog(bool b) { store()->setBool("needShowLevelUpDialog", b); }

bool GameManager::isShowLevelUpDialog() { return store()->getBool("needShowLevelUpDialog", false); }

void GameManager::setLastLevelUpKey(AchievementEnum achievement) { store()->setInt("lastLevelUpKey", achievement); }

AchievementEnum GameManager::getLastLevelUpKey() {
    // The default 0 is also the value of a real achievement ("p001"), so the key means something
    // only after a level-up has been stored.
    return static_cast<AchievementEnum>(store()->getInt("lastLevelUpKey", 0));
}

// ---- cards ------------------------------------------------------------------------------------
bool GameManager::isShownCardIcon() { return store()->getBool("isShownCardIcon", false); }

void GameManager::setShownCardIcon(bool shown) { store()->setBool("isShownCardIcon", shown); }

// One bought card is enough, whatever the hearts; otherwise only the price of card 1 counts.
bool GameManager::canShowCardIcon() {
    for (int card = 1; card <= kCardCount; ++card)
        if (store()->getBool(cardBoughtKey(card), false)) return true;
    const int price = cardPrice(1);
    return price >= 0 && getHeartNum() >= price;
}

bool GameManager::canShowCardNew() {
    for (int card = 1; card <= kCardCount; ++card) {
        // Bought cards are skipped, unlike in canShowCardIcon, where one settles the answer.
        if (store()->getBool(cardBoughtKey(card), false)) continue;
        const int price = cardPrice(card);
        // Every unbought card is tried, so prices need not rise with the number: with 20 hearts, a
        // card 3 at 30 does not hide a card 4 at 15.
        if (price >= 0 && getHeartNum() >= price) return true;
    }
    return false;
}
