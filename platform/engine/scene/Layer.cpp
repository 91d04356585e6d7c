/*
 * Reads the window size a single time, in init, so a subclass wanting another size sets it after
 * Layer::init.
 */
#include "engine/scene/Layer.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"

namespace eng {

Layer* Layer::create() {
    return createAutoreleased<Layer>([](Layer* l) { return l->init(); });
}

bool Layer::init() {
    m_ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

} // namespace eng
