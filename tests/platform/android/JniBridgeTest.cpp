// Real JNI against the desktop Java side: the three bridge methods and their record, the answers
// that come back through the native entry point onto the engine thread, missing classes and
// methods, strings, exceptions, and what the desktop does with files.
#include "android/AndroidLog.h"
#include "android/JavaActions.h"
#include "android/Jni.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/FrameStepper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>

namespace jni = eng::jni;
namespace action = eng::jni::action;
namespace answer = eng::jni::answer;

namespace {

// Every call to the desktop Java side below names this class; other class names appear only where
// a lookup or an exception is tested.
constexpr const char* kCls = jni::kJavaClass;

// One answer as the handler saw it. Thread and frame are taken when the answer is handled, not
// when it is posted, which is what shows that the hand-over to the engine thread worked.
struct Answer {
    int code;
    std::string text;
    int type;
    std::thread::id thread;
    unsigned frame;
};

// One bridge call as the Java side noted it. The null flag is kept apart because a null Java
// string reads back as "", just like an empty argument.
struct RecordedCall {
    std::string method;
    int action;
    int requestId;
    std::string argument;
    bool argumentIsNull;
};

// Copies the Java side's record entry by entry through its index getters, in the order of the
// calls. The getters are not bridge methods, so reading does not lengthen the record.
std::vector<RecordedCall> readRecord() {
    std::vector<RecordedCall> out;
    int n = jni::callStaticInt(kCls, "recordCount", "()I");
    for (int i = 0; i < n; ++i) {
        RecordedCall c;
        c.method = jni::callStaticString(kCls, "recordMethod", "(I)Ljava/lang/String;", i);
        c.action = jni::callStaticInt(kCls, "recordAction", "(I)I", i);
        c.requestId = jni::callStaticInt(kCls, "recordRequestId", "(I)I", i);
        c.argument = jni::callStaticString(kCls, "recordArgument", "(I)Ljava/lang/String;", i);
        // The boolean is read with plain JNI, so this code does the steps itself: look the method
        // up, call it only if it was found, then clear any exception.
        jni::StaticMethod isNull = jni::findStatic(kCls, "recordArgumentIsNull", "(I)Z");
        c.argumentIsNull = isNull && isNull.env->CallStaticBooleanMethod(isNull.cls, isNull.id, i);
        // JNI allows hardly any call while a Java exception is pending, so one left here would
        // spoil the next round of the loop.
        jni::clearException(isNull.env, "recordArgumentIsNull");
        out.push_back(c);
    }
    return out;
}

// A file that cannot be opened gives "", so a missing file shows up as a failed content check.
// Binary mode keeps the "\r\n" line ends that the outbox checks look for.
std::string readFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Skips names that start with a dot, which covers "." and "..". A folder that cannot be opened
// gives an empty list.
std::vector<std::string> listFolder(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    // readdir promises no order, and the callers compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// The Java VM and the root folder are shared by the whole suite, while clock, director, Java
// record, Java configuration and answer handler are set up anew for each test. State on the Java
// side therefore outlives a test unless SetUp or the test itself puts it back.
class JniBridgeTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Started once for the suite; the teardown has no matching stop.
        ASSERT_TRUE(jni::startVm()) << "class path " << jni::projectClassPath();
        // mkdtemp writes the final name over the X's, so it needs a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/pemmy-java-XXXXXX";
        s_root = mkdtemp(tmpl);
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + s_root + "'").c_str()); }

    void SetUp() override {
        // The virtual clock is in place before the director resets, and TearDown undoes the steps
        // in the opposite order.
        eng::clock::installVirtual();
        eng::Director::getInstance()->reset();
        jni::callStaticVoid(kCls, "clearRecord", "()V");
        jni::callStaticVoid(kCls, "resetConfiguration", "()V");
        jni::callStaticVoid(kCls, "setRootFolder", "(Ljava/lang/String;)V", s_root);
        jni::setAnswerHandler([this](int code, const std::string& text, int type) {
            answers.push_back(
                {code, text, type, std::this_thread::get_id(), eng::Director::getInstance()->getTotalFrames()});
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so it has to go before the fixture does: an answer
        // handled later would be pushed into a destroyed vector.
        jni::setAnswerHandler(nullptr);
        eng::Director::getInstance()->reset();
        eng::clock::uninstallVirtual();
    }

    // Frames until `count` answers have arrived or `seconds` of wall time have passed.
    void stepUntilAnswers(size_t count, double seconds = 5.0) {
        // The deadline uses real time because the awaited answers come from Java threads that
        // sleep in real time. Reaching it is not reported here, so callers check the number of
        // answers afterwards.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (answers.size() < count && std::chrono::steady_clock::now() < deadline) {
            eng::stepFrame();
            // Gives the Java threads time to run between frames instead of spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    static void callVoid(int action, const char* arg) {
        jni::callStaticVoid(kCls, "cpp_actionvoid", "(ILjava/lang/String;)V", action, arg);
    }
    static void callWithCallback(int action, int requestId, const char* arg) {
        jni::callStaticVoid(kCls, "cpp_actionvoid_callback", "(IILjava/lang/String;)V", action, requestId, arg);
    }
    static std::string callString(int action, const char* arg) {
        return jni::callStaticString(kCls, "cpp_action_retstring", "(ILjava/lang/String;)Ljava/lang/String;", action,
                                     arg);
    }

    // Filled by the handler while frames are stepped. GoogleTest builds a new fixture for each
    // test, so it starts empty.
    std::vector<Answer> answers;
    // Shared by all tests of the suite, so files written by one test are still there for the next.
    static std::string s_root;
};
std::string JniBridgeTest::s_root;

TEST_F(JniBridgeTest, TheThreeBridgeMethodsAreRecordedByteForByte) {
    // The two Chinese characters take three UTF-8 bytes each and the emoji four. JNI's own
    // "modified UTF-8" writes such four-byte characters differently, so the emoji is the one that
    // a plain NewStringUTF would not carry properly.
    const char* text = "5,-2,-1,0,0,UNIT,0,0 \xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x8E\x84"; // CJK and an emoji
    callVoid(action::kShowBanner, text);
    callVoid(action::kHideBanner, nullptr);
    callWithCallback(action::kMessageYesNo, 42, "Title|Message");
    EXPECT_EQ(callString(action::kStoreName, ""), "Google");

    std::vector<RecordedCall> r = readRecord();
    // An assert, since the checks below index the record.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].method, "cpp_actionvoid");
    EXPECT_EQ(r[0].action, action::kShowBanner);
    EXPECT_EQ(r[0].argument, text);
    // A method without a request id is recorded with -1.
    EXPECT_EQ(r[0].requestId, -1);
    EXPECT_EQ(r[1].action, action::kHideBanner);
    EXPECT_TRUE(r[1].argumentIsNull); // a null argument reaches Java as null
    EXPECT_EQ(r[2].method, "cpp_actionvoid_callback");
    EXPECT_EQ(r[2].action, action::kMessageYesNo);
    EXPECT_EQ(r[2].requestId, 42);
    EXPECT_EQ(r[2].argument, "Title|Message");
    EXPECT_FALSE(r[2].argumentIsNull);
    EXPECT_EQ(r[3].method, "cpp_action_retstring");
    EXPECT_EQ(r[3].action, action::kStoreName);
    EXPECT_EQ(r[3].argument, "");

    // The banner request made the banner visible; hiding it answers "N" again.
    callVoid(action::kShowBanner, "x");
    EXPECT_EQ(callString(action::kBannerReallyVisible, ""), "Y");
    callVoid(action::kHideBanner, "");
    EXPECT_EQ(callString(action::kBannerVisible, ""), "N");
}

TEST_F(JniBridgeTest, StringQueriesAnswerDesktopValues) {
    // The expected value is a std::string because the folder cases are built from s_root at run
    // time.
    struct Case {
        int action;
        const char* arg;
        std::string expected;
    } cases[] = {
        {action::kStoreName, "", "Google"},
        {action::kChannel, "", "GOOGLE_PLAY"},
        {action::kAppVersion, "", "1.0.0"},
        {action::kDeviceType, "", "Desktop"},
        {action::kNetworkAvailable, "", "Y"},
        {action::kWifiAvailable, "", "Y"},
        {action::kBannerSize, "5", "{640,100}"},
        {action::kMoreGameEnabled, "", "1"},
        {action::kLocalizedString, "hello", "hello"},
        {action::kHasPermission, "1,2", "Y"},
        {action::kBackPressed, "", "0"},
        {9999, "", ""},
        {action::kAlbumFolder, "PemmyHolidays", s_root + "/album"},
        {action::kTemporaryFolder, "", s_root + "/tmp/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callString(c.action, c.arg), c.expected) << "action " << c.action;
    // The value changes from run to run, so only its form is checked. The test for emptiness is
    // needed as well, because find_first_not_of also answers npos for an empty text.
    std::string uptime = callString(action::kUptime, "");
    EXPECT_FALSE(uptime.empty());
    EXPECT_EQ(uptime.find_first_not_of("0123456789"), std::string::npos) << uptime; // seconds, decimal

    // A set answer replaces the built-in one, which is "GOOGLE_PLAY" in the table above.
    jni::callStaticVoid(kCls, "setAnswer", "(ILjava/lang/String;)V", action::kChannel, "AUDIT");
    EXPECT_EQ(callString(action::kChannel, ""), "AUDIT");
}

TEST_F(JniBridgeTest, InjectedAnswerIsHandledOnTheEngineThreadBetweenFrames) {
    // Three frames first, so the frame number tells when the answer is handled: the fourth step
    // must run the queue while the total still reads 3.
    eng::stepFrames(3);
    jni::callStaticVoid(kCls, "deliverAnswer", "(ILjava/lang/String;I)V", 7, "h\xC3\xA9llo", 0);
    EXPECT_TRUE(answers.empty()); // queued, not handled inside the Java call

    eng::stepFrame();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].code, 7);
    EXPECT_EQ(answers[0].text, "h\xC3\xA9llo");
    EXPECT_EQ(answers[0].type, 0);
    EXPECT_EQ(answers[0].thread, std::this_thread::get_id());
    EXPECT_EQ(answers[0].frame, 3u); // before the fourth frame's scheduler tick

    // From a Java-attached thread of its own: still handled here, in order of arrival.
    std::thread other([] {
        jni::callStaticVoid(kCls, "deliverAnswer", "(ILjava/lang/String;I)V", 1, "first", 56);
        jni::callStaticVoid(kCls, "deliverAnswer", "(ILjava/lang/String;I)V", 2, nullptr, 120);
    });
    // Joined before the next frame, so both answers are already queued when it runs and the count
    // of three is certain.
    other.join();
    eng::stepFrame();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[1].text, "first");
    EXPECT_EQ(answers[2].code, 2);
    EXPECT_EQ(answers[2].text, ""); // a null text arrives empty
    EXPECT_EQ(answers[2].thread, std::this_thread::get_id());
}

