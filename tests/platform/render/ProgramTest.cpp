/*
 * Tests shader programs from source text to drawn pixels: compiling and linking, attribute and
 * uniform locations, the values held by a ProgramState, and the cache that hands out programs and
 * states by name. Most drawing tests follow one path: build a program, wrap it in a state, set
 * uniforms, queue a command that points to the state, render, then read pixels back. The textures
 * are tiny and use nearest filtering, so the expected colours are exact. The program cache is a
 * single shared object, so names added to it are removed again.
 */
#include "QuadHelpers.h"
#include "support/GLFixture.h"

#include "engine/render/GLStateCache.h"
#include "engine/render/Program.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderSources.h"

using namespace eng;
using quadtest::makeQuad;
using quadtest::makeSolidTexture;
using quadtest::makeTexture;

namespace {

using ProgramTest = GLFixture;

// A sprite fragment stage with one uniform of its own, written as other code writes them: no
// precision line (the engine's header gives it), the default sampler by its fixed name.
const char* kTintFrag = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec3 u_tint;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord) * vec4(u_tint, 1.0);
}
)";

// Draws one quad with `state` over the block (x, y, 40, 40) and renders at once.
void drawQuad(GLuint tex, ProgramState* state, float x, float y) {
    // The command gets a pointer to quad and the renderer a pointer to cmd, both locals of this
    // function, so render() has to run before it returns.
    Quad quad = makeQuad(x, y, 40, 40);
    QuadCommand cmd;
    cmd.init(0, tex, state, BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1);
    Renderer::instance().addCommand(&cmd);
    Renderer::instance().render();
}

} // namespace

