/*
 * Hands out programs and program states by name, compiling the built-in programs the first time
 * they are asked for. A state request looks at the last answer, then at states registered under
 * that name, and finally at the state shared by everyone using the same program. The last answer
 * is a raw pointer, so each change to the program or named-state maps clears it; new code that
 * alters them must do the same.
 */
#include "engine/render/ProgramCache.h"

#include "engine/base/Log.h"
#include "engine/render/Program.h"
#include "engine/render/ProgramState.h"
#include "engine/render/ShaderSources.h"

#include <cstring>

namespace eng {

namespace {

// The table holds addresses of the source pointers, so the shader text is only looked up when a
// program is built.
struct BuiltinSource {
    const char* name;
    const char* const* vertex;
    const char* const* fragment;
};

const BuiltinSource kBuiltins[] = {
    {ProgramCache::kPositionTextureColor, &shader::kPositionTextureColorVert, &shader::kPositionTextureColorFrag},
    {ProgramCache::kPositionTextureColorNoMVP, &shader::kPositionTextureColorNoMVPVert,
     &shader::kPositionTextureColorFrag},
    {ProgramCache::kPositionTextureColorAlphaTest, &shader::kPositionTextureColorVert,
     &shader::kPositionTextureColorAlphaTestFrag},
    {ProgramCache::kPositionColor, &shader::kPositionColorVert, &shader::kPositionColorFrag},
    {ProgramCache::kPositionColorNoMVP, &shader::kPositionColorNoMVPVert, &shader::kPositionColorFrag},
    {ProgramCache::kPositionUColor, &shader::kPositionUColorVert, &shader::kPositionUColorFrag},
};

} // namespace

ProgramCache& ProgramCache::getInstance() {
    // Never destroyed: programs must not be deleted after the GL context is gone at exit.
    static ProgramCache* cache = new ProgramCache();
    return *cache;
}

Program* ProgramCache::compileBuiltin(const std::string& name) {
    for (const BuiltinSource& b : kBuiltins) {
        if (name != b.name) continue;
        Program* p = Program::createWithSources(*b.vertex, *b.fragment);
        if (!p) {
            logPrint(LogPriority::Error, "engine", "program cache: built-in \"%s\" does not build", b.name);
            return nullptr;
        }
        m_programs[name] = p;
        // The name may now lead to a different program, so the remembered state is dropped.
        m_lastState = nullptr;
        return p;
    }
    return nullptr;
}

Program* ProgramCache::getProgram(const std::string& name) {
    auto it = m_programs.find(name);
    if (it != m_programs.end()) return it->second.get();
    // A failure is not stored, so the next request for the name tries again and logs again.
    Program* p = compileBuiltin(name);
    if (!p) logPrint(LogPriority::Warn, "engine", "program cache: no program \"%s\"", name.c_str());
    return p;
}

void ProgramCache::addProgram(Program* program, const std::string& name) {
    if (!program) {
        logPrint(LogPriority::Warn, "engine", "program cache: null program for \"%s\" ignored", name.c_str());
        return;
    }
    m_programs[name] = program;
    m_lastState = nullptr;
}

void ProgramCache::removeProgram(const std::string& name) {
    // A built-in name can come back: the next getProgram for it compiles a new program.
    m_programs.erase(name);
    m_lastState = nullptr;
}

ProgramState* ProgramCache::getProgramState(const std::string& name) {
    if (m_lastState && name == m_lastName) return m_lastState;
    auto it = m_states.find(name);
    // A state added under this name wins over the program's shared one, and getProgram is then not
    // called at all.
    ProgramState* state = it != m_states.end() ? it->second.get() : getSharedState(getProgram(name));
    if (state) {
        m_lastName = name;
        m_lastState = state;
    }
    return state;
}

void ProgramCache::addProgramState(ProgramState* state, const std::string& name) {
    if (!state) return;
    m_states[name] = state;
    m_lastState = nullptr;
}

ProgramState* ProgramCache::getSharedState(Program* program) {
    if (!program) return nullptr;
    // Keyed by the program, not the name, so two names for one program give the same state object,
    // and a change made through one shows in the other.
    auto it = m_shared.find(program);
    if (it != m_shared.end()) return it->second.get();
    auto* state = new ProgramState(program);
    m_shared[program] = state;
    state->release(); // the cache's RefPtr holds the one reference
    return state;
}

void ProgramCache::loadDefaultPrograms() {
    // Programs already present under a built-in name are kept, so a replacement added earlier is
    // not overwritten.
    for (const BuiltinSource& b : kBuiltins)
        getProgram(b.name);
}

void ProgramCache::purge() {
    // Cleared first because the maps below hold the references that keep this state alive. Later
    // requests fill the cache afresh.
    m_lastState = nullptr;
    m_states.clear();
    m_shared.clear();
    m_programs.clear();
}

} // namespace eng
