/*
 * Forwards Android-style log calls to the engine's log, turning the plain priority number into a
 * LogPriority on the way.
 */
#include "android/AndroidLog.h"

#include "engine/base/Log.h"

namespace eng {
namespace android {

namespace {
LogPriority toPriority(int p) {
    // Limits the number before the cast, so 0 gives Verbose and 9 gives Fatal.
    if (p <= static_cast<int>(LogPriority::Verbose)) return LogPriority::Verbose;
    if (p >= static_cast<int>(LogPriority::Fatal)) return LogPriority::Fatal;
    return static_cast<LogPriority>(p);
}
} // namespace

void logWrite(int priority, const char* tag, const char* text) { eng::logWrite(toPriority(priority), tag, text); }

void logPrintV(int priority, const char* tag, const char* fmt, va_list ap) {
    // A null format is passed on as an empty one.
    eng::logPrintV(toPriority(priority), tag, fmt ? fmt : "", ap);
}

void logPrint(int priority, const char* tag, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    logPrintV(priority, tag, fmt, ap);
    va_end(ap);
}

} // namespace android
} // namespace eng
