// The Java bridge against the real desktop Java side: calls and their null arguments, answers that
// the bridge handles itself (events, sound, the frame loop), and the delivery of the others to the
// pending callback at the next frame.
#include "JavaBridgeFixture.h"
#include "JavaSide.h"

#include "audio/AudioEngine.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "framework/services/XKUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using eng::audio::AudioEngine;
using javaside::Call;

namespace {

struct Posted {
    std::string name;
    std::string data; // the value's text, "<null>" without user data
    unsigned frame;
};

class Bridge : public JavaBridgeFixture {
  protected:
    void TearDown() override {
        AudioEngine::end();
        AudioEngine::setAllVolumeValue(1.0f);
        JavaBridgeFixture::TearDown();
    }

    // Records the events of these names; `asValue` reads the user data as an engine variant value,
    // otherwise as a plain character string.
    void listen(const std::vector<std::string>& names, bool asValue = true) {
        for (const std::string& name : names)
            eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
                name, [this, asValue](eng::EventCustom* e) {
                    std::string data = "<null>";
                    if (e->getUserData())
                        data = asValue ? static_cast<eng::Value*>(e->getUserData())->asString()
                                       : std::string(static_cast<const char*>(e->getUserData()));
                    posted.push_back({e->getEventName(), data, eng::Director::getInstance()->getTotalFrames()});
                });
    }

    std::vector<Posted> posted;
};

std::vector<std::string> names(const std::vector<Posted>& p) {
    std::vector<std::string> out;
    for (const Posted& e : p)
        out.push_back(e.name + "=" + e.data);
    return out;
}

} // namespace

TEST_F(Bridge, NullArgumentsReachJavaAsNullExceptForStringCalls) {
    XKUtils::callaction_void(action::kHideBanner, nullptr);
    XKUtils::callaction_void_callback(action::kMessageYesNo, 4, nullptr, [](int, const char*) {});
    EXPECT_EQ(XKUtils::callaction_retstr(action::kDeviceType, nullptr), "Desktop");
    XKUtils::callaction_void(action::kMoreGameFolder, "t\xC3\xA9st|\xE4\xB8\xAD"); // UTF-8 arrives unchanged
    EXPECT_EQ(javaside::record(), (std::vector<Call>{
                                      {"cpp_actionvoid", 13, -1, "", true},
                                      {"cpp_actionvoid_callback", 3, 4, "", true},
                                      javaside::stringCall(action::kDeviceType, ""),
                                      javaside::voidCall(action::kMoreGameFolder, "t\xC3\xA9st|\xE4\xB8\xAD"),
                                  }));
    EXPECT_EQ(XKUtils::getLastActionCallbackType(), 3);
    // An unknown action answers "" (the desktop knows nothing of it).
    EXPECT_EQ(XKUtils::callaction_retstr(9999, "x"), "");
}

TEST_F(Bridge, AdStartStopsTheLoopAndSilencesUntilItCloses) {
    listen({"_zpGetFreeStartedXKBase", "zpInterstitialStartedNotif", "zpInterstitialClosedNotif"});
    const int sound = AudioEngine::play2d("sound/test/audio_half_second.ogg", true, 0.8f);
    ASSERT_NE(sound, -1);
    step(1);
    ASSERT_FLOAT_EQ(AudioEngine::getPlayerVolume(sound), 0.8f);
    eng::Director* director = eng::Director::getInstance();

    javaside::deliverAnswer(0, "ad-1", 119);
    step(1);
    EXPECT_FALSE(director->isAnimating());
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(sound), 0.0f);
    // While the ad shows, frames only pump the answer queue: nothing is posted, however long.
    const unsigned stoppedAt = director->getTotalFrames();
    step(120);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(director->getTotalFrames(), stoppedAt);

    javaside::deliverAnswer(0, "ad-1", 120);
    step(1);
    EXPECT_TRUE(director->isAnimating());
    EXPECT_FLOAT_EQ(AudioEngine::getPlayerVolume(sound), 0.8f);
    const unsigned restartedAt = director->getTotalFrames();
    step(4);
    EXPECT_TRUE(posted.empty()) << "posted before 0.1 s";
    step(4);
    ASSERT_EQ(names(posted),
              (std::vector<std::string>{"_zpGetFreeStartedXKBase=<null>", "zpInterstitialStartedNotif=ad-1",
                                        "zpInterstitialClosedNotif=ad-1"}));
    // About 0.1 s after the loop ran again: the close event in the 6th frame, the start events no
    // later (their wait began in the frame that stopped the loop, which still ran the scheduler).
    EXPECT_EQ(posted[2].frame - restartedAt, 5u);
    EXPECT_GE(posted[0].frame - restartedAt, 4u);
    EXPECT_LE(posted[0].frame, posted[2].frame);
}

