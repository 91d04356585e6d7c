// Contents: 1. reading  2. engine action and binding  3. ranges and durations  4. position edits
#include "framework/core/XKActionTimeline.h"

#include "framework/core/XKBase.h"
#include "framework/core/XKCast.h"
#include "framework/core/XKInnerActionFrame.h"
#include "framework/core/XKLayerJson.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Node.h"
#include "skeleton/Json.h"

#include <cstdint>
#include <cstring>
#include <vector>

using timeline::Frame;
using timeline::Timeline;

namespace {

// Editor values carry noise beyond two decimals; they are cut toward zero, as the editor shows them.
float cut2(float v) { return static_cast<float>(static_cast<int>(v * 100.0f)) / 100.0f; }

// Gives def for a null object, a missing key or a null answer, so with a non-null def the result
// can go straight into strcmp or a std::string.
const char* str(const skel::Json* o, const char* key, const char* def) {
    const char* s = o ? o->getString(key, def) : def;
    return s ? s : def;
}

// A missing colour is white and a missing channel 255. Channels keep only their low byte, so 256
// would become 0.
eng::Rgb8 readColor(const skel::Json* color) {
    if (!color) return eng::Rgb8::WHITE;
    return eng::Rgb8(static_cast<uint8_t>(color->getInt("R", 255)), static_cast<uint8_t>(color->getInt("G", 255)),
                     static_cast<uint8_t>(color->getInt("B", 255)));
}

// The readers from here on share one signature so that readerFor can pick them from a table. Each
// sets only the value of its own kind of frame; readTimeline adds the index, tween flag and
// easing, which are common to them.
Frame* readVisibleFrame(const skel::Json* f) {
    auto* frame = timeline::VisibleFrame::create();
    frame->setVisible(f->getBool("Value", true));
    return frame;
}
Frame* readPositionFrame(const skel::Json* f) {
    auto* frame = timeline::PositionFrame::create();
    // Cutting works on hundredths: 10.239 becomes 1023 and then 10.23, and -10.239 becomes -10.23.
    frame->setPosition(eng::Vec2(cut2(f->getFloat("X", 0)), cut2(f->getFloat("Y", 0))));
    return frame;
}
Frame* readScaleFrame(const skel::Json* f) {
    auto* frame = timeline::ScaleFrame::create();
    // A missing axis reads as 0, not 1, so a keyframe has to name both axes to keep a node's size.
    frame->setScaleX(cut2(f->getFloat("X", 0)));
    frame->setScaleY(cut2(f->getFloat("Y", 0)));
    return frame;
}
Frame* readRotationSkewFrame(const skel::Json* f) {
    auto* frame = timeline::RotationSkewFrame::create();
    frame->setSkewX(cut2(f->getFloat("X", 0)));
    frame->setSkewY(cut2(f->getFloat("Y", 0)));
    return frame;
}
Frame* readColorFrame(const skel::Json* f) {
    auto* frame = timeline::ColorFrame::create();
    frame->setColor(readColor(f->find("Color")));
    return frame;
}
Frame* readEventFrame(const skel::Json* f) {
    auto* frame = timeline::EventFrame::create();
    frame->setEvent(str(f, "Value", ""));
    return frame;
}
Frame* readTextureFrame(const skel::Json* f) {
    auto* frame = timeline::TextureFrame::create();
    // Only the type "Normal" is resolved to a full path; other types take the Plist text as it
    // stands. Without a TextureFile no name is set at all.
    if (const skel::Json* texture = f->find("TextureFile")) {
        if (std::strcmp(str(texture, "Type", ""), "Normal") == 0)
            frame->setTextureName(eng::FileUtils::getInstance()->fullPathForFilename(str(texture, "Path", "")));
        else
            frame->setTextureName(str(texture, "Plist", ""));
    }
    return frame;
}
Frame* readAlphaFrame(const skel::Json* f) {
    auto* frame = timeline::AlphaFrame::create();
    // Only the low byte is kept: 255 stays opaque, but 256 would become 0.
    frame->setAlpha(static_cast<uint8_t>(f->getInt("Value", 255)));
    return frame;
}
Frame* readAnchorPointFrame(const skel::Json* f) {
    auto* frame = timeline::AnchorPointFrame::create();
    frame->setAnchorPoint(eng::Vec2(cut2(f->getFloat("X", 0)), cut2(f->getFloat("Y", 0))));
    return frame;
}
Frame* readZOrderFrame(const skel::Json* f) {
    auto* frame = timeline::ZOrderFrame::create();
    frame->setZOrder(f->getInt("Value", 0));
    return frame;
}
Frame* readInnerActionFrame(const skel::Json* f) {
    auto* frame = XKInnerActionFrame::create();
    // The comparison is exact, and a missing or unknown type falls through to a single frame.
    const char* type = str(f, "InnerActionType", "");
    if (std::strcmp(type, "LoopAction") == 0)
        frame->setInnerActionType(timeline::InnerActionFrame::LoopAction);
    else if (std::strcmp(type, "NoLoopAction") == 0)
        frame->setInnerActionType(timeline::InnerActionFrame::NoLoopAction);
    else
        frame->setInnerActionType(timeline::InnerActionFrame::SingleFrame);
    frame->setSingleFrameIndex(f->getInt("SingleFrameIndex", 0));
    // The editor's own spelling of the member.
    frame->setAnimationName(str(f, "CurrentAniamtionName", timeline::kAllAnimationsName));
    return frame;
}

using FrameReader = Frame* (*)(const skel::Json*);

// Matches the property name exactly, case included. A new kind of keyframe needs a reader and a
// row here; a name without a row gives null, and readTimeline then returns a timeline without
// frames.
FrameReader readerFor(const char* property) {
    static const struct {
        const char* property;
        FrameReader reader;
    } table[] = {{"VisibleForFrame", readVisibleFrame},
                 {"Position", readPositionFrame},
                 {"Scale", readScaleFrame},
                 {"RotationSkew", readRotationSkewFrame},
                 {"CColor", readColorFrame},
                 {"FrameEvent", readEventFrame},
                 {"FileData", readTextureFrame},
                 {"Alpha", readAlphaFrame},
                 {"AnchorPoint", readAnchorPointFrame},
                 {"ZOrder", readZOrderFrame},
                 {"ActionValue", readInnerActionFrame}};
    // An entry without a "Property" arrives here as null, which strcmp must not be given.
    if (!property) return nullptr;
    for (const auto& row : table)
        if (std::strcmp(row.property, property) == 0) return row.reader;
    return nullptr;
}

} // namespace

