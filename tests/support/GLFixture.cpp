/*
 * Creates one headless GL context on first use and builds static helpers on it that clear the
 * screen, draw a node tree and read pixels back. The helpers fetch the context through context(),
 * which makes it current again on each call. SetUp resets the renderer and cached GL state before
 * a test, and TearDown empties the renderer before draining the pool.
 */
#include "support/GLFixture.h"

#include "engine/base/RefCounted.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "support/TestEnv.h"

#include <GLES2/gl2.h>

#include <cstdlib>
#include <memory>
#include <ostream>

namespace {
eng::GLContext* g_context = nullptr;
// Set even when creation fails, so it is attempted once, while each later context() call still
// reports the failure.
bool g_tried = false;
} // namespace

eng::GLContext* GLFixture::context() {
    if (!g_tried) {
        g_tried = true;
        // Deliberately kept for the whole process (see the header).
        g_context = eng::GLContext::createHeadless(kWidth, kHeight).release();
        if (g_context) eng::Renderer::instance().getMatrixStack().setProjection2D(kWidth, kHeight);
    }
    if (!g_context) {
        ADD_FAILURE() << "no headless OpenGL ES 2 context";
        return nullptr;
    }
    g_context->makeCurrent();
    return g_context;
}

void GLFixture::clearScreen(const eng::Rgba8& color) {
    eng::GLContext* ctx = context();
    if (!ctx) return;
    glBindFramebuffer(GL_FRAMEBUFFER, ctx->screenFramebuffer());
    glViewport(0, 0, ctx->width(), ctx->height());
    // glClear obeys the scissor test and the write masks, so values left by earlier drawing would
    // keep parts of the old image.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(color.r / 255.f, color.g / 255.f, color.b / 255.f, color.a / 255.f);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

eng::Rgba8 GLFixture::readPixel(int x, int y) {
    eng::GLContext* ctx = context();
    // Stays transparent black when there is no context.
    uint8_t px[4] = {0, 0, 0, 0};
    if (ctx) ctx->readPixels(x, y, 1, 1, px, eng::RowOrder::BottomRowFirst);
    return {px[0], px[1], px[2], px[3]};
}

eng::Rgba8 GLFixture::drawnPixel(eng::Node* root, const eng::Vec2& at) {
    clearScreen();
    eng::Renderer& renderer = eng::Renderer::instance();
    renderer.clear();
    root->visit(&renderer, eng::Mat4::IDENTITY, eng::FLAGS_TRANSFORM_DIRTY);
    renderer.render();
    // The casts drop the fraction: a point at (10.7, 20.2) reads pixel (10, 20).
    return readPixel(static_cast<int>(at.x), static_cast<int>(at.y));
}

std::vector<uint8_t> GLFixture::readFrame(eng::RowOrder order) {
    eng::GLContext* ctx = context();
    return ctx ? ctx->readFramebuffer(order) : std::vector<uint8_t>();
}

void GLFixture::SetUp() {
    testenv::sandbox();
    // GTEST_SKIP returns from SetUp, so the renderer is not touched; context() has already
    // recorded the failure.
    if (!context()) GTEST_SKIP() << "no GL";
    // Each test starts from an empty renderer, the design projection and no assumed GL state.
    eng::GLStateCache::invalidate();
    eng::Renderer::instance().reset();
    eng::Renderer::instance().getMatrixStack().setProjection2D(kWidth, kHeight);
    clearScreen();
}

void GLFixture::TearDown() {
    eng::Renderer::instance().reset(); // commands of this test must not outlive it
    eng::AutoreleasePool::instance().drain();
}

bool colorNear(const eng::Rgba8& a, const eng::Rgba8& b, int tolerance) {
    // Channels are subtracted as ints, so 3 - 5 gives -2 and passes a tolerance of 2.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

std::ostream& eng::operator<<(std::ostream& os, const eng::Rgba8& c) {
    // The int casts print channels as numbers instead of characters.
    return os << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
