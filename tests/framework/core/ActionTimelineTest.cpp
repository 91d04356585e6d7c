// The layout timeline: reading every frame kind, durations by speed, clones, binding that leaves
// nested layouts alone, the end of a play as an engine action, position keyframe edits and the
// inner-action frame that plays a nested layout's animation.
#include "framework/core/XKActionTimeline.h"
#include "framework/core/XKInnerActionFrame.h"
#include "framework/core/XKLayerJson2x.h"
#include "framework/core/XKSprite.h"

#include "engine/io/FileUtils.h"
#include "skeleton/Json.h"
#include "support/LayoutFixture.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using eng::Vec2;
using timeline::Frame;

namespace {

// The fixture reads timelines from text, either from a bare scene object through `timelineOf` or
// from a whole layout through `layoutOf`. `m_doc` holds only the document parsed last: each
// `timelineOf` call replaces the one before, so a test must not keep pointers into an earlier JSON
// tree.
class ActionTimelineTest : public LayoutFixture {
  protected:
    // A timeline read from a scene object given as text (kept alive by the pool until the next frame).
    XKActionTimeline* timelineOf(const std::string& scene) {
        m_doc = skel::JsonDocument::parse(scene);
        // A non-fatal check, because gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns one. The null result is passed on, and the tests that go
        // on to use the timeline assert on it themselves.
        EXPECT_NE(m_doc, nullptr);
        return m_doc ? XKActionTimeline::createActionTimeline(m_doc->root()) : nullptr;
    }
    XKLayerJson2x* layoutOf(const std::string& text) { return layoutFromText(text); }
    std::unique_ptr<skel::JsonDocument> m_doc;
};

TEST_F(ActionTimelineTest, DurationsFollowTheSpeed) {
    struct Case {
        int duration;
        float speed;
        const char* name;
        float seconds;
    } cases[] = {{120, 1, "", 2.0f},    {120, 1, nullptr, 2.0f},     {120, 2, "mid", 0.5f},
                 {120, 1, "mid", 1.0f}, {120, 1, "undefined", 0.0f}, {30, 0.5f, "", 1.0f}};
    for (const Case& c : cases) {
        XKActionTimeline* t = timelineOf(R"({"Animation":{"Duration":)" + std::to_string(c.duration) + R"(,"Speed":)" +
                                         std::to_string(c.speed) +
                                         R"(},"AnimationList":[{"Name":"mid","StartIndex":30,"EndIndex":90}]})");
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->getAnimationDuration(c.name), c.seconds) << c.duration << " " << c.speed;
    }
    // Null is the reader's answer both to a duration of 0 and to a scene without an "Animation"
    // object. A missing "AnimationList" or "Speed" is accepted, as the next check shows.
    EXPECT_EQ(timelineOf(R"({"Animation":{"Duration":0}})"), nullptr);
    EXPECT_EQ(timelineOf(R"({"AnimationList":[]})"), nullptr);
    EXPECT_FLOAT_EQ(timelineOf(R"({"Animation":{"Duration":60}})")->getTimeSpeed(), 1.0f) << "default speed";
}