// ---- 1. reading ---------------------------------------------------------------------------------

XKActionTimeline* XKActionTimeline::create() { return eng::createAutoreleased<XKActionTimeline>(); }

XKActionTimeline* XKActionTimeline::createActionTimeline(const skel::Json* scene) {
    const skel::Json* animation = scene ? scene->find("Animation") : nullptr;
    if (!animation) return nullptr;
    const int duration = animation->getInt("Duration", 0);
    // Catches a missing "Duration" too, since that reads as 0. The checks come before create, so a
    // refused scene makes no object.
    if (duration < 1) return nullptr;
    XKActionTimeline* t = create();
    t->setDuration(duration);
    t->setTimeSpeed(animation->getFloat("Speed", 1.0f));
    // The named ranges lie beside "Animation" in the scene, not inside it, and may be absent; the
    // timelines are still read then.
    if (const skel::Json* list = scene->find("AnimationList"))
        for (const skel::Json* entry = list->child; entry; entry = entry->next) {
            timeline::AnimationInfo info;
            info.name = str(entry, "Name", "");
            info.startIndex = entry->getInt("StartIndex", 0);
            info.endIndex = entry->getInt("EndIndex", 0);
            t->addAnimationInfo(info);
        }
    if (const skel::Json* timelines = animation->find("Timelines")) {
        // Reserving only saves regrowth. The test keeps a negative size from turning into a huge
        // unsigned one.
        if (timelines->size > 0) t->reserveTimelines(static_cast<size_t>(timelines->size));
        for (const skel::Json* entry = timelines->child; entry; entry = entry->next)
            t->addTimeline(readTimeline(entry));
    }
    return t;
}

