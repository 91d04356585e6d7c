/*
 * Draws a ready-made triangle strip with its own shader program. init() sets the texture's filters
 * and makes the program state, then has the subclass fill the vertices, and keeps the texture
 * last. Each frame draw() describes the strip into the node's command and queues it, while
 * onDraw() describes it locally and draws at once. Strips with the same shader files share one
 * program through a static map, but each has a program state of its own.
 */
#include "game/scenes/attic_snow_ski/TerrainSprite.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Program.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/Texture2D.h"

#include <GLES2/gl2.h>

#include <string>
#include <unordered_map>

namespace {

void logFailure(const char* function, const std::string& message) {
    eng::logPrint(eng::LogPriority::Debug, "XKUtils", "%s: %s", function, message.c_str());
}

// A power of two has a single bit set: 512 & 511 is 0, while 768 & 767 is 512. The n > 0 test
// keeps out 0, which would pass the bit test.
bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// One program per pair of files: every road segment makes three strips, and compiling them anew
// for each would cost a link per strip. The GL context lives as long as the process.
eng::Program* programForFiles(const char* vertexFile, const char* fragmentFile) {
    static std::unordered_map<std::string, eng::RefPtr<eng::Program>> programs;
    const std::string key = std::string(vertexFile) + "|" + fragmentFile;
    auto it = programs.find(key);
    if (it != programs.end()) return it->second.get();
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const std::string vertex = files->getStringFromFile(vertexFile);
    const std::string fragment = files->getStringFromFile(fragmentFile);
    // Failures are not stored in the map, so the next strip with the same files tries, and logs,
    // again.
    if (vertex.empty() || fragment.empty()) {
        logFailure("TerrainSprite::initShader", "missing shader source " + key);
        return nullptr;
    }
    eng::Program* program = eng::Program::createWithSources(vertex.c_str(), fragment.c_str());
    if (!program) return nullptr; // the program logged why
    // The map's RefPtr keeps the program alive after the strips that used it are gone.
    programs[key] = program;
    return program;
}

} // namespace

TerrainSprite::~TerrainSprite() = default;

bool TerrainSprite::init(const std::vector<eng::Vec2>& points, eng::Texture2D* tex, const char* vertexFile,
                         const char* fragmentFile) {
    if (!eng::Node::init()) return false;
    if (!initShader(tex, vertexFile, fragmentFile)) return false;
    // Whatever a subclass reads in initTriangles() must be set before init() is called.
    if (!initTriangles(points)) return false;
    texture = tex;
    return true;
}

bool TerrainSprite::initShader(eng::Texture2D* tex, const char* vertexFile, const char* fragmentFile) {
    if (!tex || !vertexFile || !fragmentFile) {
        logFailure("TerrainSprite::initShader", "no texture or no shader file");
        return false;
    }
    eng::Texture2D::TexParams params{GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
    if (!isPowerOfTwo(tex->getPixelsWide()) || !isPowerOfTwo(tex->getPixelsHigh())) {
        // GLES 2.0 cannot repeat such a texture (it would sample black); it is drawn clamped.
        logFailure("TerrainSprite::initShader", "texture size is no power of two, not repeated");
        params.wrapS = params.wrapT = GL_CLAMP_TO_EDGE;
    }
    // These settings belong to the texture object, so they hold for every strip that shares it.
    tex->setTexParameters(params);
    eng::Program* program = programForFiles(vertexFile, fragmentFile);
    if (!program) return false;
    eng::ProgramState* state = eng::ProgramState::create(program);
    if (!state) return false;
    state->setUniformTexture("u_terrain", tex->getName());
    if (wantsTextureSize())
        state->setUniformVec2("u_texsize", eng::Vec2(tex->getContentSize().width, tex->getContentSize().height));
    programState = state;
    return true;
}

bool TerrainSprite::premultipliedPicture() const { return texture && texture->hasPremultipliedAlpha(); }

eng::Vec2 TerrainSprite::getStartPoint() const { return vertices.empty() ? eng::Vec2() : vertices.front(); }

// Vertices come in pairs, so this is the second vertex of the last point, while getStartPoint()
// gives the first vertex of the first point.
eng::Vec2 TerrainSprite::getEndPoint() const { return vertices.empty() ? eng::Vec2() : vertices.back(); }

void TerrainSprite::draw(eng::Renderer* renderer, const eng::Mat4& transform, uint32_t flags) {
    // A single road point gives two vertices, too few for a triangle.
    if (!renderer || !programState || vertices.size() < 3) return;
    describeStrip(command.arrays);
    command.init(m_globalZOrder, transform, flags);
    // The queue gets a pointer to the member command, whose arrays point into the vertex vectors,
    // so the node must live and the vectors stay unchanged until the queue is drawn.
    renderer->addCommand(&command);
}

void TerrainSprite::onDraw(const eng::Mat4& transform, uint32_t flags) {
    (void)flags;
    if (!programState) return;
    eng::ArrayDraw strip;
    describeStrip(strip);
    eng::drawArrays(strip, transform);
}

void TerrainSprite::describeStrip(eng::ArrayDraw& strip) const {
    strip.state = programState.get();
    strip.setBlend(premultipliedPicture() ? eng::BlendFunc::ALPHA_PREMULTIPLIED
                                          : eng::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    strip.primitive = eng::Primitive::TriangleStrip;
    strip.count = static_cast<int>(vertices.size());
    // draw() passes the same description every frame; without clearing, its arrays would pile up.
    strip.clearArrays();
    strip.addArray(
        {eng::shader::kAttribPositionIndex, 2, eng::AttribType::Float, false, sizeof(eng::Vec2), vertices.data()});
    // The draw reads one texture coordinate per vertex, so a shorter list would be read past its
    // end.
    if (withTexCoords && texCoords.size() == vertices.size())
        strip.addArray(
            {eng::shader::kAttribTexCoordIndex, 2, eng::AttribType::Float, false, sizeof(eng::Vec2), texCoords.data()});
}