TEST_F(ActionTimelineTest, ReadsEveryFrameKindWithDefaults) {
    // Each timeline covers one property, and the bare `{}` frames bring out the reader's defaults.
    // The key "CurrentAniamtionName" has to keep this spelling: it is the one the reader looks up,
    // and the name "x" is expected from it below.
    XKActionTimeline* t = timelineOf(R"({"Animation":{"Duration":10,"Timelines":[
        {"ActionTag":1,"Property":"VisibleForFrame","Frames":[{"FrameIndex":2,"Value":false},{}]},
        {"ActionTag":1,"Property":"Position","Frames":[{"FrameIndex":3,"X":1.239,"Y":-2.567,"Tween":false}]},
        {"ActionTag":1,"Property":"Scale","Frames":[{"X":0.999}]},
        {"ActionTag":1,"Property":"RotationSkew","Frames":[{"X":10.5,"Y":-3.333}]},
        {"ActionTag":1,"Property":"CColor","Frames":[{"Color":{"R":10}},{}]},
        {"ActionTag":1,"Property":"FrameEvent","Frames":[{"Value":"boom"}]},
        {"ActionTag":1,"Property":"FileData","Frames":[{"TextureFile":{"Type":"PlistSubImage","Plist":"sheet_frame.png"}},{},
         {"FrameIndex":5,"TextureFile":{"Type":"Normal","Path":"game/json/test/layout/hero.png"}}]},
        {"ActionTag":1,"Property":"Alpha","Frames":[{"Value":7},{}]},
        {"ActionTag":1,"Property":"AnchorPoint","Frames":[{"X":0.555}]},
        {"ActionTag":1,"Property":"ZOrder","Frames":[{"Value":4}]},
        {"ActionTag":2,"Property":"ActionValue","Frames":[{"InnerActionType":"LoopAction"},{"InnerActionType":"NoLoopAction","CurrentAniamtionName":"x"},{"SingleFrameIndex":5}]},
        {"ActionTag":2,"Property":"Unknown","Frames":[{}]},
        {"Property":"Position","Frames":[{"EasingData":{"Type":-1},"Points":[{"X":0,"Y":0},{"X":0.5,"Y":1},{"X":1,"Y":1}]},{"Points":[{"X":9}]}]}
    ]}})");
    ASSERT_NE(t, nullptr);
    const auto& tl = t->getTimelines();
    // All 13 entries count, also the one with an unknown property and the one without a tag. The
    // checks below address timelines by their position in the text, so a new entry belongs at the
    // end or the indices shift.
    ASSERT_EQ(tl.size(), 13u);
    // The second index is the place after sorting by frame index, not the place in the text. In
    // timeline 0 the frame written first has index 2 and is therefore found at place 1.
    auto frame = [&](size_t timeline, size_t index) { return tl.at(timeline)->getFrames().at(index); };

    auto* visible = dynamic_cast<timeline::VisibleFrame*>(frame(0, 0));
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(visible->getFrameIndex(), 0) << "frames are kept in index order; the bare one is 0";
    EXPECT_TRUE(visible->isVisible());
    EXPECT_FALSE(dynamic_cast<timeline::VisibleFrame*>(frame(0, 1))->isVisible());
    auto* position = dynamic_cast<timeline::PositionFrame*>(frame(1, 0));
    // Coordinates are cut to two decimals towards zero, not rounded: 1.239 becomes 1.23 and -2.567
    // becomes -2.56, where rounding would give 1.24 and -2.57. The scale, skew and anchor values
    // below follow the same rule.
    EXPECT_EQ(position->getPosition(), Vec2(1.23f, -2.56f));
    EXPECT_FALSE(position->isTween());
    EXPECT_EQ(position->getFrameIndex(), 3);
    auto* scale = dynamic_cast<timeline::ScaleFrame*>(frame(2, 0));
    EXPECT_FLOAT_EQ(scale->getScaleX(), 0.99f);
    // This 0 comes from the reader. A `ScaleFrame` made in code starts at 1 on both axes, so the
    // two defaults must not be mixed up.
    EXPECT_FLOAT_EQ(scale->getScaleY(), 0.0f) << "scale frames default to 0";
    EXPECT_TRUE(scale->isTween());
    auto* skew = dynamic_cast<timeline::RotationSkewFrame*>(frame(3, 0));
    EXPECT_FLOAT_EQ(skew->getSkewX(), 10.5f);
    EXPECT_FLOAT_EQ(skew->getSkewY(), -3.33f);
    // A channel missing from "Color" reads as 255, so {"R":10} gives (10, 255, 255). A frame with
    // no "Color" at all is white.
    EXPECT_EQ(dynamic_cast<timeline::ColorFrame*>(frame(4, 0))->getColor(), eng::Rgb8(10, 255, 255));
    EXPECT_EQ(dynamic_cast<timeline::ColorFrame*>(frame(4, 1))->getColor(), eng::Rgb8::WHITE);
    EXPECT_EQ(dynamic_cast<timeline::EventFrame*>(frame(5, 0))->getEvent(), "boom");
    // For a "PlistSubImage" the name is the "Plist" text as written, with no file lookup. A frame
    // without "TextureFile" gets an empty name.
    EXPECT_EQ(dynamic_cast<timeline::TextureFrame*>(frame(6, 0))->getTextureName(), "sheet_frame.png");
    EXPECT_EQ(dynamic_cast<timeline::TextureFrame*>(frame(6, 1))->getTextureName(), "");
    const std::string full = eng::FileUtils::getInstance()->fullPathForFilename("game/json/test/layout/hero.png");
    // Guards the next check: if the lookup handed back the relative path unchanged, comparing
    // against it would not show that the reader resolves files.
    EXPECT_NE(full, "game/json/test/layout/hero.png");
    EXPECT_EQ(dynamic_cast<timeline::TextureFrame*>(frame(6, 2))->getTextureName(), full) << "a file is found first";
    EXPECT_EQ(dynamic_cast<timeline::AlphaFrame*>(frame(7, 0))->getAlpha(), 7);
    EXPECT_EQ(dynamic_cast<timeline::AlphaFrame*>(frame(7, 1))->getAlpha(), 255);
    EXPECT_FLOAT_EQ(dynamic_cast<timeline::AnchorPointFrame*>(frame(8, 0))->getAnchorPoint().x, 0.55f);
    EXPECT_EQ(dynamic_cast<timeline::ZOrderFrame*>(frame(9, 0))->getZOrder(), 4);

    // The cast shows that the reader builds the framework's own frame class. The runtime's
    // `InnerActionFrame` has an empty `onEnter`, so a plain one would never start a nested
    // animation.
    auto* loop = dynamic_cast<XKInnerActionFrame*>(frame(10, 0));
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->getInnerActionType(), timeline::InnerActionFrame::LoopAction);
    // A frame that names no animation gets the name that stands for all of them, and the by-name
    // flag is on as well.
    EXPECT_EQ(loop->getAnimationName(), timeline::kAllAnimationsName);
    EXPECT_TRUE(loop->isEnterWithName());
    auto* once = dynamic_cast<XKInnerActionFrame*>(frame(10, 1));
    EXPECT_EQ(once->getInnerActionType(), timeline::InnerActionFrame::NoLoopAction);
    EXPECT_EQ(once->getAnimationName(), "x");
    auto* single = dynamic_cast<XKInnerActionFrame*>(frame(10, 2));
    // The third frame gives no "InnerActionType", and a missing type reads as a single frame.
    EXPECT_EQ(single->getInnerActionType(), timeline::InnerActionFrame::SingleFrame);
    EXPECT_EQ(single->getSingleFrameIndex(), 5);
    // The clone must be of the framework class too, or a copied timeline would lose what entering
    // the frame does.
    auto* cloned = dynamic_cast<XKInnerActionFrame*>(once->clone());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->getAnimationName(), "x");
    EXPECT_EQ(cloned->getInnerActionType(), timeline::InnerActionFrame::NoLoopAction);

    EXPECT_TRUE(tl.at(11)->getFrames().empty()) << "an unknown property keeps its timeline without frames";
    EXPECT_EQ(tl.at(12)->getActionTag(), 0);
    EXPECT_EQ(frame(12, 0)->getTweenType(), -1);
    // The points are flattened to x0, y0, x1, y1, ..., the layout that `tweenCurve` expects.
    EXPECT_EQ(frame(12, 0)->getEasingParams(), (std::vector<float>{0, 0, 0.5f, 1, 1, 1}));
    EXPECT_TRUE(frame(12, 1)->getEasingParams().empty()) << "points count only with easing data";
}