TEST_F(JniBridgeTest, AnswersArriveWhileTheFrameLoopIsStopped) {
    eng::Director* d = eng::Director::getInstance();
    eng::stepFrames(2);
    d->stopAnimation();
    jni::callStaticVoid(kCls, "deliverAnswer", "(ILjava/lang/String;I)V", 0, "stopped", 0);
    eng::stepFrame(); // mainLoop only pumps the queue now
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].text, "stopped");
    // Three steps were made, but the one after stopAnimation does not count as a frame.
    EXPECT_EQ(d->getTotalFrames(), 2u);

    // A simulated full-screen ad: started at once, closed from a Java thread after its duration.
    d->startAnimation();
    // Lets the indexes below start from 0 again.
    answers.clear();
    // The J in the signature is Java's 64-bit long, hence the LL. The 30 ms are real time here, as
    // this test does not switch to virtual time.
    jni::callStaticVoid(kCls, "setAdDurationMs", "(J)V", 30LL);
    // One request gives two answers, type 119 when the ad starts and 120 when it closes. Both
    // carry the argument "1" as their text.
    callVoid(action::kFullScreenAdAt, "1");
    eng::stepFrame();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].type, 119);
    EXPECT_EQ(answers[0].text, "1");
    d->stopAnimation(); // as the bridge does when an ad starts
    // The closing answer is posted by another thread at a time this test does not control, so it
    // steps until the answer is there rather than for a fixed number of frames.
    stepUntilAnswers(2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].type, 120);
    EXPECT_EQ(answers[1].text, "1");
    // Nothing is left that could still arrive during a later test.
    EXPECT_EQ(jni::callStaticInt(kCls, "pendingAnswers", "()I"), 0);
}

