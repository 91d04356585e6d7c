// The desktop Java side as the bridge tests see it: the JVM (once per process), the record of every
// call the native side made, configured answers, and answers delivered through the real entry point.
#pragma once

#include "android/JavaActions.h"
#include "android/Jni.h"
#include "engine/core/Director.h"
#include "engine/core/FrameStepper.h"
#include "support/TestEnv.h"

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

// The wire numbers, as the tests name them.
namespace action = eng::jni::action;
namespace answer = eng::jni::answer;
namespace answer_code = eng::jni::answer_code;

namespace javaside {

struct Call {
    std::string method;
    int action = 0;
    int requestId = -1;
    std::string argument;
    bool argumentIsNull = false;

    bool operator==(const Call& o) const {
        return method == o.method && action == o.action && requestId == o.requestId && argument == o.argument &&
               argumentIsNull == o.argumentIsNull;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Call& c) {
    return os << c.method << "(" << c.action << ", " << c.requestId << ", "
              << (c.argumentIsNull ? std::string("null") : "\"" + c.argument + "\"") << ")";
}

inline Call voidCall(int action, const std::string& arg) { return {"cpp_actionvoid", action, -1, arg, false}; }
inline Call callbackCall(int action, int requestId, const std::string& arg) {
    return {"cpp_actionvoid_callback", action, requestId, arg, false};
}
inline Call stringCall(int action, const std::string& arg) { return {"cpp_action_retstring", action, -1, arg, false}; }

constexpr const char* kCls = eng::jni::kJavaClass;

// Starts the JVM (first call) and brings the Java side back to its desktop defaults with an empty
// record; its files go below the test process's sandbox.
inline bool reset() {
    if (!eng::jni::startVm()) return false;
    eng::jni::callStaticVoid(kCls, "clearRecord", "()V");
    eng::jni::callStaticVoid(kCls, "resetConfiguration", "()V");
    eng::jni::callStaticVoid(kCls, "setRootFolder", "(Ljava/lang/String;)V", testenv::sandbox() + "java");
    return true;
}

inline std::vector<Call> record() {
    std::vector<Call> out;
    const int n = eng::jni::callStaticInt(kCls, "recordCount", "()I");
    for (int i = 0; i < n; ++i) {
        Call c;
        c.method = eng::jni::callStaticString(kCls, "recordMethod", "(I)Ljava/lang/String;", i);
        c.action = eng::jni::callStaticInt(kCls, "recordAction", "(I)I", i);
        c.requestId = eng::jni::callStaticInt(kCls, "recordRequestId", "(I)I", i);
        c.argument = eng::jni::callStaticString(kCls, "recordArgument", "(I)Ljava/lang/String;", i);
        eng::jni::StaticMethod isNull = eng::jni::findStatic(kCls, "recordArgumentIsNull", "(I)Z");
        c.argumentIsNull = isNull && isNull.env->CallStaticBooleanMethod(isNull.cls, isNull.id, i);
        if (isNull) eng::jni::clearException(isNull.env, "recordArgumentIsNull");
        out.push_back(c);
    }
    return out;
}

inline void clearRecord() { eng::jni::callStaticVoid(kCls, "clearRecord", "()V"); }

// Runs a request and answers what the Java side recorded for it.
inline std::vector<Call> sent(const std::function<void()>& request) {
    clearRecord();
    request();
    return record();
}

// The string that action answers from now on (null: the desktop's own answer again).
inline void setAnswer(int action, const char* value) {
    eng::jni::callStaticVoid(kCls, "setAnswer", "(ILjava/lang/String;)V", action, value);
}

inline void setAdDurationMs(long long ms) { eng::jni::callStaticVoid(kCls, "setAdDurationMs", "(J)V", ms); }
inline int pendingAnswers() { return eng::jni::callStaticInt(kCls, "pendingAnswers", "()I"); }

// Waits (a second at the most) until the answers the Java side sends from its own threads, such as
// a full-screen ad's 119 and 120, are all queued for the engine thread; frames then handle them.
inline void waitForAnswers() {
    for (int i = 0; i < 500 && pendingAnswers() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// A full-screen ad stops the frame loop until its close answer has been handled. The Java side
// sends that answer from a thread of its own on the wall clock, so on a busy machine the frames
// stepped before it arrives run nothing: wait for it, then step until the loop runs again.
inline void untilTheAdHasClosed() {
    waitForAnswers();
    for (int i = 0; i < 600 && !eng::Director::getInstance()->isAnimating(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        eng::stepFrame();
    }
}

// An answer as the app's Java side gives it: through cppcallback, queued onto the engine thread.
inline void deliverAnswer(int code, const char* text, int type) {
    eng::jni::callStaticVoid(kCls, "deliverAnswer", "(ILjava/lang/String;I)V", code, text, type);
}

} // namespace javaside
