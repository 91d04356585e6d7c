// Uniform values for one program, applied together before drawing.
//
// A state holds values for uniforms of its program by location: float, vec2, vec3, vec4, mat4 and
// textures. Setting by name looks the location up; a name the program lacks (or one GL optimised
// away) gives false and sets nothing; a value of the wrong type for the uniform gives false and a
// log line. Textures: the default sampler (u_texture) uses unit 0, where the renderer also binds a
// quad's texture; every other sampler gets its own unit from 1 up, in the order first set.
//
// `apply(modelView)` uses the program, sets the built-in matrices (model-view as given, projection
// from the renderer's matrix stack) and then every stored value. The renderer applies a quad's
// state with an identity model-view, because quad vertices are already in world space.
//
// Every program has one shared state (`getShared`), the one sprites get by default, kept by the
// program cache. A state retains its program.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"

#include <string>
#include <vector>

namespace eng {

class Program;

class ProgramState : public RefCounted {
  public:
    static ProgramState* create(Program* program);    // autoreleased; null without a program
    static ProgramState* getShared(Program* program); // not autoreleased; null without a program

    explicit ProgramState(Program* program);
    ~ProgramState() override;

    Program* getProgram() const { return m_program.get(); }

    bool setUniformFloat(const std::string& name, float v);
    bool setUniformFloat(int location, float v);
    bool setUniformVec2(const std::string& name, const Vec2& v);
    bool setUniformVec2(int location, const Vec2& v);
    bool setUniformVec3(const std::string& name, const Vec3& v);
    bool setUniformVec3(int location, const Vec3& v);
    bool setUniformVec4(const std::string& name, const Vec4& v);
    bool setUniformVec4(int location, const Vec4& v);
    bool setUniformMat4(const std::string& name, const Mat4& m);
    bool setUniformMat4(int location, const Mat4& m);
    // `texture` is a GL texture name; 0 unbinds the unit when applied.
    bool setUniformTexture(const std::string& name, unsigned texture);
    bool setUniformTexture(int location, unsigned texture);
    size_t getUniformCount() const { return m_values.size(); }

    void apply(const Mat4& modelView) const;
    void applyProgram(const Mat4& modelView) const; // use + built-in matrices only
    void applyUniforms() const;                     // stored values only (program in use)

  private:
    enum class Kind { Float, Vec2, Vec3, Vec4, Mat4, Texture };
    struct Value {
        int location = -1;
        Kind kind = Kind::Float;
        float v[16] = {};
        unsigned texture = 0;
        int unit = 0;
    };
    Value* slot(int location, Kind kind);
    int locationOf(const std::string& name) const;

    RefPtr<Program> m_program;
    std::vector<Value> m_values;
    int m_nextUnit = 1;
};

} // namespace eng