// Headless runs time the Java side's delayed answers on their virtual clock: an ad of 1500 ms
// closes when that clock reaches it, not after a real sleep.
TEST_F(JniBridgeTest, DelayedAnswersFollowTheVirtualClockWhenAsked) {
    // Virtual time starts at 10000 ms, so an ad of 1500 ms is due at 11500. The two advances below
    // stop one millisecond before that and exactly on it.
    jni::callStaticVoid(kCls, "useVirtualTime", "(ZJ)V", true, 10000LL);
    jni::callStaticVoid(kCls, "setAdDurationMs", "(J)V", 1500LL);
    callVoid(action::kFullScreenAdAt, "7");
    jni::callStaticVoid(kCls, "advanceTime", "(J)V", 11499LL);
    eng::stepFrame();
    ASSERT_EQ(answers.size(), 1u); // started only
    EXPECT_EQ(answers[0].type, 119);
    EXPECT_EQ(jni::callStaticInt(kCls, "pendingAnswers", "()I"), 1);
    jni::callStaticVoid(kCls, "advanceTime", "(J)V", 11500LL);
    // A single frame is enough: the due answer is already queued when advanceTime returns.
    eng::stepFrame();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].type, 120);
    EXPECT_EQ(answers[1].text, "7");
    EXPECT_EQ(jni::callStaticInt(kCls, "pendingAnswers", "()I"), 0);
    // The VM outlives this test, so real time is switched back on for the tests that wait for
    // answers by the wall clock.
    jni::callStaticVoid(kCls, "useVirtualTime", "(ZJ)V", false, 0LL);
    jni::callStaticVoid(kCls, "resetConfiguration", "()V");
}

