// HallData: what the child has done in the hall during one visit from the house map.
//
// One heap record, shared by pointer between the hall and its three sub-games (handed over as the
// scene argument of Loading::gotoScene). Never persisted: each visit from the house map starts with
// a fresh record. The scenes keep only the pointer; the record is freed by the hall when it hands
// the visit back (see HallData::release).
#pragma once

#include <cstdint>

struct HallData {
    static constexpr int kHookCount = 8;

    // The thing last tapped to start a sub-game (the hall's touch types).
    enum TouchType : int32_t {
        kTouchNone = -1,
        kTouchFire = 1,
        kTouchMusicBox = 2,
        kTouchTree = 3,
    };

    int32_t hearts = 1;
    int32_t achievementAmount = 0;
    bool introPending = true;
    bool fireDone = false;
    bool musicBoxDone = false;
    bool treeDone = false;
    bool cameBack = false;
    int32_t lastTouchType = kTouchNone;
    int32_t potIndex = 0;
    int32_t decoIndex[kHookCount] = {0, 0, 0, 0, 0, 0, 0, 0};
    int32_t topIndex = 0;
    bool fireTickPending = true;
    bool musicBoxTickPending = true;
    bool treeTickPending = true;

    // The scene argument taken as the record, or a fresh record when there is none. The hall
    // passes introPending true; a sub-game entered without a record passes false, so the hall it
    // returns to shows its things at once.
    static HallData* fromSceneArgument(void* arg, bool introPending);
    // Frees a record and clears the holder's pointer; null is fine.
    static void release(HallData*& record);

    // Sub-game finishes: the done flag only ever goes to true, and the hall is told to play the
    // return animation.
    void finishFire();
    void finishMusicBox();
    // The tree game's hearts come from how long its lamp puzzle took.
    void finishTree(float puzzleSeconds);
    static int32_t heartsForPuzzleTime(float seconds);

    // The decoration on hook 1 to 8; false (nothing written) for any other hook.
    bool setDeco(int hook, int32_t imageNumber);
    // 0 for a hook outside 1 to 8.
    int32_t getDeco(int hook) const;
    // A pot, all eight decorations and a top have been chosen.
    bool isDecorationComplete() const;

    // The note's tick of a sub-game may be cleared only once its game is done; true when it was
    // pending and has now been cleared.
    bool clearTick(int32_t touchType);
    bool isTickPending(int32_t touchType) const;

    bool allDone() const { return fireDone && musicBoxDone && treeDone; }
};
