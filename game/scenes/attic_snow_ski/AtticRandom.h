// Seeds of the attic's shuffles: one value of the system's random device ("default") per generator.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace attic {

// The clock when the device cannot be opened.
uint32_t deviceSeed();

// For k = 1 .. n-1 element k swaps with a uniform one of 0 .. k, on a generator made for the call.
template <class T> void shuffleFresh(std::vector<T>& list) {
    std::mt19937 generator(deviceSeed());
    for (size_t k = 1; k < list.size(); ++k) {
        std::uniform_int_distribution<size_t> pick(0, k);
        std::swap(list[k], list[pick(generator)]);
    }
}

} // namespace attic