TEST_F(JniBridgeTest, RequestsWithCallbacksAnswerTheConfiguredChoice) {
    callWithCallback(action::kMessageYesNo, 42, "Title|Message");
    // The choice counts from 0, so 2 is the third button, "c" in the next request. Request 42 was
    // made before this and answers with 0.
    jni::callStaticVoid(kCls, "setMessageChoice", "(I)V", 2);
    callWithCallback(action::kMessage3Button, 43, "T|M|a|b|c");
    callWithCallback(action::kMessage3Button, 44, "T|M|a");           // one button: the choice is capped
    callWithCallback(action::kMessage, -1, "ERROR|please set APPID"); // no answer expected
    callVoid(action::kRequestPermission, "1,2");
    eng::stepFrame();
    // Five requests but four answers, since the one with id -1 gives none. A message answer
    // carries the chosen button as its code and the request id as its text.
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0].code, 0);
    EXPECT_EQ(answers[0].text, "42");
    EXPECT_EQ(answers[1].code, 2);
    EXPECT_EQ(answers[1].text, "43");
    EXPECT_EQ(answers[2].code, 0);
    // The permission answer is told by its type; "Y" is its text.
    EXPECT_EQ(answers[3].type, 6002);
    EXPECT_EQ(answers[3].text, "Y");

    // The album is a folder: its first picture is picked; the camera has nothing to give.
    answers.clear();
    // b.png is written before a.jpg, so picking a.jpg shows that the order of names decides and
    // not the order of creation.
    std::system(("mkdir -p '" + s_root + "/album' && printf x > '" + s_root + "/album/b.png' && printf x > '" + s_root +
                 "/album/a.jpg'")
                    .c_str());
    callWithCallback(action::kCamera, 5, "|0|0|0|0|0|OPEN_ALBUM,1");
    callWithCallback(action::kCamera, 6, "|0|0|0|0|0|OPEN_CAMERA,0");
    eng::stepFrame();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].code, 0);
    EXPECT_EQ(answers[0].text, s_root + "/album/a.jpg");
    // Code 1 with an empty text stands for "no picture", against code 0 with a path.
    EXPECT_EQ(answers[1].code, 1);
    EXPECT_EQ(answers[1].text, "");
}

