// Drawing geometry that is not quads (strips, fans, lines, points) from the caller's own memory.
//
// An `ArrayDraw` names up to four vertex arrays in client memory (no GL buffer), a primitive and a
// vertex count, and optionally a program state, a texture and a blend function. `drawArrays` draws
// it at once: it applies the program state with the given model-view (without one, the program
// already in use draws, as its caller set it up), binds the texture on unit 0 (after the state, so
// it wins over the state's own), sets the blend function through the state cache, enables
// exactly the attributes of the arrays, draws, and counts one batch and `count` vertices in the
// renderer's statistics. Nothing is drawn without arrays or with fewer vertices than one.
//
// `ArrayCommand` queues such a draw: the renderer draws it at the command's place in the queue,
// with the model-view the command was made with. The memory the arrays point at must stay as it
// is until the renderer has run the command.
#pragma once

#include "engine/base/Math.h"
#include "engine/render/CustomCommand.h"

#include <cstddef>
#include <cstdint>

namespace eng {

class ProgramState;

enum class Primitive { Points, Lines, LineLoop, LineStrip, Triangles, TriangleStrip, TriangleFan };
enum class AttribType { Float, UnsignedByte };

struct VertexArray {
    unsigned index = 0; // the attribute (shader::kAttrib...Index)
    int size = 0;       // components a vertex, 1 to 4
    AttribType type = AttribType::Float;
    bool normalized = false; // bytes read as 0..1
    int stride = 0;          // bytes from one vertex to the next; 0: tightly packed
    const void* data = nullptr;
};

struct ArrayDraw {
    static constexpr int kMaxArrays = 4;

    const ProgramState* state = nullptr;
    unsigned texture = 0; // GL name; 0 binds nothing
    bool setsBlend = false;
    BlendFunc blend;
    Primitive primitive = Primitive::Triangles;
    int count = 0;
    VertexArray arrays[kMaxArrays];
    int arrayCount = 0;

    // False (and nothing added) when all slots are taken.
    bool addArray(const VertexArray& array);
    void setBlend(const BlendFunc& f) {
        setsBlend = true;
        blend = f;
    }
    void clearArrays() { arrayCount = 0; }
};

void drawArrays(const ArrayDraw& draw, const Mat4& modelView);

// Sets a generic attribute's constant value, used by a program whose array for it is disabled.
void setConstantAttrib(unsigned index, const Vec4& value);

class ArrayCommand : public CustomCommand {
  public:
    ArrayCommand() {
        func = [this] { drawArrays(arrays, getModelView()); };
    }
    ArrayCommand(const ArrayCommand&) = delete;
    ArrayCommand& operator=(const ArrayCommand&) = delete;

    ArrayDraw arrays;
};

} // namespace eng