Timeline* XKActionTimeline::readTimeline(const skel::Json* timelineObject) {
    Timeline* t = Timeline::create();
    t->setActionTag(timelineObject->getInt("ActionTag", 0));
    FrameReader reader = readerFor(timelineObject->getString("Property", nullptr));
    const skel::Json* frames = timelineObject->find("Frames");
    // The timeline is returned with its action tag but no frames, so the caller can add the result
    // without a null check.
    if (!reader || !frames) return t;
    if (frames->size > 0) t->reserveFrames(static_cast<size_t>(frames->size));
    for (const skel::Json* f = frames->child; f; f = f->next) {
        // Other values in the list are skipped, so fewer frames may be added than were reserved.
        if (!f->isObject()) continue;
        Frame* frame = reader(f);
        frame->setFrameIndex(f->getInt("FrameIndex", 0));
        frame->setTween(f->getBool("Tween", true));
        readFrameEasingData(frame, f);
        t->addFrame(frame);
    }
    return t;
}

void XKActionTimeline::readFrameEasingData(Frame* frame, const skel::Json* frameObject) {
    const skel::Json* easing = frameObject->find("EasingData");
    if (!easing) return;
    frame->setTweenType(easing->getInt("Type", 0));
    const skel::Json* points = frameObject->find("Points");
    if (!points) return;
    std::vector<float> params;
    // Flattens the points into x, y pairs: (0.1, 0.2) and (0.3, 0.4) become 0.1, 0.2, 0.3, 0.4.
    // These values are not cut to two decimals, as a position is.
    for (const skel::Json* p = points->child; p; p = p->next) {
        params.push_back(p->getFloat("X", 0));
        params.push_back(p->getFloat("Y", 0));
    }
    frame->setEasingParams(std::move(params));
}

// ---- 2. engine action and binding ---------------------------------------------------------------

XKActionTimeline* XKActionTimeline::clone() const {
    // The copying is inherited and cannot reach m_animationTarget, so a clone starts without an
    // animation target; a caller who wants one sets it on the clone.
    XKActionTimeline* t = create();
    copyInto(t);
    return t;
}

// Both conditions count: a play paused halfway has stopped but is not done, and a looping one may
// reach the end frame while still playing.
bool XKActionTimeline::isDone() const {
    // The time is kept in doubles and lands on the end frame exactly or within rounding of it.
    return !isPlaying() && getTime() + 1e-9 >= getEndFrame() * static_cast<double>(kFrameInterval);
}

void XKActionTimeline::startWithTarget(eng::Node* target) { timeline::ActionTimeline::startWithTarget(target); }

// For a plain node the user data pointer is itself the number, not an address to read from. Unset
// user data gives 0, which the callers here take as "no tag". A plain node that keeps a real
// pointer there would have its address bits taken for a tag.
int XKActionTimeline::actionTagOf(eng::Node* node) const {
    if (XKBase* base = XKBase::convertToXKBase(node)) return base->getAnimationActionTag();
    return static_cast<int>(reinterpret_cast<intptr_t>(node->getUserData()));
}

namespace {

// Depth first; a nested layout is visited but not entered: it binds its own timelines.
template <class Visit> void walkDescendants(eng::Node* node, Visit& visit) {
    // Walks the live child list, so a visitor must not add or remove children; stopAllNodeAction
    // collects its nodes first for that reason.
    for (eng::Node* child : node->getChildren()) {
        visit(child);
        // Leaves, most nodes of a layout, need no asking what they are.
        if (!child->getChildren().empty() && !xkCast<XKLayerJson>(child)) walkDescendants(child, visit);
    }
}

} // namespace

