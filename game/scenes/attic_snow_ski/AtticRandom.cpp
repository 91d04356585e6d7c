/*
 * Seeds come from the random device, and the catch also covers a device that opens but throws on
 * reading.
 */
#include "game/scenes/attic_snow_ski/AtticRandom.h"

#include <chrono>

namespace attic {

uint32_t deviceSeed() {
    try {
        std::random_device device("default");
        return device();
    } catch (...) {
        return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
}

} // namespace attic
