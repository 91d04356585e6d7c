/*
 * Builds a GL program from two shader sources and uploads its uniforms while skipping values it
 * already holds. initWithSources compiles both stages and attaches them, link turns them into a
 * usable program, and updateUniforms then records names, locations and the four built-in slots.
 * Each setter passes its value through updateCache, which decides whether GL is called at all. The
 * cache describes this program's own uniforms, while the glUniform calls act on whichever program
 * is current, so use() has to come before a setter; otherwise the cache would record a value that
 * went to another program.
 */
#include "engine/render/Program.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderSources.h"

#include <GLES2/gl2.h>

#include <cstring>

namespace eng {

namespace {

// Length of the leading #version / #extension lines, which must stay in front of the header.
size_t directivePrefixLength(const char* src) {
    // p only moves past complete directive lines, while line looks ahead over blanks. For
    // "#version 100\nvoid main" the first pass moves p to 13, the second finds no directive, and
    // 13 is returned.
    const char* p = src;
    for (;;) {
        const char* line = p;
        while (*line == ' ' || *line == '\t' || *line == '\r' || *line == '\n')
            ++line;
        if (std::strncmp(line, "#version", 8) != 0 && std::strncmp(line, "#extension", 10) != 0) break;
        const char* end = std::strchr(line, '\n');
        // The last directive has no newline after it, so the whole source is prefix.
        if (!end) return std::strlen(src);
        p = end + 1;
    }
    return static_cast<size_t>(p - src);
}

std::string infoLog(GLuint object, bool isProgram) {
    GLint len = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &len);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &len);
    // GL counts the terminating null in this length, so 1 still means an empty log.
    if (len <= 1) return std::string();
    std::string log(static_cast<size_t>(len), '\0');
    GLsizei written = 0;
    if (isProgram)
        glGetProgramInfoLog(object, len, &written, &log[0]);
    else
        glGetShaderInfoLog(object, len, &written, &log[0]);
    // The written count leaves out the terminator, so this cuts the buffer to the real text.
    log.resize(static_cast<size_t>(written > 0 ? written : 0));
    while (!log.empty() && (log.back() == '\n' || log.back() == '\0'))
        log.pop_back();
    return log;
}

// Upper bound on the cache size. Uniforms at this location or above still work, but are uploaded
// on every call.
constexpr int kMaxCachedLocation = 1024;

} // namespace

Program* Program::createWithSources(const char* vertexSource, const char* fragmentSource) {
    return createAutoreleased<Program>(
        [&](Program* p) { return p->initWithSources(vertexSource, fragmentSource) && p->link(); });
}

Program::~Program() {
    // link zeroes both shader handles, so these deletes only matter for a program that was
    // compiled, fully or in part, but never linked.
    if (m_vertexShader) glDeleteShader(m_vertexShader);
    if (m_fragmentShader) glDeleteShader(m_fragmentShader);
    if (m_program) GLStateCache::deleteProgram(m_program);
}

