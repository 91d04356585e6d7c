// HallModel: a guest of a lit room on the house map, a small character of two skeletons (one
// standing, one walking) that idles, plays special animations and walks a few steps back and forth
// around the place it had when it entered the stage. Its node tag is its model number.
//
// The action cycle never stops on its own: idle and special animations hand over through the stand
// skeleton's completion, walks through the end of their move.
#pragma once

#include "framework/core/XKLayer.h"

class XKSkeletonAnimation;

class HallModel : public XKLayer {
  public:
    static constexpr int kModelCount = 8;
    static constexpr int kWalkActionTag = 0x4d57;

    // The guests' skeleton names by model number (ModelNames 0 to 7); null outside that range.
    // The dining room and the present packing name their guests' skeletons from it as well.
    static const char* skeletonName(int model);

    // Null for a model outside 0 to 7 or a skeleton that cannot be read.
    static HallModel* create(int model);

    // Starts the next random action.
    void playRandomAni();
    // The action for one draw of 0 to 99: below 20 a walk, then idle, special 1, special 2.
    void playAniForDraw(int draw);

    void onStandSkComplete(int track, int loopCount);
    void onWalkSkComplete(int track, int loopCount);

    XKSkeletonAnimation* getStandSkeleton() const { return m_stand; }
    XKSkeletonAnimation* getWalkSkeleton() const { return m_walk; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;

  protected:
    bool initWithModel(int model);

  private:
    void walk();
    void stand(const char* animation);

    XKSkeletonAnimation* m_stand = nullptr; // children: the node tree keeps them alive
    XKSkeletonAnimation* m_walk = nullptr;
};
