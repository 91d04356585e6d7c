#include "engine/scene/LayerColor.h"

#include "engine/core/Director.h"

namespace eng {

LayerColor* LayerColor::create() {
    LayerColor* l = new LayerColor();
    if (l->init()) {
        l->autorelease();
        return l;
    }
    l->release();
    return nullptr;
}

LayerColor* LayerColor::create(const Rgba8& color) {
    LayerColor* l = new LayerColor();
    if (l->initWithColor(color)) {
        l->autorelease();
        return l;
    }
    l->release();
    return nullptr;
}

LayerColor* LayerColor::create(const Rgba8& color, float width, float height) {
    LayerColor* l = new LayerColor();
    if (l->initWithColor(color, width, height)) {
        l->autorelease();
        return l;
    }
    l->release();
    return nullptr;
}

LayerColor::LayerColor() = default;

bool LayerColor::init() { return initWithColor(Rgba8(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Rgba8& color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Rgba8& color, float width, float height) {
    if (!Layer::init()) return false;
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    m_displayedColor = m_realColor = color.rgb();
    m_displayedOpacity = m_realOpacity = color.a;
    setContentSize(Size(width, height));
    updateColor();
    return true;
}

void LayerColor::setContentSize(const Size& size) {
    m_vertices[0] = Vec2(0, 0);
    m_vertices[1] = Vec2(size.width, 0);
    m_vertices[2] = Vec2(0, size.height);
    m_vertices[3] = Vec2(size.width, size.height);
    Layer::setContentSize(size);
}

void LayerColor::updateColor() {
    RgbaF c(m_displayedColor, m_displayedOpacity / 255.0f);
    m_cornerColors.fill(c);
}

} // namespace eng