void XKActionTimeline::foreachNodeDescendant(eng::Node* node, const std::function<void(eng::Node*)>& visit) {
    if (node) walkDescendants(node, visit);
}

// With an animation target set, tags play no part and the node passed in is ignored. Otherwise
// each descendant is looked up by its tag, and timelines whose tag no node carries are left as
// they were. If two nodes share a tag, the one visited later is set last.
void XKActionTimeline::bindTimelines(eng::Node* target) {
    if (m_animationTarget) {
        for (Timeline* t : getTimelines())
            t->setNode(m_animationTarget);
        return;
    }
    const auto& byTag = getTimelinesByTag();
    if (!target || byTag.empty()) return;
    // Needs a name, because walkDescendants takes its visitor by non-const reference and a
    // temporary lambda would not bind to that.
    auto bind = [this, &byTag](eng::Node* node) {
        const int tag = actionTagOf(node);
        if (tag == 0) return;
        auto it = byTag.find(tag);
        if (it == byTag.end()) return;
        // One tag often has several timelines, such as one for position and one for scale of the
        // same node.
        for (Timeline* t : it->second)
            t->setNode(node);
    };
    // Starts below the target, so the target's own tag is never looked up.
    walkDescendants(target, bind);
}

void XKActionTimeline::gotoFrame(eng::Node* node) {
    // Has to come first: the frame is shown on the nodes the timelines are bound to by then.
    startWithTarget(node);
    gotoFrameAndPause(0);
}

void XKActionTimeline::stopAllNodeAction(eng::Node* node) {
    const auto& byTag = getTimelinesByTag();
    // Holds a reference to each node, so one that loses its last owner during an earlier stop is
    // still valid when its turn comes.
    std::vector<eng::RefPtr<eng::Node>> nodes;
    foreachNodeDescendant(node, [this, &byTag, &nodes](eng::Node* n) {
        const int tag = actionTagOf(n);
        // Nodes without a tag, or with a tag no timeline uses, keep their actions running.
        if (tag != 0 && byTag.count(tag)) nodes.emplace_back(n);
    });
    // Stopped after the walk: stopping may free actions that hold the last reference to something.
    for (auto& n : nodes)
        n->stopAllActions();
}

// ---- 3. ranges and durations --------------------------------------------------------------------

float XKActionTimeline::getAnimationDuration(const char* name) const {
    const float speed = getTimeSpeed();
    // Zero would divide by zero below and a negative speed would give a negative length, so both
    // answer 0.
    if (speed <= 0) return 0;
    const float frameTime = 1.0f / (speed * 60.0f);
    if (!name || !*name) return static_cast<float>(getDuration()) * frameTime;
    const timeline::AnimationInfo* info = getAnimationInfo(name);
    if (!info) return 0;
    // Counts the steps between the two ends, not the frames: 10 to 40 is 30 steps, 0.5 seconds at
    // speed 1 and 0.25 at speed 2.
    return static_cast<float>(info->endIndex - info->startIndex) * frameTime;
}