TEST_F(ActionTimelineTest, CloneIsUnboundAndEndsAsAnAction) {
    XKActionTimeline* t = timelineOf(R"({"Animation":{"Duration":30,"Speed":1.5,"Timelines":[
        {"ActionTag":4,"Property":"Position","Frames":[{"FrameIndex":0,"X":0},{"FrameIndex":30,"X":30}]}]},
        "AnimationList":[{"Name":"a","StartIndex":0,"EndIndex":10}]})");
    ASSERT_NE(t, nullptr);
    XKSprite* node = XKSprite::create();
    node->setAnimationActionTag(4);
    scene()->addChild(node);
    // The source is bound before it is cloned, so the null target and null node checked below show
    // that `clone` drops the binding and not merely that there was none.
    t->setAnimationTarget(node);
    XKActionTimeline* c = t->clone();
    eng::RefPtr<XKActionTimeline> keep(c); // past its end, the action manager lets it go
    EXPECT_EQ(c->getDuration(), 30);
    EXPECT_FLOAT_EQ(c->getTimeSpeed(), 1.5f);
    EXPECT_TRUE(c->isAnimationInfoExists("a"));
    EXPECT_EQ(c->getAnimationTarget(), nullptr) << "the target is not copied";
    EXPECT_EQ(c->getTimelines().at(0)->getNode(), nullptr);
    EXPECT_FALSE(c->isPlaying());

    // Bound by tag from the scene; plays a range and leaves the node's actions at its end.
    scene()->runAction(c);
    // Starting the action on the scene is what binds the clone: it finds the sprite by tag 4 among
    // the scene's nodes. `play` comes after that, so the range has a node to move.
    EXPECT_EQ(c->getTimelines().at(0)->getNode(), node);
    c->play("a", false);
    EXPECT_FALSE(c->isDone());
    step(20); // 1.5 x speed: 10 frames take 6.67 frames of time
    // X runs from 0 to 30 over 30 frames, so X equals the frame number. 20 steps at speed 1.5
    // would reach frame 30, but the range "a" ends at 10 and the node stays there.
    EXPECT_NEAR(node->getPositionX(), 10, 0.01);
    EXPECT_TRUE(c->isDone());
    EXPECT_EQ(scene()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTimelineTest, PositionKeyframeEdits) {
    XKActionTimeline* t = timelineOf(R"({"Animation":{"Duration":30,"Timelines":[
        {"ActionTag":4,"Property":"Position","Frames":[{"FrameIndex":0,"X":1,"Y":1},{"FrameIndex":10,"X":2,"Y":2},{"FrameIndex":20,"X":3,"Y":3}]},
        {"ActionTag":4,"Property":"Alpha","Frames":[{"FrameIndex":0,"Value":1}]}]}})");
    ASSERT_NE(t, nullptr);
    // Reads a keyframe of the first timeline only. It looks the frame up anew on each call, so
    // every check sees the latest edit.
    auto pos = [&](int i) {
        return dynamic_cast<timeline::PositionFrame*>(t->getTimelines().at(0)->getFrames().at(i))->getPosition();
    };
    // The offset is added to every keyframe: (1, 1) becomes (11, 21) and (3, 3) becomes (13, 23).
    t->setPositionFrameOffset(Vec2(10, 20));
    EXPECT_EQ(pos(0), Vec2(11, 21));
    EXPECT_EQ(pos(2), Vec2(13, 23));
    t->setKeyframePosition(1, Vec2(-1, -1));
    EXPECT_EQ(pos(1), Vec2(-1, -1));
    t->setLastKeyframePosition(Vec2(5, 5));
    EXPECT_EQ(pos(2), Vec2(5, 5));
    t->setFirstKeyframePosition();
    EXPECT_EQ(pos(0), Vec2(11, 21)) << "unbound frames are left alone";
    eng::Node* n = eng::Node::create();
    n->setName("mover");
    n->setPosition(7, 7);
    // This node has no action tag and is not added to the scene, so the target set here, before
    // the start, is what ties it to the frames. The edits by name and by node position below
    // depend on that.
    t->setAnimationTarget(n);
    t->startWithTarget(scene());
    t->setPositionFrameOffset("mover", Vec2(1, 0));
    // The name matches the bound node, so (-1, -1) + (1, 0) gives (0, -1). The offset for "other"
    // matches nothing and changes nothing.
    EXPECT_EQ(pos(1), Vec2(0, -1));
    t->setPositionFrameOffset("other", Vec2(100, 0));
    EXPECT_EQ(pos(1), Vec2(0, -1));
    t->setFirstKeyframePosition();
    EXPECT_EQ(pos(0), Vec2(7, 7));
    EXPECT_EQ(pos(1), Vec2(0, -1)) << "the first only";
    // Adds the node's own position to the keyframe: (7, 7) + (7, 7) = (14, 14). A second call
    // would add it again.
    t->setPositionFrameRelative(n);
    EXPECT_EQ(pos(0), Vec2(14, 14));
}

