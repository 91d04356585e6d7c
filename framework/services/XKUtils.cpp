// XKUtils: the general-purpose functions (sections 1 to 6 of XKUtils.h).
//
// Contents: time and world measures; random numbers, debouncing, scenes; file names, files and
// folders; strings; file names with state suffixes; geometry and point lists; node trees;
// particles; the delayed call.
#include "framework/services/XKUtils.h"
#include "framework/core/XKLog.h"

#include "framework/core/XKBase.h"
#include "framework/services/XKUtilsTimer.h"

#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/TransitionFade.h"
#include "engine/core/TransitionScene.h"
#include "engine/io/FileUtils.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include "android/AndroidLog.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

// Time of the last accepted click for each name, in milliseconds; canClick adds the entries.
std::map<std::string, int64_t> XKUtils::s_canClickLastTimeMap;

namespace {

// n zero-padded to `digits` characters (the "%0<digits>d" number format).
std::string padded(int n, int digits) {
    // Widths from 1 to 39 fit the buffer; others print the number without padding. The width is a
    // minimum: 7 in 3 digits gives "007", 1234 stays "1234", and a minus sign takes one place, so
    // -7 gives "-07".
    char buf[64];
    if (digits > 0 && digits < 40)
        std::snprintf(buf, sizeof buf, "%0*d", digits, n);
    else
        std::snprintf(buf, sizeof buf, "%d", n);
    return buf;
}

std::string localTime(const char* format) {
    // The clock counts milliseconds, while time_t here needs whole seconds. The result is in the
    // device's local time zone.
    const std::time_t t = static_cast<std::time_t>(eng::clock::nowMs() / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}
} // namespace

// ---- 1. time, visibility, world measures ----------------------------------------------------------

int64_t XKUtils::millisecond() { return eng::clock::nowMs(); }

// One hidden ancestor is enough to answer false. The walk ends at a node without a parent, whether
// or not that is the running scene, and a null node counts as visible.
bool XKUtils::isVisibleInParent(eng::Node* node) {
    for (eng::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// Multiplies the scales from the node up to its root, the node's own included. A mirrored ancestor
// (negative scale) keeps its sign, and rotation is not taken into account.
eng::Vec2 XKUtils::getNodeToWorldScale(eng::Node* node) {
    eng::Vec2 s(1, 1);
    for (eng::Node* n = node; n; n = n->getParent()) {
        s.x *= n->getScaleX();
        s.y *= n->getScaleY();
    }
    return s;
}

// Adds up the angles along the parent chain without wrapping them: 200 on the node and 200 on its
// parent give 400.
float XKUtils::getNodeToWorldRotation(eng::Node* node) {
    float r = 0;
    for (eng::Node* n = node; n; n = n->getParent())
        r += n->getRotationSkewX();
    return r;
}

eng::Vec2 XKUtils::getNodeToWorldRotationXY(eng::Node* node) {
    eng::Vec2 r;
    for (eng::Node* n = node; n; n = n->getParent()) {
        r.x += n->getRotationSkewX();
        r.y += n->getRotationSkewY();
    }
    return r;
}

// ---- 2. random numbers, debouncing, scenes ---------------------------------------------------------

void XKUtils::randomize() { std::srand(static_cast<unsigned>(eng::clock::nowMs() / 1000)); }

int XKUtils::randomInt(int n) {
    // Zero would be a division by zero in the remainder below. For n > 0 the result lies in 0 to n
    // - 1.
    if (n == 0) return 0;
    return std::rand() % n;
}

// The first call for a name is accepted. A refused call leaves the stored time alone, so constant
// tapping can't block a button for good: with an interval of 500, calls at 1000, 1300 and 1501
// give true, false and true, and one at exactly 1500 would still be refused.
bool XKUtils::canClick(const std::string& name, int64_t intervalMs) {
    const int64_t now = millisecond();
    auto it = s_canClickLastTimeMap.find(name);
    if (it == s_canClickLastTimeMap.end()) {
        s_canClickLastTimeMap.emplace(name, now);
        return true;
    }
    if (now - it->second <= intervalMs) return false;
    it->second = now;
    return true;
}

void XKUtils::showScene(eng::Scene* scene, float duration) {
    if (!scene) {
        xkLog("showScene", "no scene");
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    // A zero duration skips the fade and replaces the scene directly.
    if (duration != 0)
        director->replaceScene(eng::TransitionFade::create(duration, scene));
    else
        director->replaceScene(scene);
}

void XKUtils::showScene(eng::TransitionScene* transition) {
    if (!transition) {
        xkLog("showScene", "no transition");
        return;
    }
    eng::Director::getInstance()->replaceScene(transition);
}

// ---- 3. numbered file names, files, folders, dates ----------------------------------------------------

char** XKUtils::createFileList(const char* prefix, int count, int first, int digits) {
    // The caller owns the array and each string in it and must hand both to deleteFileList with
    // the same count. Prefix "a", count 3, first 8 and 2 digits give "a08.png", "a09.png" and
    // "a10.png".
    if (count <= 0) return nullptr;
    const std::string head = prefix ? prefix : "";
    char** list = new char*[count];
    for (int i = 0; i < count; ++i) {
        const std::string name = head + padded(first + i, digits) + ".png";
        list[i] = new char[name.size() + 1];
        std::memcpy(list[i], name.c_str(), name.size() + 1);
    }
    return list;
}

// The count must be the one the list was created with: a smaller one leaks strings, a larger one
// deletes past the end.
void XKUtils::deleteFileList(char** list, int count) {
    if (!list) return;
    for (int i = 0; i < count; ++i)
        delete[] list[i];
    delete[] list;
}

// A null suffix means ".png", while an empty one gives a name without extension.
std::string XKUtils::createFileName(const char* prefix, int number, int digits, const char* suffix) {
    return std::string(prefix ? prefix : "") + padded(number, digits) + (suffix ? suffix : ".png");
}

// Prefix "run" with 1, 12 and 2 digits gives "run01-12.png".
std::string XKUtils::createFileNameSuffix(const char* prefix, int a, int b, int digits) {
    return std::string(prefix ? prefix : "") + padded(a, digits) + "-" + padded(b, digits) + ".png";
}

bool XKUtils::fileExists(const std::string& path) { return eng::FileUtils::getInstance()->isFileExist(path); }

std::string XKUtils::getWritableFolderPath(const std::string& sub) {
    std::string result = eng::FileUtils::getInstance()->getWritablePath();
    if (!result.empty() && result.back() != '/') result += '/';
    if (sub.empty()) return result;
    // The added final slash lets the loop treat the last folder like the others. For "a/b" it
    // creates "a/" and then "a/b/", parents first, because each level needs the one above it.
    std::string rest = sub;
    if (rest.back() != '/') rest += '/';
    size_t from = 0;
    for (size_t slash = rest.find('/'); slash != std::string::npos; slash = rest.find('/', from)) {
        result += rest.substr(from, slash + 1 - from);
        from = slash + 1;
        // A folder that can't be created is only logged; the path is returned all the same, so
        // callers learn of it when they use the path.
        if (!eng::FileUtils::isDirectoryExist(result) && !eng::FileUtils::createDirectory(result))
            xkLog("getWritableFolderPath", result.c_str());
    }
    return result;
}

std::string XKUtils::getCachesFolderPath(const std::string& sub) { return getWritableFolderPath(sub); }

// Gives -1 as well when there was no such file.
int XKUtils::deleteFile(const std::string& path) { return std::remove(path.c_str()) == 0 ? 0 : -1; }

bool XKUtils::copyFile(const std::string& from, const std::string& to) {
    // The source is opened first: a missing source must not truncate an existing target.
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        xkLog("copyFile", ("cannot open " + from).c_str());
        return false;
    }
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) {
        xkLog("copyFile", ("cannot write " + to).c_str());
        return false;
    }
    char buf[16384];
    while (in) {
        in.read(buf, sizeof buf);
        // The last block is usually shorter than the buffer and sets the stream's end and fail
        // flags, yet its bytes are in the buffer. The count, not the stream state, therefore
        // decides what is written.
        const std::streamsize got = in.gcount();
        if (got > 0 && !out.write(buf, got)) {
            xkLog("copyFile", ("write failed " + to).c_str());
            return false;
        }
    }
    // Output may still sit in the stream's buffer, so a full disk can show up only here. Flushing
    // before the test lets such an error turn the result to false.
    out.flush();
    if (!out || in.bad()) {
        xkLog("copyFile", ("copy failed " + to).c_str());
        return false;
    }
    return true;
}

std::string XKUtils::getSystemYMDHMS() { return localTime("%Y%m%d%H%M%S"); }

std::string XKUtils::getSystemYMD() { return localTime("%Y%m%d"); }

// ---- 4. strings ------------------------------------------------------------------------------------------

bool XKUtils::replace(std::string& text, const std::string& from, const std::string& to) {
    // An empty `from` is found at position 0, so `to` is then put in front of the text.
    const size_t pos = text.find(from);
    if (pos == std::string::npos) return false;
    text.replace(pos, from.size(), to);
    return true;
}

std::string XKUtils::replace(const char* text, const std::string& from, const std::string& to) {
    std::string s = text ? text : "";
    replace(s, from, to);
    return s;
}

// Returns true whether or not anything was replaced. Matches are taken from left to right and
// don't overlap: "aaa" with "aa" replaced by "b" becomes "ba".
bool XKUtils::replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // Searching on after each inserted replacement ends also when `to` contains `from`.
    if (from.empty()) return true;
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return true;
}

std::string XKUtils::replaceAll(const char* text, const std::string& from, const std::string& to) {
    std::string s = text ? text : "";
    replaceAll(s, from, to);
    return s;
}

void XKUtils::stringAddInt(std::string& text, int n, int digits) { text += padded(n, digits); }

std::string XKUtils::stringAddInt(const char* text, int n, int digits) {
    std::string s = text ? text : "";
    stringAddInt(s, n, digits);
    return s;
}

bool XKUtils::startWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0 && text.size() >= prefix.size();
}

