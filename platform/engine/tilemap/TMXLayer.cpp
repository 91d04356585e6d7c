// Contents: 1. creation  2. tiles  3. quads  4. drawing
#include "engine/tilemap/TMXLayer.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/render/QuadTransform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/tilemap/TileFlags.h"

#include <cmath>
#include <utility>

namespace eng {

// The quads of one tile set: node space, and world space for the command to point at.
struct TMXLayer::Batch {
    TMXTilesetInfo* set = nullptr; // held by m_tilesets
    std::vector<Quad> local;
    std::vector<Quad> world;
    QuadCommand command;
};

// ---- 1. creation ---------------------------------------------------------------------------------
TMXLayer::TMXLayer() = default;
// Defaulted here and not in the header because destroying the unique_ptr<Batch> elements needs the
// complete Batch type.
TMXLayer::~TMXLayer() = default;

TMXLayer* TMXLayer::create(TMXLayerInfo info, const RefVector<TMXTilesetInfo>& tilesets, const Size& mapTileSize) {
    // The sides are tested first, so the casts to size_t never see a negative number; multiplying
    // as size_t keeps a large map from overflowing int. Past this check every row and column
    // inside the layer has an entry in tiles.
    if (info.width <= 0 || info.height <= 0 || info.tiles.size() != size_t(info.width) * size_t(info.height)) {
        logPrint(LogPriority::Warn, "engine", "TMX layer %s: %zu GIDs for %d x %d tiles", info.name.c_str(),
                 info.tiles.size(), info.width, info.height);
        return nullptr;
    }
    return createAutoreleased<TMXLayer>([&](TMXLayer* layer) {
        if (!layer->init()) return false;
        // info is emptied by this move, so everything below reads m_info.
        layer->m_info = std::move(info);
        layer->m_tilesets = tilesets;
        layer->m_mapTileSize = mapTileSize;
        // Each tile set gets a batch, used or not; draw passes over those that stay empty.
        for (TMXTilesetInfo* set : layer->m_tilesets) {
            auto batch = std::make_unique<Batch>();
            batch->set = set;
            layer->m_batches.push_back(std::move(batch));
        }
        layer->setName(layer->m_info.name);
        layer->setContentSize(Size(layer->m_info.width * mapTileSize.width, layer->m_info.height * mapTileSize.height));
        // The file's vertical offset counts downwards while node space counts upwards, hence the
        // sign: an offset of (8, 16) puts the layer at (8, -16).
        layer->setPosition(layer->m_info.offset.x, -layer->m_info.offset.y);
        layer->setVisible(layer->m_info.visible);
        layer->setOpacity(static_cast<uint8_t>(std::lround(layer->m_info.opacity * 255)));

        size_t undrawable = 0;
        // Counted once for a single summary line, since a log line per tile could flood the log.
        // Empty cells are not counted.
        for (uint32_t raw : layer->m_info.tiles)
            if (tileGidOf(raw) != 0 && !layer->getTilesetForGID(raw)) ++undrawable;
        if (undrawable)
            logPrint(LogPriority::Warn, "engine", "TMX layer %s: %zu tiles name no tile of any tile set; not drawn",
                     layer->m_info.name.c_str(), undrawable);
        return true;
    });
}

// ---- 2. tiles --------------------------------------------------------------------------------------
bool TMXLayer::toIndex(const Vec2& c, size_t& index) const {
    // Written as a negated "inside" test so that NaN, which fails every comparison, is refused as
    // well. Testing before the casts matters too: -0.5 would otherwise truncate to column 0.
    if (!(c.x >= 0 && c.y >= 0 && c.x < float(m_info.width) && c.y < float(m_info.height))) return false;
    // Fractions are dropped, so any point within a cell finds it: (2.7, 1.2) in a layer 10 columns
    // wide gives 1 * 10 + 2 = 12.
    index = size_t(int(c.y)) * size_t(m_info.width) + size_t(int(c.x));
    return true;
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& tileCoord, uint32_t* flags) const {
    size_t i = 0;
    if (!toIndex(tileCoord, i)) {
        logPrint(LogPriority::Warn, "engine", "TMX layer %s: tile (%g, %g) is outside %d x %d", m_info.name.c_str(),
                 tileCoord.x, tileCoord.y, m_info.width, m_info.height);
        if (flags) *flags = 0;
        return 0;
    }
    const uint32_t raw = m_info.tiles[i];
    if (flags) *flags = tileFlagsOf(raw);
    return tileGidOf(raw);
}

void TMXLayer::setTileGID(uint32_t gid, const Vec2& tileCoord) {
    size_t i = 0;
    if (!toIndex(tileCoord, i)) {
        logPrint(LogPriority::Warn, "engine", "TMX layer %s: cannot set tile (%g, %g) outside %d x %d",
                 m_info.name.c_str(), tileCoord.x, tileCoord.y, m_info.width, m_info.height);
        return;
    }
    // Compares the raw value, flip flags included, so turning a tile counts as a change while
    // writing the same value again costs no rebuild.
    if (m_info.tiles[i] == gid) return;
    m_info.tiles[i] = gid;
    m_quadsDirty = true;
}

Vec2 TMXLayer::getPositionAt(const Vec2& tileCoord) const {
    // Rows are turned over because row 0 is at the top: with 5 rows of 32 x 32 cells, (2, 1) gives
    // (64, (5 - 1 - 1) * 32) = (64, 96). The coordinate is not checked against the layer, so cells
    // outside it get a position too.
    return Vec2(std::floor(tileCoord.x) * m_mapTileSize.width,
                (float(m_info.height) - 1 - std::floor(tileCoord.y)) * m_mapTileSize.height);
}

Value TMXLayer::getProperty(const std::string& name) const {
    auto it = m_info.properties.find(name);
    return it == m_info.properties.end() ? Value() : it->second;
}

TMXTilesetInfo* TMXLayer::getTilesetForGID(uint32_t gid) const { return TMXTilesetInfo::findForGID(m_tilesets, gid); }

TMXTilesetInfo* TMXLayer::getTileset() const {
    // Goes row by row from the top left and stops at the first tile that has a set.
    for (uint32_t raw : m_info.tiles)
        if (TMXTilesetInfo* set = getTilesetForGID(raw)) return set;
    return nullptr;
}

size_t TMXLayer::getBatchCount() const {
    // Quads are derived from the tiles and built late, so a count asked for between setTileGID and
    // the next draw has to build them first.
    if (m_quadsDirty) const_cast<TMXLayer*>(this)->rebuildQuads();
    size_t n = 0;
    for (const auto& b : m_batches)
        n += b->local.empty() ? 0 : 1;
    return n;
}

size_t TMXLayer::getDrawnTileCount() const {
    if (m_quadsDirty) const_cast<TMXLayer*>(this)->rebuildQuads();
    size_t n = 0;
    for (const auto& b : m_batches)
        n += b->local.size();
    return n;
}

// ---- 3. quads ------------------------------------------------------------------------------------
Rgba8 TMXLayer::colorFor(const TMXTilesetInfo* set) const {
    Rgba8 c(m_displayedColor, m_displayedOpacity);
    const Texture2D* tex = set ? set->getTexture() : nullptr;
    if (tex && tex->hasPremultipliedAlpha()) {
        // Premultiplied textures need the vertex colour scaled by opacity as well: red 200 at
        // opacity 128 becomes 200 * 128 / 255 = 100. Alpha itself keeps the plain opacity.
        c.r = static_cast<uint8_t>(c.r * m_displayedOpacity / 255);
        c.g = static_cast<uint8_t>(c.g * m_displayedOpacity / 255);
        c.b = static_cast<uint8_t>(c.b * m_displayedOpacity / 255);
    }
    return c;
}

// A fade changes colours only: the quads keep their places and texture coordinates.
void TMXLayer::updateColor() { m_colorDirty = true; }

void TMXLayer::recolorQuads() {
    for (auto& b : m_batches) {
        const Rgba8 c = colorFor(b->set);
        for (Quad& q : b->local)
            q.bl.color = q.br.color = q.tl.color = q.tr.color = c;
    }
    m_colorDirty = false;
    // Only the local quads were recoloured; this makes draw produce the world copies again even if
    // the transform has not changed.
    m_worldValid = false;
}

void TMXLayer::rebuildQuads() {
    for (auto& b : m_batches)
        b->local.clear();
    const float mtw = m_mapTileSize.width, mth = m_mapTileSize.height;
    for (int r = 0; r < m_info.height; ++r) {
        for (int c = 0; c < m_info.width; ++c) {
            const uint32_t raw = m_info.tiles[size_t(r) * size_t(m_info.width) + size_t(c)];
            TMXTilesetInfo* set = getTilesetForGID(raw);
            const Texture2D* tex = set ? set->getTexture() : nullptr;
            // Also protects the divisions by the texture size below.
            if (!tex || tex->getPixelsWide() <= 0 || tex->getPixelsHigh() <= 0) continue;
            Batch* batch = nullptr;
            for (auto& b : m_batches)
                if (b->set == set) batch = b.get();
            if (!batch) continue;

            const uint32_t flags = tileFlagsOf(raw);
            const bool diagonal = (flags & TILE_FLIP_DIAGONAL) != 0;
            float w = set->tileSize.width, h = set->tileSize.height;
            // A diagonal flip exchanges the axes, so a 32 x 48 tile covers 48 x 32 on screen.
            if (diagonal) std::swap(w, h);
            const float x0 = c * mtw + set->tileOffset.x;
            // The tile offset points down in the file, so it is subtracted here, while the
            // horizontal one is added.
            const float y0 = (m_info.height - 1 - r) * mth - set->tileOffset.y;

            const Rect rect = set->getRectForGID(raw);
            const float tw = float(tex->getPixelsWide()), th = float(tex->getPixelsHigh());
            const float u[2] = {rect.getMinX() / tw, rect.getMaxX() / tw};
            const float v[2] = {rect.getMinY() / th, rect.getMaxY() / th}; // top, bottom of the tile image
            const Rgba8 color = colorFor(set);
            // (sx, sy): corner of the drawn tile, x right and y down, each 0 or 1. The drawn picture
            // is the image diagonally flipped, then flipped horizontally, then vertically; each step
            // is its own inverse, so the corner samples the image at the steps applied in reverse.
            auto corner = [&](int sx, int sy, float x, float y) {
                // With the horizontal and diagonal flags set, the drawn top-left corner (0, 0)
                // becomes (1, 0), then (0, 1), the bottom left of the image: a quarter turn
                // clockwise. Changing the order of these steps would turn such tiles the wrong
                // way.
                if (flags & TILE_FLIP_VERTICAL) sy = 1 - sy;
                if (flags & TILE_FLIP_HORIZONTAL) sx = 1 - sx;
                if (diagonal) std::swap(sx, sy);
                QuadVertex q;
                q.x = x;
                q.y = y;
                q.z = 0;
                q.color = color;
                q.u = u[sx];
                q.v = v[sy];
                return q;
            };
            Quad quad;
            // Corner indices count downwards but positions count upwards, so row 0 of the image
            // goes with y0 + h.
            quad.tl = corner(0, 0, x0, y0 + h);
            quad.tr = corner(1, 0, x0 + w, y0 + h);
            quad.bl = corner(0, 1, x0, y0);
            quad.br = corner(1, 1, x0 + w, y0);
            batch->local.push_back(quad);
        }
    }
    // draw writes exactly local.size() quads into world without resizing it, so the two lengths
    // have to agree from here on.
    for (auto& b : m_batches)
        b->world.resize(b->local.size());
    m_quadsDirty = false;
    // The new quads already took their colours from colorFor, so a pending recolour is settled as
    // well.
    m_colorDirty = false;
    m_worldValid = false;
}

// ---- 4. drawing ----------------------------------------------------------------------------------
void TMXLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    if (m_quadsDirty)
        rebuildQuads();
    else if (m_colorDirty)
        recolorQuads();
    // The world quads are reused while neither the transform nor the local quads have changed;
    // both rebuildQuads and recolorQuads clear m_worldValid.
    if (!m_worldValid || !(transform == m_lastTransform)) {
        for (auto& b : m_batches)
            transformQuads(b->local.data(), b->local.size(), transform, b->world.data());
        m_lastTransform = transform;
        m_worldValid = true;
    }
    for (auto& b : m_batches) {
        if (b->world.empty()) continue;
        const Texture2D* tex = b->set->getTexture();
        const BlendFunc blend =
            tex->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
        // The command gets a pointer into the batch's world list, not a list of its own, so that
        // storage has to stay in place until the renderer has finished with it.
        b->command.init(m_globalZOrder, tex->getName(), nullptr, blend, b->world.data(), b->world.size(), transform,
                        flags);
        renderer->addCommand(&b->command);
    }
}

} // namespace eng
