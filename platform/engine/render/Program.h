// A linked GLSL ES program with the engine's standard attributes and built-in uniforms.
//
// Attributes are bound before linking: a_position 0, a_color 1, a_texCoord 2 (ShaderSources.h).
// After linking the built-in uniforms are looked up (-1 when a program does not declare one) and
// the default sampler u_texture is set to texture unit 0.
//
// Creation in one step: `createWithSources` (autoreleased; null and a log line with the GL info log
// when compiling or linking fails). In steps, for code that binds more attributes first:
// `new Program`, `initWithSources`, `bindAttribLocation`..., `link`, then autorelease or release.
//
// Uniform setters skip the GL call when the program already holds that value; code that sets this
// program's uniforms with raw glUniform calls calls `invalidateUniformCache()` afterwards.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Program : public RefCounted {
  public:
    enum BuiltinUniform {
        UNIFORM_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_SAMPLER,
        kBuiltinUniformCount
    };

    struct UniformInfo {
        std::string name; // without a trailing "[0]"
        int location = -1;
        unsigned type = 0; // GL type enum
        int size = 0;      // array length, 1 for plain uniforms
    };

    static Program* createWithSources(const char* vertexSource, const char* fragmentSource);

    Program() = default;
    ~Program() override;

    // Compiles both stages and binds the standard attributes. False with a log line on failure.
    bool initWithSources(const char* vertexSource, const char* fragmentSource);
    void bindAttribLocation(const char* name, unsigned index);
    // Links, then looks up the uniforms. False with a log line on failure.
    bool link();
    // Looks up the built-in and all active uniforms again (link does it once).
    void updateUniforms();

    void use() const;
    unsigned getHandle() const { return m_program; }
    bool isLinked() const { return m_linked; }
    const std::string& getInfoLog() const { return m_log; }

    int getUniformLocation(const std::string& name) const; // -1 when absent
    int getAttribLocation(const std::string& name) const;  // -1 when absent
    int getBuiltinLocation(BuiltinUniform u) const { return u < kBuiltinUniformCount ? m_builtin[u] : -1; }
    const std::vector<UniformInfo>& getUniforms() const { return m_uniforms; }
    const UniformInfo* findUniform(int location) const;

    // Sets u_PMatrix, u_MVMatrix and u_MVPMatrix from the renderer's matrix stack tops, or with the
    // given model-view and the projection top. The program must be in use.
    void setBuiltinUniforms() const;
    void setBuiltinUniforms(const Mat4& modelView) const;

    // Uploads to a uniform of this program (which must be in use); location -1 is ignored.
    void setUniform1i(int location, int v) const;
    void setUniform1f(int location, float v) const;
    void setUniform2f(int location, float x, float y) const;
    void setUniform3f(int location, float x, float y, float z) const;
    void setUniform4f(int location, float x, float y, float z, float w) const;
    void setUniformMat4(int location, const float* m) const;
    void invalidateUniformCache() const;

  private:
    unsigned compile(unsigned type, const char* source);
    // True when `values` differ from what the location holds, and records them.
    bool updateCache(int location, const float* values, int count) const;

    unsigned m_program = 0;
    unsigned m_vertexShader = 0;
    unsigned m_fragmentShader = 0;
    bool m_linked = false;
    std::string m_log;
    int m_builtin[kBuiltinUniformCount] = {-1, -1, -1, -1};
    std::vector<UniformInfo> m_uniforms;
    std::unordered_map<std::string, int> m_locationByName;

    struct CachedValue {
        bool valid = false;
        float v[16];
    };
    mutable std::vector<CachedValue> m_cache; // indexed by location
};

} // namespace eng