TEST_F(Bridge, WaitingAnswersReachTheLatestCallbackOldestFirst) {
    struct Got {
        int code;
        std::string text;
        unsigned frame;
    };
    std::vector<Got> first, second;
    auto sentinel = std::make_shared<int>(0);
    std::weak_ptr<int> firstAlive = sentinel;
    XKUtils::showMessageYesNo("T", "M", 7, [&first, sentinel](int code, const char* text) {
        first.push_back({code, text, 0});
    });
    sentinel.reset();
    // The desktop answers each message box at once with the request id; both answers are still
    // queued when the second request replaces the first callback, which is destroyed uncalled.
    XKUtils::showMessageYesNo("T", "M2", 8, [&second](int code, const char* text) {
        second.push_back({code, text, eng::Director::getInstance()->getTotalFrames()});
    });
    EXPECT_TRUE(firstAlive.expired());
    EXPECT_TRUE(second.empty()) << "delivered before the next frame";
    step(2);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].text, "7");
    EXPECT_EQ(second[1].text, "8");
    EXPECT_EQ(second[0].frame, second[1].frame) << "one delivery run";
    EXPECT_TRUE(first.empty());

    // The callback stays pending for later answers; built-in types never reach it.
    javaside::deliverAnswer(42, "later", 0);
    javaside::deliverAnswer(43, "", 121);
    step(2);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[2].code, 42);
    EXPECT_EQ(second[2].text, "later");

    // A message box leaves no callback: unconsumed answers are dropped, also for a later callback.
    XKUtils::showMessage("title", "no answer expected");
    javaside::deliverAnswer(44, "dropped", 0);
    step(2);
    XKUtils::callaction_void_callback(action::kCamera, 1, "|0|0|0|0|0|", [&first](int code, const char* text) {
        first.push_back({code, text, 0});
    });
    step(2);
    ASSERT_EQ(first.size(), 1u); // only the camera's own answer: code 1, nothing to pick
    EXPECT_EQ(first[0].code, 1);
    EXPECT_EQ(second.size(), 3u);
    EXPECT_EQ(XKUtils::getLastActionCallbackType(), 30);

    // A callback may clear itself: later waiting answers of that run are dropped.
    int calls = 0;
    XKUtils::callaction_void_callback(action::kPlayLastRecording, 2, "0.5", [&calls](int, const char*) {
        ++calls;
        XKUtils::clearActionCallback();
    });
    javaside::deliverAnswer(1, "a", 0);
    step(2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(XKUtils::s_undelivered.empty());
}

// The engine thread's half of an answer: what the bridge does not consume waits for the next frame
// and goes to the callback pending then; an answer that found no callback pending is gone for good.
TEST_F(Bridge, UnconsumedAnswersWaitForTheNextFrameAndNeedACallbackOnArrival) {
    constexpr int kUnanswered = 9999; // the desktop answers nothing to it
    std::vector<std::string> got;
    auto recorder = [&got](const std::string& who) {
        return [&got, who](int code, const char* text) { got.push_back(who + std::to_string(code) + text); };
    };
    XKUtils::onJavaAnswer(1, "early", 0);
    XKUtils::callaction_void_callback(kUnanswered, 1, "", recorder("a:"));
    XKUtils::onJavaAnswer(2, "kept", 0);
    EXPECT_TRUE(got.empty()) << "handed over before the next frame";
    XKUtils::callaction_void_callback(kUnanswered, 2, "", recorder("b:"));
    step(1);
    EXPECT_EQ(got, (std::vector<std::string>{"b:2kept"}));
}

