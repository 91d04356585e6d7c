/*
 * Keeps one hall visit's progress as plain flags and numbers. Each finish call sets its own done
 * flag together with cameBack, and that done flag is what later lets clearTick drop the matching
 * tick. Hook numbers count from 1 for callers and are shifted by one for the array, where a value
 * below 1 means nothing chosen yet.
 */
#include "game/scenes/lobby_hall/HallData.h"

#include "game/shell/ShellLog.h"

#include <string>

HallData* HallData::fromSceneArgument(void* arg, bool introPending) {
    // An existing record keeps its own introPending; the parameter counts only for a new one.
    if (arg) return static_cast<HallData*>(arg);
    auto* record = new HallData();
    record->introPending = introPending;
    return record;
}

void HallData::release(HallData*& record) {
    delete record;
    record = nullptr;
}

void HallData::finishFire() {
    fireDone = true;
    cameBack = true;
}

void HallData::finishMusicBox() {
    musicBoxDone = true;
    cameBack = true;
}

void HallData::finishTree(float puzzleSeconds) {
    hearts = heartsForPuzzleTime(puzzleSeconds);
    treeDone = true;
    cameBack = true;
}

int32_t HallData::heartsForPuzzleTime(float seconds) {
    // Both limits are inclusive: 15 s gives 3 hearts, 15.5 s and 30 s give 2, and anything longer
    // gives 1.
    if (seconds <= 15) return 3;
    if (seconds <= 30) return 2;
    return 1;
}

bool HallData::setDeco(int hook, int32_t imageNumber) {
    if (hook < 1 || hook > kHookCount) {
        shellLog("HallData::setDeco", "no hook " + std::to_string(hook));
        return false;
    }
    decoIndex[hook - 1] = imageNumber;
    return true;
}

int32_t HallData::getDeco(int hook) const {
    if (hook < 1 || hook > kHookCount) return 0;
    return decoIndex[hook - 1];
}

bool HallData::isDecorationComplete() const {
    if (potIndex < 1 || topIndex < 1) return false;
    for (int32_t deco : decoIndex) {
        if (deco < 1) return false;
    }
    return true;
}

bool HallData::clearTick(int32_t touchType) {
    bool* pending = nullptr;
    bool done = false;
    switch (touchType) {
    case kTouchFire:
        pending = &fireTickPending;
        done = fireDone;
        break;
    case kTouchMusicBox:
        pending = &musicBoxTickPending;
        done = musicBoxDone;
        break;
    case kTouchTree:
        pending = &treeTickPending;
        done = treeDone;
        break;
    default:
        return false;
    }
    // A repeated call answers false because the flag is already down, so a caller sees true once
    // per tick.
    if (!done || !*pending) return false;
    *pending = false;
    return true;
}

bool HallData::isTickPending(int32_t touchType) const {
    switch (touchType) {
    case kTouchFire:
        return fireTickPending;
    case kTouchMusicBox:
        return musicBoxTickPending;
    case kTouchTree:
        return treeTickPending;
    default:
        return false;
    }
}
