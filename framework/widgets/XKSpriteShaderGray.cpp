/*
 * Builds sprites that start out grey. The creation functions differ only in the initialiser they
 * hand to make, which creates the object and then runs onInit, where grey mode is switched on.
 */
#include "framework/widgets/XKSpriteShaderGray.h"

#include "framework/core/XKShaderProgramCache.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/render/Texture2D.h"

#include <utility>

namespace {
template <class Init> XKSpriteShaderGray* make(Init&& init) {
    auto* sprite = eng::createAutoreleased<XKSpriteShaderGray>(std::forward<Init>(init));
    if (sprite) sprite->onInit();
    return sprite;
}
} // namespace

eng::Program* XKSpriteShaderGray::getShader() { return XKShaderProgramCache::grayProgram(); }

XKSpriteShaderGray* XKSpriteShaderGray::create(const char* file) {
    return make([file](XKSpriteShaderGray* s) { return s->initWithFile(file, true); });
}

XKSpriteShaderGray* XKSpriteShaderGray::createWithTexture(eng::Texture2D* texture) {
    return make([texture](XKSpriteShaderGray* s) { return texture && s->initWithTexture(texture); });
}

XKSpriteShaderGray* XKSpriteShaderGray::createWithTexture(eng::Texture2D* texture, const eng::Rect& rect) {
    // A null texture fails the initialisation before initWithTexture is reached. rect is captured
    // by reference, so the initialiser must not outlive this call.
    return make([texture, &rect](XKSpriteShaderGray* s) { return texture && s->initWithTexture(texture, rect); });
}

void XKSpriteShaderGray::onInit() { setGrayEnabled(true, true); }
