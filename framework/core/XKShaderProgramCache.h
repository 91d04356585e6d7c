// The process-wide cache of the framework's compiled sprite programs, keyed by shader name.
//
// Programs are compiled against the engine's sprite vertex stage without model-view-projection
// (quad vertices arrive in world space), kept for the life of the process and shared by every
// sprite and every grey mode that names them. The shader sprites (XKSpriteShader and its family)
// keep their programs here too: their addShader / getShader are this cache's.
#pragma once

#include <string>

namespace eng {
class Program;
}

class XKShaderProgramCache {
  public:
    XKShaderProgramCache() = delete;

    // The cached program of that name (the source is then ignored), else a new one compiled from
    // fragmentSource and kept. Null (with a log line) when it does not compile or no GL context is current.
    static eng::Program* addShader(const std::string& name, const char* fragmentSource);
    // The cached program of that name, or null.
    static eng::Program* getShader(const std::string& name);
    // The grey program ("gray"): luminance 0.299 r + 0.587 g + 0.114 b of vertex colour x texture.
    static eng::Program* grayProgram();
    // Programs can be made (a GL context is current).
    static bool canCompile();

    static const char* const kGrayFragmentSource;
};
