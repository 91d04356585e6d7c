// TerrainBottom: the snowy road between the two edges of one road segment, textured with
// "game/p009_ski/snow.png", which its program repeats in both directions from the positions.
#pragma once

#include "game/scenes/attic_snow_ski/TerrainSprite.h"

class TerrainBottom : public TerrainSprite {
  public:
    static constexpr const char* kTexture = "game/p009_ski/snow.png";
    static constexpr const char* kVertexFile = "game/p009_ski/glsl/terrain_bottom.vert";
    static constexpr const char* kFragmentFile = "game/p009_ski/glsl/terrain_bottom.frag";

    // Autoreleased; null when the set-up fails.
    static TerrainBottom* create(const std::vector<eng::Vec2>& points);

    // The strip is roadWidth wide; the width is read from the ski tuning file.
    bool initTriangles(const std::vector<eng::Vec2>& points) override;

  protected:
    bool wantsTextureSize() const override { return true; }
};
