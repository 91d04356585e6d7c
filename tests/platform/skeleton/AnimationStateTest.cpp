/*
 * Drives AnimationState through the fixture's two animations, the 1 s one-shot jump and the 2 s
 * loop walk, and checks the notifications it sends and the poses it writes to a Skeleton. A Rig
 * owns the loaded data, one skeleton and one state, and its listener turns each notification into
 * a line of text. Tests start animations, advance time with step, then compare the log, the
 * current entries and bone or slot values. Times add up over the steps of a test, so inserting or
 * resizing one step shifts the expected values after it.
 */
#include "Fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace skel;

namespace {

const char* typeName(EventType t) {
    switch (t) {
    case EventType::Start:
        return "start";
    case EventType::Interrupt:
        return "interrupt";
    case EventType::End:
        return "end";
    case EventType::Complete:
        return "complete";
    case EventType::Event:
        return "event";
    }
    return "?";
}

// Members are destroyed in reverse order, so the skeleton and the state go before the data they
// were built from. The listener captures this, so a Rig has to stay where it was constructed.
struct Rig {
    skeltest::Loaded f = skeltest::loadFixture();
    std::unique_ptr<Skeleton> sk;
    std::unique_ptr<AnimationState> state;
    std::vector<std::string> log; // "type:animation[:detail]"

    Rig() {
        // When the fixture does not load, sk and state stay null; tests assert state before they
        // use it.
        if (!f.data) return;
        sk.reset(new Skeleton(*f.data));
        state.reset(new AnimationState(*f.data));
        // Sample lines are "start:jump", "complete:walk:2" with the loop number, and
        // "event:walk:step=1" with the event's name and integer value.
        state->listener = [this](TrackEntry& e, EventType t, const Event* ev, int loops) {
            std::string s = std::string(typeName(t)) + ":" + e.animationName();
            if (t == EventType::Complete) s += ":" + std::to_string(loops);
            if (ev) s += ":" + ev->data->name + "=" + std::to_string(ev->intValue);
            log.push_back(s);
        };
    }
    // Time advances first, then the pose at the new time is applied, and the world transform comes
    // last because it is computed from that pose. A large dt with times left at 1 is a single long
    // frame, not many short ones.
    void step(float dt, int times = 1) {
        for (int i = 0; i < times; ++i) {
            state->update(dt);
            state->apply(*sk);
            sk->updateWorldTransform();
        }
    }
    int count(const std::string& s) const { return static_cast<int>(std::count(log.begin(), log.end(), s)); }
    long indexOf(const std::string& s) const {
        auto it = std::find(log.begin(), log.end(), s);
        return it == log.end() ? -1 : it - log.begin();
    }
    float bodyY() const { return sk->findBone("body")->y; }
};

} // namespace

TEST(AnimationState, CompleteOfTheFinishingEntryComesBeforeStartOfTheQueuedOne) {
    for (float mix : {0.f, 0.2f}) {
        Rig r;
        ASSERT_TRUE(r.state);
        r.state->data().defaultMix = mix;
        std::string lastStartedAtComplete;
        std::string lastStarted;
        // The init-capture copies the Rig's listener before the assignment replaces it, so logging
        // goes on underneath the extra bookkeeping.
        r.state->listener = [&, prev = r.state->listener](TrackEntry& e, EventType t, const Event* ev, int loops) {
            prev(e, t, ev, loops);
            if (t == EventType::Start) lastStarted = e.animationName();
            if (t == EventType::Complete) lastStartedAtComplete = lastStarted;
        };
        ASSERT_TRUE(r.state->setAnimation(0, "jump", false));
        ASSERT_TRUE(r.state->addAnimation(0, "walk", true, 0));
        // 80 frames reach 1.33 s, past jump's end at 1 s and also past the end of a 0.2 s mix at
        // about 1.2 s, so end:jump is due in both runs.
        r.step(1.f / 60, 80);
        const long complete = r.indexOf("complete:jump:1"), start = r.indexOf("start:walk");
        // Both lines must be present before their order means anything: a missing one gives -1,
        // which is below any real index.
        ASSERT_GE(complete, 0) << mix;
        ASSERT_GE(start, 0) << mix;
        EXPECT_LT(complete, start) << mix;
        EXPECT_LT(r.indexOf("interrupt:jump"), start);
        EXPECT_EQ(lastStartedAtComplete, "jump") << mix;
        EXPECT_EQ(r.state->getCurrent(0)->animationName(), "walk");
        EXPECT_EQ(r.count("end:jump"), 1) << mix;
        EXPECT_EQ(r.count("event:jump:land=0"), 1) << mix;
    }
}

