// Pemmy: the heroine as a self-contained node.
//
// A skeleton ("pemmy", skin "front") from the layout "game/json/pemmy.json" ("PemmySmall.json" and
// the small part images when made for the house map, GameNumber 18), dressed in the outfit the
// settings store remembers, kept alive by random idles ("aniIdle01".."03"), and reacting with a
// sparkle, a happy animation ("aniHappy01"/"02") and, in dress-up mode, voice lines when a piece
// goes on.
//
// Outfit: one stored item number per slot type under "pemmy_select_<type>" (0: nothing worn). What
// the numbers mean as pictures is the outfit part catalogue (OutfitCatalogue). A heroine on screen
// does not follow the store by herself: loadClothes shows what is stored now.
//
// Idle check (onPlayIdleAni, every 0.1 s while she is on the stage; in dress-up mode the first one
// 5 s after her entry): when the animation on track 0 has completed, an idle voice may be due (dress-
// up mode only; the shared clocks of GameManager), then a random idle plays once. So a scene
// animation gives way to an idle when it ends.
//
// Failure: a layout that cannot be read, or one without the skeleton node "pemmy", makes create
// answer null (with a log line); callers skip the heroine.
#pragma once

#include "game/scene_base/DressUpParts.h"

#include <string>

class Pemmy : public DressUpCharacter {
  public:
    static constexpr const char* kIdleScheduleKey = "onPlayIdleAni";

    // Dress-up mode for GameNumber 9 only. Null when the layout or its skeleton is missing.
    static Pemmy* create(GameNumber number);

    // Layout, skeleton, catalogue and outfit; starts the idle check. False when the layout or the
    // skeleton node is missing.
    virtual bool initFromJsonFile();
    // Takes the skeleton node "pemmy" from the layout and sets the skin "front".
    void loadPemmy();

    // The stored outfit, the catalogue's lookups, the accessors and the members as scenes know
    // them: DressUpCharacter. gameNumber 18 selects the small layout and pictures; skeleton is
    // "pemmy" in the layout; a scene may change dressUpMode after creation (the idle start chosen
    // at creation stays).

    // Dresses the skeleton in the stored outfit (hat, head, cloth, item).
    void loadClothes();
    // Stores nothing worn, returns the skeleton to its setup pose, dresses it.
    void loadDefaultClothes();
    // The piece (its tag is the item number) goes on, or comes off when it is the one worn.
    void onWearMultiple(eng::Node* piece, const std::string& type);
    // The sparkle and the happy reaction, at most once per 500 ms (shared with the dad).
    void onPlayChangeParticle();
    void onPlayHappyAni();
    void onPlayIdleAni(float elapsed);

    // The catalogue of the heroine (small pictures for GameNumber 18).
    void setFilePathMap();

    // A thought bubble (icon scale 0.6) at the layout's "pemmyBubble" showing the progress store's
    // thought picture, flipped and shown. No scene calls it.
    void loadThoughtBubble();

  protected:
    Pemmy();
    // One slot type of loadClothes.
    void applyType(const std::string& type);
};
