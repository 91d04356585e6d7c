// The few framework utilities the shell's data classes call, reached through one place.
//
// Each function does exactly what the XKUtils function of the same name does. They exist only
// because the framework services library is not linked into the shell yet: once it is, each body
// becomes a one-line call of XKUtils (marked REPLACE below) and the callers stay as they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shellutils {

// REPLACE with XKUtils::randomize: seeds the standard generator with the time in whole seconds.
void randomize();
// REPLACE with XKUtils::randomInt: rand() % n, 0 for n <= 0.
int randomInt(int n);
// REPLACE with XKUtils::millisecond: wall-clock milliseconds (the engine clock, virtual in tests).
int64_t millisecond();
// REPLACE with XKUtils::parseIntString: appends the comma-separated integers of text to out.
void parseIntString(const char* text, std::vector<int>& out);
// REPLACE with XKUtils::stringAddInt: text + n with at least `digits` digits, zero-padded.
std::string stringAddInt(const char* text, int n, int digits);
// REPLACE with the framework's log: a debug line under "XKUtils" in the form "%s: %s".
void log(const char* function, const std::string& message);

} // namespace shellutils
