// The engine's log: priority, tag and formatted message, one line each.
// Lines go to stderr by default. Tests capture them with `LogCapture`.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace eng {

enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6, Fatal = 7 };

struct LogLine {
    LogPriority priority;
    std::string tag;
    std::string text;
};

void logWrite(LogPriority prio, const char* tag, const char* text);
void logPrint(LogPriority prio, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void logPrintV(LogPriority prio, const char* tag, const char* fmt, va_list ap);

// Shorthand for the engine's own diagnostics (tag "engine", debug priority).
void engineLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// While alive, records every line (from any thread) and optionally keeps stderr quiet.
class LogCapture {
  public:
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    // True when some captured line's text contains `needle` (and has the tag, when given).
    bool contains(const std::string& needle, const char* tag = nullptr) const;
    void clear();
};

} // namespace eng
