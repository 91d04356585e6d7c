/*
 * Plays a set of timelines on one clock. The engine calls step(), which turns elapsed time into a
 * frame number, and stepAll() hands that number to each timeline, whose keyframes then act on
 * their nodes. The gotoFrame methods set range, clock and playing state together, so later steps
 * continue from a consistent position. Timelines are held twice: m_timelines keeps them in playing
 * order, and m_timelinesByTag groups the same pointers for binding to nodes when the action
 * starts. Event keyframes report back through emitFrameEvent().
 */
#include "timeline/ActionTimeline.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/scene/Node.h"

#include "engine/base/SaturatedCast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace timeline {

const char* const kAllAnimationsName = "-- ALL --";

namespace {
// Frame number reached at a time; the small bias keeps n * (1/60) from landing just below n.
int frameAt(double time) { return eng::saturatedInt(std::floor(time / ActionTimeline::kFrameInterval + 1e-6)); }
} // namespace

ActionTimeline* ActionTimeline::create() { return eng::createAutoreleased<ActionTimeline>(); }

ActionTimeline::ActionTimeline() = default;

// Timelines can outlive this action when something else holds a reference, so their back pointer
// is cleared and their listing count lowered here.
ActionTimeline::~ActionTimeline() {
    for (Timeline* t : m_timelines) {
        t->setActionTimeline(nullptr);
        --t->m_listedIn;
    }
}

// ---- playback ------------------------------------------------------------------------------

void ActionTimeline::play(const std::string& name, bool loop) {
    // Only names added with addAnimationInfo() are found; kAllAnimationsName gets no special
    // treatment here.
    const AnimationInfo* info = getAnimationInfo(name);
    if (!info) return;
    gotoFrameAndPlay(info->startIndex, info->endIndex, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, bool loop) { gotoFrameAndPlay(startIndex, m_duration, loop); }

// The range is clamped to start >= 0 and end >= start: (-5, -2) plays 0 to 0, and (20, 10) plays
// 20 to 20. All playback fields are set before stepAll(), because entering a keyframe can run
// listeners that read them.
void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop) {
    m_startFrame = std::max(0, startIndex);
    m_endFrame = std::max(m_startFrame, endIndex);
    m_currentFrame = m_startFrame;
    m_time = m_startFrame * static_cast<double>(kFrameInterval);
    m_loop = loop;
    m_playing = true;
    for (Timeline* t : m_timelines) {
        t->gotoFrame(m_startFrame);
        // The mark goes one frame before the start, so that stepAll() below also enters a keyframe
        // lying exactly on the start frame.
        t->resetPass(m_startFrame - 1);
    }
    stepAll(m_startFrame);
}

void ActionTimeline::gotoFrameAndPause(int frameIndex) {
    m_playing = false;
    m_currentFrame = frameIndex;
    // Moving before the range widens it: with start 30, pausing at 10 makes a resumed loop wrap to
    // 10. The end frame stays as it was.
    m_startFrame = std::min(m_startFrame, frameIndex);
    m_time = frameIndex * static_cast<double>(kFrameInterval);
    for (Timeline* t : m_timelines)
        t->gotoFrame(frameIndex);
}

void ActionTimeline::stepAll(int frameIndex) {
    m_currentFrame = frameIndex;
    // A frame's entry may add or remove timelines of other actions, never of this one's list
    // being walked, but keep the walk index-based anyway.
    for (size_t i = 0; i < m_timelines.size(); ++i)
        m_timelines.at(i)->stepToFrame(frameIndex);
}

void ActionTimeline::step(float dt) {
    // The clock stands still too in these cases, so no time builds up to be caught up later.
    if (!m_playing || m_timelines.empty() || m_duration <= 0) return;
    m_time += static_cast<double>(dt) * m_timeSpeed;
    const double interval = kFrameInterval;
    const double endTime = m_endFrame * interval;
    if (m_time < endTime) {
        stepAll(frameAt(m_time));
        return;
    }
    // The pass reaches its end frame: enter what is left of it.
    stepAll(m_endFrame);
    // A one-shot play pins the clock to the end, dropping the overshoot, so getTime() agrees with
    // the end frame.
    if (!m_loop) {
        m_time = endTime;
        m_playing = false;
        return;
    }
    const double span = (m_endFrame - m_startFrame) * interval;
    const double startTime = m_startFrame * interval;
    // The overshoot carries into the new pass. For range 10 to 40 and a clock at 42.6 frames, 2.6
    // are left over, giving 12.6 and so frame 12. fmod drops whole passes when dt is very long; an
    // empty span restarts at the start, since fmod by zero gives NaN.
    m_time = span > 0 ? startTime + std::fmod(m_time - endTime, span) : startTime;
    for (Timeline* t : m_timelines)
        t->resetPass(m_startFrame - 1);
    stepAll(frameAt(m_time));
}

