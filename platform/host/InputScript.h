// A script of touches and keys for the host, one event per line, by frame number:
//   <frame> tap X Y                    finger down at frame, up the frame after
//   <frame> drag X1 Y1 X2 Y2 [FRAMES]  down, FRAMES moves (default 10) one per frame, up
//   <frame> down ID X Y | move ID X Y | up ID X Y      a finger by id
//   <frame> key back|menu              key pressed and released
// Coordinates are design units (origin bottom-left). '#' starts a comment; blank lines are skipped;
// anything else after a line's last field makes the line bad.
#pragma once

#include "engine/base/Math.h"

#include <string>
#include <vector>

namespace eng {
namespace host {

struct InputEvent {
    enum class Kind { Down, Move, Up, KeyBack, KeyMenu };
    int frame = 0;
    Kind kind = Kind::Down;
    int id = 0;
    Vec2 point;
};

// Parses a script into single events sorted by frame (stable). Bad lines are reported in `error`
// (line number and text) and parsing fails.
bool parseInputScript(const std::string& text, std::vector<InputEvent>& out, std::string& error);

} // namespace host
} // namespace eng
