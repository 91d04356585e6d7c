/*
 * Converts points, sizes and rectangles to and from brace-and-comma text. Parsing runs one Cursor
 * left to right through a chain of && steps, so the first mismatch ends it and the caller returns
 * a default-built value. Writing nests the same helpers the other way round.
 */
#include "engine/io/GeometryStrings.h"

#include <charconv>
#include <cmath>

namespace eng {

namespace {

// A cursor over the text; every reader skips white space first and fails without moving on error.
struct Cursor {
    const char* p;
    const char* end;

    void skipSpace() {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }
    bool take(char c) {
        skipSpace();
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }
    // from_chars takes no leading plus sign, so it is stepped over here. It does accept "inf" and
    // "nan", which the isfinite test turns away. On failure out keeps its old value.
    bool number(float& out) {
        skipSpace();
        const char* s = p;
        if (s < end && *s == '+') ++s;
        float v = 0;
        auto r = std::from_chars(s, end, v);
        if (r.ec != std::errc() || r.ptr == s || !std::isfinite(v)) return false;
        out = v;
        p = r.ptr;
        return true;
    }
    bool atEnd() {
        skipSpace();
        return p == end;
    }
};

bool readPair(Cursor& c, float& a, float& b) {
    return c.take('{') && c.number(a) && c.take(',') && c.number(b) && c.take('}');
}

// Shortest round-trip form, independent of the C locale's decimal point.
std::string shortest(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

} // namespace

Vec2 pointFromString(const std::string& text) {
    Cursor c{text.data(), text.data() + text.size()};
    float x, y;
    // Without atEnd, "{1,2}x" would pass as the point 1,2.
    if (readPair(c, x, y) && c.atEnd()) return Vec2(x, y);
    return Vec2();
}

Size sizeFromString(const std::string& text) {
    Vec2 p = pointFromString(text);
    return Size(p.x, p.y);
}

Rect rectFromString(const std::string& text) {
    Cursor c{text.data(), text.data() + text.size()};
    float x, y, w, h;
    // "{{1,2},{3,4}}" gives x=1, y=2, w=3, h=4. The four floats start uninitialised and are read
    // only once the whole chain has succeeded.
    if (c.take('{') && readPair(c, x, y) && c.take(',') && readPair(c, w, h) && c.take('}') && c.atEnd())
        return Rect(x, y, w, h);
    return Rect();
}

std::string stringFromPoint(const Vec2& p) { return "{" + shortest(p.x) + "," + shortest(p.y) + "}"; }

std::string stringFromSize(const Size& s) { return "{" + shortest(s.width) + "," + shortest(s.height) + "}"; }

std::string stringFromRect(const Rect& r) {
    return "{" + stringFromPoint(r.origin) + "," + stringFromSize(r.size) + "}";
}

} // namespace eng