// ---- timelines -----------------------------------------------------------------------------

void ActionTimeline::addTimeline(Timeline* timeline) {
    // A listing count of zero proves the timeline is in no action, which spares the linear search
    // for new timelines.
    if (!timeline || (timeline->m_listedIn > 0 && m_timelines.contains(timeline))) return;
    m_timelines.pushBack(timeline);
    ++timeline->m_listedIn;
    m_timelinesByTag[timeline->getActionTag()].push_back(timeline);
    timeline->setActionTimeline(this);
}

void ActionTimeline::removeTimeline(Timeline* timeline) {
    if (!timeline || !m_timelines.contains(timeline)) return;
    // The search uses the timeline's current tag, so the tag must not change while it is listed.
    auto it = m_timelinesByTag.find(timeline->getActionTag());
    if (it != m_timelinesByTag.end()) {
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), timeline), list.end());
        if (list.empty()) m_timelinesByTag.erase(it);
    }
    timeline->setActionTimeline(nullptr);
    --timeline->m_listedIn;
    // Erased last, because the list may hold the final reference and the lines above still use the
    // timeline.
    m_timelines.eraseObject(timeline);
}

// ---- animation infos -----------------------------------------------------------------------

void ActionTimeline::addAnimationInfo(const AnimationInfo& info) { m_animationInfos[info.name] = info; }
void ActionTimeline::removeAnimationInfo(const std::string& name) { m_animationInfos.erase(name); }
bool ActionTimeline::isAnimationInfoExists(const std::string& name) const { return m_animationInfos.count(name) > 0; }
// The pointer refers to the map's own entry: adding other infos leaves it valid, removing this
// name does not.
const AnimationInfo* ActionTimeline::getAnimationInfo(const std::string& name) const {
    auto it = m_animationInfos.find(name);
    return it == m_animationInfos.end() ? nullptr : &it->second;
}

// ---- frame events --------------------------------------------------------------------------

int ActionTimeline::addFrameEventListener(FrameEventListener listener) {
    // Ids start at 1 and count up without reuse, so removing an old id cannot hit a newer
    // listener.
    int id = m_nextListenerId++;
    m_frameEventListeners.emplace_back(id, std::move(listener));
    return id;
}

void ActionTimeline::removeFrameEventListener(int id) {
    auto& l = m_frameEventListeners;
    l.erase(std::remove_if(l.begin(), l.end(), [id](const auto& p) { return p.first == id; }), l.end());
}

void ActionTimeline::clearFrameEventListeners() { m_frameEventListeners.clear(); }

void ActionTimeline::emitFrameEvent(Frame* frame, const std::string& eventName) {
    if (m_frameEventListeners.empty()) return;
    // A listener may add or remove listeners; call the ones present when the event fired.
    auto listeners = m_frameEventListeners;
    // A listener may drop the last outside reference to this action; the extra one keeps it alive
    // until the loop ends. Touch no member after release().
    retain();
    for (auto& p : listeners)
        if (p.second) p.second(frame, eventName);
    release();
}

// ---- engine action -------------------------------------------------------------------------

void ActionTimeline::copyInto(ActionTimeline* into) const {
    // Playback position and listeners are not copied: the copy starts stopped, and its events
    // reach nobody until listeners are added. Timelines arrive grouped by ascending tag rather
    // than in their original order.
    into->m_duration = m_duration;
    into->m_timeSpeed = m_timeSpeed;
    for (const auto& entry : m_timelinesByTag)
        for (Timeline* t : entry.second)
            into->addTimeline(t->clone());
    for (const auto& info : m_animationInfos)
        into->addAnimationInfo(info.second);
}

ActionTimeline* ActionTimeline::clone() const {
    ActionTimeline* a = create();
    copyInto(a);
    return a;
}

void ActionTimeline::startWithTarget(eng::Node* target) {
    eng::Action::startWithTarget(target);
    bindTimelines(target);
}

// The tag is the pointer's value itself, not something it points to. Null user data therefore
// reads as tag 0, which bindWalk() treats as untagged.
int ActionTimeline::actionTagOf(eng::Node* node) const {
    return static_cast<int>(reinterpret_cast<intptr_t>(node->getUserData()));
}

// Visits descendants depth first, parents before their children; the starting node itself is not
// bound.
void ActionTimeline::bindWalk(eng::Node* node) {
    for (eng::Node* child : node->getChildren()) {
        int tag = actionTagOf(child);
        if (tag != 0) {
            auto it = m_timelinesByTag.find(tag);
            if (it != m_timelinesByTag.end())
                for (Timeline* t : it->second)
                    t->setNode(child);
        }
        bindWalk(child);
    }
}

void ActionTimeline::bindTimelines(eng::Node* target) {
    if (target) bindWalk(target);
}

} // namespace timeline
