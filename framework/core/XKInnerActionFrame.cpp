/*
 * Starts a nested layout's animation from a keyframe of an outer timeline. onEnter takes the
 * nested layout from the frame's node, runs a clone of its timeline there under a fixed tag, then
 * either pauses the clone on one frame or works out a start and an end and plays that range.
 */
#include "framework/core/XKInnerActionFrame.h"

#include "engine/base/CreateAutoreleased.h"

#include "framework/core/XKActionTimeline.h"
#include "framework/core/XKLayerJson.h"

#include "timeline/Timeline.h"

XKInnerActionFrame* XKInnerActionFrame::create() { return eng::createAutoreleased<XKInnerActionFrame>(); }

timeline::Frame* XKInnerActionFrame::clone() const {
    XKInnerActionFrame* f = create();
    f->setInnerActionType(m_innerActionType);
    f->setSingleFrameIndex(m_singleFrameIndex);
    if (m_enterWithName) {
        f->setAnimationName(m_animationName);
    } else {
        f->setStartFrameIndex(m_startFrameIndex);
        f->setEndFrameIndex(m_endFrameIndex);
    }
    f->cloneProperty(this);
    return f;
}

void XKInnerActionFrame::onEnter(timeline::Frame* next, int currentFrameIndex) {
    // A keyframe passed over between two steps does nothing: only an entry on its own frame plays.
    if (currentFrameIndex != m_frameIndex) return;
    // A null node, a node that is no XKLayerJson and a layout without a timeline all end the entry
    // here without effect.
    auto* nested = dynamic_cast<XKLayerJson*>(m_node);
    XKActionTimeline* source = nested ? nested->getActionTimeline() : nullptr;
    if (!source) return;

    XKActionTimeline* inner = source->clone();
    inner->setTag(XKLayerJson::kTimelineActionTag);
    nested->runAction(inner);

    if (m_innerActionType == SingleFrame) {
        inner->gotoFrameAndPause(m_singleFrameIndex);
        return;
    }
    int start = m_startFrameIndex;
    int end = m_endFrameIndex;
    if (m_enterWithName) {
        if (m_animationName == timeline::kAllAnimationsName) {
            start = 0;
            end = inner->getDuration();
        } else if (const timeline::AnimationInfo* info = inner->getAnimationInfo(m_animationName)) {
            start = info->startIndex;
            end = info->endIndex;
        }
    }
    // The nested play ends no later than the outer timeline.
    const timeline::Timeline* owner = getTimeline();
    const timeline::ActionTimeline* outer = owner ? owner->getActionTimeline() : nullptr;
    if (outer) {
        // With an outer duration of 100 and this frame at 80, 20 frames remain: a range of 10 to
        // 50 is cut to 10 to 30, while 10 to 25 stays whole.
        const int remainder = outer->getDuration() - m_frameIndex;
        if (end - start > remainder) end = start + remainder;
    }
    inner->gotoFrameAndPlay(start, end, m_innerActionType == LoopAction);
}