TEST_F(Bridge, NamedEventsAndTextureCleanUpComeAtOnce) {
    listen({"zpCustom", "x"});
    const unsigned before = eng::Director::getInstance()->getTotalFrames();
    javaside::deliverAnswer(0, "zpCustom,a,b", 56);
    javaside::deliverAnswer(0, "zpCustom,", 56);
    javaside::deliverAnswer(0, ",x", 56);
    javaside::deliverAnswer(0, "zpCustom", 56);
    javaside::deliverAnswer(0, "", 56);
    step(1);
    // Posted while the answers are handled (the first frame after them), not 0.1 s later.
    EXPECT_EQ(names(posted), (std::vector<std::string>{"zpCustom=a,b", "zpCustom="}));
    EXPECT_EQ(posted[0].frame, before);

    // Code 15 only cleans the texture cache, whatever its type.
    int got = 0;
    XKUtils::callaction_void_callback(action::kMessageYesNo, 1, "", [&got](int, const char*) { ++got; });
    step(2);
    got = 0;
    javaside::deliverAnswer(answer_code::kCleanTextureCache, "", 16);
    javaside::deliverAnswer(answer_code::kCleanTextureCache, "", 0);
    step(2);
    EXPECT_FALSE(eng::Director::getInstance()->isEnding());
    EXPECT_EQ(got, 0);
    javaside::deliverAnswer(0, "", 16);
    step(1);
    EXPECT_TRUE(eng::Director::getInstance()->isEnding());
    EXPECT_EQ(got, 0);
}

TEST_F(Bridge, BuiltInAnswersPostTheirEventsAndAreConsumed) {
    int toCallback = 0;
    XKUtils::callaction_void_callback(action::kMessageYesNo, 1, "", [&toCallback](int, const char*) { ++toCallback; });
    step(2);
    toCallback = 0;
    XKUtils::requestAndroidPermission(
        XKUtils::PermissionList{XKUtils::AndroidPermissionStorage, XKUtils::AndroidPermissionMicrophone});
    step(10); // the desktop grants it at once (6002 "Y")
    struct Case {
        int type;
        const char* text;
        const char* event;
        std::string data;
        bool asValue;
    };
    const Case cases[] = {
        {68, "", "zpMoreGameEvent", "show", false},        {69, "", "zpMoreGameEvent", "close", false},
        {70, "", "zpMoreGameEvent", "selected", false},    {121, "no fill", "zpInterstitialFailNotif", "no fill", true},
        {122, "clicked", "zpAdsClick", "clicked", true},   {141, "f1", "zpFeedListShowNotif", "f1", true},
        {142, "f2", "zpFeedListHideNotif", "f2", true},    {6002, "Y", "zpAndroidPermissionNotif", "1,3", true},
        {6002, "y", "zpAndroidPermissionNotif", "", true}, {6002, "YES", "zpAndroidPermissionNotif", "", true},
    };
    for (const Case& c : cases) {
        eng::Director::getInstance()->getEventDispatcher()->removeAllEventListeners();
        posted.clear();
        listen({c.event}, c.asValue);
        javaside::deliverAnswer(0, c.text, c.type);
        step(3);
        EXPECT_TRUE(posted.empty()) << c.type << " posted before 0.1 s";
        step(6);
        EXPECT_EQ(names(posted), (std::vector<std::string>{std::string(c.event) + "=" + c.data})) << c.type;
    }

    // The offer wall's event carries the code of its own answer, also when another answer comes first.
    eng::Director::getInstance()->getEventDispatcher()->removeAllEventListeners();
    posted.clear();
    listen({"zpOfferwallNotifi"});
    javaside::deliverAnswer(5, "", 91);
    javaside::deliverAnswer(9, "", 0);
    step(9);
    EXPECT_EQ(names(posted), (std::vector<std::string>{"zpOfferwallNotifi=5"}));
    EXPECT_EQ(toCallback, 1); // only the plain answer

    // Sound answers: 94 silences, 76 and 95 bring it back.
    ASSERT_NE(AudioEngine::play2d("sound/test/audio_half_second.ogg", true, 1.0f), -1);
    for (int type : {76, 95}) {
        javaside::deliverAnswer(0, "", 94);
        step(1);
        EXPECT_FLOAT_EQ(AudioEngine::volumeAll, 0.0f);
        javaside::deliverAnswer(0, "", type);
        step(1);
        EXPECT_FLOAT_EQ(AudioEngine::volumeAll, 1.0f) << type;
    }
    EXPECT_EQ(toCallback, 1);
}
