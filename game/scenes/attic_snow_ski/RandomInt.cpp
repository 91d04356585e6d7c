/*
 * Builds a new generator for each draw and seeds it from the clock if the random device throws.
 */
#include "game/scenes/attic_snow_ski/RandomInt.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace PemmyUnits {

int RandomInt::getRandomNum(int n) {
    if (n <= 0) return 0;
    constexpr uint32_t kModulus = 2147483647u;
    uint32_t seed;
    try {
        std::random_device device("default");
        seed = device() % kModulus;
    } catch (...) {
        seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() % kModulus);
    }
    // Zero is no usable state for a multiplicative generator.
    if (seed == 0) seed = 1;
    std::minstd_rand0 generator(seed);
    return std::uniform_int_distribution<int>(0, n)(generator);
}

} // namespace PemmyUnits
