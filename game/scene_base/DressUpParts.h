// What the two dress-up characters (Pemmy, Vampire) do alike with their skeleton: putting part
// pictures on slots, taking them off, the change sparkle and the random-idle clock; and what they
// hold and answer alike (DressUpCharacter, their common base).
#pragma once

#include "framework/core/XKLayer.h"
#include "game/scene_base/OutfitCatalogue.h"
#include "game/shell/GameNumber.h"

#include <map>
#include <string>
#include <vector>

class ThoughtBubble;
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

// A dress-up character's layout, skeleton, outfit catalogue, stored outfit and thought bubble.
// The outfit is one stored item number per slot type under "<key prefix><type>" (0: nothing worn).
class DressUpCharacter : public XKLayer {
  public:
    // The stored item number of the type (0 when absent), and storing one (not flushed).
    int getItemSelect(const std::string& type) const;
    void setItemSelect(const std::string& type, int item);

    // The catalogue and its lookups (OutfitCatalogue).
    std::vector<std::string> getFilesListFromVector(const std::string& type) const;
    static std::string getSlotName(const std::string& fileName);
    // Slot name -> full path of every part of the piece of the type worn now.
    std::map<std::string, std::string> getSlotPathMultiple(const std::string& type) const;

    ThoughtBubble* getThoughtBubble() const { return m_thoughtBubble; }
    XKLayerJson* getJsonLayer() const { return jsonLayer; }
    XKSkeletonAnimation* getSkeleton() const { return skeleton; }
    GameNumber getGameNumber() const { return gameNumber; }
    bool isDressUpMode() const { return dressUpMode; }
    void setDressUpMode(bool on) { dressUpMode = on; }

    // ---- members, as scenes know them ----
    XKLayerJson* jsonLayer = nullptr; // a child of the character
    GameNumber gameNumber = kGameNone;
    OutfitCatalogue filePathMap;
    XKSkeletonAnimation* skeleton = nullptr; // in the layout, owned by it
    bool dressUpMode;

    // A character is a point, not a window-sized layer: its position is where its skeleton stands
    // and its scale and rotation pivot there, whatever the scale a scene gives it.
    bool init() override;

  protected:
    DressUpCharacter(OutfitCatalogue::Character who, const char* selectKeyPrefix, bool dressUp);
    // Stores nothing worn for every slot type (not flushed).
    void storeNothingWorn();
    // Dresses one slot type in what is stored; `where` names the log line of a worn item without parts.
    void applyStoredType(const std::string& type, const char* where);
    // A thought bubble (icon scale 0.6) at the layout's `placeName` showing the progress store's
    // thought picture, flipped and shown; `where` names its log lines.
    void showThoughtBubble(const char* placeName, const char* where);

  private:
    const char* m_selectKeyPrefix;
    ThoughtBubble* m_thoughtBubble = nullptr; // a child once made
};
