// The framework's diagnostics: one debug line under the tag "XKUtils" in the form
// "<function>: <message>", the form every framework and game diagnostic takes.
#pragma once

#include <string>

void xkLog(const char* function, const char* message);
void xkLog(const char* function, const std::string& message);
// A line of another form under the same tag and priority.
void xkLogf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
