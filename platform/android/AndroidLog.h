// The Android log, as the game's code writes to it: a priority, a tag and a printf format.
// Lines go to the engine's log (eng::logWrite), so tests capture them with eng::LogCapture.
// Priorities use the Android numbers (2 verbose ... 7 fatal, the values of eng::LogPriority);
// a number outside that range is taken as the nearest end.
#pragma once

#include <cstdarg>

namespace eng {
namespace android {

void logWrite(int priority, const char* tag, const char* text);
void logPrint(int priority, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void logPrintV(int priority, const char* tag, const char* fmt, va_list ap);

} // namespace android
} // namespace eng
