#include "game/scenes/attic_snow_ski/MfPaint.h"

#include "engine/scene/DrawNode.h"

MfPaint* MfPaint::create(const eng::RgbaF& color, float radius) {
    eng::DrawNode* node = eng::DrawNode::create();
    if (!node) return nullptr;
    auto* paint = new MfPaint();
    paint->m_drawNode = node;
    node->retain();
    paint->m_color = color;
    paint->m_radius = radius;
    paint->autorelease();
    return paint;
}

MfPaint::~MfPaint() {
    if (m_drawNode) m_drawNode->release();
}

void MfPaint::setBlendFunc(const eng::BlendFunc& blend) {
    if (m_drawNode) m_drawNode->setBlendFunc(blend);
}
