// What the two dress-up characters (Pemmy, Vampire) do alike with their skeleton: putting part
// pictures on slots, taking them off, the change sparkle and the random-idle clock.
#pragma once

#include <map>
#include <string>
#include <vector>

class XKLayerJson;
class XKSkeletonAnimation;

namespace dressup {

// The four slot types, in the order every character handles them.
extern const char* const kSlotTypes[4];

// Each part picture goes on its slot when the skeleton has the slot and the slot has a setup
// picture in the skeleton data; other slots are skipped and slots not named are left alone.
void applyParts(XKSkeletonAnimation* skeleton, const std::map<std::string, std::string>& slotToPath);

// Empties the slot of every file name of the list (folders stripped first).
void clearParts(XKSkeletonAnimation* skeleton, const std::vector<std::string>& fileNames);

// The change sparkle "particles/change01.plist" in the layout at z-order 1000, half the skeleton's
// box height minus 40 points above the skeleton, removed when finished. One per 500 ms for both
// characters (debounce key "playChangeParticle"); false when the debounce refused (nothing done).
// A particle file that cannot be read gives a log line and no sparkle, but still answers true.
bool playChangeSparkle(XKLayerJson* layout, XKSkeletonAnimation* skeleton, float scale);

// True when the animation playing on track 0 begins with the prefix.
bool isPlaying(XKSkeletonAnimation* skeleton, const char* prefix);

// The idle check's two ages (now minus the progress store's last random dressing and last idle
// voice), in milliseconds.
struct IdleAges {
    double sinceRandomDress;
    double sinceIdleVoice;
    long long now;
};
IdleAges idleAges();
// Marks the idle voice as given now (shared by both characters).
void markIdleVoice(long long now);

} // namespace dressup