TEST_F(ActionTimelineTest, BindingSkipsNestedInsidesAndStopsByTag) {
    XKLayerJson2x* layout = layoutOf(R"({"Content":{"Content":{"Animation":{"Duration":10,"Timelines":[
        {"ActionTag":3,"Property":"Position","Frames":[{"FrameIndex":0,"X":-5,"Y":-5}]},
        {"ActionTag":9,"Property":"Position","Frames":[{"FrameIndex":0,"X":55,"Y":66}]}]},
        "ObjectData":{"ctype":"SingleNodeObjectData","Children":[
          {"ctype":"ProjectNodeObjectData","Name":"nested","ActionTag":9,"FileData":{"Path":"game/json/test/layout/nested.json"}},
          {"ctype":"SingleNodeObjectData","Name":"group","Children":[{"ctype":"SpriteObjectData","Name":"deep","ActionTag":3}]},
          {"ctype":"SpriteObjectData","Name":"free","ActionTag":5}]}}}})");
    ASSERT_NE(layout, nullptr);
    XKLayerJson* nested = layout->getSubLayerJson("nested");
    EXPECT_EQ(nested->getPosition(), Vec2(55, 66)) << "bound and shown at frame 0";
    EXPECT_EQ(layout->getSubNode("deep")->getPosition(), Vec2(-5, -5)) << "grandchildren are bound too";
    EXPECT_EQ(nested->getSubNode("innerStar")->getPosition(), Vec2(0, 0)) << "the inside of a nested layout is not";

    std::vector<std::string> visited;
    // The walk goes depth first with parents before children. It leaves out the starting node and
    // reports a nested layout without going into it, so "innerStar" is missing from the list.
    XKActionTimeline::foreachNodeDescendant(layout, [&](eng::Node* n) { visited.push_back(n->getName()); });
    EXPECT_EQ(visited, (std::vector<std::string>{"nested", "group", "deep", "free"}));

    eng::Node* deep = layout->getSubNode("deep");
    // Each node gets one empty timeline as a marker, so its count of running actions tells whether
    // `stopAllNodeAction` reached it. "group" has no "ActionTag" and so has tag 0.
    deep->runAction(XKActionTimeline::create());
    layout->getSubNode("group")->runAction(XKActionTimeline::create());
    layout->getSubNode("free")->runAction(XKActionTimeline::create());
    layout->getActionTimeline()->stopAllNodeAction(layout);
    EXPECT_EQ(layout->getSubNode("free")->getNumberOfRunningActions(), 1u) << "tag 5 has no timelines";
    EXPECT_EQ(deep->getNumberOfRunningActions(), 0u) << "tag 3 has timelines";
    EXPECT_EQ(layout->getSubNode("group")->getNumberOfRunningActions(), 1u) << "tag 0 is never stopped";
}

