// XKUtils, section 8c: Bezier path files.
//
// Contents: 1. reading the file   2. sampling a segment   3. the three readers
//
// Curves are meant to list consecutive positions in ascending order (k, k+1, ...): the action reader
// takes a segment's first control from the pool point just before the segment's end, the point reader
// from the curve's previous node, and the two agree only for such curves. Other orders are read as
// they stand; only what cannot be read safely is refused (see XKUtils.h).
#include "framework/services/XKUtilsBezier.h"
#include "framework/core/XKLog.h"

#include "android/AndroidLog.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/MoveActions.h"
#include "engine/base/Value.h"
#include "engine/io/PropertyList.h"

namespace {

// More points than any path across a screen needs, even at a spacing of one unit.
constexpr double kMaxPointsPerSegment = 1 << 16;

// ---- 1. reading the file ----------------------------------------------------------------------------------

struct PathFile {
    std::vector<eng::BezierConfig> pool;
    std::vector<std::vector<int>> curves;
};

// The pool and the curves' positions; false (logged) when the file cannot be used at all.
bool readPathFile(const char* function, const std::string& file, PathFile& out) {
    const eng::ValueMap root = eng::PropertyList::readMapFromFile(file);
    auto points = root.find("points");
    auto curves = root.find("curves");
    if (root.empty()) {
        xkLog(function, file + ": " + "missing or not a property list of a dictionary");
        return false;
    }
    if (points == root.end() || points->second.getType() != eng::Value::Type::VECTOR || curves == root.end() ||
        curves->second.getType() != eng::Value::Type::VECTOR) {
        xkLog(function, file + ": " + "needs the arrays \"points\" and \"curves\"");
        return false;
    }
    for (const eng::Value& v : points->second.asValueVector()) {
        if (v.getType() != eng::Value::Type::STRING) {
            xkLog(function, file + ": " + "a point is not a string");
            return false;
        }
        const std::string text = v.asString();
        const size_t bar1 = text.find('|');
        const size_t bar2 = bar1 == std::string::npos ? std::string::npos : text.find('|', bar1 + 1);
        if (bar2 == std::string::npos) {
            xkLog(function, file + ": " + "point \"" + text + "\" is not position|in-handle|out-handle");
            return false;
        }
        eng::BezierConfig node;
        XKUtils::parsePositionString(text.substr(0, bar1), node.endPosition.x, node.endPosition.y);
        XKUtils::parsePositionString(text.substr(bar1 + 1, bar2 - bar1 - 1), node.controlPoint1.x,
                                     node.controlPoint1.y);
        XKUtils::parsePositionString(text.substr(bar2 + 1), node.controlPoint2.x, node.controlPoint2.y);
        out.pool.push_back(node);
    }
    for (const eng::Value& v : curves->second.asValueVector()) {
        std::vector<int> positions;
        if (v.getType() == eng::Value::Type::STRING) XKUtils::parseIntString(v.asString().c_str(), positions);
        out.curves.push_back(std::move(positions));
    }
    return true;
}

// True when every position names a point of the pool (a bad curve is logged).
bool inPool(const char* function, const std::string& file, const std::vector<int>& curve, size_t poolSize) {
    for (int k : curve)
        if (k < 0 || static_cast<size_t>(k) >= poolSize) {
            xkLog(function, file + ": " + "curve position " + std::to_string(k) + " outside the " +
                                std::to_string(poolSize) + " points; curve left empty");
            return false;
        }
    return true;
}

eng::Vec2 bezierPoint(const eng::Vec2& p0, const eng::Vec2& p1, const eng::Vec2& p2, const eng::Vec2& p3, float t) {
    return eng::Vec2(eng::bezierAt(p0.x, p1.x, p2.x, p3.x, t), eng::bezierAt(p0.y, p1.y, p2.y, p3.y, t));
}

} // namespace

