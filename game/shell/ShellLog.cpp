#include "game/shell/ShellLog.h"

#include "engine/base/Log.h"

void shellLog(const char* function, const std::string& message) {
    eng::logPrint(eng::LogPriority::Debug, "XKUtils", "%s: %s", function, message.c_str());
}
