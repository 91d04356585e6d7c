#include "game/scene_base/P004Filter.h"

#include <chrono>
#include <random>
#include <utility>

namespace PemmyUnits {

namespace {
// One value of the system's random device; the clock when the device cannot be opened.
uint32_t deviceSeed() {
    try {
        std::random_device device("default");
        return device();
    } catch (...) {
        return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
}
} // namespace

int P004Filter::getFilerRandomData() {
    if (filterList.empty()) return 0;
    std::mt19937 generator(deviceSeed()); // made per draw: no generator outlives the call
    for (size_t i = 1; i < filterList.size(); ++i) {
        std::uniform_int_distribution<size_t> pick(0, i);
        std::swap(filterList[i], filterList[pick(generator)]);
    }
    for (FilterEntry& entry : filterList) {
        if (!entry.used) {
            entry.used = true;
            return entry.value;
        }
    }
    return 0;
}

} // namespace PemmyUnits
