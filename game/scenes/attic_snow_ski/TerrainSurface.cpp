/*
 * Builds a snow bank as a strip 128 points wide, reaching 28 points outward from the given edge
 * and 100 points in over the road, with the two sides mirrored.
 */
#include "game/scenes/attic_snow_ski/TerrainSurface.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"

TerrainSurface* TerrainSurface::create(const std::vector<eng::Vec2>& points, bool rightSide) {
    return eng::createAutoreleased<TerrainSurface>([&](TerrainSurface* node) {
        // The bank picture is sampled as it is in the file (straight alpha).
        eng::Image::setPremultiplyAlphaOff();
        eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(kTexture);
        // The switch is global, so it goes back on at once, before other pictures are decoded.
        eng::Image::setPremultiplyAlphaOn();
        // init() calls initTriangles(), which reads this flag, so it has to be set first.
        node->rightSide = rightSide;
        if (!node->init(points, texture, kVertexFile, kFragmentFile))
            eng::logPrint(eng::LogPriority::Debug, "XKUtils", "%s: %s", "TerrainSurface::create",
                          "the strip draws nothing");
        return true;
    });
}

bool TerrainSurface::initTriangles(const std::vector<eng::Vec2>& points) {
    vertices.clear();
    texCoords.clear();
    vertices.reserve(points.size() * 2);
    texCoords.reserve(points.size() * 2);
    for (const eng::Vec2& p : points) {
        if (!rightSide) {
            vertices.emplace_back(p.x - 28.0f, p.y);
            // At y = 768 v is -0.5 here and 1.5 on the right side; values outside 0 to 1 rely on
            // the repeat wrap set in initShader().
            texCoords.emplace_back(1.0f, 1.0f - p.y / 512.0f);
            vertices.emplace_back(p.x + 100.0f, p.y);
            texCoords.emplace_back(0.0f, 1.0f - p.y / 512.0f);
        } else {
            vertices.emplace_back(p.x - 100.0f, p.y);
            texCoords.emplace_back(0.0f, p.y / 512.0f);
            vertices.emplace_back(p.x + 28.0f, p.y);
            texCoords.emplace_back(1.0f, p.y / 512.0f);
        }
    }
    withTexCoords = true;
    return true;
}