TEST_F(ProgramTest, CompileAndLinkErrorsGiveNullAndALogLine) {
    // Each case breaks one stage and keeps the rest valid. In the link case both shaders compile
    // on their own, and only joining them shows that the vertex stage never supplies v_missing.
    // The field logged tells the stages apart.
    struct Case {
        const char* what;
        const char* vert;
        const char* frag;
        const char* logged;
    } cases[] = {
        {"fragment syntax", shader::kPositionTextureColorNoMVPVert, "void main() { gl_FragColor = vec4(1.0) }",
         "fragment shader does not compile"},
        {"vertex syntax", "void main() { gl_Position = nothing; }", shader::kPositionColorFrag,
         "vertex shader does not compile"},
        {"varying never written", "attribute vec4 a_position; void main() { gl_Position = a_position; }",
         "varying vec4 v_missing; void main() { gl_FragColor = v_missing; }", "does not link"},
        {"no source", nullptr, shader::kPositionColorFrag, "missing shader source"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(Program::createWithSources(c.vert, c.frag), nullptr) << c.what;
        EXPECT_TRUE(log.contains(c.logged, "engine")) << c.what;
    }
}

TEST_F(ProgramTest, StandardAttributesAndBuiltinUniforms) {
    Program* p = Program::createWithSources(shader::kPositionTextureColorVert, kTintFrag);
    ASSERT_NE(p, nullptr);
    // The three attributes have fixed locations, so vertex data can be set up without asking the
    // program; the custom command in the last test relies on position being 0.
    EXPECT_EQ(p->getAttribLocation(shader::kAttribPosition), 0);
    EXPECT_EQ(p->getAttribLocation(shader::kAttribColor), 1);
    EXPECT_EQ(p->getAttribLocation(shader::kAttribTexCoord), 2);
    // Uniform locations are chosen by the driver, so only "found" (0 or more) and "absent" (-1)
    // can be tested.
    EXPECT_GE(p->getBuiltinLocation(Program::UNIFORM_MVP_MATRIX), 0);
    EXPECT_EQ(p->getBuiltinLocation(Program::UNIFORM_P_MATRIX), -1); // not declared by this one
    EXPECT_GE(p->getBuiltinLocation(Program::UNIFORM_SAMPLER), 0);
    EXPECT_GE(p->getUniformLocation("u_tint"), 0);
    EXPECT_EQ(p->getUniformLocation("u_nothing"), -1);
}

TEST_F(ProgramTest, FragmentSourcesWithTheirOwnPrecisionOrVersionCompile) {
    // GLSL wants #version ahead of everything but comments and white space, so the engine's header
    // cannot simply be put in front of the second source. The first one repeats a precision
    // statement, which must not clash with the header's.
    const char* sources[] = {
        "precision lowp float;\nuniform sampler2D u_texture;\nvarying vec2 v_texCoord;\n"
        "void main() { gl_FragColor = texture2D(u_texture, v_texCoord); }",
        "#version 100\nvarying vec4 v_color;\nvoid main() { gl_FragColor = v_color; }",
    };
    for (const char* frag : sources) {
        // Captured only to show the last log line when a source fails; the check for an empty log
        // keeps back() from being called on no lines.
        LogCapture log;
        EXPECT_NE(Program::createWithSources(shader::kPositionTextureColorNoMVPVert, frag), nullptr)
            << (log.lines().empty() ? "" : log.lines().back().text);
    }
}

TEST_F(ProgramTest, UniformSetThroughAProgramStateChangesTheDrawnColour) {
    // White texture times white vertex colour leaves the tint alone as the result, and with alpha
    // 1 it fully covers what was there.
    GLuint white = makeSolidTexture(Rgba8::WHITE);
    Program* p = Program::createWithSources(shader::kPositionTextureColorNoMVPVert, kTintFrag);
    ASSERT_NE(p, nullptr);
    ProgramState* state = ProgramState::create(p);
    ASSERT_NE(state, nullptr);

    EXPECT_TRUE(state->setUniformVec3("u_tint", Vec3(0, 1, 0)));
    // The quad covers 100 to 140 on both axes, so the pixel read at (120, 120) is its centre.
    drawQuad(white, state, 100, 100);
    EXPECT_EQ(readPixel(120, 120), Rgba8(0, 255, 0, 255));

    // By location, and the value applies at the next draw.
    EXPECT_TRUE(state->setUniformVec3(p->getUniformLocation("u_tint"), Vec3(1, 0, 1)));
    drawQuad(white, state, 200, 100);
    EXPECT_EQ(readPixel(220, 120), Rgba8(255, 0, 255, 255));
    EXPECT_EQ(readPixel(120, 120), Rgba8(0, 255, 0, 255)); // the first quad kept its colour
    GLStateCache::deleteTexture(white);
}

TEST_F(ProgramTest, ProgramStateRefusesWrongTypesAndUnknownNames) {
    Program* p = Program::createWithSources(shader::kPositionTextureColorNoMVPVert, kTintFrag);
    ASSERT_NE(p, nullptr);
    ProgramState* state = ProgramState::create(p);
    LogCapture log;
    // The name exists but is a vec3, so the setter must refuse by type and not only by name.
    EXPECT_FALSE(state->setUniformFloat("u_tint", 1.0f));
    EXPECT_TRUE(log.contains("\"u_tint\" is no float"));
    EXPECT_FALSE(state->setUniformVec2("u_texture", Vec2(1, 1)));
    EXPECT_FALSE(state->setUniformVec4("u_nothing", Vec4(1, 1, 1, 1)));
    EXPECT_FALSE(state->setUniformMat4(-1, Mat4::IDENTITY));
    // A refused call must leave nothing behind in the state, so after four of them the count is
    // still 0.
    EXPECT_EQ(state->getUniformCount(), 0u);
    EXPECT_EQ(ProgramState::create(nullptr), nullptr);
}

TEST_F(ProgramTest, SecondSamplerGetsItsOwnUnit) {
    const char* frag = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_mask;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * texture2D(u_mask, v_texCoord).a;
}
)";
    GLuint white = makeSolidTexture(Rgba8::WHITE);
    // Stretched over a quad 40 wide, each of the two texels covers 20 pixels: x = 5 falls in the
    // clear one and x = 35 in the opaque one.
    GLuint mask = makeTexture({Rgba8(0, 0, 0, 0), Rgba8(0, 0, 0, 255)}, 2, 1); // left clear, right opaque
    Program* p = Program::createWithSources(shader::kPositionTextureColorNoMVPVert, frag);
    ASSERT_NE(p, nullptr);
    ProgramState* state = ProgramState::create(p);
    // The main texture comes with the command, while the mask belongs to the state and needs a
    // texture unit of its own.
    ASSERT_TRUE(state->setUniformTexture("u_mask", mask));
    drawQuad(white, state, 0, 0);
    // The two pixels together catch a shared unit: if both samplers read the white texture this
    // one would be white, and if both read the mask the next one would be black.
    EXPECT_EQ(readPixel(5, 20), Rgba8(0, 0, 0, 0));
    EXPECT_EQ(readPixel(35, 20), Rgba8(255, 255, 255, 255));
    GLStateCache::deleteTexture(white);
    GLStateCache::deleteTexture(mask);
}

