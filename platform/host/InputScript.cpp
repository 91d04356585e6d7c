/*
 * Turns the text of an input script into a flat list of single-step events ordered by frame. Each
 * line is read through its own stream: a frame number, a verb, then the verb's fields; taps and
 * drags expand into down, move and up events on later frames. One bad line fails the whole parse.
 * Events gather in a local list that replaces the caller's only at the end, so a failed parse
 * leaves `out` as it was.
 */
#include "host/InputScript.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace eng {
namespace host {

namespace {
// True when nothing but blanks is left on the line.
bool atEnd(std::istringstream& in) {
    // A failed optional read, as for a drag without FRAMES, leaves the stream in a failed state
    // where further reads fail too. Clearing it first lets leftover text be seen: in "drag 0 0 10
    // 0 slow" the word is still there, so the line is bad.
    in.clear();
    std::string rest;
    return !(in >> rest);
}

InputEvent event(int frame, InputEvent::Kind kind, int id = 0, Vec2 point = {}) {
    InputEvent e;
    e.frame = frame;
    e.kind = kind;
    e.id = id;
    e.point = point;
    return e;
}

// A shot's name becomes part of a file name: nothing that could leave the shots' folder.
bool isShotName(const std::string& name) {
    // Refusing a leading dot rules out "." and ".."; path separators fail the character test
    // below.
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
    return true;
}
} // namespace

bool parseInputScript(const std::string& text, std::vector<InputEvent>& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    std::vector<InputEvent> events;
    while (std::getline(lines, line)) {
        ++lineNo;
        auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        int frame = 0;
        std::string verb;
        if (!(in >> frame)) {
            // No frame number is fine only on a blank line, which includes one that held just a
            // comment or a lone '\r' from CRLF text.
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            error = "line " + std::to_string(lineNo) + ": " + line;
            return false;
        }
        in >> verb;
        bool ok = frame >= 0;
        if (verb == "tap") {
            float x, y;
            ok = ok && static_cast<bool>(in >> x >> y);
            if (ok) {
                events.push_back(event(frame, InputEvent::Kind::Down, 0, {x, y}));
                events.push_back(event(frame + 1, InputEvent::Kind::Up, 0, {x, y}));
            }
        } else if (verb == "drag") {
            float x1, y1, x2, y2;
            int steps = 10;
            ok = ok && static_cast<bool>(in >> x1 >> y1 >> x2 >> y2);
            // A failed read may have overwritten `steps` with 0, so the default is put back.
            if (ok && !(in >> steps)) steps = 10;
            ok = ok && steps >= 1 && steps <= 10000;
            if (ok) {
                events.push_back(event(frame, InputEvent::Kind::Down, 0, {x1, y1}));
                for (int s = 1; s <= steps; ++s) {
                    // "5 drag 0 0 100 0 4" gives a down at frame 5, moves at frames 6 to 9 with x
                    // 25, 50, 75 and 100, and the up at frame 10.
                    float t = static_cast<float>(s) / static_cast<float>(steps);
                    events.push_back(
                        event(frame + s, InputEvent::Kind::Move, 0, {x1 + (x2 - x1) * t, y1 + (y2 - y1) * t}));
                }
                events.push_back(event(frame + steps + 1, InputEvent::Kind::Up, 0, {x2, y2}));
            }
        } else if (verb == "down" || verb == "move" || verb == "up") {
            int id;
            float x, y;
            // Ids run from 0 to 9. Taps and drags use id 0, so a script that overlaps them with
            // its own finger should give that finger another id.
            ok = ok && static_cast<bool>(in >> id >> x >> y) && id >= 0 && id < 10;
            InputEvent::Kind k = verb == "down"   ? InputEvent::Kind::Down
                                 : verb == "move" ? InputEvent::Kind::Move
                                                  : InputEvent::Kind::Up;
            if (ok) events.push_back(event(frame, k, id, {x, y}));
        } else if (verb == "key") {
            std::string which;
            in >> which;
            if (which == "back")
                events.push_back(event(frame, InputEvent::Kind::KeyBack, 0, {}));
            else if (which == "menu")
                events.push_back(event(frame, InputEvent::Kind::KeyMenu, 0, {}));
            else
                ok = false;
        } else if (verb == "background" || verb == "foreground") {
            const auto kind = verb == "background" ? InputEvent::Kind::Background : InputEvent::Kind::Foreground;
            if (ok) events.push_back(event(frame, kind));
        } else if (verb == "shot") {
            InputEvent shot = event(frame, InputEvent::Kind::Shot);
            ok = ok && static_cast<bool>(in >> shot.name) && isShotName(shot.name);
            if (ok) events.push_back(std::move(shot));
        } else {
            ok = false;
        }
        ok = ok && atEnd(in);
        if (!ok) {
            error = "line " + std::to_string(lineNo) + ": " + line;
            return false;
        }
    }
    // Needed even when lines are in order, since a drag's events reach past the lines after it.
    // Stability keeps script order within a frame: with taps at 5 and 6, the first tap's up at 6
    // stays before the second's down at 6.
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    out = std::move(events);
    return true;
}

} // namespace host
} // namespace eng
