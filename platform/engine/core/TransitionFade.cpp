/*
 * Fades through a colour by laying a colour layer over both scenes and changing its opacity as the
 * base class reports progress. The visible scene is swapped at the midpoint, when the layer is
 * opaque.
 */
#include "engine/core/TransitionFade.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/scene/LayerColor.h"

namespace eng {

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Rgb8& color) {
    return createAutoreleased<TransitionFade>(
        [&](TransitionFade* t) { return t->initWithDuration(duration, scene, color); });
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Rgb8& color) {
    // The qualified call matters: an unqualified two-argument call would land in this class's own
    // override and come straight back here.
    if (!TransitionScene::initWithDuration(duration, scene)) return false;
    m_color = color;
    m_cover = LayerColor::create(Rgba8(color, 0));
    if (!m_cover) return false;
    addChild(m_cover, 1);
    return true;
}

void TransitionFade::onEnter() {
    // Hidden before the base class enters the in-scene and calls progress(0).
    m_inScene->setVisible(false);
    TransitionScene::onEnter();
}

uint8_t TransitionFade::getCoverOpacity() const { return m_cover ? m_cover->getOpacity() : 0; }

void TransitionFade::progress(float t) {
    const bool firstHalf = t < 0.5f;
    // Rises to 1 at t = 0.5 and falls again: t = 0.25 and t = 0.75 both give 0.5, stored as
    // opacity 128.
    const float cover = firstHalf ? t * 2 : (1 - t) * 2;
    m_cover->setOpacity(static_cast<uint8_t>(clampf(cover, 0, 1) * 255 + 0.5f));
    m_outScene->setVisible(firstHalf);
    m_inScene->setVisible(!firstHalf);
}

} // namespace eng
