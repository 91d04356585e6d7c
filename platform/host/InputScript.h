// A script of touches and keys for the host, one event per line, by frame number:
//   <frame> tap X Y                    finger down at frame, up the frame after
//   <frame> drag X1 Y1 X2 Y2 [FRAMES]  down, FRAMES moves (default 10) one per frame, up
//   <frame> down ID X Y | move ID X Y | up ID X Y      a finger by id
//   <frame> key back|menu              key pressed and released
//   <frame> background                 the app goes to the background (as when the window loses
//                                      focus): the frame loop stops, every finger that is down is
//                                      cancelled, and touches and keys are dropped until it is back
//   <frame> foreground                 the app comes back (as when the window regains focus)
//   <frame> shot NAME                  with --shots DIR, writes the frame as DIR/NN-NAME.png, NN
//                                      counting the run's shots from 01; without --shots nothing.
//                                      NAME: letters, digits, '-', '_' and '.', at most 64
// A frame's lines run before that frame is drawn, except shots, which take the frame once drawn.
// Coordinates are design units (origin bottom-left). '#' starts a comment; blank lines are skipped;
// anything else after a line's last field makes the line bad.
#pragma once

#include "engine/base/Math.h"

#include <string>
#include <vector>

namespace eng {
namespace host {

struct InputEvent {
    enum class Kind { Down, Move, Up, KeyBack, KeyMenu, Background, Foreground, Shot };
    int frame = 0;
    Kind kind = Kind::Down;
    int id = 0;
    Vec2 point;
    std::string name; // a shot's name
};

// Parses a script into single events sorted by frame (stable). Bad lines are reported in `error`
// (line number and text) and parsing fails.
bool parseInputScript(const std::string& text, std::vector<InputEvent>& out, std::string& error);

} // namespace host
} // namespace eng