TEST_F(ProgramTest, CacheBuildsEveryBuiltinAndSharesOneStatePerProgram) {
    ProgramCache& cache = ProgramCache::getInstance();
    for (const char* name : {ProgramCache::kPositionTextureColor, ProgramCache::kPositionTextureColorNoMVP,
                             ProgramCache::kPositionTextureColorAlphaTest, ProgramCache::kPositionColor,
                             ProgramCache::kPositionColorNoMVP, ProgramCache::kPositionUColor}) {
        Program* p = cache.getProgram(name);
        ASSERT_NE(p, nullptr) << name;
        // The second lookup must give the same object, not a newly built program.
        EXPECT_EQ(cache.getProgram(name), p) << name;
        EXPECT_EQ(cache.getProgramState(name), ProgramState::getShared(p)) << name;
        EXPECT_EQ(cache.getProgramState(name)->getProgram(), p) << name;
    }
    // Uses the literal text instead of the constant, so a change to the name itself is noticed.
    ProgramState* noMVP = cache.getProgramState("ShaderPositionTextureColor_noMVP");
    ASSERT_NE(noMVP, nullptr);
    // This variant takes no model-view matrix but still needs the projection, since its vertices
    // are already in world space.
    EXPECT_GE(noMVP->getProgram()->getBuiltinLocation(Program::UNIFORM_P_MATRIX), 0);
    Program* ucolor = cache.getProgram(ProgramCache::kPositionUColor);
    EXPECT_GE(ucolor->getUniformLocation(shader::kUniformColor), 0);
    EXPECT_GE(ucolor->getUniformLocation(shader::kUniformPointSize), 0);

    Program* mine = Program::createWithSources(shader::kPositionTextureColorNoMVPVert, kTintFrag);
    cache.addProgram(mine, "tint");
    EXPECT_EQ(cache.getProgram("tint"), mine);
    EXPECT_EQ(cache.getProgramState("tint"), ProgramState::getShared(mine));
    ProgramState* named = ProgramState::create(mine);
    cache.addProgramState(named, "tint");
    EXPECT_EQ(cache.getProgramState("tint"), named); // an added state comes before the shared one
    // Dropping the name keeps this test's entry out of the shared cache for the tests that follow.
    cache.removeProgram("tint");
    // A program added again under a name answers its own shared state, unless a state was added.
    Program* other = Program::createWithSources(shader::kPositionTextureColorNoMVPVert, kTintFrag);
    cache.addProgram(other, "tint2");
    EXPECT_EQ(cache.getProgramState("tint2"), ProgramState::getShared(other));
    // The name now stands for a different program, so the state must change with it; one
    // remembered from the earlier lookup would still belong to the program called other.
    cache.addProgram(mine, "tint2");
    EXPECT_EQ(cache.getProgramState("tint2"), ProgramState::getShared(mine));
    cache.removeProgram("tint2");

    LogCapture log;
    // An unknown name gives null and a log line, for the program and for its state.
    EXPECT_EQ(cache.getProgram("noSuchProgram"), nullptr);
    EXPECT_EQ(cache.getProgramState("noSuchProgram"), nullptr);
    EXPECT_TRUE(log.contains("no program \"noSuchProgram\""));
}

