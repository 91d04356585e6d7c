// Paths the tests need: the built demo asset pack and the source tree, and a per-process sandbox.
#pragma once

#include <string>

namespace testenv {
// Sanitizer builds run several times slower than plain ones: a frame-time budget is only a claim
// about the plain build, so timing tests check their bounds when this is false.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizerBuild = true;
#else
inline constexpr bool kSanitizerBuild = false;
#endif
#else
inline constexpr bool kSanitizerBuild = false;
#endif

std::string demoAssets(); // folder of the built demo pack, ends without "/"
std::string sourceDir();

// Once per process: a fresh temporary writable folder (the settings store opens there, so
// parallel test processes never share settings) and the demo pack as the resource root.
// Answers the writable folder (ends with "/"). The app fixtures call it in their SetUp.
const std::string& sandbox();

// A fresh folder "<sandbox><name>_<n>/" (n counts up within the process) with the settings store
// opened there, so that no test reads what an earlier one stored. Answers the folder (ends with
// "/"), or "" when it could not be made or the store could not open there.
std::string openFreshSettings(const std::string& name);

// A fresh folder "<gtest's temporary folder><prefix>XXXXXX" for the files a test writes, ending
// without "/"; "/tmp" when none can be made. It stays after the process.
std::string makeTempFolder(const std::string& prefix);
} // namespace testenv
