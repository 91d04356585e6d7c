/*
 * Keeps one shared tile map and converts between positions, whose y grows upwards, and tile
 * coordinates, whose row 0 is at the top. It also tests whether a line segment meets a rectangle,
 * which needs no map. The map has to be loaded with initTmxData first; until then the conversions
 * return fallback values and no tile coordinate is valid.
 */
#include "game/scenes/lobby_hall/TiledMapHelper.h"

#include "engine/tilemap/TMXTiledMap.h"

#include <algorithm>

TiledMapHelper* TiledMapHelper::m_tmxMap = nullptr;

namespace {
// Whether the closed segments p1-p2 and q1-q2 share a point (touching and collinear overlaps count).
bool segmentsMeet(const eng::Vec2& p1, const eng::Vec2& p2, const eng::Vec2& q1, const eng::Vec2& q2) {
    const eng::Vec2 r = p2 - p1;
    const eng::Vec2 s = q2 - q1;
    const float denom = r.cross(s);
    const eng::Vec2 qp = q1 - p1;
    if (denom == 0) {
        if (qp.cross(r) != 0) return false; // parallel, on different lines
        // Collinear: overlap of the projections on the longer direction.
        const eng::Vec2 d = r.lengthSquared() >= s.lengthSquared() ? r : s;
        const float dd = d.lengthSquared();
        // Both segments have zero length here, and returning now also avoids dividing by zero
        // below.
        if (dd == 0) return p1 == q1; // two points
        const float a0 = 0, a1 = r.dot(d) / dd;
        const float b0 = qp.dot(d) / dd, b1 = (q2 - p1).dot(d) / dd;
        // Positions are fractions along d. For x ranges 0..4 and 2..6 on one line, a is 0..1 and b
        // is 0.5..1.5, so 0.5 <= 1 and they meet.
        return std::max(std::min(a0, a1), std::min(b0, b1)) <= std::min(std::max(a0, a1), std::max(b0, b1));
    }
    // t and u are the crossing's fractions along p1-p2 and q1-q2. For (0,0)-(4,0) and
    // (1,-1)-(1,1), denom is 8, t is 0.25 and u is 0.5, so they cross.
    const float t = qp.cross(s) / denom;
    const float u = qp.cross(r) / denom;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}
} // namespace

TiledMapHelper* TiledMapHelper::getInstance() {
    // After destroy() this makes a new helper, which needs initTmxData again.
    if (!m_tmxMap) m_tmxMap = new TiledMapHelper();
    return m_tmxMap;
}

void TiledMapHelper::destroy() {
    if (!m_tmxMap) return;
    TiledMapHelper* helper = m_tmxMap;
    m_tmxMap = nullptr;
    helper->release();
}

TiledMapHelper::~TiledMapHelper() = default;

void TiledMapHelper::initTmxData(const std::string& file) { m_map = eng::TMXTiledMap::create(file); }

eng::Vec2 TiledMapHelper::tileCoordForPosition(const eng::Vec2& position) const {
    if (!m_map) return eng::Vec2(-1, -1);
    const eng::Size& tiles = m_map->getMapSize();
    const eng::Size& tile = m_map->getTileSize();
    // Flips y: with 10 rows of height 64, y = 600 gives 40, so row 0. There is no upper limit: y =
    // 0 gives row 10, which isValidTileCoord rejects.
    const int fy = static_cast<int>(tiles.height * tile.height - position.y);
    const int fx = static_cast<int>(position.x);
    if (fy < 0 || fx < 0) return eng::Vec2(-1, -1);
    return eng::Vec2(static_cast<float>(static_cast<int>(fx / tile.width)),
                     static_cast<float>(static_cast<int>(fy / tile.height)));
}

eng::Vec2 TiledMapHelper::positionForTileCoord(const eng::Vec2& tile) const {
    if (!m_map) return eng::Vec2();
    const float rows = m_map->getMapSize().height;
    const eng::Size& t = m_map->getTileSize();
    // Tile centre, cut to whole units: column 2 of width 64 gives x = 160.
    const int x = static_cast<int>(tile.x * t.width + t.width * 0.5f);
    const int y = static_cast<int>(rows * t.height - tile.y * t.height - t.height * 0.5f);
    return eng::Vec2(static_cast<float>(x), static_cast<float>(y));
}

eng::Rect TiledMapHelper::getRectForTileCoord(const eng::Vec2& tile) const {
    if (!m_map) return eng::Rect();
    const eng::Vec2 centre = positionForTileCoord(tile);
    const eng::Size& t = m_map->getTileSize();
    return eng::Rect(centre.x - t.width * 0.5f, centre.y - t.height * 0.5f, t.width, t.height);
}

bool TiledMapHelper::isValidTileCoord(const eng::Vec2& tile) const {
    if (!m_map) return false;
    const eng::Size& tiles = m_map->getMapSize();
    return tile.x >= 0 && tile.x < tiles.width && tile.y >= 0 && tile.y < tiles.height;
}

bool TiledMapHelper::isPropertyAtTileCoord(const std::string&, const eng::Vec2&) const { return false; }

eng::Size TiledMapHelper::getMapSize() const {
    if (!m_map) return eng::Size();
    const eng::Size& tiles = m_map->getMapSize();
    const eng::Size& t = m_map->getTileSize();
    // In position units, not in tiles.
    return eng::Size(tiles.width * t.width, tiles.height * t.height);
}

bool TiledMapHelper::isLineIntersectsRect(const eng::Vec2& from, const eng::Vec2& to, const eng::Rect& rect) const {
    // Catches a segment wholly inside, which crosses no edge.
    if (rect.containsPoint(to)) return true;
    const float minX = rect.getMinX(), maxX = rect.getMaxX();
    const float minY = rect.getMinY(), maxY = rect.getMaxY();
    // Left, right, bottom, top.
    if (segmentsMeet(from, to, eng::Vec2(minX, minY), eng::Vec2(minX, maxY))) return true;
    if (segmentsMeet(from, to, eng::Vec2(maxX, minY), eng::Vec2(maxX, maxY))) return true;
    if (segmentsMeet(from, to, eng::Vec2(minX, minY), eng::Vec2(maxX, minY))) return true;
    if (segmentsMeet(from, to, eng::Vec2(minX, maxY), eng::Vec2(maxX, maxY))) return true;
    return false;
}
