/*
 * Formats log messages and sends them to stderr, to a capture buffer or to both. The printf-style
 * functions go through logPrintV, which renders the text and passes it to logWrite, the one place
 * where a line is stored or written. Buffer, depth and quiet flag are shared by all LogCapture
 * objects under one mutex.
 */
#include "Log.h"

#include <cstdio>
#include <mutex>

namespace eng {

namespace {
std::mutex g_mutex;
int g_captureDepth = 0;
bool g_quiet = false;
std::vector<LogLine> g_captured;

const char* prioLetter(LogPriority p) {
    switch (p) {
    case LogPriority::Verbose:
        return "V";
    case LogPriority::Debug:
        return "D";
    case LogPriority::Info:
        return "I";
    case LogPriority::Warn:
        return "W";
    case LogPriority::Error:
        return "E";
    case LogPriority::Fatal:
        return "F";
    }
    return "?";
}
} // namespace

void logWrite(LogPriority prio, const char* tag, const char* text) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_captureDepth > 0) g_captured.push_back({prio, tag ? tag : "", text ? text : ""});
    if (!(g_captureDepth > 0 && g_quiet))
        std::fprintf(stderr, "%s/%s: %s\n", prioLetter(prio), tag ? tag : "", text ? text : "");
}

void logPrintV(LogPriority prio, const char* tag, const char* fmt, va_list ap) {
    char buf[1024];
    // The first pass uses up its argument list, so it gets a copy and leaves ap intact for the
    // second pass.
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(buf, sizeof buf, fmt, copy);
    va_end(copy);
    // vsnprintf returns the length of the full text without its terminator: 1023 characters fit,
    // 1024 do not and are formatted again at their exact size. A negative result logs an empty
    // text.
    if (n >= static_cast<int>(sizeof buf)) {
        std::string big(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(&big[0], big.size(), fmt, ap);
        big.resize(static_cast<size_t>(n));
        logWrite(prio, tag, big.c_str());
        return;
    }
    logWrite(prio, tag, n < 0 ? "" : buf);
}

void logPrint(LogPriority prio, const char* tag, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    logPrintV(prio, tag, fmt, ap);
    va_end(ap);
}

void engineLog(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    logPrintV(LogPriority::Debug, "engine", fmt, ap);
    va_end(ap);
}

LogCapture::LogCapture(bool quiet) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Only the outermost capture empties the buffer; a nested one also sees the lines recorded
    // before it.
    if (g_captureDepth++ == 0) g_captured.clear();
    g_quiet = quiet;
}

LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (--g_captureDepth == 0) {
        g_captured.clear();
        g_quiet = false;
    }
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_captured;
}

bool LogCapture::contains(const std::string& needle, const char* tag) const {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const auto& l : g_captured)
        if ((!tag || l.tag == tag) && l.text.find(needle) != std::string::npos) return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_captured.clear();
}

} // namespace eng