// ---- 2. sampling a segment -------------------------------------------------------------------------------------
void XKUtils::getPointVector(std::vector<eng::Vec2>& out, const eng::Vec2& p0, const eng::Vec2& p1, const eng::Vec2& p2,
                             const eng::Vec2& p3, int spacing, int samples) {
    const int n = samples < 2 ? 2 : samples;
    const float step = 1.0f / n;
    // The estimate walks t = 0, 1/n, ..., (n-1)/n: the last stretch to p3 is left out.
    float length = 0;
    eng::Vec2 c = p0;
    float t = 0;
    for (int i = 0; i < n; ++i) {
        const eng::Vec2 b = bezierPoint(p0, p1, p2, p3, t);
        length += c.distance(b);
        c = b;
        t += step;
    }
    const double wanted = static_cast<double>(length) / (spacing <= 0 ? 1 : spacing);
    // A segment of non-finite length, or one that would need more points than any screen path,
    // comes from a damaged file: it gives no points instead of a crash or gigabytes.
    if (!(wanted <= kMaxPointsPerSegment)) {
        xkLogf("getPointVector: segment too long (%g points); skipped", wanted);
        return;
    }
    const int count = static_cast<int>(wanted);
    if (count <= 0) return;
    const float dt = 1.0f / count;
    t = 0;
    for (int i = 0; i < count; ++i) {
        out.push_back(bezierPoint(p0, p1, p2, p3, t));
        t += dt;
    }
}

// ---- 3. the three readers ---------------------------------------------------------------------------------------
std::vector<std::vector<eng::BezierConfig>> XKUtils::preReadBezierPlist(const std::string& file) {
    std::vector<std::vector<eng::BezierConfig>> result;
    PathFile path;
    if (!readPathFile("preReadBezierPlist", file, path)) return result;
    for (const std::vector<int>& positions : path.curves) {
        std::vector<eng::BezierConfig> curve;
        if (inPool("preReadBezierPlist", file, positions, path.pool.size()))
            for (int k : positions)
                curve.push_back(path.pool[static_cast<size_t>(k)]);
        result.push_back(std::move(curve));
    }
    return result;
}

std::vector<std::vector<eng::Vec2>> XKUtils::readBezierPonitsFromPlist(const std::string& file, int spacing,
                                                                       int samples) {
    std::vector<std::vector<eng::Vec2>> result;
    for (const std::vector<eng::BezierConfig>& curve : preReadBezierPlist(file)) {
        std::vector<eng::Vec2> points;
        if (curve.size() >= 2) {
            for (size_t i = 0; i + 1 < curve.size(); ++i) {
                const eng::BezierConfig& a = curve[i];
                const eng::BezierConfig& b = curve[i + 1];
                getPointVector(points, a.endPosition, a.controlPoint2, b.controlPoint1, b.endPosition, spacing,
                               samples);
            }
            points.push_back(curve.back().endPosition);
        }
        result.push_back(std::move(points));
    }
    return result;
}

std::vector<XKUtils::BezierActionList> XKUtils::readBezierActionPlist(const std::string& file, float duration,
                                                                      bool close) {
    const char* const function = "readBezierActionPlist";
    std::vector<BezierActionList> result;
    PathFile path;
    if (!readPathFile(function, file, path)) return result;
    const std::vector<eng::BezierConfig>& pool = path.pool;
    for (const std::vector<int>& k : path.curves) {
        result.emplace_back();
        if (k.empty() || !inPool(function, file, k, pool.size())) continue;
        const size_t last = k.size() - 1;
        const bool closes = close && last >= 1;
        // A move to position 0 needs the point before it, which the pool does not have.
        bool usable = true;
        for (size_t i = 1; i < k.size(); ++i)
            if (k[i] == 0 && !(closes && i == last)) usable = false;
        if (!usable) {
            xkLog(function, file + ": " + "a move to position 0 has no point before it; curve left empty");
            continue;
        }
        BezierActionList& actions = result.back();
        actions.pushBack(eng::Place::create(pool[static_cast<size_t>(k[0])].endPosition));
        for (size_t i = 1; i < k.size(); ++i) {
            eng::BezierConfig move;
            if (closes && i == last) {
                // Back to the start of the pool.
                move.endPosition = pool.front().endPosition;
                move.controlPoint1 = pool.back().controlPoint2;
                move.controlPoint2 = pool.front().controlPoint1;
            } else {
                const eng::BezierConfig& to = pool[static_cast<size_t>(k[i])];
                move.endPosition = to.endPosition;
                move.controlPoint1 = pool[static_cast<size_t>(k[i] - 1)].controlPoint2;
                move.controlPoint2 = to.controlPoint1;
            }
            actions.pushBack(eng::BezierTo::create(duration, move));
        }
    }
    return result;
}