TEST(AnimationState, OneShotLeavesTheTrackEmptyAndHoldsItsLastFrame) {
    Rig r;
    ASSERT_TRUE(r.state);
    TrackEntry* e = r.state->setAnimation(0, "jump", false);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->trackIndex, 0);
    r.step(0.4f);
    EXPECT_FALSE(r.state->getCurrent(0)->isComplete());
    // 0.4 + 0.7 = 1.1 s, just past the end of jump.
    r.step(0.7f);
    EXPECT_EQ(r.state->getCurrent(0), nullptr);
    EXPECT_NEAR(r.bodyY(), 50, 1e-4); // the last key (back at setup), not the pose of 0.4 s
    EXPECT_EQ(r.log, (std::vector<std::string>{"start:jump", "event:jump:land=0", "complete:jump:1", "end:jump"}));
    // An unknown animation or a negative track is answered with null.
    EXPECT_EQ(r.state->setAnimation(0, "nope", true), nullptr);
    EXPECT_EQ(r.state->addAnimation(1, "nope", true, 0), nullptr);
    EXPECT_EQ(r.state->setAnimation(-1, "walk", true), nullptr);
}

TEST(AnimationState, EventKeysFireOncePerPassAlsoAtALargeStep) {
    Rig r;
    ASSERT_TRUE(r.state);
    r.state->setAnimation(0, "walk", true);
    r.step(1.f / 60, 250); // 4.17 s: two passes over each key
    EXPECT_EQ(r.count("event:walk:step=1"), 2);
    EXPECT_EQ(r.count("event:walk:step=2"), 2);
    EXPECT_EQ(r.count("complete:walk:1"), 1);
    EXPECT_EQ(r.count("complete:walk:2"), 1);

    r.log.clear();
    r.step(20000.f - 0.01f); // one step over thousands of loops
    // An entry's time is not wrapped at the loop end: about 4.17 + 19999.99 = 20004.16 s, divided
    // by the 2 s loop, gives 10002. The single completion carries that last loop number, and the
    // loops skipped over send nothing of their own.
    const int loops = static_cast<int>(r.state->getCurrent(0)->time / 2);
    EXPECT_EQ(r.log, (std::vector<std::string>{"event:walk:step=1", "event:walk:step=2",
                                               "complete:walk:" + std::to_string(loops)}));

    // One-shot, one huge step: the key and the completion once each.
    Rig s;
    s.state->setAnimation(0, "jump", false);
    s.step(10000.f);
    EXPECT_EQ(s.log, (std::vector<std::string>{"start:jump", "event:jump:land=0", "complete:jump:1", "end:jump"}));
}

TEST(AnimationState, NegativeTimeScaleRunsBackwardsToTheStart) {
    Rig r;
    ASSERT_TRUE(r.state);
    TrackEntry* e = r.state->setAnimation(0, "jump", false);
    r.step(1.f - 0.01f); // just before the end, as reverse playing starts
    // The body falls from 150 at 0.5 s to 50 at 1 s, which is 200 per second, so 0.01 s before the
    // end it is still 2 above 50.
    EXPECT_NEAR(r.bodyY(), 50 + 2, 0.01);
    r.state->timeScale = -1;
    r.log.clear();
    r.step(0.49f);
    EXPECT_NEAR(e->time, 0.5, 1e-4);
    EXPECT_NEAR(r.bodyY(), 150, 1e-3); // the key at 0.5 s
    // A full second backwards from 0.5 s would reach -0.5 s; the time is held at 0 instead.
    r.step(1.f / 60, 60);
    EXPECT_EQ(r.state->getCurrent(0), e); // stopped at its start, still current
    EXPECT_FLOAT_EQ(e->time, 0);
    EXPECT_NEAR(r.bodyY(), 50, 1e-4);
    EXPECT_TRUE(r.log.empty()); // running backwards sends no keys and no completion
    // Forwards again from the start.
    r.state->timeScale = 1;
    r.step(0.25f);
    EXPECT_NEAR(r.bodyY(), 100, 1e-3);
}

