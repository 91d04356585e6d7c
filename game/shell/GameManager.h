// The child's progress: one process-wide object over the settings store.
//
// Persisted values (hearts, the pending reward hearts and the game they were earned in,
// achievement counters and level-up flags, the card-button flag, the thought-bubble counter) are
// read from the settings store, or written to it, at the moment of the call: nothing is cached and
// nothing waits for a flush (every set of the store is durable when it returns). The guest of the
// game being entered, the room guests and a few other values live in memory only. Engine thread only.
//
// Keys: "heartNum"; "tempHeartNum"; "lastPlayedGame"; "<short>_achievment";
// "isNewUnlock<short><level>"; "needLevelUp";
// "needShowLevelUpDialog"; "lastLevelUpKey"; "isShownCardIcon"; "Card%02dBuy"; "pemmyThoughtFlag";
// "<short>_level"; and, read by createGameModel, "lightUp", "lightUpNext", "lastFinishGameNo",
// "lastModelNo".
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"
#include "game/shell/AchievementEnum.h"
#include "game/shell/GameNumber.h"
#include "game/shell/ModelNames.h"
#include "game/shell/RoomType.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class GameManager : public eng::RefCounted {
  public:
    // Made on first use (which also reseeds the standard random generator with the time).
    static GameManager* getInstance();
    // Deletes the instance; the next getInstance builds a new one.
    static void destroy();

    ~GameManager() override;

    // In-memory values with getter and setter only.
    virtual bool getFirstIntoHall() { return m_firstIntoHall; }
    virtual void setFirstIntoHall(bool value) { m_firstIntoHall = value; }
    virtual bool getSecondIntoHall() { return m_secondIntoHall; }
    virtual void setSecondIntoHall(bool value) { m_secondIntoHall = value; }
    virtual eng::Vec2 getSavedHallPostion() { return m_savedHallPosition; }
    virtual void setSavedHallPostion(const eng::Vec2& position) { m_savedHallPosition = position; }
    // The guest (ModelNames) of the game being entered; -1 none.
    virtual int getCurrentModelNo() { return currentModelNo; }
    virtual void setCurrentModelNo(int model) { currentModelNo = model; }

    // First game of the room whose reward was confirmed last.
    void setLastPlayedGame(GameNumber game);
    GameNumber getLastPlayedGame() const;

    // ---- hearts ----
    // Sets the pending reward hearts (an assignment). They are stored, so hearts the child confirmed
    // right before the app was closed still fly in at the next visit of the house map.
    void addHeartNumTemp(int n);
    int getTempHeartNum() const;
    // Stores min(n, 99).
    void setHeartNum(int n);
    // The stored count, at most 999.
    int getHeartNum();
    // Stores min(getHeartNum() + d, 99).
    void addHeartNum(int d);

    // ---- thought bubble ----
    void setPemmyThoughtShow();
    void setPemmyThoughtHide() { pemmyThoughtShow = false; }
    bool isPemmyThoughtShow() const { return pemmyThoughtShow; }
    // "game/p032_cloth/<slot>/icon/<slot>NN.png", drawn once and kept until a draw chooses a bubble.
    std::string getPemmyThoughtFilename();

    // ---- achievements ----
    int getAchievement(AchievementEnum achievement);
    int getAchievement(const std::string& name);
    int getCurrentLevel(AchievementEnum achievement);
    int getCurrentLevel(const std::string& name);
    // Adds to the counter (no cap) and raises the level flags of the highest level crossed.
    void setAchievement(AchievementEnum achievement, int amount);
    // Routes a finished game to its achievements.
    void setAchievementByGameNo(GameNumber game, int amount);
    // When none of the nine room counters is 0: setAchievement(clear03, 1).
    void checkFinishAllGame();
    bool isLevelUp();
    // Stores b under "needLevelUp", then under "needShowLevelUpDialog".
    void setNeedLevelUp(bool b);
    void setNeedShowLevelUpDialog(bool b);
    bool isShowLevelUpDialog();
    void setLastLevelUpKey(AchievementEnum achievement);
    AchievementEnum getLastLevelUpKey();

    // ---- cards ----
    bool isShownCardIcon();
    void setShownCardIcon(bool shown);
    // A card was bought, or the hearts reach the price of card 1.
    bool canShowCardIcon();
    // Some card not bought yet is affordable now.
    bool canShowCardNew();

    // ---- room guests ----
    // Rebuilds gameModels for this visit of the house map (GameManagerGuests.cpp).
    void createGameModel();
    const std::map<int, std::vector<int>>& getGameModels() const { return gameModels; }

    // In-memory fields (declaration order as the progress model lists them).
    bool pemmyThoughtShow = false;
    std::string pemmyThoughtFilename;
    int64_t lastRandomDressTime = 0; // XKUtils::millisecond of the wardrobe's random outfit
    int64_t lastIdleVoiceTime = 0;   // last idle voice check passed by the heroine or the dad
    int currentModelNo = kModelNone;
    // RoomType -> the ModelNames standing in that room, in order.
    std::map<int, std::vector<int>> gameModels;

  private:
    GameManager();

    bool m_firstIntoHall = false;
    bool m_secondIntoHall = false;
    eng::Vec2 m_savedHallPosition;

    static GameManager* s_instance;
};
