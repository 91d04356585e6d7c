/*
 * Keeps a colour and radius for the drawing code to read, while the blend function goes straight
 * to the paint's draw node, which is made before the paint itself.
 */
#include "game/scenes/attic_snow_ski/MfPaint.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/scene/DrawNode.h"

MfPaint* MfPaint::create(const eng::RgbaF& color, float radius) {
    eng::DrawNode* node = eng::DrawNode::create();
    if (!node) return nullptr;
    return eng::createAutoreleased<MfPaint>([&](MfPaint* paint) {
        paint->m_drawNode = node;
        paint->m_color = color;
        paint->m_radius = radius;
        return true;
    });
}

MfPaint::~MfPaint() = default;

void MfPaint::setBlendFunc(const eng::BlendFunc& blend) {
    if (m_drawNode) m_drawNode->setBlendFunc(blend);
}
