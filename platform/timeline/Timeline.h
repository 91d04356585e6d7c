// A timeline: the keyframes of one property for the nodes of one action tag.
// Keyframes are kept in ascending frame index (adding keeps that order; equal indices keep the
// order they were added in).
#pragma once

#include "engine/base/RefCounted.h"
#include "timeline/Frame.h"

#include <climits>

namespace timeline {

class ActionTimeline;

class Timeline : public eng::RefCounted {
  public:
    static Timeline* create();

    void addFrame(Frame* frame);
    // Room for this many frames in all, for a reader about to add them one by one.
    void reserveFrames(size_t count) { m_frames.reserve(count); }
    void removeFrame(Frame* frame);
    const eng::RefVector<Frame>& getFrames() const { return m_frames; }

    void setActionTag(int tag) { m_actionTag = tag; }
    int getActionTag() const { return m_actionTag; }
    // Binds the timeline and its frames to a node (no reference held).
    void setNode(eng::Node* node);
    eng::Node* getNode() const { return m_node; }
    void setActionTimeline(ActionTimeline* owner) { m_actionTimeline = owner; }
    ActionTimeline* getActionTimeline() const { return m_actionTimeline; }

    Timeline* clone() const;

    // Shows the state at a frame without entering keyframes (no events).
    void gotoFrame(int frameIndex);
    // Moves playback forward to a frame: every keyframe after the last frame stepped, up to and
    // including `frameIndex`, is entered in order; then interpolating frames show their value.
    void stepToFrame(int frameIndex);
    // Starts a new pass: the next step enters keyframes with an index above `frameIndex`.
    void resetPass(int frameIndex) { m_lastStepped = frameIndex; }

  private:
    friend class ActionTimeline;
    void applyInterpolation(int frameIndex);

    eng::RefVector<Frame> m_frames;
    int m_actionTag = 0;
    eng::Node* m_node = nullptr;
    ActionTimeline* m_actionTimeline = nullptr;
    int m_lastStepped = INT_MIN;
    // How many action timelines list this one: at zero, adding it needs no search for it.
    int m_listedIn = 0;
};

} // namespace timeline
