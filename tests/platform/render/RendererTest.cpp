#include "QuadHelpers.h"
#include "support/GLFixture.h"

#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"

#include <deque>
#include <string>
#include <vector>

using namespace eng;
using quadtest::makeQuad;
using quadtest::makeSolidTexture;

namespace {

class RendererTest : public GLFixture {
  protected:
    Renderer& r = Renderer::instance();
};

// Custom commands that write their label into a log when they run.
struct Recorder {
    std::string log;
    std::deque<CustomCommand> commands;
    CustomCommand* add(Renderer& r, float z, char label) {
        commands.emplace_back();
        CustomCommand* c = &commands.back();
        c->init(z);
        c->func = [this, label] { log += label; };
        r.addCommand(c);
        return c;
    }
};

// Raw GL from inside a command: an opaque block of one colour.
void paintBlock(GLint x, GLint y, GLsizei w, GLsizei h, float red, float green, float blue) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glClearColor(red, green, blue, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace

TEST_F(RendererTest, TwoThousandQuadsOfOneTextureAreOneDrawCall) {
    GLuint texA = makeSolidTexture(Rgba8(255, 0, 0, 255));
    GLuint texB = makeSolidTexture(Rgba8(0, 0, 255, 255));
    ProgramState* shared = ProgramCache::getInstance().getProgramState(ProgramCache::kPositionTextureColorNoMVP);
    ProgramState* own = ProgramState::create(shared->getProgram());
    ASSERT_NE(own, nullptr);

    std::vector<Quad> quads(2000);
    std::vector<QuadCommand> cmds(2000);
    for (size_t i = 0; i < quads.size(); ++i)
        quads[i] = makeQuad(float(i % 50) * 20, float(i / 50) * 15, 18, 12);

    // What differs for the quads from index 1000 on, and the draw calls that gives.
    struct Case {
        const char* what;
        GLuint secondTexture;
        ProgramState* secondState;
        BlendFunc secondBlend;
        unsigned drawCalls;
    } cases[] = {
        {"nothing", texA, shared, BlendFunc::ALPHA_PREMULTIPLIED, 1},
        {"texture", texB, shared, BlendFunc::ALPHA_PREMULTIPLIED, 2},
        {"program state", texA, own, BlendFunc::ALPHA_PREMULTIPLIED, 2},
        {"blend", texA, shared, BlendFunc::ADDITIVE, 2},
    };
    for (const Case& c : cases) {
        clearScreen();
        r.clear();
        for (size_t i = 0; i < cmds.size(); ++i) {
            bool second = i >= 1000;
            cmds[i].init(0, second ? c.secondTexture : texA, second ? c.secondState : shared,
                         second ? c.secondBlend : BlendFunc::ALPHA_PREMULTIPLIED, &quads[i], 1);
            r.addCommand(&cmds[i]);
        }
        r.render();
        EXPECT_EQ(r.getDrawnBatches(), c.drawCalls) << c.what;
        EXPECT_EQ(r.getDrawnVertices(), 2000u * 6) << c.what;
        EXPECT_EQ(r.getQueuedCommandCount(), 0u);
        EXPECT_EQ(readPixel(5, 5), Rgba8(255, 0, 0, 255)) << c.what; // quad 0
        EXPECT_EQ(readPixel(19, 5), Rgba8(0, 0, 0, 0)) << c.what;    // the gap between quads
    }
    // Quad 1999, at (980, 585), is drawn too.
    EXPECT_EQ(readPixel(985, 590), Rgba8(255, 0, 0, 255));
    GLStateCache::deleteTexture(texA);
    GLStateCache::deleteTexture(texB);
}

TEST_F(RendererTest, OneCommandBeyondTheIndexRangeIsSplit) {
    GLuint tex = makeSolidTexture(Rgba8(0, 255, 0, 255));
    std::vector<Quad> quads(20000, makeQuad(0, 0, 4, 4));
    quads.back() = makeQuad(100, 100, 4, 4);
    QuadCommand cmd;
    cmd.init(0, tex, nullptr, BlendFunc::DISABLE, quads.data(), quads.size());
    r.addCommand(&cmd);
    r.render();
    EXPECT_EQ(r.getDrawnBatches(), 2u); // 16384 + 3616
    EXPECT_EQ(r.getDrawnVertices(), 20000u * 6);
    EXPECT_EQ(readPixel(101, 101), Rgba8(0, 255, 0, 255));
    GLStateCache::deleteTexture(tex);
}

// Every command covers the same block with opaque quads, so the colour left is the last command's.
TEST_F(RendererTest, QuadsDrawInTheOrderOfTheirCommandsWhereverTheyLie) {
    GLuint white = makeSolidTexture(Rgba8(255, 255, 255, 255));
    const Rgba8 red(255, 0, 0, 255), green(0, 255, 0, 255);

    // Commands walking backwards through one array: their quads are not in memory order.
    std::vector<Quad> quads(300, makeQuad(0, 0, 10, 10, red));
    quads.front() = makeQuad(0, 0, 10, 10, green);
    std::vector<QuadCommand> cmds(quads.size());
    r.resetStats();
    for (size_t i = 0; i < cmds.size(); ++i) {
        cmds[i].init(0, white, nullptr, BlendFunc::DISABLE, &quads[quads.size() - 1 - i], 1);
        r.addCommand(&cmds[i]);
    }
    r.render();
    EXPECT_EQ(r.getDrawnBatches(), 1u);
    EXPECT_EQ(readPixel(5, 5), green);

    // Frame quads taken one by one, more than one chunk holds; twice, as the room is kept.
    std::vector<QuadCommand> many(20000);
    for (int frame = 0; frame < 2; ++frame) {
        r.resetStats();
        for (size_t i = 0; i < many.size(); ++i) {
            Quad* q = r.takeFrameQuads(1);
            ASSERT_NE(q, nullptr);
            *q = makeQuad(20, 0, 10, 10, i + 1 == many.size() ? green : red);
            many[i].init(0, white, nullptr, BlendFunc::DISABLE, q, 1);
            r.addCommand(&many[i]);
        }
        r.render();
        EXPECT_EQ(r.getDrawnBatches(), 2u) << frame; // 16384 + 3616, the reach of 16-bit indices
        EXPECT_EQ(r.getDrawnVertices(), 20000u * 6) << frame;
        EXPECT_EQ(readPixel(25, 5), green) << frame;
    }
    EXPECT_EQ(r.takeFrameQuads(0), nullptr);
    GLStateCache::deleteTexture(white);
}

TEST_F(RendererTest, CommandsRunByGlobalZOrderKeepingSubmissionOrder) {
    Recorder rec;
    const struct {
        float z;
        char label;
    } order[] = {{0, 'a'}, {-1, 'b'}, {2, 'c'}, {0, 'd'}, {-5, 'e'}, {2, 'f'}, {0, 'g'}, {-1, 'h'}, {1, 'i'}};
    for (const auto& o : order)
        rec.add(r, o.z, o.label);
    r.render();
    EXPECT_EQ(rec.log, "ebhadgicf");
    r.render(); // the queue was emptied
    EXPECT_EQ(rec.log, "ebhadgicf");
}

TEST_F(RendererTest, CustomCommandRunsInZOrderAmongQuads) {
    GLuint red = makeSolidTexture(Rgba8(255, 0, 0, 255));
    Quad quad = makeQuad(0, 0, 100, 100);
    // The custom command paints the block green; by z it comes before or after the red quad.
    for (float customZ : {-1.0f, 1.0f}) {
        clearScreen();
        QuadCommand q;
        q.init(0, red, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1);
        CustomCommand c;
        c.init(customZ);
        c.func = [] { paintBlock(0, 0, 50, 50, 0, 1, 0); };
        r.addCommand(&c);
        r.addCommand(&q);
        r.render();
        Rgba8 expected = customZ < 0 ? Rgba8(255, 0, 0, 255) : Rgba8(0, 255, 0, 255);
        EXPECT_EQ(readPixel(10, 10), expected) << "custom z " << customZ;
        EXPECT_EQ(readPixel(70, 70), Rgba8(255, 0, 0, 255));
    }
    GLStateCache::deleteTexture(red);
}

TEST_F(RendererTest, CustomCommandsRawGLDoesNotConfuseLaterQuads) {
    GLuint red = makeSolidTexture(Rgba8(255, 0, 0, 255));
    GLuint blue = makeSolidTexture(Rgba8(0, 0, 255, 255));
    Quad a = makeQuad(0, 0, 10, 10), b = makeQuad(20, 0, 10, 10);
    QuadCommand qa, qb;
    qa.init(0, red, nullptr, BlendFunc::DISABLE, &a, 1);
    qb.init(0, red, nullptr, BlendFunc::DISABLE, &b, 1);
    CustomCommand c;
    c.init(0);
    // Binds another texture and program behind the cache's back, and leaves blending on.
    c.func = [blue] {
        glBindTexture(GL_TEXTURE_2D, blue);
        glUseProgram(0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ZERO, GL_ZERO);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    };
    r.addCommand(&qa);
    r.addCommand(&c);
    r.addCommand(&qb);
    r.render();
    EXPECT_EQ(r.getDrawnBatches(), 2u);
    EXPECT_EQ(readPixel(25, 5), Rgba8(255, 0, 0, 255));
    GLStateCache::deleteTexture(red);
    GLStateCache::deleteTexture(blue);
}

// Quads queued without a command: those that follow each other in memory with equal values make
// one entry; a command between them, another z or other values keep them apart, in their order.
TEST_F(RendererTest, QueuedQuadsJoinOnlyTheQuadsRightBeforeThem) {
    GLuint white = makeSolidTexture(Rgba8(255, 255, 255, 255));
    const Rgba8 red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255);
    ProgramState* state = ProgramCache::getInstance().getProgramState(ProgramCache::kPositionTextureColorNoMVP);
    auto queue = [&](float z, float x, const Rgba8& color, const BlendFunc& blend = BlendFunc::DISABLE) {
        Quad* q = r.takeFrameQuads(1);
        *q = makeQuad(x, 0, 10, 10, color);
        r.addQuads(z, white, state, blend, q, 1);
    };

    for (int i = 0; i < 300; ++i)
        queue(0, float(i % 30) * 12, i == 299 ? green : red);
    EXPECT_EQ(r.getQueuedCommandCount(), 1u);
    r.resetStats();
    r.render();
    EXPECT_EQ(r.getDrawnBatches(), 1u);
    EXPECT_EQ(r.getDrawnVertices(), 300u * 6);
    EXPECT_EQ(readPixel(29 * 12 + 5, 5), green); // quad 299 is drawn last, over quad 269

    // Each pair covers one block; which colour stays shows which quad ran last.
    CustomCommand paint;
    paint.init(0);
    paint.func = [] { paintBlock(100, 0, 10, 10, 0, 0, 1); };
    queue(0, 100, red);
    r.addCommand(&paint);
    queue(0, 100, green); // after the command: not joined to the red one
    queue(1, 200, red);
    queue(0, 200, green); // a lower z than the quad before: drawn before it
    queue(0, 300, green); // joins the green one before it
    queue(0, 300, red, BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_EQ(r.getQueuedCommandCount(), 6u);
    r.render();
    EXPECT_EQ(readPixel(105, 5), green);
    EXPECT_EQ(readPixel(205, 5), red);
    EXPECT_EQ(readPixel(305, 5), red);
    EXPECT_EQ(r.getQueuedCommandCount(), 0u);

    queue(0, 400, blue);
    r.addQuads(0, white, state, BlendFunc::DISABLE, nullptr, 1); // nothing to queue
    EXPECT_EQ(r.getQueuedCommandCount(), 1u);
    r.render();
    EXPECT_EQ(readPixel(405, 5), blue);
    GLStateCache::deleteTexture(white);
}

TEST_F(RendererTest, GroupCommandRunsItsOwnQueueInItsPlace) {
    Recorder rec;
    GroupCommand group;
    group.init(1);
    rec.add(r, 0, 'a');
    r.addCommand(&group);
    r.pushGroup(group.getRenderQueueId());
    EXPECT_EQ(r.getCurrentRenderQueueId(), group.getRenderQueueId());
    rec.add(r, 5, 'x'); // z orders inside the group are the group's own
    rec.add(r, -5, 'y');
    {
        GroupCommand inner;
        inner.init(0);
        r.addCommand(&inner);
        r.pushGroup(inner.getRenderQueueId());
        rec.add(r, 0, 'i');
        r.popGroup();
        rec.add(r, 0, 'z');
        r.popGroup();
        rec.add(r, 2, 'c');
        rec.add(r, -1, 'b');
        r.render();
    }
    EXPECT_EQ(rec.log, "bayizxc");
    EXPECT_EQ(r.getCurrentRenderQueueId(), 0);

    LogCapture log;
    r.popGroup(); // nothing pushed
    r.pushGroup(9999);
    EXPECT_EQ(r.getCurrentRenderQueueId(), 0);
    EXPECT_TRUE(log.contains("pop of the main render queue"));
    EXPECT_TRUE(log.contains("unknown render queue"));
}

TEST_F(RendererTest, RenderFromInsideACommandIsRefused) {
    Recorder rec;
    CustomCommand c;
    c.init(0);
    c.func = [this] { r.render(); };
    r.addCommand(&c);
    rec.add(r, 1, 'a');
    LogCapture log;
    r.render();
    EXPECT_EQ(rec.log, "a");
    EXPECT_TRUE(log.contains("inside a command"));
}

TEST_F(RendererTest, ClearUsesTheClearColourAndResetsStatistics) {
    r.addDrawnBatches(3);
    r.addDrawnVertices(30);
    r.setClearColor(RgbaF(0, 0, 1, 1));
    r.clear();
    EXPECT_EQ(r.getDrawnBatches(), 0u);
    EXPECT_EQ(r.getDrawnVertices(), 0u);
    EXPECT_EQ(readPixel(700, 400), Rgba8(0, 0, 255, 255));
}

TEST(MatrixStack, PushLoadMultiplyPop) {
    MatrixStack ms;
    ms.load(MatrixStackType::ModelView, Mat4::translation(10, 0, 0));
    ms.push(MatrixStackType::ModelView);
    ms.multiply(MatrixStackType::ModelView, Mat4::scaling(2, 2, 1));
    EXPECT_EQ(ms.depth(MatrixStackType::ModelView), 2u);
    Vec3 p = ms.top(MatrixStackType::ModelView).transformPoint({1, 1, 0});
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 2);
    ms.pop(MatrixStackType::ModelView);
    EXPECT_EQ(ms.top(MatrixStackType::ModelView), Mat4::translation(10, 0, 0));
    EXPECT_TRUE(ms.top(MatrixStackType::Projection).isIdentity()); // stacks are separate

    LogCapture log;
    ms.pop(MatrixStackType::ModelView); // the last matrix stays
    EXPECT_EQ(ms.depth(MatrixStackType::ModelView), 1u);
    EXPECT_TRUE(log.contains("pop of the last model-view matrix"));
}

TEST(MatrixStack, Projection2DMapsTheDesignAreaToClipSpace) {
    MatrixStack ms;
    ms.push(MatrixStackType::ModelView);
    ms.setProjection2D(1363, 768);
    EXPECT_EQ(ms.depth(MatrixStackType::ModelView), 1u);
    const Mat4& p = ms.top(MatrixStackType::Projection);
    Vec3 lo = p.transformPoint({0, 0, 0}), hi = p.transformPoint({1363, 768, 0});
    EXPECT_FLOAT_EQ(lo.x, -1);
    EXPECT_FLOAT_EQ(lo.y, -1);
    EXPECT_FLOAT_EQ(hi.x, 1);
    EXPECT_FLOAT_EQ(hi.y, 1);
    EXPECT_TRUE(MatrixStack::projection2D(0, 768).isIdentity());
}
