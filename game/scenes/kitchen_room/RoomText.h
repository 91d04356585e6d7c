// Asset names of Pemmy's room and its sub-games, made from a printf format and a number.
#pragma once

#include <cstdio>
#include <string>

namespace pemmyroom {

inline std::string numbered(const char* format, int n) {
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}

} // namespace pemmyroom
