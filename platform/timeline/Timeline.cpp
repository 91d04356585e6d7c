/*
 * Holds the keyframes of a timeline in index order and shows them on a node in two ways. A jump
 * applies the last keyframe at or before the frame without entering any, while a step enters each
 * keyframe passed since the last stepped frame. Both end in the same interpolation and both move
 * m_lastStepped, so a step after a jump goes on from there.
 */
#include "timeline/Timeline.h"

#include "engine/base/CreateAutoreleased.h"

namespace timeline {

Timeline* Timeline::create() { return eng::createAutoreleased<Timeline>(); }

void Timeline::addFrame(Frame* frame) {
    if (!frame) return;
    size_t pos = m_frames.size();
    // Searches from the back, so frames added in order cost one comparison. The strict test puts
    // an equal index behind those already there.
    while (pos > 0 && m_frames.at(pos - 1)->getFrameIndex() > frame->getFrameIndex())
        --pos;
    m_frames.insert(pos, frame);
    frame->setTimeline(this);
    frame->setNode(m_node);
}

void Timeline::removeFrame(Frame* frame) {
    if (!frame) return;
    if (m_frames.contains(frame)) {
        frame->setTimeline(nullptr);
        m_frames.eraseObject(frame);
    }
}

void Timeline::setNode(eng::Node* node) {
    m_node = node;
    for (Frame* f : m_frames)
        f->setNode(node);
}

Timeline* Timeline::clone() const {
    Timeline* t = create();
    t->m_actionTag = m_actionTag;
    for (Frame* f : m_frames)
        t->addFrame(f->clone());
    return t;
}

void Timeline::applyInterpolation(int frameIndex) {
    // The last interpolating keyframe at or before the frame, and the one after it.
    const size_t n = m_frames.size();
    for (size_t i = n; i-- > 0;) {
        Frame* k = m_frames.at(i);
        if (k->getFrameIndex() > frameIndex) continue;
        // Kinds that do not interpolate are left to gotoFrame and onEnter.
        if (!k->interpolates()) return;
        Frame* next = i + 1 < n ? m_frames.at(i + 1) : nullptr;
        if (!next || !k->isTween() || next->getFrameIndex() <= k->getFrameIndex()) {
            k->apply(nullptr, 0.0f);
            return;
        }
        float linear = static_cast<float>(frameIndex - k->getFrameIndex()) /
                       static_cast<float>(next->getFrameIndex() - k->getFrameIndex());
        // With keyframes at 0 and 10, frame 4 gives a linear progress of 0.4, which the keyframe
        // then eases.
        k->apply(next, linear <= 0 ? 0.0f : k->tweenPercent(linear));
        return;
    }
}

void Timeline::gotoFrame(int frameIndex) {
    if (m_frames.empty()) return;
    // Entered kinds: the state of the last keyframe at or before the frame.
    Frame* state = nullptr;
    for (Frame* f : m_frames) {
        if (f->getFrameIndex() > frameIndex) break;
        state = f;
    }
    if (state && !state->interpolates()) state->applyState();
    applyInterpolation(frameIndex);
    m_lastStepped = frameIndex;
}

void Timeline::stepToFrame(int frameIndex) {
    if (m_frames.empty()) return;
    const int from = m_lastStepped;
    m_lastStepped = frameIndex;
    if (frameIndex > from) {
        const size_t n = m_frames.size();
        // The size is read again on each turn because onEnter may change the list.
        for (size_t i = 0; i < n && i < m_frames.size(); ++i) {
            Frame* f = m_frames.at(i);
            int idx = f->getFrameIndex();
            if (idx <= from) continue;
            if (idx > frameIndex) break;
            f->onEnter(i + 1 < m_frames.size() ? m_frames.at(i + 1) : nullptr, frameIndex);
        }
    }
    applyInterpolation(frameIndex);
}

} // namespace timeline
