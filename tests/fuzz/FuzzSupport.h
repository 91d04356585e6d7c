// What the fuzz targets share: one set-up per process (a headless GL context so that textures
// load, the demo pack on the search path, a private folder), and inputs written to files for the
// readers that only take a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

void setUp();
// The input as a file of that name in the process's folder; its full path.
std::string writeInput(const uint8_t* data, size_t size, const std::string& name);
// The input as text.
inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

} // namespace fuzz

// Every target defines the libFuzzer entry point.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
