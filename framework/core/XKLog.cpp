/*
 * Sends formatted debug lines to the engine's log under one fixed tag; the std::string overload
 * goes through the plain one.
 */
#include "framework/core/XKLog.h"

#include "engine/base/Log.h"

#include <cstdarg>

namespace {
// Printing a null pointer with %s is undefined, so visible text takes its place.
const char* orNull(const char* s) { return s ? s : "(null)"; }
} // namespace

void xkLog(const char* function, const char* message) {
    eng::logPrint(eng::LogPriority::Debug, "XKUtils", "%s: %s", orNull(function), orNull(message));
}

void xkLog(const char* function, const std::string& message) { xkLog(function, message.c_str()); }

void xkLogf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    eng::logPrintV(eng::LogPriority::Debug, "XKUtils", fmt, ap);
    va_end(ap);
}
