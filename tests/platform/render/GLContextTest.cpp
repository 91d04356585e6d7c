/*
 * Checks the headless GL surface that the fixture supplies: its size and buffer depths, the origin
 * and row order of pixels read back, and the refusal of reads outside it. The picture is painted
 * with plain GL clears, so the expected bytes do not depend on the engine's drawing code.
 */
#include "support/GLFixture.h"

#include <GLES2/gl2.h>

using eng::Rgba8;
using eng::RowOrder;

using GLContextTest = GLFixture;

TEST_F(GLContextTest, HeadlessScreenHasDesignSizeAndStencil) {
    eng::GLContext* ctx = context();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->width(), 1363);
    EXPECT_EQ(ctx->height(), 768);
    EXPECT_EQ(eng::GLContext::current(), ctx);
    // The starting values differ from the expected ones, so a query that writes nothing cannot
    // pass.
    GLint fbo = -1, stencil = 0, depth = 0, red = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_RED_BITS, &red);
    EXPECT_EQ(static_cast<unsigned>(fbo), ctx->screenFramebuffer());
    EXPECT_EQ(stencil, 8);
    EXPECT_EQ(depth, 24);
    EXPECT_EQ(red, 8);
}

TEST_F(GLContextTest, ReadBackKeepsOriginAndRowOrder) {
    clearScreen(Rgba8(0, 0, 255, 255));
    // Bottom 10 rows red.
    glEnable(GL_SCISSOR_TEST);
    // A clear obeys the scissor box and GL counts y from the bottom, so rows 0 to 9 turn red and
    // row 10 stays blue.
    glScissor(0, 0, kWidth, 10);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    EXPECT_EQ(readPixel(5, 5), Rgba8(255, 0, 0, 255));
    EXPECT_EQ(readPixel(kWidth - 1, 9), Rgba8(255, 0, 0, 255));
    EXPECT_EQ(readPixel(5, 10), Rgba8(0, 0, 255, 255));

    std::vector<uint8_t> top = readFrame(RowOrder::TopRowFirst);
    std::vector<uint8_t> bottom = readFrame(RowOrder::BottomRowFirst);
    ASSERT_EQ(top.size(), size_t(kWidth) * kHeight * 4);
    ASSERT_EQ(bottom.size(), top.size());
    EXPECT_EQ(bottom[0], 255);                               // first row is the bottom (red)
    EXPECT_EQ(top[0], 0);                                    // first row is the top (blue)
    EXPECT_EQ(top[(size_t(kHeight) - 1) * kWidth * 4], 255); // last row is the bottom
}

TEST_F(GLContextTest, ReadOutsideTheSurfaceFailsWithoutWriting) {
    eng::GLContext* ctx = context();
    uint8_t px[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    // Each rectangle breaks one rule: it starts outside an edge, runs past the right one (1362 + 2
    // = 1364, one too many), or has a height that is not positive.
    struct Case {
        int x, y, w, h;
    } cases[] = {{-1, 0, 1, 1},         {0, -1, 1, 1}, {kWidth, 0, 1, 1}, {0, kHeight, 1, 1},
                 {kWidth - 1, 0, 2, 1}, {0, 0, 0, 1},  {0, 0, 1, -3}};
    eng::LogCapture log;
    for (const Case& c : cases) {
        EXPECT_FALSE(ctx->readPixels(c.x, c.y, c.w, c.h, px, RowOrder::BottomRowFirst)) << c.x << "," << c.y;
    }
    for (uint8_t b : px)
        EXPECT_EQ(b, 7);
    EXPECT_TRUE(log.contains("outside"));
    // The fixture's single-pixel read turns a failed read into transparent black.
    EXPECT_EQ(readPixel(-5, -5), Rgba8(0, 0, 0, 0));
}
