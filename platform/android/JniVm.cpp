// The process's JVM and the JNI environment of each thread.
#include "android/Jni.h"

#include "engine/base/Log.h"

#include <cstdlib>
#include <mutex>

namespace eng {
namespace jni {

namespace {
// Holds the process's one JVM and gives each calling thread its JNI environment. startVm adopts a
// VM that already exists or creates one, then binds the native callback to its Java class. After
// that env() fetches the VM through vm(), attaches the thread if needed and marks t_attachment, so
// that the thread's end detaches it. startVm holds the mutex throughout, while env() holds it just
// long enough to copy the pointer.
std::mutex g_vmMutex;
JavaVM* g_vm = nullptr;
// Set once creation fails; later startVm calls then return false without trying again.
bool g_vmFailed = false;

// Detaches a thread that env() attached, when the thread ends.
struct ThreadAttachment {
    // Stays false for a thread that was attached by other means, because this code must not detach
    // it.
    bool attached = false;
    ~ThreadAttachment() {
        if (attached && g_vm) g_vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment t_attachment;

// A missing class or a failed registration is logged but not reported to startVm, which still
// counts the VM as ready.
void registerNatives(JNIEnv* e) {
    jclass cls = e->FindClass(kJavaClass);
    if (!cls) {
        e->ExceptionClear();
        logPrint(LogPriority::Warn, "jni", "class %s is not on the class path; its answers cannot arrive", kJavaClass);
        return;
    }
    JNINativeMethod method;
    method.name = const_cast<char*>("cppcallback");
    // Describes (int, String, int) returning void; it must match both the Java declaration and the
    // parameters of the C++ function.
    method.signature = const_cast<char*>("(ILjava/lang/String;I)V");
    method.fnPtr = reinterpret_cast<void*>(&Java_xk_utils_XKUtils_cppcallback);
    if (e->RegisterNatives(cls, &method, 1) != JNI_OK) {
        clearException(e, "RegisterNatives");
        logPrint(LogPriority::Error, "jni", "cannot register %s.cppcallback", kJavaClass);
    }
    e->DeleteLocalRef(cls);
}
} // namespace

std::string projectClassPath() {
    const char* env = std::getenv("PEMMY_CLASSPATH");
    // A variable that is set but empty counts as unset.
    if (env && *env) return env;
#ifdef PEMMY_JAVA_JAR
    return PEMMY_JAVA_JAR;
#else
    return std::string();
#endif
}

bool startVm(const std::string& classPath, const std::vector<std::string>& options) {
    std::lock_guard<std::mutex> lock(g_vmMutex);
    // With a VM already running, classPath and options have no effect.
    if (g_vm) return true;
    if (g_vmFailed) return false;

    JNIEnv* e = nullptr;
    JavaVM* existing = nullptr;
    jsize count = 0;
    if (JNI_GetCreatedJavaVMs(&existing, 1, &count) == JNI_OK && count > 0) {
        // Someone else in the process made it: use it (JNI allows one VM per process).
        g_vm = existing;
        if (g_vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_8) != JNI_OK) {
            if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) != JNI_OK)
                e = nullptr;
            else
                t_attachment.attached = true;
        }
    } else {
        std::vector<std::string> texts;
        texts.push_back("-Djava.class.path=" + classPath);
        texts.push_back("-Xrs"); // leave SIGINT, SIGTERM and friends to the host
        texts.push_back("-Djava.awt.headless=true");
        // The Java side is small: a small heap and one GC thread keep many test processes cheap.
        texts.push_back("-Xms16m");
        texts.push_back("-Xmx256m");
        texts.push_back("-XX:+UseSerialGC");
        for (const std::string& o : options)
            texts.push_back(o);
        std::vector<JavaVMOption> vmOptions(texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            // The pointers refer into texts, so it must be complete by now and outlive
            // JNI_CreateJavaVM; a later push_back could move the strings.
            vmOptions[i].optionString = const_cast<char*>(texts[i].c_str());
            vmOptions[i].extraInfo = nullptr;
        }
        JavaVMInitArgs args;
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(vmOptions.size());
        args.options = vmOptions.data();
        // One unknown option therefore makes creation fail, which also sets g_vmFailed.
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        // Success leaves the creating thread attached with e as its environment; t_attachment
        // stays unmarked, so the thread's end does not detach it.
        jint rc = JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&e), &args);
        if (rc != JNI_OK) {
            g_vmFailed = true;
            logPrint(LogPriority::Error, "jni", "cannot start the JVM (error %d)", static_cast<int>(rc));
            return false;
        }
        g_vm = created;
    }
    // e is null if attaching to an adopted VM failed; the VM is still kept, without the native
    // callback.
    if (e) registerNatives(e);
    logPrint(LogPriority::Debug, "jni", "JVM ready, class path %s", classPath.c_str());
    return true;
}

bool isVmRunning() {
    std::lock_guard<std::mutex> lock(g_vmMutex);
    return g_vm != nullptr;
}

JavaVM* vm() {
    std::lock_guard<std::mutex> lock(g_vmMutex);
    return g_vm;
}

JNIEnv* env() {
    JavaVM* v = vm();
    if (!v) return nullptr;
    JNIEnv* e = nullptr;
    jint rc = v->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_8);
    if (rc == JNI_OK) return e;
    // Attaching helps only a detached thread; another result, such as an unsupported version, ends
    // here.
    if (rc != JNI_EDETACHED) return nullptr;
    if (v->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) != JNI_OK) {
        logPrint(LogPriority::Error, "jni", "cannot attach this thread to the JVM");
        return nullptr;
    }
    t_attachment.attached = true;
    return e;
}

} // namespace jni
} // namespace eng