TEST(AnimationState, HalfwayThroughAMixTheBoneIsBetweenThePoses) {
    auto f = skeltest::loadFixture();
    ASSERT_TRUE(f.data);
    // Gives the unmixed pose of one animation at time t, using a fresh skeleton and state so that
    // nothing from the Rig or an earlier call carries over. It skips the world transform because
    // only the bone's own x and y are read.
    auto poseAt = [&](const char* anim, bool loop, float t) {
        Skeleton sk(*f.data);
        AnimationState st(*f.data);
        st.setAnimation(0, anim, loop);
        st.update(t);
        st.apply(sk);
        return std::make_pair(sk.findBone("body")->x, sk.findBone("body")->y);
    };
    Rig r;
    ASSERT_TRUE(r.state->data().setMix("walk", "jump", 0.2f));
    EXPECT_FALSE(r.state->data().setMix("walk", "nope", 0.2f));
    r.state->setAnimation(0, "walk", true);
    r.step(0.5f);
    TrackEntry* jump = r.state->setAnimation(0, "jump", false);
    ASSERT_TRUE(jump);
    EXPECT_EQ(jump->mixingFrom, r.state->getCurrent(0)->mixingFrom);
    ASSERT_TRUE(jump->mixingFrom);
    // 0.1 s into a 0.2 s mix gives both poses a weight of one half. Walk has reached 0.5 + 0.1 =
    // 0.6 s by then and jump 0.1 s.
    r.step(0.1f);
    const auto a = poseAt("walk", true, 0.6f); // the old entry keeps advancing during the mix
    const auto b = poseAt("jump", false, 0.1f);
    EXPECT_NEAR(r.sk->findBone("body")->x, (a.first + b.first) / 2, 1e-3);
    EXPECT_NEAR(r.bodyY(), (a.second + b.second) / 2, 1e-3);
    // Staying at least 1 away from either pose proves that the two differ; with equal poses the
    // average above would match without any mixing.
    EXPECT_GT(r.bodyY(), std::min(a.second, b.second) + 1);
    EXPECT_LT(r.bodyY(), std::max(a.second, b.second) - 1);
    EXPECT_EQ(r.count("end:walk"), 0);
    r.step(0.15f); // mix over: walk ends, jump alone
    EXPECT_EQ(r.count("end:walk"), 1);
    EXPECT_EQ(jump->mixingFrom, nullptr);
    EXPECT_NEAR(r.bodyY(), poseAt("jump", false, 0.25f).second, 1e-3);
    // Without a mix for the pair (default 0) the old entry ends at once.
    r.state->setAnimation(0, "walk", true);
    EXPECT_EQ(r.state->getCurrent(0)->mixingFrom, nullptr);
    // With start:walk as the last line, end:jump must have been sent before it.
    EXPECT_EQ(r.log.back(), "start:walk");
    EXPECT_EQ(r.count("end:jump"), 1);
}

TEST(AnimationState, DelaysTracksEntryListenersAndClearing) {
    Rig r;
    ASSERT_TRUE(r.state);
    std::vector<std::string> entryLog;
    TrackEntry* walk = r.state->setAnimation(0, "walk", true);
    // Start is sent from within setAnimation, before this listener is attached, which is why the
    // expected entryLog has no "start".
    walk->listener = [&](TrackEntry&, EventType t, const Event*, int) { entryLog.push_back(typeName(t)); };
    r.step(0.3f);
    // A queued loop follower with delay 0 waits for the end of the loop under way (2 s).
    TrackEntry* jump = r.state->addAnimation(0, "jump", false, 0);
    EXPECT_FLOAT_EQ(jump->delay, 2.f);
    r.step(1.f);
    EXPECT_EQ(r.state->getCurrent(0), walk);
    // Walk is now at 0.3 + 1 + 1 = 2.3 s, 0.3 s past the delay of 2 s, and jump begins with that
    // remainder.
    r.step(1.f);
    EXPECT_EQ(r.state->getCurrent(0), jump);
    EXPECT_NEAR(jump->time, 0.3f, 1e-4); // carries the overshoot
    EXPECT_EQ(entryLog, (std::vector<std::string>{"event", "event", "complete", "interrupt", "end"}));

    // Tracks above 0 play at the same time; per-entry time scale and seeking.
    TrackEntry* t1 = r.state->setAnimation(1, "walk", true);
    ASSERT_TRUE(t1);
    EXPECT_EQ(r.state->trackCount(), 2);
    t1->timeScale = 0;
    r.step(0.5f);
    EXPECT_FLOAT_EQ(t1->time, 0);
    // Writing time seeks the entry. From 1 s, a step of 0.25 s at double speed leads to 1.5 s.
    t1->time = 1.0f;
    t1->timeScale = 2;
    r.step(0.25f);
    EXPECT_FLOAT_EQ(t1->time, 1.5f);
    // A positive delay counts from the start of the entry before it.
    TrackEntry* later = r.state->addAnimation(1, "jump", false, 1.75f);
    r.step(0.1f);
    EXPECT_EQ(r.state->getCurrent(1), t1);
    r.step(0.1f);
    EXPECT_EQ(r.state->getCurrent(1), later);

    EXPECT_EQ(r.state->getCurrent(0), nullptr); // track 0's jump has finished meanwhile
    r.log.clear();
    r.state->addAnimation(1, "walk", true, 5); // queued: dropped silently by the clear
    r.state->clearTracks();
    EXPECT_EQ(r.state->getCurrent(1), nullptr);
    // This is the jump on track 1; the one on track 0 had sent its end before the log was cleared.
    EXPECT_EQ(r.log, (std::vector<std::string>{"end:jump"}));
    r.state->clearTrack(7); // beyond the tracks: nothing
    r.step(1.f);
    EXPECT_EQ(r.log.size(), 1u);
}

