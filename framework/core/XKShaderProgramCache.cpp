/*
 * Compiles sprite programs on demand and gives later callers of the same name the one already
 * made. addShader asks getShader first, compiles on a miss and stores the result in the shared
 * map; grayProgram is addShader with a fixed name and source.
 */
#include "framework/core/XKShaderProgramCache.h"
#include "framework/core/XKLog.h"

#include "engine/base/RefCounted.h"
#include "engine/render/GLContext.h"
#include "engine/render/Program.h"
#include "engine/render/ShaderSources.h"

#include "android/AndroidLog.h"

#include <memory>
#include <unordered_map>

const char* const XKShaderProgramCache::kGrayFragmentSource = eng::shader::kPositionTextureColorGrayFrag;

namespace {
using ProgramMap = std::unordered_map<std::string, eng::RefPtr<eng::Program>>;

// Made on first use and kept to the end of the process; programs outlive every sprite.
ProgramMap*& cache() {
    // Returning the pointer by reference lets addShader install the map, while getShader can see
    // that there is none yet.
    static ProgramMap* map = nullptr;
    return map;
}
} // namespace

bool XKShaderProgramCache::canCompile() { return eng::GLContext::current() != nullptr; }

eng::Program* XKShaderProgramCache::getShader(const std::string& name) {
    ProgramMap* map = cache();
    if (!map) return nullptr;
    auto it = map->find(name);
    return it == map->end() ? nullptr : it->second.get();
}

eng::Program* XKShaderProgramCache::addShader(const std::string& name, const char* fragmentSource) {
    if (!cache()) {
        cache() = new ProgramMap();
        cache()->reserve(10);
    }
    // Looked up before the checks below, so a cached program is returned even without a source or
    // a GL context.
    if (eng::Program* p = getShader(name)) return p;
    if (!fragmentSource || !canCompile()) {
        xkLog("addShader", "no fragment source or no GL context");
        return nullptr;
    }
    eng::Program* program =
        eng::Program::createWithSources(eng::shader::kPositionTextureColorNoMVPVert, fragmentSource);
    // A failure is not stored, so the next call with this name compiles again.
    if (!program) {
        xkLog("addShader", name.c_str());
        return nullptr;
    }
    (*cache())[name] = program;
    // The map holds the reference; the caller gets a borrowed pointer.
    return program;
}

eng::Program* XKShaderProgramCache::grayProgram() { return addShader("gray", kGrayFragmentSource); }