TEST_F(JniBridgeTest, LinksMailsAndSharesGoToTheOutbox) {
    const std::string outbox = s_root + "/outbox";
    // The folder is shared by the suite and the list below is exact, so files from other tests
    // have to go first.
    std::system(("rm -rf '" + outbox + "'").c_str());
    const std::string picture = s_root + "/shot.jpg";
    // The temporary stream closes at the end of this statement, so the whole picture is on disk
    // before the Java side reads it.
    std::ofstream(picture, std::ios::binary) << "JPEGDATA";

    callVoid(action::kOpenUrl, "https://example.org/app|||1");
    // The fields are receiver, subject, body and attachment. The line break inside the subject
    // must not begin a header of its own: "\r" and "\n" each become a space, which is why two
    // spaces are expected below.
    callVoid(action::kSendMail, ("support@example.org|Hello\r\nBcc: someone@else|Body text|" + picture).c_str());
    // Without body and attachment the mail is still written.
    callVoid(action::kSendMail, "only@two.fields|Feedback V1.0.0");
    callVoid(action::kSharePhoto, ("12345|" + picture + "|").c_str());

    std::vector<std::string> files = listFolder(outbox);
    // One counter numbers links, mails and shares together, in the order of the requests. A share
    // writes its picture and its text under the same number.
    ASSERT_EQ(files, (std::vector<std::string>{"link-0001.url", "mail-0002.eml", "mail-0003.eml", "share-0004.jpg",
                                               "share-0004.txt"}));
    EXPECT_NE(readFileText(outbox + "/link-0001.url").find("URL=https://example.org/app\r\n"), std::string::npos);
    std::string mail = readFileText(outbox + "/mail-0002.eml");
    EXPECT_NE(mail.find("To: support@example.org\r\n"), std::string::npos);
    EXPECT_NE(mail.find("Subject: Hello  Bcc: someone@else\r\n"), std::string::npos); // no injected header
    EXPECT_EQ(mail.find("\r\nBcc:"), std::string::npos);
    EXPECT_NE(mail.find("filename=\"shot.jpg\""), std::string::npos);
    EXPECT_NE(mail.find("SlBFR0RBVEE="), std::string::npos); // the picture, in base64
    EXPECT_NE(readFileText(outbox + "/mail-0003.eml").find("Subject: Feedback V1.0.0"), std::string::npos);
    EXPECT_EQ(readFileText(outbox + "/share-0004.jpg"), "JPEGDATA");
}