bool XKUtils::startWith(const char* text, const char* prefix) {
    if (!text || !prefix) return false;
    return startWith(std::string(text), std::string(prefix));
}

bool XKUtils::endWith(const std::string& text, const std::string& suffix) {
    // The length is tested first, because the subtraction is unsigned and would wrap around for a
    // suffix longer than the text. An empty suffix matches any text.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool XKUtils::endWith(const char* text, const char* suffix) {
    if (!text || !suffix) return false;
    return endWith(std::string(text), std::string(suffix));
}

bool XKUtils::equals(const std::string& text, const std::string& other) { return text == other; }

bool XKUtils::equals(const char* text, const char* other) {
    // With a null involved the pointers are compared: two nulls are equal, null and an empty
    // string are not.
    if (!text || !other) return text == other;
    return std::strcmp(text, other) == 0;
}

// Each character of `delimiters` separates on its own, and a run of them counts as one. "a,,b,"
// gives "a" and "b", but a leading delimiter yields an empty first piece: ",a" gives "" and "a".
// An empty text gives one empty piece. Pieces are added to what `out` already holds.
void XKUtils::split(const std::string& text, const std::string& delimiters, std::vector<std::string>& out) {
    size_t pos = 0;
    for (;;) {
        const size_t d = text.find_first_of(delimiters, pos);
        if (d == std::string::npos) {
            out.push_back(text.substr(pos));
            return;
        }
        out.push_back(text.substr(pos, d - pos));
        pos = text.find_first_not_of(delimiters, d);
        if (pos == std::string::npos) return;
    }
}

