// XKUtils, section 8a: the Java bridge.
//
// Contents: 1. state   2. calls to Java   3. the answer entry   4. built-in answers   5. delivery
//
// Life of an answer (all on the engine thread, one at a time, in order of arrival):
//   the Java side calls cppcallback -> the platform copies the answer and queues it on the engine
//   thread (that queue also runs while the frame loop is stopped) -> onJavaAnswer: code 15 cleans the
//   texture cache; type 56 posts a named event at once; otherwise handleActionCallback applies the
//   built-in types -> an answer nobody consumed waits in s_undelivered when a callback is pending ->
//   at the next frame deliverWaitingAnswers hands every waiting answer to the pending callback.
#include "framework/services/XKUtils.h"
#include "framework/services/XKUtilsTimer.h"

#include "android/JavaActions.h"
#include "android/Jni.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/render/TextureCache.h"

#include <utility>

// ---- 1. state ---------------------------------------------------------------------------------------------
bool XKUtils::s_started = false;
XKUtils::ActionCallback XKUtils::s_pendingCallback;
int XKUtils::s_lastCallbackAction = -1;
int XKUtils::s_answerCode = 0;
int XKUtils::s_answerType = 0;
std::string XKUtils::s_answerText;
std::vector<std::pair<int, std::string>> XKUtils::s_undelivered;

namespace {

namespace answer = eng::jni::answer;

constexpr const char* kVoidMethod = "cpp_actionvoid";
constexpr const char* kVoidSignature = "(ILjava/lang/String;)V";
constexpr const char* kCallbackMethod = "cpp_actionvoid_callback";
constexpr const char* kCallbackSignature = "(IILjava/lang/String;)V";
constexpr const char* kStringMethod = "cpp_action_retstring";
constexpr const char* kStringSignature = "(ILjava/lang/String;)Ljava/lang/String;";

// Posts of the built-in answers run this long after the answer was handled.
constexpr float kPostDelay = 0.1f;

bool g_handlerInstalled = false;

// The bridge logs nothing for a missing class or method: a build without the Java side is normal.
eng::jni::StaticMethod lookUp(const char* name, const char* signature) {
    return eng::jni::findStatic(eng::jni::kJavaClass, name, signature, eng::jni::Missing::Quiet);
}

void dispatch(const std::string& name, void* userData) {
    if (eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher())
        d->dispatchCustomEvent(name, userData);
}

// Posts `name` kPostDelay seconds from now with a variant value (the event borrows it for the dispatch).
void postLater(const char* name, eng::Value value) {
    std::string event(name);
    XKUtils::delayExecute(kPostDelay, [event, value](float) mutable { dispatch(event, &value); });
}

// Posts `name` later with a plain character string as user data.
void postTextLater(const char* name, const char* text) {
    std::string event(name);
    XKUtils::delayExecute(kPostDelay, [event, text](float) { dispatch(event, const_cast<char*>(text)); });
}

} // namespace

// ---- 2. calls to Java ---------------------------------------------------------------------------------------
void XKUtils::callaction_void(int action, const char* arg) {
    installAnswerHandler();
    eng::jni::StaticMethod m = lookUp(kVoidMethod, kVoidSignature);
    if (!m) return;
    jstring text = eng::jni::newString(m.env, arg); // null stays null
    eng::jni::LocalRef textRef(m.env, text);
    m.env->CallStaticVoidMethod(m.cls, m.id, static_cast<jint>(action), text);
    eng::jni::clearException(m.env, kVoidMethod);
}

void XKUtils::callaction_void_callback(int action, int requestId, const char* arg, const ActionCallback& callback) {
    installAnswerHandler();
    s_lastCallbackAction = action;
    // The previous callback is destroyed uncalled; answers meant for it reach this one.
    s_pendingCallback = callback;
    eng::jni::StaticMethod m = lookUp(kCallbackMethod, kCallbackSignature);
    if (!m) return;
    jstring text = eng::jni::newString(m.env, arg);
    eng::jni::LocalRef textRef(m.env, text);
    m.env->CallStaticVoidMethod(m.cls, m.id, static_cast<jint>(action), static_cast<jint>(requestId), text);
    eng::jni::clearException(m.env, kCallbackMethod);
}

std::string XKUtils::callaction_retstr(int action, const char* arg) {
    installAnswerHandler();
    eng::jni::StaticMethod m = lookUp(kStringMethod, kStringSignature);
    if (!m) return std::string();
    jstring text = eng::jni::newString(m.env, arg ? arg : "");
    eng::jni::LocalRef textRef(m.env, text);
    jobject result = m.env->CallStaticObjectMethod(m.cls, m.id, static_cast<jint>(action), text);
    if (eng::jni::clearException(m.env, kStringMethod)) return std::string();
    eng::jni::LocalRef resultRef(m.env, result);
    return eng::jni::toString(m.env, static_cast<jstring>(result)); // "" for null
}

