// TerrainSurface: the snow bank along one edge of the ski road, textured with
// "game/p009_ski/surface.png" (u from 0 at the road side to 1 at the outer side, v repeating every
// 512 points of height).
#pragma once

#include "game/scenes/attic_snow_ski/TerrainSprite.h"

class TerrainSurface : public TerrainSprite {
  public:
    static constexpr const char* kTexture = "game/p009_ski/surface.png";
    static constexpr const char* kVertexFile = "game/p009_ski/glsl/terrain_surface.vert";
    static constexpr const char* kFragmentFile = "game/p009_ski/glsl/terrain_surface.frag";

    // Autoreleased; null when the set-up fails.
    static TerrainSurface* create(const std::vector<eng::Vec2>& points, bool rightSide);

    bool initTriangles(const std::vector<eng::Vec2>& points) override;
    bool isRightSide() const { return rightSide; }

  protected:
    // Decoded without premultiplication (the texture still reports it, as every decoded image does).
    bool premultipliedPicture() const override { return false; }

  private:
    bool rightSide = false;
};