TEST_F(ProgramTest, AlphaTestDiscardsAtOrBelowTheThreshold) {
    // Texel alphas 0, 25 (about 0.098), 26 (about 0.102) and 255, straight colour.
    GLuint tex =
        makeTexture({Rgba8(255, 0, 0, 0), Rgba8(255, 0, 0, 25), Rgba8(255, 0, 0, 26), Rgba8(255, 0, 0, 255)}, 4, 1);
    // A state of its own, not the cache's shared one, so the threshold set here does not reach
    // other users of the program.
    ProgramState* state =
        ProgramState::create(ProgramCache::getInstance().getProgram(ProgramCache::kPositionTextureColorAlphaTest));
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->setUniformFloat(shader::kUniformAlphaThreshold, 0.1f));
    // Four texels over a width of 40 take 10 pixels each, so x = 5, 15, 25 and 35 are their
    // centres. The threshold of 0.1 is 25.5 on the byte scale, between the alphas 25 and 26.
    Quad quad = makeQuad(0, 0, 40, 10);
    QuadCommand cmd;
    // Without blending a kept fragment writes its red of 255 whatever its alpha, so a red of 0
    // means that the fragment was discarded.
    cmd.init(0, tex, state, BlendFunc::DISABLE, &quad, 1);
    Renderer::instance().addCommand(&cmd);
    Renderer::instance().render();
    EXPECT_EQ(readPixel(5, 5).r, 0);    // discarded
    EXPECT_EQ(readPixel(15, 5).r, 0);   // discarded
    EXPECT_EQ(readPixel(25, 5).r, 255); // kept
    EXPECT_EQ(readPixel(35, 5), Rgba8(255, 0, 0, 255));
    GLStateCache::deleteTexture(tex);
}

TEST_F(ProgramTest, ApplyWithATransformMovesTheDrawing) {
    // A custom command draws one triangle with the uniform-colour program, moved by the transform.
    ProgramState* state = ProgramState::create(ProgramCache::getInstance().getProgram(ProgramCache::kPositionUColor));
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->setUniformVec4(shader::kUniformColor, Vec4(1, 1, 0, 1)));
    ASSERT_TRUE(state->setUniformFloat(shader::kUniformPointSize, 1));
    CustomCommand cmd;
    cmd.init(0, Mat4::translation(300, 200, 0), 0);
    // cmd is captured by reference and the function runs inside render(), so the command must stay
    // alive until that call returns.
    cmd.func = [&cmd, state] {
        static const GLfloat tri[] = {0, 0, 50, 0, 0, 50};
        // Makes the program current with its uniforms and this transform, so it has to come before
        // the draw call.
        state->apply(cmd.getModelView());
        GLStateCache::enableVertexAttribs(VERTEX_ATTRIB_FLAG_POSITION);
        // With no buffer bound, the last argument of glVertexAttribPointer is an address in client
        // memory; with one bound, tri would be taken as an offset into it.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, tri);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        // The function calls GL directly, so it reports its batch and vertices itself; the counts
        // checked at the end come from these two calls.
        Renderer::instance().addDrawnBatches(1);
        Renderer::instance().addDrawnVertices(3);
    };
    Renderer::instance().addCommand(&cmd);
    Renderer::instance().render();
    // The corner at (0, 0) has moved to (300, 200), so this point lies just inside the triangle.
    // Without the transform the triangle would cover (5, 5) instead, which the next check rules
    // out.
    EXPECT_EQ(readPixel(305, 205), Rgba8(255, 255, 0, 255));
    EXPECT_EQ(readPixel(5, 5), Rgba8(0, 0, 0, 0));
    EXPECT_EQ(Renderer::instance().getDrawnBatches(), 1u);
    EXPECT_EQ(Renderer::instance().getDrawnVertices(), 3u);
}
