/*
 * Keeps three independent matrix stacks, each a vector whose last element is the current matrix.
 * The constructor calls reset so that each starts with one identity, and push, multiply and top
 * rely on that because they call back() unchecked.
 */
#include "engine/render/MatrixStack.h"

#include "engine/base/Log.h"

namespace eng {

MatrixStack::MatrixStack() {
    m_stacks[0].reserve(64);
    m_stacks[1].reserve(8);
    m_stacks[2].reserve(8);
    reset();
}

void MatrixStack::push(MatrixStackType type) {
    auto& s = stack(type);
    // The top is copied out first because push_back may move the storage.
    Mat4 copy = s.back();
    s.push_back(copy);
}

void MatrixStack::refusePop(MatrixStackType type) {
    logPrint(LogPriority::Warn, "engine", "matrix stack: pop of the last %s matrix ignored",
             type == MatrixStackType::ModelView    ? "model-view"
             : type == MatrixStackType::Projection ? "projection"
                                                   : "texture");
}

void MatrixStack::multiply(MatrixStackType type, const Mat4& m) {
    Mat4& t = stack(type).back();
    t = t * m;
}

// The reference points into the vector, so a push that outgrows its capacity leaves it dangling.
const Mat4& MatrixStack::top(MatrixStackType type) const { return stack(type).back(); }

size_t MatrixStack::depth(MatrixStackType type) const { return stack(type).size(); }

Mat4 MatrixStack::projection2D(float width, float height) {
    if (width <= 0 || height <= 0) return Mat4::IDENTITY;
    return Mat4::orthographic(0, width, 0, height, -1024, 1024);
}

void MatrixStack::setProjection2D(float width, float height) {
    reset();
    load(MatrixStackType::Projection, projection2D(width, height));
}

void MatrixStack::reset() {
    for (auto& s : m_stacks)
        s.assign(1, Mat4::IDENTITY);
}

} // namespace eng