TEST_F(JniBridgeTest, MissingClassesAndMethodsDoNothingAndAnswerEmpty) {
    eng::LogCapture log;
    jni::callStaticVoid(kCls, "no_such_method", "(ILjava/lang/String;)V", action::kOpenUrl, "x");
    jni::callStaticVoid("xk/utils/NoSuchClass", "cpp_actionvoid", "(ILjava/lang/String;)V", action::kOpenUrl, "x");
    EXPECT_EQ(jni::callStaticString(kCls, "no_such_method", "(ILjava/lang/String;)Ljava/lang/String;", 1, "x"), "");
    // The signature is part of the lookup, so an existing method name with other parameters counts
    // as missing.
    EXPECT_EQ(jni::callStaticString(kCls, "cpp_action_retstring", "(I)Ljava/lang/String;", 78), ""); // wrong signature
    EXPECT_EQ(jni::callStaticString("xk/utils/NoSuchClass", "m", "()Ljava/lang/String;"), "");
    EXPECT_TRUE(log.contains("not found", "jni"));
    EXPECT_EQ(jni::callStaticInt(kCls, "recordCount", "()I"), 0); // nothing reached the Java side

    log.clear();
    // Quiet suppresses the log line for a lookup that is allowed to fail; the log was cleared just
    // before so that an empty one proves it.
    EXPECT_FALSE(jni::findStatic(kCls, "no_such_method", "()V", jni::Missing::Quiet));
    EXPECT_TRUE(log.lines().empty());

    // A Java exception is logged and cleared; the next call works.
    EXPECT_EQ(jni::callStaticInt("java/lang/Integer", "parseInt", "(Ljava/lang/String;)I", "not a number"), 0);
    EXPECT_TRUE(log.contains("NumberFormatException", "jni"));
    // Parses 41 and not 0, because 0 is also what a failed call returns.
    EXPECT_EQ(jni::callStaticInt("java/lang/Integer", "parseInt", "(Ljava/lang/String;)I", "41"), 41);
}

TEST_F(JniBridgeTest, StringsKeepEveryCharacterBothWays) {
    JNIEnv* env = jni::env();
    ASSERT_NE(env, nullptr);
    const std::string texts[] = {"", "plain", "\xE5\x9C\xA3\xE8\xAF\x9E", "\xF0\x9F\x8E\x85 ho", "a|b,c"};
    for (const std::string& t : texts) {
        jstring s = jni::newString(env, t.c_str());
        EXPECT_EQ(jni::toString(env, s), t);
        // This thread was not entered from Java, so no return to Java frees its local references;
        // each one would stay until deleted or until the thread detaches.
        env->DeleteLocalRef(s);
    }
    // Null stays null on the way to Java but becomes "" on the way back.
    EXPECT_EQ(jni::newString(env, nullptr), nullptr);
    EXPECT_EQ(jni::toString(env, nullptr), "");
    // The literal is split because a hex escape takes every hex digit that follows: "\xFFb" would
    // be read as a single, too large escape.
    jstring bad = jni::newString(env, "a\xFF"
                                      "b");
    EXPECT_EQ(jni::toString(env, bad), "a\xEF\xBF\xBD"
                                       "b"); // invalid byte: U+FFFD
    env->DeleteLocalRef(bad);
}

// Android counts from 2 for verbose and 3 for debug up to 7 for fatal. Numbers outside that range
// go to the nearest end: 99 is logged as Fatal and 0 as Verbose.
TEST(AndroidLog, WritesToTheEngineLogWithAndroidPriorities) {
    eng::LogCapture log;
    eng::android::logPrint(3, "XKUtils", "%s: %s", "showAds", "please call ::start");
    eng::android::logPrint(99, "t", "%d", 1);
    eng::android::logWrite(0, "t", "low");
    std::vector<eng::LogLine> lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].priority, eng::LogPriority::Debug);
    EXPECT_EQ(lines[0].tag, "XKUtils");
    EXPECT_EQ(lines[0].text, "showAds: please call ::start");
    EXPECT_EQ(lines[1].priority, eng::LogPriority::Fatal);
    EXPECT_EQ(lines[2].priority, eng::LogPriority::Verbose);
}

} // namespace