TEST(AnimationState, ListenersMayChangeTracksWhileNotified) {
    Rig r;
    ASSERT_TRUE(r.state);
    int completes = 0;
    r.state->listener = [&, prev = r.state->listener](TrackEntry& e, EventType t, const Event* ev, int loops) {
        // Logging first keeps each notification ahead of those caused by the track changes below.
        prev(e, t, ev, loops);
        // The counter goes up only for completions of jump, and just the first of them starts
        // walk.
        if (t == EventType::Complete && e.animationName() == "jump" && ++completes == 1)
            r.state->setAnimation(0, "walk", true);
        if (t == EventType::Event && ev->data->name == "step") r.state->clearTrack(0);
    };
    r.state->setAnimation(0, "jump", false);
    r.step(1.5f); // completes, the listener starts walk; jump's own end follows, nothing is lost
    EXPECT_EQ(r.state->getCurrent(0)->animationName(), "walk");
    EXPECT_EQ(r.count("end:jump"), 1);
    r.step(0.6f); // walk's first key clears the track from the listener
    EXPECT_EQ(r.state->getCurrent(0), nullptr);
    EXPECT_EQ(r.count("end:walk"), 1);
    EXPECT_EQ(r.count("event:walk:step=2"), 0);
}

TEST(AnimationState, SlotTimelinesDeformAndDrawOrder) {
    Rig r;
    ASSERT_TRUE(r.state);
    r.state->setAnimation(0, "jump", false);
    r.step(0.25f);
    EXPECT_FLOAT_EQ(r.sk->findBone("body")->scaleX, 1.f); // stepped: holds its key until the next
    EXPECT_EQ(r.sk->findSlot("head")->attachment()->name(), "head");
    r.step(0.25f);
    EXPECT_EQ(r.sk->findSlot("head")->attachment()->name(), "head_blink");
    EXPECT_NEAR(r.sk->findSlot("body")->color.g, 128.f / 255, 1e-4);
    EXPECT_NEAR(r.sk->findBone("body")->scaleX, 1.2f, 1e-4);
    EXPECT_EQ(r.sk->drawOrder()[3]->data.name, "cape");
    const Slot* cape = r.sk->findSlot("cape");
    // Asserted, not merely expected, because the lines below index into the array.
    ASSERT_EQ(cape->deform.size(), 8u);
    EXPECT_NEAR(cape->deform[2], 100, 1e-4); // 90 + 10
    EXPECT_NEAR(cape->deform[0], 10, 1e-4);
    // At 0.75 s the values are halfway from their 0.5 s keys back to setup: scale 1.2 to 1.1 and
    // deform 100 to 95. The attachment switches outright, with no blending.
    r.step(0.25f); // head back; colour and scale on the way back
    EXPECT_EQ(r.sk->findSlot("head")->attachment()->name(), "head");
    EXPECT_NEAR(r.sk->findSlot("body")->color.g, (128.f / 255 + 1) / 2, 1e-3);
    EXPECT_NEAR(r.sk->findBone("body")->scaleX, 1.1f, 1e-4);
    EXPECT_NEAR(r.sk->findSlot("cape")->deform[2], 95, 1e-3);
    // The total of 1.25 s lies beyond jump's end, so its last keys are in force.
    r.step(0.5f);
    EXPECT_EQ(r.sk->drawOrder()[1]->data.name, "cape"); // back to the setup order
}
