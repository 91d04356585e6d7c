// The shell's diagnostics: a debug line under the tag "XKUtils" in the form "<function>: <message>",
// the form every framework and game diagnostic takes.
#pragma once

#include <string>

void shellLog(const char* function, const std::string& message);
