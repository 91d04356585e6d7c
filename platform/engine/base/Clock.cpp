/*
 * Serves the time either from the system clock or from an atomic microsecond counter that moves
 * only when told to, chosen by one flag.
 */
#include "Clock.h"

#include <atomic>
#include <chrono>

namespace eng {
namespace clock {

namespace {
std::atomic<bool> g_virtual{false};
std::atomic<int64_t> g_virtualUs{0};
std::atomic<int64_t> g_frameCounter{0};
float g_frameDelta = 1.0f / 60.0f;
} // namespace

int64_t nowUs() {
    if (g_virtual.load(std::memory_order_acquire)) return g_virtualUs.load(std::memory_order_acquire);
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t nowMs() { return nowUs() / 1000; }

float frameDelta() { return g_frameDelta; }
void setFrameDelta(float dt) { g_frameDelta = dt; }

void installVirtual(int64_t startMs) {
    // Start time first, flag last: a thread that sees the flag set also sees the new time.
    g_virtualUs.store(startMs * 1000);
    g_frameCounter.store(0);
    g_virtual.store(true, std::memory_order_release);
}

void uninstallVirtual() { g_virtual.store(false, std::memory_order_release); }
bool isVirtual() { return g_virtual.load(std::memory_order_acquire); }
void advanceUs(int64_t us) { g_virtualUs.fetch_add(us, std::memory_order_acq_rel); }

int64_t nextFrameStepUs() {
    // Steps for n = 0, 1, 2 are 16666, 16667 and 16667, ending at 50000; the differences
    // telescope, so rounding never accumulates.
    int64_t n = g_frameCounter.fetch_add(1);
    // Bresenham-style: frame n ends at floor((n+1) * 1e6 / 60).
    return ((n + 1) * 1000000) / 60 - (n * 1000000) / 60;
}

} // namespace clock
} // namespace eng
