/*
 * Draws vertex arrays through the renderer, both as a queued command and by a direct call, and
 * checks the result by reading pixels and the renderer's batch and vertex counts. The tests share
 * one green square, which describe turns into a complete draw that each test then alters. The last
 * test covers the scissor box separately.
 */
#include "support/GLFixture.h"

#include "engine/render/ArrayCommand.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RenderState.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderSources.h"

#include <cstddef>

using namespace eng;

namespace {

class ArrayCommandTest : public GLFixture {
  protected:
    Renderer& r = Renderer::instance();

    struct Vertex {
        float x, y;
        Rgba8 color;
    };

    // A green square (0, 0)-(100, 100) as a strip of four coloured vertices.
    Vertex square[4] = {{0, 0, Rgba8(0, 255, 0, 255)},
                        {100, 0, Rgba8(0, 255, 0, 255)},
                        {0, 100, Rgba8(0, 255, 0, 255)},
                        {100, 100, Rgba8(0, 255, 0, 255)}};

    void describe(ArrayDraw& d) {
        d.state = ProgramCache::getInstance().getProgramState(ProgramCache::kPositionColor);
        d.setBlend(BlendFunc::DISABLE);
        d.primitive = Primitive::TriangleStrip;
        d.count = 4;
        const auto* base = reinterpret_cast<const unsigned char*>(square);
        // Both arrays point into the fixture's square with a stride of one whole Vertex, so the
        // square must stay alive and in place until the draw has run.
        d.addArray(
            {shader::kAttribPositionIndex, 2, AttribType::Float, false, sizeof(Vertex), base + offsetof(Vertex, x)});
        d.addArray({shader::kAttribColorIndex, 4, AttribType::UnsignedByte, true, sizeof(Vertex),
                    base + offsetof(Vertex, color)});
    }
};

} // namespace

TEST_F(ArrayCommandTest, QueuedArraysDrawWithTheCommandsModelViewAndCount) {
    clearScreen();
    ArrayCommand c;
    describe(c.arrays);
    ASSERT_NE(c.arrays.state, nullptr);
    c.init(0, Mat4::translation(200, 0, 0), 0);
    r.addCommand(&c);
    r.render();
    // The translation moves the square to x from 200 to 300, so 250 lies inside it and 50, where
    // it would be without the matrix, stays clear.
    EXPECT_EQ(readPixel(250, 50), Rgba8(0, 255, 0, 255));
    EXPECT_EQ(readPixel(50, 50), Rgba8(0, 0, 0, 0)) << "drawn where the model-view put it";
    EXPECT_EQ(r.getDrawnBatches(), 1u);
    EXPECT_EQ(r.getDrawnVertices(), 4u);
}

TEST_F(ArrayCommandTest, NothingIsDrawnWithoutArraysOrVertices) {
    struct Case {
        const char* what;
        bool arrays;
        int count;
    } cases[] = {{"no arrays", false, 4}, {"no vertices", true, 0}};
    for (const Case& k : cases) {
        clearScreen();
        // Clears counts left by earlier draws, so the zero below speaks for this case alone.
        r.resetStats();
        ArrayDraw d;
        describe(d);
        if (!k.arrays) d.clearArrays();
        d.count = k.count;
        drawArrays(d, Mat4::IDENTITY);
        EXPECT_EQ(readPixel(50, 50), Rgba8(0, 0, 0, 0)) << k.what;
        EXPECT_EQ(r.getDrawnBatches(), 0u) << k.what;
    }
    ArrayDraw full;
    for (int i = 0; i < ArrayDraw::kMaxArrays; ++i)
        EXPECT_TRUE(full.addArray({}));
    EXPECT_FALSE(full.addArray({})) << "a fifth array has no slot";
}

TEST_F(ArrayCommandTest, ScissorBoxIsClampedAndReadBack) {
    Scissor::enable();
    Scissor::setBox(Rect(10, 20, -5, 30));
    EXPECT_TRUE(Scissor::isEnabled());
    const Rect box = Scissor::getBox();
    EXPECT_EQ(box.origin.x, 10);
    EXPECT_EQ(box.origin.y, 20);
    EXPECT_EQ(box.size.width, 0) << "a negative width becomes 0";
    EXPECT_EQ(box.size.height, 30);
    // Switched off again so that the scissor does not clip what is drawn later.
    Scissor::disable();
    EXPECT_FALSE(Scissor::isEnabled());
}
