/*
 * Keeps uniform values by location and sends them to the program when a draw needs them. A setter
 * by name looks up the location and hands over to the setter by location, which asks slot for a
 * record and fills it in; slot does the checking, so a refused value leaves the records as they
 * were. The apply methods walk the records in the order they were first set. Values stay until
 * overwritten, so those put on a shared state are seen by everyone drawing with it.
 */
#include "engine/render/ProgramState.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Program.h"
#include "engine/render/ProgramCache.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>

namespace eng {

namespace {

// `kind` is the number of a ProgramState::Kind, so these cases and the names in kindName must
// follow that enum's order: 3 is Vec4, 4 is Mat4.
bool typeAccepts(unsigned glType, int kind) {
    switch (kind) {
    case 0:
        return glType == GL_FLOAT;
    case 1:
        return glType == GL_FLOAT_VEC2;
    case 2:
        return glType == GL_FLOAT_VEC3;
    case 3:
        return glType == GL_FLOAT_VEC4;
    case 4:
        return glType == GL_FLOAT_MAT4;
    case 5:
        return glType == GL_SAMPLER_2D || glType == GL_SAMPLER_CUBE;
    }
    return false;
}

const char* kindName(int kind) {
    static const char* names[] = {"float", "vec2", "vec3", "vec4", "mat4", "sampler"};
    return kind >= 0 && kind < 6 ? names[kind] : "?";
}

} // namespace

ProgramState* ProgramState::create(Program* program) {
    if (!program) {
        logPrint(LogPriority::Warn, "engine", "program state: no program");
        return nullptr;
    }
    // The constructor does all the set-up, so the init step cannot fail.
    return createAutoreleased<ProgramState>([](ProgramState*) { return true; }, program);
}

ProgramState* ProgramState::getShared(Program* program) { return ProgramCache::getInstance().getSharedState(program); }

ProgramState::ProgramState(Program* program) : m_program(program) {}

ProgramState::~ProgramState() = default;

// Finds the record for a location or appends one. Null means refused, which the setters turn into
// false. The pointer goes into m_values and holds only until the next append, so the setters write
// through it at once.
ProgramState::Value* ProgramState::slot(int location, Kind kind) {
    // A name the program lacks arrives here as -1 and is refused without a log line.
    if (!m_program || location < 0) return nullptr;
    const Program::UniformInfo* info = m_program->findUniform(location);
    if (!info) return nullptr;
    if (!typeAccepts(info->type, static_cast<int>(kind))) {
        logPrint(LogPriority::Warn, "engine", "program state: uniform \"%s\" is no %s", info->name.c_str(),
                 kindName(static_cast<int>(kind)));
        return nullptr;
    }
    // Setting a uniform again reuses its record, so a texture keeps its unit.
    for (Value& v : m_values)
        if (v.location == location) return &v;
    Value v;
    v.location = location;
    v.kind = kind;
    if (kind == Kind::Texture) {
        // If u_texture and then two other samplers are set, they get units 0, 1 and 2. Only the
        // others move m_nextUnit, so u_texture gets 0 even when it is set last.
        int defaultSampler = m_program->getBuiltinLocation(Program::UNIFORM_SAMPLER);
        if (location == defaultSampler)
            v.unit = 0;
        else if (m_nextUnit < GLStateCache::kTextureUnits)
            v.unit = m_nextUnit++;
        else {
            logPrint(LogPriority::Warn, "engine", "program state: no texture unit left for \"%s\"", info->name.c_str());
            return nullptr;
        }
    }
    m_values.push_back(v);
    return &m_values.back();
}

int ProgramState::locationOf(const std::string& name) const {
    return m_program ? m_program->getUniformLocation(name) : -1;
}

bool ProgramState::setUniformFloat(const std::string& name, float v) { return setUniformFloat(locationOf(name), v); }
bool ProgramState::setUniformFloat(int location, float f) {
    Value* v = slot(location, Kind::Float);
    if (!v) return false;
    v->v[0] = f;
    return true;
}

bool ProgramState::setUniformVec2(const std::string& name, const Vec2& v) {
    return setUniformVec2(locationOf(name), v);
}
bool ProgramState::setUniformVec2(int location, const Vec2& x) {
    Value* v = slot(location, Kind::Vec2);
    if (!v) return false;
    v->v[0] = x.x;
    v->v[1] = x.y;
    return true;
}

bool ProgramState::setUniformVec3(const std::string& name, const Vec3& v) {
    return setUniformVec3(locationOf(name), v);
}
bool ProgramState::setUniformVec3(int location, const Vec3& x) {
    Value* v = slot(location, Kind::Vec3);
    if (!v) return false;
    v->v[0] = x.x;
    v->v[1] = x.y;
    v->v[2] = x.z;
    return true;
}

bool ProgramState::setUniformVec4(const std::string& name, const Vec4& v) {
    return setUniformVec4(locationOf(name), v);
}
bool ProgramState::setUniformVec4(int location, const Vec4& x) {
    Value* v = slot(location, Kind::Vec4);
    if (!v) return false;
    v->v[0] = x.x;
    v->v[1] = x.y;
    v->v[2] = x.z;
    v->v[3] = x.w;
    return true;
}

bool ProgramState::setUniformMat4(const std::string& name, const Mat4& m) {
    return setUniformMat4(locationOf(name), m);
}
bool ProgramState::setUniformMat4(int location, const Mat4& m) {
    Value* v = slot(location, Kind::Mat4);
    if (!v) return false;
    // The byte count comes from Mat4, so its array must not outgrow the 16 floats of Value::v.
    std::memcpy(v->v, m.m, sizeof m.m);
    return true;
}

bool ProgramState::setUniformTexture(const std::string& name, unsigned texture) {
    return setUniformTexture(locationOf(name), texture);
}
bool ProgramState::setUniformTexture(int location, unsigned texture) {
    Value* v = slot(location, Kind::Texture);
    if (!v) return false;
    v->texture = texture;
    return true;
}

// The program must be in use first, because GL uniform calls write to the program in use. Stored
// values go last, so one stored for a built-in uniform replaces what setBuiltinUniforms wrote.
void ProgramState::apply(const Mat4& modelView) const {
    applyProgram(modelView);
    applyUniforms();
}

void ProgramState::applyProgram(const Mat4& modelView) const {
    if (!m_program) return;
    m_program->use();
    m_program->setBuiltinUniforms(modelView);
}

void ProgramState::applyUniforms() const {
    if (!m_program) return;
    for (const Value& v : m_values) {
        switch (v.kind) {
        case Kind::Float:
            m_program->setUniform1f(v.location, v.v[0]);
            break;
        case Kind::Vec2:
            m_program->setUniform2f(v.location, v.v[0], v.v[1]);
            break;
        case Kind::Vec3:
            m_program->setUniform3f(v.location, v.v[0], v.v[1], v.v[2]);
            break;
        case Kind::Vec4:
            m_program->setUniform4f(v.location, v.v[0], v.v[1], v.v[2], v.v[3]);
            break;
        case Kind::Mat4:
            m_program->setUniformMat4(v.location, v.v);
            break;
        case Kind::Texture:
            // The sampler uniform takes the unit number, not the texture name; the texture is
            // bound to that unit.
            GLStateCache::bindTexture2DN(static_cast<unsigned>(v.unit), v.texture);
            m_program->setUniform1i(v.location, v.unit);
            break;
        }
    }
}

} // namespace eng