unsigned Program::compile(unsigned type, const char* source) {
    GLuint shader = glCreateShader(type);
    if (!shader) {
        m_log = "cannot create a shader object";
        logPrint(LogPriority::Error, "engine", "shader: %s", m_log.c_str());
        return 0;
    }
    const char* parts[3];
    GLint lengths[3];
    GLsizei n = 0;
    // The fragment source is handed over in three pieces: its directives, the precision header,
    // then the rest. The first piece needs an explicit length because it ends in the middle of the
    // string; -1 tells GL to read up to the null. With no directives the first length is 0 and the
    // header comes first.
    if (type == GL_FRAGMENT_SHADER) {
        size_t prefix = directivePrefixLength(source);
        parts[n] = source;
        lengths[n++] = static_cast<GLint>(prefix);
        parts[n] = shader::kFragmentPrecisionHeader;
        lengths[n++] = -1;
        parts[n] = source + prefix;
        lengths[n++] = -1;
    } else {
        parts[n] = source;
        lengths[n++] = -1;
    }
    glShaderSource(shader, n, parts, lengths);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        m_log = infoLog(shader, false);
        logPrint(LogPriority::Error, "engine", "shader: %s shader does not compile: %s",
                 type == GL_VERTEX_SHADER ? "vertex" : "fragment", m_log.c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool Program::initWithSources(const char* vertexSource, const char* fragmentSource) {
    if (m_program) {
        logPrint(LogPriority::Warn, "engine", "shader: program already initialised");
        return false;
    }
    if (!vertexSource || !fragmentSource) {
        m_log = "missing shader source";
        logPrint(LogPriority::Error, "engine", "shader: %s", m_log.c_str());
        return false;
    }
    // The handle goes straight into the member, so the destructor frees the vertex shader if the
    // fragment stage fails.
    m_vertexShader = compile(GL_VERTEX_SHADER, vertexSource);
    if (!m_vertexShader) return false;
    m_fragmentShader = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (!m_fragmentShader) return false;
    m_program = glCreateProgram();
    if (!m_program) {
        m_log = "cannot create a program object";
        logPrint(LogPriority::Error, "engine", "shader: %s", m_log.c_str());
        return false;
    }
    glAttachShader(m_program, m_vertexShader);
    glAttachShader(m_program, m_fragmentShader);
    // Attribute bindings only take effect at the next link, so they are made here, and a caller's
    // own must also come before link().
    bindAttribLocation(shader::kAttribPosition, shader::kAttribPositionIndex);
    bindAttribLocation(shader::kAttribColor, shader::kAttribColorIndex);
    bindAttribLocation(shader::kAttribTexCoord, shader::kAttribTexCoordIndex);
    return true;
}

void Program::bindAttribLocation(const char* name, unsigned index) {
    if (!m_program || !name) return;
    glBindAttribLocation(m_program, index, name);
}

bool Program::link() {
    if (!m_program) {
        logPrint(LogPriority::Error, "engine", "shader: link without compiled sources");
        return false;
    }
    glLinkProgram(m_program);
    GLint ok = GL_FALSE;
    glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
    // The shaders are no longer needed once linking ran, whatever it gave.
    glDetachShader(m_program, m_vertexShader);
    glDetachShader(m_program, m_fragmentShader);
    glDeleteShader(m_vertexShader);
    glDeleteShader(m_fragmentShader);
    // Zeroed so that the destructor does not delete the same handles again.
    m_vertexShader = m_fragmentShader = 0;
    if (ok != GL_TRUE) {
        // The log has to be read before the program object is deleted.
        m_log = infoLog(m_program, true);
        logPrint(LogPriority::Error, "engine", "shader: program does not link: %s", m_log.c_str());
        GLStateCache::deleteProgram(m_program);
        // With the handle back at 0, use() and bindAttribLocation() do nothing and
        // initWithSources() accepts new sources.
        m_program = 0;
        return false;
    }
    // Must be set before updateUniforms, which returns at once for an unlinked program.
    m_linked = true;
    updateUniforms();
    return true;
}

void Program::updateUniforms() {
    if (!m_linked) return;
    m_uniforms.clear();
    m_locationByName.clear();
    GLint count = 0, maxLen = 0;
    glGetProgramiv(m_program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(m_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLen);
    std::string buf(static_cast<size_t>(maxLen > 0 ? maxLen : 1), '\0');
    int maxLocation = -1;
    for (GLint i = 0; i < count; ++i) {
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(m_program, static_cast<GLuint>(i), maxLen, &len, &size, &type, &buf[0]);
        UniformInfo info;
        info.name.assign(buf.data(), static_cast<size_t>(len));
        // GL reports an array as "u_offsets[0]". Storing it as "u_offsets" lets getUniformLocation
        // find it in the map by its plain name.
        if (info.name.size() > 3 && info.name.compare(info.name.size() - 3, 3, "[0]") == 0)
            info.name.resize(info.name.size() - 3);
        info.location = glGetUniformLocation(m_program, info.name.c_str());
        info.type = type;
        info.size = size;
        if (info.location < 0) continue; // built-in gl_ uniforms
        // An array takes one location per element: at location 3 with size 4 it reaches 3 + 4 - 1
        // = 6, so the cache needs 7 entries.
        maxLocation = std::max(maxLocation, info.location + size - 1);
        m_locationByName[info.name] = info.location;
        m_uniforms.push_back(std::move(info));
    }
    // Every entry starts out invalid, so the first set of each uniform reaches GL. With no
    // uniforms maxLocation stays -1 and the cache is empty.
    m_cache.assign(static_cast<size_t>(std::min(maxLocation + 1, kMaxCachedLocation)), CachedValue());
    m_builtin[UNIFORM_P_MATRIX] = getUniformLocation(shader::kUniformPMatrix);
    m_builtin[UNIFORM_MV_MATRIX] = getUniformLocation(shader::kUniformMVMatrix);
    m_builtin[UNIFORM_MVP_MATRIX] = getUniformLocation(shader::kUniformMVPMatrix);
    m_builtin[UNIFORM_SAMPLER] = getUniformLocation(shader::kUniformTexture);
    if (m_builtin[UNIFORM_SAMPLER] >= 0) {
        // glUniform calls need the program to be current, so a program with the sampler is left in
        // use after linking.
        use();
        setUniform1i(m_builtin[UNIFORM_SAMPLER], 0);
    }
}

void Program::use() const {
    if (m_program) GLStateCache::useProgram(m_program);
}

int Program::getUniformLocation(const std::string& name) const {
    auto it = m_locationByName.find(name);
    if (it != m_locationByName.end()) return it->second;
    // Array elements ("u_offsets[2]") and names GL reports differently are asked from GL itself.
    if (!m_linked || name.find('[') == std::string::npos) return -1;
    return glGetUniformLocation(m_program, name.c_str());
}

int Program::getAttribLocation(const std::string& name) const {
    return m_linked ? glGetAttribLocation(m_program, name.c_str()) : -1;
}

// Also matches locations inside an array: 5 belongs to a uniform at location 3 with size 4. The
// pointer is valid until updateUniforms rebuilds the list.
const Program::UniformInfo* Program::findUniform(int location) const {
    for (const UniformInfo& u : m_uniforms)
        if (location >= u.location && location < u.location + u.size) return &u;
    return nullptr;
}

void Program::setBuiltinUniforms() const {
    const MatrixStack& ms = Renderer::instance().getMatrixStack();
    setBuiltinUniforms(ms.top(MatrixStackType::ModelView));
}

void Program::setBuiltinUniforms(const Mat4& modelView) const {
    const Mat4& p = Renderer::instance().getMatrixStack().top(MatrixStackType::Projection);
    if (m_builtin[UNIFORM_P_MATRIX] >= 0) setUniformMat4(m_builtin[UNIFORM_P_MATRIX], p.m);
    if (m_builtin[UNIFORM_MV_MATRIX] >= 0) setUniformMat4(m_builtin[UNIFORM_MV_MATRIX], modelView.m);
    if (m_builtin[UNIFORM_MVP_MATRIX] >= 0) {
        // Multiplying by identity would give p again, so the product is skipped.
        Mat4 mvp = modelView.isIdentity() ? p : p * modelView;
        setUniformMat4(m_builtin[UNIFORM_MVP_MATRIX], mvp.m);
    }
}

// Bits are compared, not numbers: 0.0 and -0.0 count as different, and a NaN with the same bits
// counts as equal. The new value is recorded before the upload, so a caller that gets true must
// make the GL call. A location outside the cache answers true each time.
bool Program::updateCache(int location, const float* values, int count) const {
    if (location < 0 || location >= static_cast<int>(m_cache.size())) return true;
    CachedValue& c = m_cache[static_cast<size_t>(location)];
    if (c.valid && std::memcmp(c.v, values, sizeof(float) * static_cast<size_t>(count)) == 0) return false;
    std::memcpy(c.v, values, sizeof(float) * static_cast<size_t>(count));
    c.valid = true;
    return true;
}

void Program::setUniform1i(int location, int v) const {
    if (location < 0) return;
    float f;
    std::memcpy(&f, &v, sizeof f); // the bit pattern is what tells two values apart
    if (updateCache(location, &f, 1)) glUniform1i(location, v);
}

void Program::setUniform1f(int location, float v) const {
    if (location < 0) return;
    if (updateCache(location, &v, 1)) glUniform1f(location, v);
}

void Program::setUniform2f(int location, float x, float y) const {
    if (location < 0) return;
    float v[2] = {x, y};
    if (updateCache(location, v, 2)) glUniform2f(location, x, y);
}

void Program::setUniform3f(int location, float x, float y, float z) const {
    if (location < 0) return;
    float v[3] = {x, y, z};
    if (updateCache(location, v, 3)) glUniform3f(location, x, y, z);
}

void Program::setUniform4f(int location, float x, float y, float z, float w) const {
    if (location < 0) return;
    float v[4] = {x, y, z, w};
    if (updateCache(location, v, 4)) glUniform4f(location, x, y, z, w);
}

void Program::invalidateUniformCache() const {
    // Clearing the flag is enough, since updateCache ignores the stored floats until it has
    // written new ones.
    for (CachedValue& c : m_cache)
        c.valid = false;
}

void Program::setUniformMat4(int location, const float* m) const {
    if (location < 0 || !m) return;
    // Sixteen floats fill a cache entry completely. The transpose argument must be GL_FALSE in
    // OpenGL ES 2.
    if (updateCache(location, m, 16)) glUniformMatrix4fv(location, 1, GL_FALSE, m);
}

} // namespace eng
