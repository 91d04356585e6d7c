/*
 * Widens a list of left-edge points into the road's triangle strip and pairs it with the snow
 * texture and the road program.
 */
#include "game/scenes/attic_snow_ski/TerrainBottom.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "game/scenes/attic_snow_ski/SkiTuning.h"

TerrainBottom* TerrainBottom::create(const std::vector<eng::Vec2>& points) {
    return eng::createAutoreleased<TerrainBottom>([&](TerrainBottom* node) {
        eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(kTexture);
        // A failed init() is only logged: the lambda still returns true, and draw() skips the node
        // for lack of a program state.
        if (!node->init(points, texture, kVertexFile, kFragmentFile))
            eng::logPrint(eng::LogPriority::Debug, "XKUtils", "%s: %s", "TerrainBottom::create",
                          "the strip draws nothing");
        return true;
    });
}

bool TerrainBottom::initTriangles(const std::vector<eng::Vec2>& points) {
    SkiTuning tuning;
    tuning.readFile();
    vertices.clear();
    texCoords.clear();
    vertices.reserve(points.size() * 2);
    // With a roadWidth of 500 the point (400, 768) gives (400, 768) and (900, 768); the strip's
    // triangles zigzag between these left and right vertices.
    for (const eng::Vec2& p : points) {
        vertices.emplace_back(p.x, p.y);
        vertices.emplace_back(p.x + tuning.roadWidth, p.y);
    }
    withTexCoords = false;
    return true;
}
