// XKInnerActionFrame: the keyframe with which a layout's timeline plays the animation of a nested
// layout. Entering it (exactly on its frame) runs a fresh clone of the nested layout's timeline on
// the nested layout: loop, once, or paused at one frame. The range comes from the frame's
// animation name ("-- ALL --" the whole nested timeline, a known name its range, else the frame's
// own indices) and is cut so that it ends no later than the outer timeline does.
// Clones started by earlier entries keep running.
#pragma once

#include "timeline/Frame.h"

class XKInnerActionFrame : public timeline::InnerActionFrame {
  public:
    static XKInnerActionFrame* create();
    void onEnter(timeline::Frame* next, int currentFrameIndex) override;
    timeline::Frame* clone() const override;
};
