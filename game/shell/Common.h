// Common: the game-wide statics. No instances; engine thread only.
//
//   1. sound: the keyed sound controller over the sound table, and the preload of the interface
//      sounds ("Common:" rows) that the start-up and every scene change run
//   2. ads: the banner (kind '5', ad unit "Google:GOOGLE_ADS_ID") and full-screen ads, each a
//      framework bridge call with its arguments fixed (CommonAds.cpp)
//   3. scene names: GameNumber <-> scene name (CommonGameNames.cpp)
#pragma once

#include "engine/base/Math.h"
#include "framework/services/XKUtils.h"
#include "game/shell/GameNumber.h"
#include "game/shell/ZPAudioControllerT.h"
#include "game/shell/tables/SoundTemplate.h"

#include <map>
#include <string>

class Common {
  public:
    Common() = delete;

    // ---- 1. sound -------------------------------------------------------------------------------
    // Built empty during static initialisation; lives for the whole process.
    static ZPAudioControllerT<SoundTemplate> sound;
    // Registers and preloads the files of every "Common:" row of the sound table.
    static void loadCommonEffect();

    // ---- 2. ads ---------------------------------------------------------------------------------
    // The banner's size in design units (asked even when ads are off).
    static eng::Size getAdsSize();
    // The banner at the top (y code -1) or the bottom (y code -2) of the screen.
    static void showAds();
    static void showAdsBottom();
    // A full-screen ad at the placement on every call (count 1).
    static void showChartBoost(XKUtils::XKChartboostLocation location, bool flag1, bool flag2);
    // A full-screen ad at placement 1 for the title screen's play button, except on the very first
    // play; taps are debounced by "playClick" (3000 ms).
    static void showChartBoostOnPlayButton(bool flag);

    // ---- 3. scene names -------------------------------------------------------------------------
    static std::map<GameNumber, std::string> s_gameNamesMap;
    static std::string getGameName(int number);
    static GameNumber getGameNumber(const std::string& text);
};
