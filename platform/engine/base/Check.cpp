/*
 * Logs and aborts on a failed check, and keeps the engine thread's id in one atomic, where the
 * default id, which no running thread has, means none is bound.
 */
#include "Check.h"

#include "Log.h"

#include <atomic>
#include <cstdlib>

namespace eng {

void checkFailed(const char* file, int line, const char* condition, const char* what) {
    logPrint(LogPriority::Fatal, "engine", "check failed at %s:%d: %s (%s)", file, line, what, condition);
    std::abort();
}

namespace engine_thread {
namespace {
std::atomic<std::thread::id>& bound() {
    // Built on first use, so it is ready even during static initialisation elsewhere.
    static std::atomic<std::thread::id> id{std::thread::id()};
    return id;
}
} // namespace

void bind() { bound().store(std::this_thread::get_id()); }

bool isCurrent() {
    const std::thread::id id = bound().load(std::memory_order_relaxed);
    return id == std::thread::id() || id == std::this_thread::get_id();
}

bool isCurrentOr(std::thread::id owner) { return owner == std::this_thread::get_id() || isCurrent(); }

} // namespace engine_thread
} // namespace eng
