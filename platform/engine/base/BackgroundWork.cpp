/*
 * Keeps a count of jobs in flight under one mutex, so that settle can sleep until end brings it to
 * zero, waking in short slices to run its callback.
 */
#include "engine/base/BackgroundWork.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace eng {
namespace background {

namespace {
std::mutex g_mutex;
std::condition_variable g_idle;
int g_inFlight = 0; // under g_mutex
std::atomic<int> g_delayMs{0};
constexpr auto kServeInterval = std::chrono::milliseconds(1);
} // namespace

void begin() {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_inFlight;
}

void end() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // A surplus end stops at zero; a negative count would make the next begin go unnoticed by
        // settle.
        if (g_inFlight > 0) --g_inFlight;
    }
    g_idle.notify_all();
}

int inFlight() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_inFlight;
}

void settle(const std::function<void()>& serve) {
    std::unique_lock<std::mutex> lock(g_mutex);
    while (g_inFlight > 0) {
        if (g_idle.wait_for(lock, kServeInterval, [] { return g_inFlight == 0; })) break;
        if (serve) {
            // The mutex is not recursive, so it is released here: serve may lead to begin, end or
            // inFlight, which lock it.
            lock.unlock();
            serve();
            lock.lock();
        }
    }
}

void setSimulatedDelayMs(int ms) { g_delayMs = ms > 0 ? ms : 0; }

void simulateDelay() {
    if (const int ms = g_delayMs.load()) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace background
} // namespace eng
