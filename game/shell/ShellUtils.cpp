#include "game/shell/ShellUtils.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"

#include <cstdio>
#include <cstdlib>

namespace shellutils {

void randomize() { std::srand(static_cast<unsigned>(eng::clock::nowMs() / 1000)); }

// The test comes first because a remainder by 0 is undefined.
int randomInt(int n) { return n <= 0 ? 0 : std::rand() % n; }

int64_t millisecond() { return eng::clock::nowMs(); }

void parseIntString(const char* text, std::vector<int>& out) {
    if (!text || !*text) return;
    const char* p = text;
    for (;;) {
        // atoi stops at the comma and gives 0 where no digits stand, so "3,,5" appends 3, 0, 5 and
        // "3," appends 3, 0.
        out.push_back(std::atoi(p));
        const char* comma = p;
        while (*comma && *comma != ',')
            ++comma;
        if (!*comma) return;
        p = comma + 1;
    }
}

std::string stringAddInt(const char* text, int n, int digits) {
    char buf[32];
    // "P", 7 and 3 give "P007". A negative width would make printf pad on the right, so it becomes
    // 0.
    std::snprintf(buf, sizeof buf, "%0*d", digits < 0 ? 0 : digits, n);
    return std::string(text ? text : "") + buf;
}

void log(const char* function, const std::string& message) {
    eng::logPrint(eng::LogPriority::Debug, "XKUtils", "%s: %s", function, message.c_str());
}

} // namespace shellutils
