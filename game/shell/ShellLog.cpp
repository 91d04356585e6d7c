/*
 * Passes the function name and message unchanged to the framework's log.
 */
#include "game/shell/ShellLog.h"

#include "framework/core/XKLog.h"

void shellLog(const char* function, const std::string& message) { xkLog(function, message); }
