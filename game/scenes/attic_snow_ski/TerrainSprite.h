// TerrainSprite: a node that draws one textured triangle strip of the ski road with a GLSL
// program of its own, built once from a road segment's point list (the road's left edge).
//
// Vertices are in the node's own space, two per point. Drawing queues one array command per frame
// at the node's global z-order; the command applies the node's program state with the node's
// transform and draws the strip from client-side arrays (no vertex buffer, nothing recomputed).
// Blending follows the picture: one / one-minus-source-alpha for premultiplied colours, source
// alpha / one-minus-source-alpha for straight ones.
#pragma once

#include "engine/base/Math.h"
#include "engine/render/ArrayCommand.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

#include <vector>

class TerrainSprite : public eng::Node {
  public:
    ~TerrainSprite() override;

    // False when the node's set-up, the program or the mesh fails.
    bool init(const std::vector<eng::Vec2>& points, eng::Texture2D* texture, const char* vertexFile,
              const char* fragmentFile);
    virtual bool initTriangles(const std::vector<eng::Vec2>& points) = 0;

    // First and last vertex ((0, 0) for an empty strip).
    eng::Vec2 getStartPoint() const;
    eng::Vec2 getEndPoint() const;

    void draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) override;
    void onDraw(const eng::Mat4& transform, uint32_t flags);

    const std::vector<eng::Vec2>& getVertices() const { return vertices; }
    const std::vector<eng::Vec2>& getTexCoords() const { return texCoords; }
    bool hasTexCoords() const { return withTexCoords; }
    eng::Texture2D* getTexture() const { return texture.get(); }
    eng::ProgramState* getTerrainProgramState() const { return programState.get(); }

  protected:
    using eng::Node::init;
    // Linear filters and repeat in both directions, the program from the two files, "u_terrain"
    // bound to the texture; the road strip also sets "u_texsize".
    bool initShader(eng::Texture2D* texture, const char* vertexFile, const char* fragmentFile);
    // Only the road strip gives its texture's size to its program.
    virtual bool wantsTextureSize() const { return false; }
    // Whether the strip's picture holds premultiplied colours (a bank's is loaded without).
    virtual bool premultipliedPicture() const;
    // The strip as it stands now, for the command or a draw at once.
    void describeStrip(eng::ArrayDraw& strip) const;

    eng::ArrayCommand command;
    std::vector<eng::Vec2> vertices;
    std::vector<eng::Vec2> texCoords;
    bool withTexCoords = false;
    eng::RefPtr<eng::Texture2D> texture;
    eng::RefPtr<eng::ProgramState> programState;
};
