// JNI for real: the process's JVM, static method lookup, strings, and the answers of the app's
// Java side.
//
// - One JVM per process, started through the invocation interface with the project's jar (the
//   desktop stand-in of the app's Java class) on its class path. JNI allows no second VM in a process,
//   so it is never destroyed.
// - `env()` answers the JNI environment of the calling thread, attaching the thread when needed (it
//   is detached when the thread ends).
// - A lookup answers a `StaticMethod` that owns the local reference of its class; strings made for
//   calls are local references deleted after the call. Nothing leaks on long-lived native threads.
// - A missing class or method (or no VM): a void call does nothing, a string call answers "", and
//   a line is logged unless the lookup is asked to stay quiet. Exceptions thrown by Java are logged
//   and cleared, so the next call works.
// - Answers: the Java class's native method `cppcallback(int code, String text, int type)` is bound to
//   `Java_xk_utils_XKUtils_cppcallback`. It copies the answer and queues it on the engine thread
//   (the scheduler's queue, which the host pumps also while the frame loop is stopped); there the
//   handler that the app registered receives it, one answer at a time, in order of arrival.
#pragma once

#include <jni.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace eng {
namespace jni {

constexpr const char* kJavaClass = "xk/utils/XKUtils";

// The built jar, or the environment's PEMMY_CLASSPATH when set.
std::string projectClassPath();
// Starts the JVM once (any thread). Later calls answer whether it runs; their arguments are unused.
// `options` are further JVM options, e.g. "-Dxk.utils.root=/some/folder".
bool startVm(const std::string& classPath = projectClassPath(), const std::vector<std::string>& options = {});
bool isVmRunning();
JavaVM* vm();
JNIEnv* env(); // null without a VM

// A static method found by class, name and signature. Owns the class's local reference.
class StaticMethod {
  public:
    StaticMethod() = default;
    StaticMethod(JNIEnv* e, jclass c, jmethodID m) : env(e), cls(c), id(m) {}
    StaticMethod(StaticMethod&& o) noexcept : env(o.env), cls(o.cls), id(o.id) { o.cls = nullptr; }
    StaticMethod& operator=(StaticMethod&& o) noexcept;
    StaticMethod(const StaticMethod&) = delete;
    StaticMethod& operator=(const StaticMethod&) = delete;
    ~StaticMethod();
    explicit operator bool() const { return id != nullptr; }

    JNIEnv* env = nullptr;
    jclass cls = nullptr;
    jmethodID id = nullptr;
};

enum class Missing { Log, Quiet };
StaticMethod findStatic(const char* className, const char* name, const char* signature, Missing missing = Missing::Log);

// Strings: UTF-8 on the native side (invalid bytes become U+FFFD), full UTF-16 on the Java side.
jstring newString(JNIEnv* env, const char* utf8); // null for a null text; a local reference
std::string toString(JNIEnv* env, jstring s);     // "" for null
// Logs and clears a pending Java exception; answers whether there was one.
bool clearException(JNIEnv* env, const char* where);

// Deletes a local reference when it goes out of scope.
class LocalRef {
  public:
    LocalRef(JNIEnv* e, jobject o) : m_env(e), m_obj(o) {}
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    ~LocalRef() {
        if (m_env && m_obj) m_env->DeleteLocalRef(m_obj);
    }
    jobject get() const { return m_obj; }

  private:
    JNIEnv* m_env;
    jobject m_obj;
};

namespace detail {
// Holds the strings made for one call's arguments.
class CallArgs {
  public:
    explicit CallArgs(JNIEnv* e) : m_env(e) {}
    CallArgs(const CallArgs&) = delete;
    CallArgs& operator=(const CallArgs&) = delete;
    ~CallArgs() {
        for (jobject o : m_refs)
            m_env->DeleteLocalRef(o);
    }
    jint arg(int v) { return v; }
    jboolean arg(bool v) { return v ? JNI_TRUE : JNI_FALSE; }
    jfloat arg(float v) { return v; }
    jdouble arg(double v) { return v; }
    jlong arg(long long v) { return static_cast<jlong>(v); }
    jstring arg(std::nullptr_t) { return nullptr; }
    jstring arg(const char* s) { return keep(newString(m_env, s)); }
    jstring arg(const std::string& s) { return keep(newString(m_env, s.c_str())); }

  private:
    jstring keep(jstring s) {
        if (s) m_refs.push_back(s);
        return s;
    }
    JNIEnv* m_env;
    std::vector<jobject> m_refs;
};
} // namespace detail

// Calls of static methods. Arguments may be int, bool, float, double, long long, const char*
// (null reaches Java as null) and std::string; the signature must match them.
template <class... A> void callStaticVoid(const char* cls, const char* name, const char* sig, const A&... args) {
    StaticMethod m = findStatic(cls, name, sig);
    if (!m) return;
    detail::CallArgs call(m.env);
    m.env->CallStaticVoidMethod(m.cls, m.id, call.arg(args)...);
    clearException(m.env, name);
}

template <class... A>
std::string callStaticString(const char* cls, const char* name, const char* sig, const A&... args) {
    StaticMethod m = findStatic(cls, name, sig);
    if (!m) return std::string();
    detail::CallArgs call(m.env);
    jobject r = m.env->CallStaticObjectMethod(m.cls, m.id, call.arg(args)...);
    if (clearException(m.env, name)) return std::string();
    LocalRef result(m.env, r);
    return toString(m.env, static_cast<jstring>(r));
}

template <class... A> int callStaticInt(const char* cls, const char* name, const char* sig, const A&... args) {
    StaticMethod m = findStatic(cls, name, sig);
    if (!m) return 0;
    detail::CallArgs call(m.env);
    jint r = m.env->CallStaticIntMethod(m.cls, m.id, call.arg(args)...);
    return clearException(m.env, name) ? 0 : r;
}

// Answers of the Java side. The handler runs on the engine thread; set it there too.
using AnswerHandler = std::function<void(int code, const std::string& text, int type)>;
void setAnswerHandler(AnswerHandler handler);
// Queues an answer as the entry point does (any thread), for answers that come without Java.
void postAnswer(int code, std::string text, int type);

} // namespace jni
} // namespace eng

extern "C" JNIEXPORT void JNICALL Java_xk_utils_XKUtils_cppcallback(JNIEnv* env, jclass cls, jint code, jstring text,
                                                                    jint type);
