// The thirteen achievements. Each has a short name, a counter in the settings store under the
// short name + "_achievment" (spelled so: the stored key) and three level thresholds in the
// achievement table (row of the short name).
#pragma once

enum AchievementEnum : int {
    kAchieveP001 = 0, // lobby
    kAchieveP002,     // hall and its three sub-games
    kAchieveP003,     // kitchen
    kAchieveP004,     // Pemmy's room and its two sub-games
    kAchieveP005,     // dining room
    kAchieveP006,     // dad's room and its two sub-games
    kAchieveP007,     // attic and fireworks
    kAchieveP008,     // snowball fight
    kAchieveP009,     // ski run
    kAchieveCollect,  // cards bought
    kAchieveClear01,  // finished games of the hall group
    kAchieveClear02,  // cards sent, shared or saved
    kAchieveClear03,  // achievements added once every room has been played
    kAchievementCount
};

// "p001" .. "p009", "collect", "clear01" .. "clear03"; "" for a value outside the enumeration.
const char* achievementShortName(AchievementEnum achievement);