void XKUtils::clearActionCallback() { s_pendingCallback = nullptr; }

int XKUtils::getLastActionCallbackType() { return s_lastCallbackAction; }

// ---- 3. the answer entry -------------------------------------------------------------------------------------
void XKUtils::installAnswerHandler() {
    if (g_handlerInstalled) return;
    g_handlerInstalled = true;
    eng::jni::setAnswerHandler(
        [](int code, const std::string& text, int type) { XKUtils::onJavaAnswer(code, text.c_str(), type); });
}

void XKUtils::onJavaAnswer(int code, const char* text, int type) {
    const std::string answer(text ? text : "");
    if (code == eng::jni::answer_code::kCleanTextureCache) {
        eng::TextureCache::getInstance()->removeUnusedTextures();
        return;
    }
    if (type == answer::kNamedEvent) {
        // "name,value": a named event, posted at once; no name, no event.
        const size_t comma = answer.find(',');
        if (comma == std::string::npos || comma == 0) return;
        eng::Value value(answer.substr(comma + 1));
        dispatch(answer.substr(0, comma), &value);
        return;
    }
    s_answerCode = code;
    s_answerType = type;
    s_answerText = answer;
    if (handleActionCallback()) return;
    if (!s_pendingCallback) return; // nobody asked: dropped
    s_undelivered.emplace_back(code, answer);
    startAnswerDelivery();
}

// ---- 4. built-in answers ---------------------------------------------------------------------------------------
bool XKUtils::handleActionCallback() {
    eng::Director* director = eng::Director::getInstance();
    switch (s_answerType) {
    case answer::kEndApp:
        director->end();
        return true;
    case answer::kMoreGameShow:
        postTextLater("zpMoreGameEvent", "show");
        return true;
    case answer::kMoreGameClose:
        postTextLater("zpMoreGameEvent", "close");
        return true;
    case answer::kMoreGameSelected:
        postTextLater("zpMoreGameEvent", "selected");
        return true;
    case answer::kResumeSound:
    case answer::kResumeSoundToo:
        resumeGameSound();
        return true;
    case answer::kOfferwall:
        // The code of this answer, taken now: an answer arriving before the post must not change it.
        postLater("zpOfferwallNotifi", eng::Value(s_answerCode));
        return true;
    case answer::kPauseSound:
        pauseGameSound();
        return true;
    case answer::kAdStarted: {
        pauseGameSound();
        // Scheduled before the loop stops, so they are posted once it runs again.
        std::string text = s_answerText;
        delayExecute(kPostDelay, [text](float) {
            dispatch("_zpGetFreeStartedXKBase", nullptr);
            eng::Value value(text);
            dispatch("zpInterstitialStartedNotif", &value);
        });
        director->stopAnimation();
        return true;
    }
    case answer::kAdClosed:
        director->startAnimation();
        resumeGameSound();
        postLater("zpInterstitialClosedNotif", eng::Value(s_answerText));
        return true;
    case answer::kAdFailed:
        postLater("zpInterstitialFailNotif", eng::Value(s_answerText));
        return true;
    case answer::kAdClicked:
        postLater("zpAdsClick", eng::Value(s_answerText));
        return true;
    case answer::kFeedShown:
        postLater("zpFeedListShowNotif", eng::Value(s_answerText));
        return true;
    case answer::kFeedHidden:
        postLater("zpFeedListHideNotif", eng::Value(s_answerText));
        return true;
    case answer::kPermission:
        postLater("zpAndroidPermissionNotif",
                  eng::Value(s_answerText == "Y" ? permission2Str(permissionListCache) : std::string()));
        return true;
    default:
        return false;
    }
}

// ---- 5. delivery ------------------------------------------------------------------------------------------------
// The framework timer's start/onTimer pair runs the delivery once at the next scheduler tick.
void XKUtils::startAnswerDelivery() { XKUtilsTimer::instance()->start(); }

void XKUtils::deliverWaitingAnswers(float) {
    std::vector<std::pair<int, std::string>> waiting;
    waiting.swap(s_undelivered);
    for (const auto& answer : waiting) {
        if (!s_pendingCallback) break;
        // A copy: the callback may replace or clear the pending one while it runs.
        ActionCallback callback = s_pendingCallback;
        callback(answer.first, answer.second.c_str());
    }
}
