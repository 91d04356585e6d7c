// Renderer overhead: moving quads of one texture per frame, through the queued renderer (one quad
// command per quad, as sprites submit them) and through sprites under a node that is visited,
// against a raw GLES2 loop that writes the same quads into one buffer and draws them in one call.
// All run on the headless context and end each frame with glFinish, so the figures are whole
// frames. The first argument is the number of quads (500, 2,000, 8,000); with the second at 0 the
// quads (8 x 8 points each) are drawn, at 1 drawing is scissored to one pixel, so the software
// rasteriser's work drops out and what remains is mostly the CPU side: the engine's overhead
// against the floor. Compare the CPU column, with the runs interleaved on a loaded machine:
//   bench_render --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//                --benchmark_report_aggregates_only=true
#include "engine/render/GLStateCache.h"
#include "engine/render/Program.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "support/BenchApp.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace eng;

namespace {

constexpr int kColumns = 50, kRows = 40; // beyond 2,000 quads the grid is covered again

GLuint makeTexture() {
    const uint8_t texels[4 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLStateCache::invalidate();
    return tex;
}

// Moves quad i along a circle for frame f: the same work in both loops.
inline void placeQuad(Quad& q, int i, int frame) {
    float t = static_cast<float>(frame) * 0.02f + static_cast<float>(i) * 0.1f;
    float x = 60.0f + static_cast<float>(i % kColumns) * 25.0f + 10.0f * std::cos(t);
    float y = 40.0f + static_cast<float>(i / kColumns % kRows) * 17.0f + 10.0f * std::sin(t);
    const Rgba8 c(255, 255, 255, 255);
    q.bl = {x, y, 0, c, 0, 0};
    q.br = {x + 8, y, 0, c, 1, 0};
    q.tl = {x, y + 8, 0, c, 0, 1};
    q.tr = {x + 8, y + 8, 0, c, 1, 1};
}

void scissorToOnePixel(bool on) {
    if (on) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({{500, 2000, 8000}, {0, 1}})->ArgNames({"quads", "scissored"})->Unit(benchmark::kMicrosecond);
}

void BM_QueuedRenderer(benchmark::State& st) {
    if (!bench::designContext()) {
        st.SkipWithError("no GL context");
        return;
    }
    GLuint tex = makeTexture();
    Renderer& r = Renderer::instance();
    ProgramState* state = ProgramCache::getInstance().getProgramState(ProgramCache::kPositionTextureColorNoMVP);
    const int count = static_cast<int>(st.range(0));
    std::vector<Quad> quads(static_cast<size_t>(count));
    std::vector<QuadCommand> cmds(static_cast<size_t>(count));
    int frame = 0;
    scissorToOnePixel(st.range(1) != 0);
    for (auto _ : st) {
        r.clear();
        for (int i = 0; i < count; ++i) {
            placeQuad(quads[static_cast<size_t>(i)], i, frame);
            cmds[static_cast<size_t>(i)].init(0, tex, state, BlendFunc::ALPHA_PREMULTIPLIED,
                                              &quads[static_cast<size_t>(i)], 1);
            r.addCommand(&cmds[static_cast<size_t>(i)]);
        }
        r.render();
        glFinish();
        ++frame;
    }
    st.counters["draw_calls"] = r.getDrawnBatches();
    scissorToOnePixel(false);
    glDeleteTextures(1, &tex);
}
BENCHMARK(BM_QueuedRenderer)->Apply(sizes);

// The same frame as the game makes it: sprites under one node, moved, visited and rendered.
void BM_VisitMovingSprites(benchmark::State& st) {
    if (!bench::designContext()) {
        st.SkipWithError("no GL context");
        return;
    }
    const uint8_t texels[4 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    RefPtr<Texture2D> tex(new Texture2D());
    tex->release();
    tex->initWithData(texels, sizeof texels, PixelFormat::RGBA8888, 2, 2, Size(2, 2));
    RefPtr<Node> root(Node::create());
    const int count = static_cast<int>(st.range(0));
    std::vector<Sprite*> sprites;
    for (int i = 0; i < count; ++i) {
        Sprite* s = Sprite::createWithTexture(tex.get());
        s->setScale(4);
        root->addChild(s);
        sprites.push_back(s);
    }
    Renderer& r = Renderer::instance();
    scissorToOnePixel(st.range(1) != 0);
    int frame = 0;
    for (auto _ : st) {
        r.clear();
        for (int i = 0; i < count; ++i) {
            float t = static_cast<float>(frame) * 0.02f + static_cast<float>(i) * 0.1f;
            sprites[static_cast<size_t>(i)]->setPosition(
                64.0f + static_cast<float>(i % kColumns) * 25.0f + 10.0f * std::cos(t),
                44.0f + static_cast<float>(i / kColumns % kRows) * 17.0f + 10.0f * std::sin(t));
        }
        root->visit(&r, Mat4::IDENTITY, 0);
        r.render();
        glFinish();
        ++frame;
    }
    st.counters["draw_calls"] = r.getDrawnBatches();
    scissorToOnePixel(false);
}
BENCHMARK(BM_VisitMovingSprites)->Apply(sizes);

void BM_RawGLES2Loop(benchmark::State& st) {
    if (!bench::designContext()) {
        st.SkipWithError("no GL context");
        return;
    }
    GLuint tex = makeTexture();
    Program* program = ProgramCache::getInstance().getProgram(ProgramCache::kPositionTextureColorNoMVP);
    const Mat4 proj = Mat4::orthographic(0, bench::kWidth, 0, bench::kHeight, -1024, 1024);
    const int count = static_cast<int>(st.range(0));
    std::vector<Quad> quads(static_cast<size_t>(count));
    std::vector<GLushort> indices(static_cast<size_t>(count) * 6);
    for (int i = 0; i < count; ++i) {
        GLushort b = static_cast<GLushort>(i * 4);
        GLushort* q = &indices[static_cast<size_t>(i) * 6];
        q[0] = b;
        q[1] = b + 1;
        q[2] = b + 2;
        q[3] = b + 3;
        q[4] = b + 2;
        q[5] = b + 1;
    }
    GLuint buf[2];
    glGenBuffers(2, buf);
    glBindBuffer(GL_ARRAY_BUFFER, buf[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(Quad) * quads.size(), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buf[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    int frame = 0;
    GLint pLoc = program->getBuiltinLocation(Program::UNIFORM_P_MATRIX);
    scissorToOnePixel(st.range(1) != 0);
    for (auto _ : st) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        for (int i = 0; i < count; ++i)
            placeQuad(quads[static_cast<size_t>(i)], i, frame);
        glUseProgram(program->getHandle());
        glUniformMatrix4fv(pLoc, 1, GL_FALSE, proj.m);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, buf[0]);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(Quad) * quads.size(), quads.data());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buf[1]);
        for (GLuint a = 0; a < 3; ++a)
            glEnableVertexAttribArray(a);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(0));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex), reinterpret_cast<void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(16));
        glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT, nullptr);
        glFinish();
        ++frame;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    scissorToOnePixel(false);
    glDeleteBuffers(2, buf);
    glDeleteTextures(1, &tex);
    GLStateCache::invalidate();
}
BENCHMARK(BM_RawGLES2Loop)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
