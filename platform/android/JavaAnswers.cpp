// The native entry point of the Java side and the hand-over of its answers to the engine thread.
//
// The entry point may run on any Java thread. It only copies the answer and queues it on the
// engine-thread queue; the director runs that queue every frame, and while the frame loop is
// stopped the host keeps pumping it, so answers also arrive during a full-screen ad. It never
// reads the director's scheduler, which the director replaces when it resets (at the host's exit,
// between tests) while a Java thread may be answering.
#include "android/Jni.h"

#include "engine/base/Log.h"
#include "engine/core/Scheduler.h"

#include <utility>

namespace eng {
namespace jni {

namespace {
// Touched on the engine thread only.
AnswerHandler g_handler;

void handle(int code, const std::string& text, int type) {
    if (!g_handler) {
        logPrint(LogPriority::Debug, "jni", "answer %d/%d dropped: nothing handles answers yet", code, type);
        return;
    }
    AnswerHandler handler = g_handler; // the handler may replace itself
    handler(code, text, type);
}
} // namespace

void setAnswerHandler(AnswerHandler handler) { g_handler = std::move(handler); }

void postAnswer(int code, std::string text, int type) {
    Scheduler::postToEngineThread([code, text = std::move(text), type] { handle(code, text, type); });
}

} // namespace jni
} // namespace eng

extern "C" JNIEXPORT void JNICALL Java_xk_utils_XKUtils_cppcallback(JNIEnv* env, jclass, jint code, jstring text,
                                                                    jint type) {
    eng::jni::postAnswer(static_cast<int>(code), eng::jni::toString(env, text), static_cast<int>(type));
}
