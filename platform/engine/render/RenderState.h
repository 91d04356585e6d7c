// The fixed-function GL states that nodes switch around their own drawing: scissor, stencil,
// depth test and the blend equation. Nodes call these from custom commands; the renderer does not
// cache them, so whoever turns one on turns it back off (or restores what it found).
// Engine thread, with a context current.
#pragma once

#include "engine/base/Math.h"

namespace eng {

class Scissor {
  public:
    static bool isEnabled();
    static Rect getBox(); // in window pixels, origin bottom left
    static void enable();
    static void disable();
    // Rounds to whole pixels (saturating); a negative width or height becomes 0.
    static void setBox(const Rect& box);
};

enum class CompareFunc { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class StencilOp { Keep, Zero, Replace, Increment, Decrement, Invert, IncrementWrap, DecrementWrap };

class Stencil {
  public:
    static void enable();
    static void disable();
    static void setFunc(CompareFunc func, int ref, unsigned mask);
    static void setOp(StencilOp stencilFail, StencilOp depthFail, StencilOp pass);
    static void setWriteMask(unsigned mask);
    static void setClearValue(int value);
};

class DepthTest {
  public:
    static void enable(CompareFunc func);
    static void disable();
};

enum class BlendEquation { Add, Subtract, ReverseSubtract };
void setBlendEquation(BlendEquation equation);

} // namespace eng
