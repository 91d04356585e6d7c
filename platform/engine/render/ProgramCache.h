// Programs and program states by name, for the whole process.
//
// The built-in programs are compiled on first request (a GL context must be current):
//   "ShaderPositionTextureColor"            textured, coloured; u_MVPMatrix
//   "ShaderPositionTextureColor_noMVP"      textured, coloured; vertices in world space, u_PMatrix
//   "ShaderPositionTextureColorAlphaTest"   as the first, discarding texture alpha <= u_alphaThreshold
//   "ShaderPositionColor", "ShaderPositionColor_noMVP"   per-vertex colour
//   "ShaderPositionUColor"                  one colour u_color, point size u_pointSize; u_MVPMatrix
// Other programs are added under their own names. A program state asked for by name is the one
// added under that name, else the shared state of the program of that name.
//
// The cache holds one reference to each program and state until it is removed or purged; the
// shared state of a program keeps that program alive as long as the cache holds the state.
#pragma once

#include "engine/base/RefCounted.h"

#include <string>
#include <unordered_map>

namespace eng {

class Program;
class ProgramState;

class ProgramCache {
  public:
    static constexpr const char* kPositionTextureColor = "ShaderPositionTextureColor";
    static constexpr const char* kPositionTextureColorNoMVP = "ShaderPositionTextureColor_noMVP";
    static constexpr const char* kPositionTextureColorAlphaTest = "ShaderPositionTextureColorAlphaTest";
    static constexpr const char* kPositionColor = "ShaderPositionColor";
    static constexpr const char* kPositionColorNoMVP = "ShaderPositionColor_noMVP";
    static constexpr const char* kPositionUColor = "ShaderPositionUColor";

    static ProgramCache& getInstance();

    // Null (with a log line) for an unknown name or a built-in that does not compile.
    Program* getProgram(const std::string& name);
    // Retains `program` under `name`, replacing (and releasing) an earlier one.
    void addProgram(Program* program, const std::string& name);
    void removeProgram(const std::string& name);

    ProgramState* getProgramState(const std::string& name);
    void addProgramState(ProgramState* state, const std::string& name);
    // The one shared state of `program` (made on first request); null without a program.
    ProgramState* getSharedState(Program* program);

    // Compiles every built-in now.
    void loadDefaultPrograms();
    // Releases every program and state (the GL objects go with the last reference).
    void purge();

  private:
    ProgramCache() = default;
    Program* compileBuiltin(const std::string& name);

    std::unordered_map<std::string, RefPtr<Program>> m_programs;
    std::unordered_map<std::string, RefPtr<ProgramState>> m_states;
    std::unordered_map<const Program*, RefPtr<ProgramState>> m_shared;
    // The last state asked for by name, and the name: every sprite made asks for the same one.
    // Forgotten whenever a program or a state is added or removed.
    std::string m_lastName;
    ProgramState* m_lastState = nullptr;
};

} // namespace eng
