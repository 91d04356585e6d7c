// The model-view, projection and texture matrix stacks.
//
// Each stack always holds at least one matrix (its top); popping the last one is refused with a
// log line. Visiting pushes and loads node transforms; commands that draw through a program's
// built-in uniforms read the tops when they run. The process's stacks belong to the renderer
// (`Renderer::instance().getMatrixStack()`).
#pragma once

#include "engine/base/Math.h"

#include <vector>

namespace eng {

enum class MatrixStackType { ModelView, Projection, Texture };

class MatrixStack {
  public:
    MatrixStack();

    void push(MatrixStackType type); // duplicates the top
    // Pushes `m` as the new top (a push and a load in one copy).
    void push(MatrixStackType type, const Mat4& m) { stack(type).push_back(m); }
    void pop(MatrixStackType type) {
        std::vector<Mat4>& s = stack(type);
        if (s.size() > 1)
            s.pop_back();
        else
            refusePop(type);
    }
    void load(MatrixStackType type, const Mat4& m) { stack(type).back() = m; }
    void loadIdentity(MatrixStackType type) { load(type, Mat4::IDENTITY); }
    void multiply(MatrixStackType type, const Mat4& m); // top = top * m
    const Mat4& top(MatrixStackType type) const;
    size_t depth(MatrixStackType type) const;

    // Loads the 2D projection of a w x h area (origin bottom-left, y up, z in -1024..1024) and an
    // identity model-view; every stack is cut back to one matrix.
    void setProjection2D(float width, float height);
    static Mat4 projection2D(float width, float height);

    // Every stack back to one identity matrix.
    void reset();

  private:
    static void refusePop(MatrixStackType type);
    std::vector<Mat4>& stack(MatrixStackType type) { return m_stacks[static_cast<int>(type) % 3]; }
    const std::vector<Mat4>& stack(MatrixStackType type) const { return m_stacks[static_cast<int>(type) % 3]; }
    std::vector<Mat4> m_stacks[3];
};

} // namespace eng
