// Static method lookup, string conversion and exception clean-up.
#include "android/Jni.h"

#include "engine/base/Log.h"

namespace eng {
namespace jni {

// Finds static Java methods, turns pending Java exceptions into log lines, and converts text
// between UTF-8 and Java strings. findStatic takes the calling thread's environment from env() and
// returns a StaticMethod that owns a local class reference, released by the destructor or by a
// later move assignment. Both string converters report a failed JNI call through clearException,
// which in turn uses toString to read the throwable's own description.
StaticMethod& StaticMethod::operator=(StaticMethod&& o) noexcept {
    if (this != &o) {
        if (env && cls) env->DeleteLocalRef(cls);
        env = o.env;
        cls = o.cls;
        id = o.id;
        // The emptied cls marks the source as no longer owning, so its destructor skips
        // DeleteLocalRef and the reference is not freed twice.
        o.cls = nullptr;
    }
    return *this;
}

StaticMethod::~StaticMethod() {
    if (env && cls) env->DeleteLocalRef(cls);
}

StaticMethod findStatic(const char* className, const char* name, const char* signature, Missing missing) {
    JNIEnv* e = env();
    if (!e || !className || !name || !signature) {
        if (missing == Missing::Log)
            logPrint(LogPriority::Debug, "jni", "no JVM for %s.%s", className ? className : "?", name ? name : "?");
        return StaticMethod();
    }
    jclass cls = e->FindClass(className);
    if (!cls) {
        // A failed FindClass leaves an exception pending, which would make the caller's next JNI
        // calls illegal.
        e->ExceptionClear();
        if (missing == Missing::Log) logPrint(LogPriority::Debug, "jni", "class %s not found", className);
        return StaticMethod();
    }
    jmethodID id = e->GetStaticMethodID(cls, name, signature);
    if (!id) {
        e->ExceptionClear();
        // No StaticMethod takes ownership on this path, so the class reference is released by
        // hand.
        e->DeleteLocalRef(cls);
        if (missing == Missing::Log)
            logPrint(LogPriority::Debug, "jni", "static method %s.%s%s not found", className, name, signature);
        return StaticMethod();
    }
    return StaticMethod(e, cls, id);
}

bool clearException(JNIEnv* e, const char* where) {
    if (!e || !e->ExceptionCheck()) return false;
    jthrowable t = e->ExceptionOccurred();
    // Java methods must not be called while an exception is pending, so it is cleared before
    // toString runs; t keeps the throwable reachable.
    e->ExceptionClear();
    std::string text = "?";
    if (t) {
        jclass c = e->GetObjectClass(t);
        jmethodID m = c ? e->GetMethodID(c, "toString", "()Ljava/lang/String;") : nullptr;
        if (m) {
            jobject s = e->CallObjectMethod(t, m);
            // The throwable's toString can itself throw; the log line then keeps the "?"
            // placeholder.
            if (e->ExceptionCheck())
                e->ExceptionClear();
            else
                text = toString(e, static_cast<jstring>(s));
            if (s) e->DeleteLocalRef(s);
        } else {
            e->ExceptionClear();
        }
        if (c) e->DeleteLocalRef(c);
        e->DeleteLocalRef(t);
    }
    logPrint(LogPriority::Warn, "jni", "%s threw %s", where ? where : "a Java call", text.c_str());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Strings. NewStringUTF and GetStringUTFChars speak "modified" UTF-8, which differs from UTF-8 for
// characters outside the BMP and for NUL; going through UTF-16 keeps every text exact.

namespace {
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; U+FFFD and one byte for anything malformed.
uint32_t nextCodePoint(const unsigned char* s, size_t n, size_t& i) {
    unsigned char c = s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The lead byte's high bits give the length: 0xE2 & 0xF0 is 0xE0, so 3. A stray continuation
    // byte such as 0x80 matches no pattern and gives 0.
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > n) {
        ++i;
        return 0xFFFD;
    }
    // Strips the length bits: for length 3 the mask is 0xFF >> 4 = 0x0F, so 0xE2 leaves 2.
    uint32_t cp = c & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) {
        unsigned char d = s[i + static_cast<size_t>(k)];
        if ((d & 0xC0) != 0x80) {
            // Skips the lead byte alone, so the byte that broke the sequence is decoded afresh: E2
            // 41 42 gives U+FFFD, then A and B.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (C0 80 decodes to 0, below the two-byte minimum 0x80), values past
    // Unicode's end, and encoded surrogates (ED A0 80 gives 0xD800).
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<size_t>(len);
    return cp;
}
} // namespace

jstring newString(JNIEnv* e, const char* utf8) {
    if (!e || !utf8) return nullptr;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
    size_t n = std::char_traits<char>::length(utf8);
    std::u16string units;
    // The byte count is enough: four bytes become two units, and shorter sequences become one.
    units.reserve(n);
    for (size_t i = 0; i < n;) {
        uint32_t cp = nextCodePoint(s, n, i);
        if (cp >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving 0xD800 + 0x3D =
            // 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            cp -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (cp >> 10));
            units += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            units += static_cast<char16_t>(cp);
        }
    }
    jstring r = e->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (!r) clearException(e, "NewString");
    return r;
}

std::string toString(JNIEnv* e, jstring js) {
    if (!e || !js) return std::string();
    jsize n = e->GetStringLength(js);
    const jchar* chars = e->GetStringChars(js, nullptr);
    if (!chars) {
        clearException(e, "GetStringChars");
        return std::string();
    }
    std::string out;
    out.reserve(static_cast<size_t>(n));
    for (jsize i = 0; i < n; ++i) {
        uint32_t u = chars[i];
        // Testing i + 1 < n first keeps a high surrogate at the very end from reading past the
        // array. D83D DE00 joins to 0x10000 + 0xF400 + 0x200 = U+1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (chars[i + 1] - 0xDC00u);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD; // a lone surrogate
        }
        appendUtf8(out, u);
    }
    e->ReleaseStringChars(js, chars);
    return out;
}

} // namespace jni
} // namespace eng
