// Vampire: the dad as a self-contained node, built like the heroine (Pemmy.h) with these
// differences: the layout "game/json/vampire.json" ("vampire_small.json" for the house map) with
// the skeleton "vampire" and skin "wanzheng"; his own catalogue and keys "vampire_select_<type>";
// the item number of a piece is read from its name ("hat03"); one idle "aniIdle" and one happy
// "aniHappy"; a sparkle twice as large; his own voices ("P006:vampire_change", "P006:vampire_cloth",
// "Vampire:happy"); dress-up mode on unless made for the house map.
//
// Idle check: scheduled every 5 s under kIdleScheduleKey at creation, every 0.1 s once his entry
// transition has finished; onPlayHapplyAni (the end of dressing) stops it for good.
//
// Failure: a missing layout or skeleton node makes create answer null (with a log line).
#pragma once

#include "game/scene_base/DressUpParts.h"

#include <string>

class Vampire : public DressUpCharacter {
  public:
    static constexpr const char* kIdleScheduleKey = "onPlayIdleAniSchedule";

    // clear: the stored outfit is set to nothing worn first. Not made for the house map.
    static Vampire* create(bool clear, bool dressUp);
    // 18: the house map (small layout and pictures, no dress-up mode); any other: dress-up mode.
    static Vampire* create(GameNumber number);

    // ---- virtual operations, in this order ----
    virtual void setFilePathMap();
    // Takes the skeleton node "vampire" from the layout and sets the skin "wanzheng".
    virtual void loadVampire();
    // After each change of onWearMultiple: true after a piece went on, false after one came off.
    virtual void loadVampireSkin(bool worn, const std::string& type) {}
    virtual void loadClothes();
    // clear: stores nothing worn for every slot type; the skeleton is not changed.
    virtual void clearCloth(bool clear);
    // Layout, skeleton, catalogue, outfit and the idle schedule. False when the layout or the
    // skeleton node is missing.
    virtual bool initSceneJson(bool clear);

    void onEnterTransitionDidFinish() override;

    // The stored outfit, the catalogue's lookups, the accessors and the members as scenes know
    // them: DressUpCharacter (gameNumber is set only by create(GameNumber), skeleton is "vampire").

    // The piece's name is the type followed by the item number ("hat03").
    void onWearMultiple(eng::Node* piece, const std::string& type);
    void onPlayChangeParticle();
    void onPlayHappyAni();
    // The end of dressing: "aniHappy", "Vampire:happy", and no more idles.
    void onPlayHapplyAni();
    void onPlayIdleAni(float elapsed);

    // As the heroine's, at the layout's "VampireBubble". No scene calls it.
    void loadThoughtBubble();

  protected:
    Vampire();
    void applyType(const std::string& type);

  private:
    static Vampire* finish(Vampire* dad, bool clear);
    void scheduleIdle(float interval);

    bool m_idleEnded = false; // onPlayHapplyAni ran
};