void XKUtils::split(const char* text, const char* delimiters, std::vector<std::string>& out) {
    if (!text) {
        xkLog("split", "no text");
        return;
    }
    split(std::string(text), std::string(delimiters ? delimiters : ""), out);
}

// Appends to `out`: "12,7,3" adds 12, 7 and 3. A trailing comma adds nothing, because the start
// then equals the size and the loop ends. A piece that doesn't begin with a number becomes 0.
void XKUtils::parseIntString(const char* text, std::vector<int>& out) {
    if (!text || !*text) return;
    const std::string s(text);
    size_t start = 0;
    while (start < s.size()) {
        const size_t comma = s.find(',', start + 1);
        out.push_back(
            std::atoi(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start).c_str()));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

// Expects the form "{x,y}" and drops the first and last characters unread. In "{12,34}" the comma
// is at 3, so x is read from positions 1 to 2 and y from 4 to 5. Without a comma x and y keep
// their old values, so callers can preset defaults.
void XKUtils::parsePositionCString(const char* text, float& x, float& y) {
    if (!text) return;
    const std::string s(text);
    const size_t comma = s.find(',');
    if (comma == std::string::npos) return;
    const std::string xs = comma > 1 ? s.substr(1, comma - 1) : std::string();
    const size_t yStart = comma + 1;
    const size_t yEnd = s.size() - 1; // the closing brace is not read
    const std::string ys = yEnd > yStart ? s.substr(yStart, yEnd - yStart) : std::string();
    x = static_cast<float>(std::atof(xs.c_str()));
    y = static_cast<float>(std::atof(ys.c_str()));
}

void XKUtils::parsePositionString(const std::string& text, float& x, float& y) {
    parsePositionCString(text.c_str(), x, y);
}

// Reads "r|g|b" in decimal, so "255|128|0" gives those three bytes. Fewer than two bars give
// black. Only the low eight bits of each number are used: 256 becomes 0.
eng::Rgb8 XKUtils::parseColorString(const std::string& text) {
    const size_t p1 = text.find('|');
    if (p1 == std::string::npos) return eng::Rgb8::BLACK;
    const size_t p2 = text.find('|', p1 + 1);
    if (p2 == std::string::npos) return eng::Rgb8::BLACK;
    auto byte = [](const std::string& s) { return static_cast<uint8_t>(std::atoi(s.c_str()) & 0xFF); };
    return eng::Rgb8(byte(text.substr(0, p1)), byte(text.substr(p1 + 1, p2 - p1 - 1)), byte(text.substr(p2 + 1)));
}

// ---- 4b. file names ----------------------------------------------------------------------------------

std::string XKUtils::removeFileSuffix(const std::string& path, const std::string& marker) {
    // With marker "_", "ui/btn_p.png" has its marker at 6 and its dot at 8, so two characters are
    // erased and "ui/btn.png" remains.
    const size_t m = path.find_last_of(marker);
    if (marker.empty() || m == std::string::npos) return path;
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return path;
    // A marker followed by a slash belongs to a folder name, as in "my_ui/btn.png", and must not
    // be cut there.
    if (path.find('/', m) != std::string::npos) return path;
    std::string result = path;
    // When the last dot comes before the marker there is no extension to save, so everything from
    // the marker on goes: "a.b_c" becomes "a.b".
    if (dot > m)
        result.erase(m, dot - m);
    else
        result.erase(m);
    return result;
}

std::string XKUtils::addFileSuffix(const std::string& path, const std::string& marker, const std::string& suffix) {
    // The old suffix is removed first so that suffixes don't pile up: "btn_p.png" with "_" and "d"
    // becomes "btn_d.png", not "btn_p_d.png". A name without a dot comes back without the new
    // suffix.
    std::string result = removeFileSuffix(path, marker);
    const size_t dot = result.rfind('.');
    if (dot == std::string::npos) return result;
    result.insert(dot, marker + suffix);
    return result;
}

std::string XKUtils::addFileSuffix(const std::string& path, const std::string& marker, int n) {
    return addFileSuffix(path, marker, std::to_string(n));
}

// The final slash is kept, so this result followed by getFileName's is the original path again.
std::string XKUtils::getFilePath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string XKUtils::getFileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int XKUtils::getFileNameNo(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // Needs a slash and a later dot: "img/012.png" gives 12, while a bare "012.png" gives -1. The
    // last comparison rejects a dot that belongs to a folder name. A name that doesn't start with
    // a number gives 0.
    if (slash == std::string::npos || dot == std::string::npos || dot < slash) return -1;
    return std::atoi(path.substr(slash + 1, dot - slash - 1).c_str());
}

// ---- 5. geometry and point lists ---------------------------------------------------------------------------

float XKUtils::radianToDegree(float r) { return r * 57.29578f; }

float XKUtils::degreeToRadian(float d) { return d * 0.017453292f; }

// Slope angle of the line through the points, from -pi/2 to pi/2; swapping the points changes
// nothing. The height difference is tested first, so equal points give 0, and a vertical line is
// answered before the division by zero.
float XKUtils::twoPointRadian(const eng::Vec2& p1, const eng::Vec2& p2) {
    const float dy = p1.y - p2.y;
    const float dx = p1.x - p2.x;
    if (dy == 0) return 0;
    if (dx == 0) return 1.5707964f;
    return std::atan(dy / dx);
}

// Restores the direction that twoPointRadian loses: the angle from p2 to p1, counted from the
// positive x axis towards positive y, in 0 to 2 pi. With p2 at the origin, p1 = (-1, 1) gives
// -pi/4 + pi, or 135 degrees, and p1 = (1, -1) gives -pi/4 + 2 pi, or 315 degrees. Equal points
// give pi.
float XKUtils::twoPointRadianNormal(const eng::Vec2& p1, const eng::Vec2& p2) {
    constexpr float kPi = 3.14159265358979f;
    const float r = twoPointRadian(p1, p2);
    const bool right = p1.x > p2.x;
    const bool above = p1.y > p2.y;
    if (right && !above) return r < 0 ? r + 2 * kPi : r;
    if (!right && !above) return r + kPi;
    if (above && !right) return r < 0 ? r + kPi : r;
    return r;
}

float XKUtils::twoPointDegreeNormal(const eng::Vec2& p1, const eng::Vec2& p2) {
    return twoPointRadianNormal(p1, p2) * 57.29578f;
}

// Smallest angle between two directions, without sign. For inputs between 0 and 360 the result is
// 0 to 180: 10 and 350 differ by -340, which becomes 20, and 350 and 10 differ by 340, which also
// becomes 20.
float XKUtils::subDegree(float a, float b) {
    const float d = a - b;
    if (d < -180) return d + 360;
    if (d < 0) return -d;
    if (d > 180) return 360 - d;
    return d;
}

void XKUtils::zoomRect(eng::Rect& rect, float scale) {
    const float w = rect.size.width * scale;
    const float h = rect.size.height * scale;
    // Half of the growth goes to each side, so the centre stays put: origin 10 and width 100 at
    // scale 1.5 become -15 and 150, with the centre still at 60. The origin is moved before the
    // size is overwritten, because it needs the old size.
    rect.origin.x -= (w - rect.size.width) * 0.5f;
    rect.origin.y -= (h - rect.size.height) * 0.5f;
    rect.size.width = w;
    rect.size.height = h;
}

eng::Rect XKUtils::calculateAABBInWorld(eng::Node* node) {
    if (!node) {
        xkLog("calculateAABBInWorld", "no node");
        return eng::Rect();
    }
    const eng::Rect box = node->getBoundingBox();
    eng::Node* parent = node->getParent();
    // The bounding box is already in the parent's coordinates, so the parent's transform is
    // applied; the node's own would count its position and scale twice. A node without a parent
    // has its box in world coordinates already.
    return parent ? parent->getNodeToWorldAffineTransform().applyRect(box) : box;
}

eng::Rect XKUtils::combineAABBInWorld(const eng::Rect& rect, eng::Node* node) {
    if (!node) return rect;
    return rect.unionWithRect(calculateAABBInWorld(node));
}

// The argument list must end with a null of type eng::Node*, because the loop has no other way to
// find its end.
eng::Rect XKUtils::combineAABBInWorld(eng::Node* first, ...) {
    if (!first) return eng::Rect();
    eng::Rect result = calculateAABBInWorld(first);
    va_list ap;
    va_start(ap, first);
    for (eng::Node* n = va_arg(ap, eng::Node*); n; n = va_arg(ap, eng::Node*))
        result = result.unionWithRect(calculateAABBInWorld(n));
    va_end(ap);
    return result;
}

// Deep copy: the new list owns new points, which releaseCcpArray frees. A null entry becomes (0,
// 0), so indices still match, and a null list gives a new empty one.
XKUtils::PointList* XKUtils::cloneCcpArray(const PointList* points) {
    auto* list = new PointList();
    if (!points) return list;
    list->reserve(points->size());
    for (const eng::Vec2* p : *points)
        list->push_back(new eng::Vec2(p ? *p : eng::Vec2()));
    return list;
}

// Deletes the points but keeps the list usable; releaseCcpArray deletes the list as well. The
// points must therefore come from new and be in no other owning list.
void XKUtils::clearCcpArray(PointList* points) {
    if (!points) return;
    for (eng::Vec2* p : *points)
        delete p;
    points->clear();
}

void XKUtils::releaseCcpArray(PointList* points) {
    if (!points) return;
    clearCcpArray(points);
    delete points;
}

// ---- 5b. node trees and particles ---------------------------------------------------------------------------

void XKUtils::setNodeAnchorPoint(eng::Node* node, const eng::Vec2& anchor) {
    if (!node) return;
    const eng::Vec2 old = node->getAnchorPoint();
    const eng::Size size = node->getContentSize();
    eng::Vec2 p = node->getPosition();
    // Moves the position by the anchor's shift in scaled pixels, so the picture stays in place.
    // For width 100, scale 2 and an anchor going from 0.5 to 0, x drops by 100, to where the left
    // edge was. Rotation is not considered; setNodeAnchorPoint2 goes through the full transform.
    p.x -= node->getScaleX() * (old.x - anchor.x) * size.width;
    p.y -= node->getScaleY() * (old.y - anchor.y) * size.height;
    node->setPosition(p);
    node->setAnchorPoint(anchor);
}

void XKUtils::setNodeAnchorPoint2(eng::Node* node, const eng::Vec2& anchor) {
    if (!node) return;
    // A node that ignores its anchor for positioning doesn't move when the anchor changes, so its
    // position needs no correction.
    if (!node->isIgnoreAnchorPointForPosition()) {
        const eng::Size size = node->getContentSize();
        const eng::Vec2 inNode(size.width * anchor.x, size.height * anchor.y);
        // Node space to parent space directly: the same as through world space, and defined for a
        // node without a parent too.
        node->setPosition(node->getNodeToParentAffineTransform().apply(inNode));
    }
    // Must follow the position step, whose transform has to be the one with the old anchor.
    node->setAnchorPoint(anchor);
}

// Direct children win over deeper nodes; after that each child's subtree is searched in turn. The
// node itself is not tested.
eng::Node* XKUtils::findChildByTag(eng::Node* node, int tag) {
    if (!node) return nullptr;
    if (eng::Node* direct = node->getChildByTag(tag)) return direct;
    for (eng::Node* child : node->getChildren())
        if (eng::Node* found = findChildByTag(child, tag)) return found;
    return nullptr;
}

// The first loop tests all the direct children before the second goes deeper, so a shallow match
// is preferred to one inside an earlier sibling. An empty prefix matches the first child.
eng::Node* XKUtils::findChildByNameStartWith(eng::Node* node, const std::string& prefix) {
    if (!node) return nullptr;
    for (eng::Node* child : node->getChildren())
        if (startWith(child->getName(), prefix)) return child;
    for (eng::Node* child : node->getChildren())
        if (eng::Node* found = findChildByNameStartWith(child, prefix)) return found;
    return nullptr;
}

eng::Node* XKUtils::playParticle(const std::string& plist, eng::Node* parent, int zOrder, bool autoRemove,
                                 bool centerInParent, const eng::Vec2& position, float scale, float rotation) {
    if (!parent) {
        xkLog("playParticle", "no parent");
        return nullptr;
    }
    eng::ParticleSystemQuad* particle = eng::ParticleSystemQuad::create(plist);
    if (!particle) {
        xkLog("playParticle", plist.c_str());
        return nullptr;
    }
    particle->setAutoRemoveOnFinish(autoRemove);
    // The `position` argument counts only when centring is off. When centring, a framework node
    // supplies its content rectangle, whose origin need not be (0, 0), and a plain engine node
    // half of its content size.
    if (!centerInParent) {
        particle->setPosition(position);
    } else if (XKBase* base = XKBase::convertToXKBase(parent)) {
        const eng::Rect r = base->getContentRectInNode();
        particle->setPosition(r.getMidX(), r.getMidY());
    } else {
        const eng::Size s = parent->getContentSize();
        particle->setPosition(s.width * 0.5f, s.height * 0.5f);
    }
    particle->setScale(scale);
    particle->setRotation(rotation);
    // The plist name doubles as the child's name, so the effect can be found again by name under
    // its parent.
    parent->addChild(particle, zOrder, plist);
    return particle;
}

// ---- 6. delayed calls ---------------------------------------------------------------------------------------

void XKUtils::delayExecute(float delay, const std::function<void(float)>& fn) { XKUtilsTimer::delayExecute(delay, fn); }
