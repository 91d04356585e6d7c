/*
 * Pairs two pens so that one stroke call paints with both. Each override runs the base pen first
 * and then passes the same arguments to the second, which keeps its own stroke state, brush pool
 * and line surface. The second pen stays null until both images have loaded, so every forward
 * checks it.
 */
#include "framework/widgets/XKPenDouble.h"

#include "engine/base/CreateAutoreleased.h"

XKPenDouble* XKPenDouble::create(const char* file, unsigned char opacity, const char* file2) {
    return eng::createAutoreleased<XKPenDouble>([&](XKPenDouble* pen) {
        if (!pen->initWithFile(file)) return false;
        pen->setPenOpacity(opacity);
        // Held as a child, which keeps it alive as long as this pen; m_secondPen is just a plain
        // pointer to it.
        XKPen* second = XKPen::create(file2);
        if (!second) return false;
        pen->m_secondPen = second;
        pen->addChild(second, 1);
        return true;
    });
}

void XKPenDouble::setPenRender(eng::RenderTexture* render1, eng::RenderTexture* render2) {
    setDrawContinuousLineRender(render1);
    if (m_secondPen) m_secondPen->setDrawContinuousLineRender(render2);
}

// Both pens must enter the continuous line: one left at step depth 0 would start a new stroke at
// each drawing call and lose the carried spacing.
void XKPenDouble::beginDrawContinuousLine() {
    XKPen::beginDrawContinuousLine();
    if (m_secondPen) m_secondPen->beginDrawContinuousLine();
}

void XKPenDouble::endDrawContinuousLine() {
    XKPen::endDrawContinuousLine();
    if (m_secondPen) m_secondPen->endDrawContinuousLine();
}

void XKPenDouble::drawLine(const eng::Vec2& from, const eng::Vec2& to) {
    XKPen::drawLine(from, to);
    if (m_secondPen) m_secondPen->drawLine(from, to);
}

void XKPenDouble::drawBezier(const eng::Vec2& p0, const eng::Vec2& c1, const eng::Vec2& c2, const eng::Vec2& p3) {
    XKPen::drawBezier(p0, c1, c2, p3);
    if (m_secondPen) m_secondPen->drawBezier(p0, c1, c2, p3);
}

void XKPenDouble::drawQuadraticBezier(const eng::Vec2& p0, const eng::Vec2& c, const eng::Vec2& p2) {
    XKPen::drawQuadraticBezier(p0, c, p2);
    if (m_secondPen) m_secondPen->drawQuadraticBezier(p0, c, p2);
}

void XKPenDouble::setPenSize(float scale) {
    XKPen::setPenSize(scale);
    if (m_secondPen) m_secondPen->setPenSize(scale);
}

float XKPenDouble::getPenSize() const { return XKPen::getPenSize(); }

void XKPenDouble::setDrawStep(int step) {
    XKPen::setDrawStep(step);
    if (m_secondPen) m_secondPen->setDrawStep(step);
}

// The second pen counts through its own pool, so its index has to go back as well.
void XKPenDouble::resetBatchIndex() {
    XKPen::resetBatchIndex();
    if (m_secondPen) m_secondPen->resetBatchIndex();
}
