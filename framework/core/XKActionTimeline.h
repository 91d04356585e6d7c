// XKActionTimeline: the animation of a generation-2 layout, read from the scene's "Animation"
// (timelines) and "AnimationList" (named ranges), on top of the timeline runtime.
//
// What it adds to the runtime's action timeline:
//   - binding that does not enter nested layouts (each has its own timeline; the nested layout
//     itself is bound, so it can be moved as a whole), with framework nodes answering their
//     animation action tag and plain nodes the integer in their user data;
//   - an animation target: when set, every timeline animates that one node;
//   - an end as an engine action: a play that is not looping is done once it stops at its end
//     frame, so the action manager lets it go (the runtime's own timeline never ends);
//   - cutting away timelines (and frames) outside a named range, and moving position keyframes.
//
// Frame time: one frame lasts 1 / (time speed x 60) seconds.
// Every play runs a clone; the layout keeps its own timeline as a template that never runs.
#pragma once

#include "timeline/ActionTimeline.h"

#include <functional>
#include <string>

namespace skel {
struct Json;
}

class XKActionTimeline : public timeline::ActionTimeline {
  public:
    static XKActionTimeline* create();
    // Null when the scene has no "Animation" or its "Duration" is below 1.
    static XKActionTimeline* createActionTimeline(const skel::Json* scene);
    // One timeline of "Timelines" (never null).
    static timeline::Timeline* readTimeline(const skel::Json* timelineObject);
    static void readFrameEasingData(timeline::Frame* frame, const skel::Json* frameObject);

    // Visits the children of `node` depth first, each before its own children, without entering
    // nested layouts (they are visited themselves). The start node is not visited.
    static void foreachNodeDescendant(eng::Node* node, const std::function<void(eng::Node*)>& visit);

    XKActionTimeline* clone() const override;
    bool isDone() const override;
    void startWithTarget(eng::Node* target) override;

    // Not retained.
    void setAnimationTarget(eng::Node* node) { m_animationTarget = node; }
    eng::Node* getAnimationTarget() const { return m_animationTarget; }
    // Binds to the node and shows frame 0, paused.
    void gotoFrame(eng::Node* node);
    // Stops every action of the descendants that this timeline animates (by tag).
    void stopAllNodeAction(eng::Node* node);
    // Seconds: empty or null name the whole duration, a named range its length, else 0.
    float getAnimationDuration(const char* name) const;
    // Drops the timelines whose keyframes all lie outside the named range; with framesOnly also the
    // keyframes outside it. An undefined name changes nothing.
    void removeOtherAnimationTimeline(const char* name, bool framesOnly);

    // Position keyframe edits (other frames are passed over).
    void setPositionFrameRelative(eng::Node* node);
    void setPositionFrameOffset(const eng::Vec2& offset);
    void setPositionFrameOffset(const std::string& nodeName, const eng::Vec2& offset);
    void setFirstKeyframePosition();
    void setLastKeyframePosition(const eng::Vec2& position);
    void setKeyframePosition(int index, const eng::Vec2& position);

  protected:
    int actionTagOf(eng::Node* node) const override;
    void bindTimelines(eng::Node* target) override;

  private:
    eng::Node* m_animationTarget = nullptr;
};