void XKActionTimeline::removeOtherAnimationTimeline(const char* name, bool framesOnly) {
    const timeline::AnimationInfo* info = getAnimationInfo(name ? name : "");
    if (!info) return;
    const int start = info->startIndex;
    const int end = info->endIndex;
    // Filled during the walk and removed after it, since removing at once would change the list
    // being walked. The references keep the timelines alive until then.
    std::vector<eng::RefPtr<Timeline>> drop;
    for (Timeline* t : getTimelines()) {
        const auto& frames = t->getFrames();
        // An empty timeline has no front or back to read, and it is kept.
        if (frames.empty()) continue;
        // Comparing only the two ends relies on the frames being in index order.
        const int first = frames.front()->getFrameIndex();
        const int last = frames.back()->getFrameIndex();
        // For a range of 10 to 40, keyframes at 0 and 5 drop the timeline, and so do 50 and 60.
        // Keyframes at 0 and 60 span the range, so that timeline stays.
        if (last < start || first > end) {
            drop.emplace_back(t);
            continue;
        }
        if (!framesOnly) continue;
        // Collected first for the same reason as the timelines: removeFrame changes the list the
        // loop reads.
        std::vector<eng::RefPtr<Frame>> outside;
        for (Frame* f : frames)
            if (f->getFrameIndex() < start || f->getFrameIndex() > end) outside.emplace_back(f);
        for (auto& f : outside)
            t->removeFrame(f.get());
    }
    for (auto& t : drop)
        removeTimeline(t.get());
}

// ---- 4. position edits --------------------------------------------------------------------------

namespace {
template <class F> void forEachPositionFrame(const timeline::ActionTimeline* owner, F f) {
    for (Timeline* t : owner->getTimelines())
        for (Frame* frame : t->getFrames())
            if (auto* p = dynamic_cast<timeline::PositionFrame*>(frame)) f(t, p);
}
} // namespace

// Turns keyframes written around the origin into ones around the node's present place: with the
// node at (100, 50), a keyframe at (5, 0) becomes (105, 50). The node only supplies the offset;
// position keyframes of other nodes move too. A second call adds the offset again.
void XKActionTimeline::setPositionFrameRelative(eng::Node* node) {
    if (node) setPositionFrameOffset(node->getPosition());
}

void XKActionTimeline::setPositionFrameOffset(const eng::Vec2& offset) {
    forEachPositionFrame(this,
                         [&](Timeline*, timeline::PositionFrame* p) { p->setPosition(p->getPosition() + offset); });
}

void XKActionTimeline::setPositionFrameOffset(const std::string& nodeName, const eng::Vec2& offset) {
    forEachPositionFrame(this, [&](Timeline*, timeline::PositionFrame* p) {
        // The name comes from the bound node, so this works only after binding; frames without a
        // node are passed over.
        if (p->getNode() && p->getNode()->getName() == nodeName) p->setPosition(p->getPosition() + offset);
    });
}

// Makes each bound motion start where its node stands now, so it does not jump at the start.
// Timelines have to be bound first, as frames without a node are passed over.
void XKActionTimeline::setFirstKeyframePosition() {
    for (Timeline* t : getTimelines())
        for (Frame* frame : t->getFrames()) {
            auto* p = dynamic_cast<timeline::PositionFrame*>(frame);
            if (p && p->getNode()) {
                p->setPosition(p->getNode()->getPosition());
                // Leaves only the inner loop; the next timeline gets its own first keyframe set.
                break;
            }
        }
}

// Applies to each timeline with position keyframes, so when several nodes are animated they all
// end at the same point.
void XKActionTimeline::setLastKeyframePosition(const eng::Vec2& position) {
    for (Timeline* t : getTimelines()) {
        timeline::PositionFrame* last = nullptr;
        for (Frame* frame : t->getFrames())
            if (auto* p = dynamic_cast<timeline::PositionFrame*>(frame)) last = p;
        // Still null when the timeline holds no position keyframes, such as one for scale.
        if (last) last->setPosition(position);
    }
}

// The index counts position keyframes from 0 within each timeline and is not a frame number: with
// keyframes at frames 0, 15 and 30, index 1 is the one at 15. A negative index, or one past the
// last keyframe, changes nothing.
void XKActionTimeline::setKeyframePosition(int index, const eng::Vec2& position) {
    for (Timeline* t : getTimelines()) {
        int n = 0;
        for (Frame* frame : t->getFrames())
            if (auto* p = dynamic_cast<timeline::PositionFrame*>(frame)) {
                if (n++ == index) {
                    p->setPosition(position);
                    break;
                }
            }
    }
}