TEST_F(ActionTimelineTest, InnerActionPlaysTheNestedRangeCutToTheOuterEnd) {
    // Frame 80 of 100, play once, range "part" 0-60: the nested animation plays frames 0 to 20 once.
    XKLayerJson2x* layout = layoutOf(R"({"Content":{"Content":{"Animation":{"Duration":100,"Timelines":[
        {"ActionTag":9,"Property":"ActionValue","Frames":[{"FrameIndex":80,"InnerActionType":"NoLoopAction","CurrentAniamtionName":"part"}]}]},
        "ObjectData":{"ctype":"SingleNodeObjectData","Children":[
          {"ctype":"ProjectNodeObjectData","Name":"nested","ActionTag":9,"FileData":{"Path":"game/json/test/layout/nested.json"}}]}}}})");
    ASSERT_NE(layout, nullptr);
    XKLayerJson* nested = layout->getSubLayerJson("nested");
    eng::Node* star = nested->getSubNode("innerStar");
    layout->playAllAnimation(true, false, nullptr, nullptr);
    step(79);
    // The outer timeline is at frame 79, one short of the keyframe, so nothing has been started on
    // the nested layout yet.
    EXPECT_EQ(nested->getActionByTag(XKLayerJson::kTimelineActionTag), nullptr);
    step(1);
    auto* inner = dynamic_cast<XKActionTimeline*>(nested->getActionByTag(XKLayerJson::kTimelineActionTag));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getStartFrame(), 0);
    // "part" would run to 60, but the outer timeline has only 100 - 80 = 20 frames left, and the
    // end is cut to that.
    EXPECT_EQ(inner->getEndFrame(), 20);
    EXPECT_FALSE(inner->isLoop());
    step(10);
    EXPECT_NEAR(star->getPositionX(), 10, 0.01);
    // Ten steps have been played, so twenty more would reach frame 30. The star stops at 20
    // because of the cut end.
    step(20);
    EXPECT_NEAR(star->getPositionX(), 20, 0.01);
    EXPECT_EQ(nested->getActionByTag(XKLayerJson::kTimelineActionTag), nullptr) << "played once";

    // Loop and single-frame entries, from frames read as text; an unknown name keeps the indices.
    struct Case {
        const char* type;
        const char* name;
        int start, end;
        bool playing, loop;
    } cases[] = {{"LoopAction", "-- ALL --", 0, 20, true, true},
                 {"NoLoopAction", "undefined", 0, 0, true, false},
                 {"Single", "part", 0, 0, false, false}};
    for (const Case& c : cases) {
        // Removes the action left by the previous case. Otherwise the null check before frame 80
        // would find the old one.
        nested->stopAllAnimation();
        XKInnerActionFrame* f = XKInnerActionFrame::create();
        // The numbers are the values of `InnerActionFrame::Type`. "Single" matches neither name
        // and falls through to 2.
        f->setInnerActionType(std::string(c.type) == "LoopAction" ? 0 : std::string(c.type) == "NoLoopAction" ? 1 : 2);
        // This also turns the by-name flag on. For "undefined" no range is found, so the frame's
        // own start and end indices are used, both still 0, and the expected end is 0.
        f->setAnimationName(c.name);
        f->setSingleFrameIndex(7);
        f->setFrameIndex(80);
        timeline::Timeline* owner = timeline::Timeline::create();
        owner->addFrame(f);
        XKActionTimeline* outer = XKActionTimeline::create();
        outer->setDuration(100);
        // The frame is entered by hand and the outer timeline never runs. It is linked only so
        // that the frame can reach the outer duration through its owner: 100 - 80 gives the end of
        // 20 for the looping case.
        outer->addTimeline(owner);
        owner->setNode(nested);
        // The current frame, 79, differs from the frame's own index, 80, so nothing starts.
        // Playback that merely passes over this keyframe therefore leaves the nested layout alone.
        f->onEnter(nullptr, 79);
        EXPECT_EQ(nested->getActionByTag(XKLayerJson::kTimelineActionTag), nullptr) << "only on its own frame";
        f->onEnter(nullptr, 80);
        auto* t = dynamic_cast<XKActionTimeline*>(nested->getActionByTag(XKLayerJson::kTimelineActionTag));
        ASSERT_NE(t, nullptr) << c.type;
        EXPECT_EQ(t->isPlaying(), c.playing) << c.type;
        if (c.playing) {
            EXPECT_EQ(t->getEndFrame(), c.end) << c.type;
            EXPECT_EQ(t->isLoop(), c.loop) << c.type;
        } else {
            // A single frame leaves a timeline action in place that is not playing and stands at
            // the given index. The name "part" has no effect on it.
            EXPECT_EQ(t->getCurrentFrame(), 7);
        }
    }
}

} // namespace
