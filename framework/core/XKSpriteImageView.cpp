// XKSpriteImageView: the inner nine-slice sprite, loading, sizing, grey state and cloning.
#include "framework/core/XKSpriteImageView.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/render/Image.h"
#include "engine/scene/NineSliceSprite.h"

namespace {
// Both sides zero stands for "no size kept"; a size with just one zero side counts as kept.
bool isZero(const eng::Size& s) { return s.width == 0 && s.height == 0; }
} // namespace

XKSpriteImageView* XKSpriteImageView::create(const char* file, bool premultiply) {
    return eng::createAutoreleased<XKSpriteImageView>(
        [&](XKSpriteImageView* view) { return view->initWithFile(file, premultiply); });
}

XKSpriteImageView::XKSpriteImageView() = default;
XKSpriteImageView::~XKSpriteImageView() = default;

// A failure to make the inner sprite does not fail the view: m_scale9Sprite then stays null, which
// is why the other methods test it before use.
bool XKSpriteImageView::init() {
    if (!eng::Sprite::init()) return false;
    initScale9Sprite();
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

bool XKSpriteImageView::initAwaitingImage() {
    // The engine sprite's own initialisation is left to the load as well: it resets all of it.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// The old inner sprite is taken out first, otherwise the protected node would hold and draw two.
// The switch and insets come from the view's own fields, so settings made before any inner sprite
// existed are applied here.
void XKSpriteImageView::initScale9Sprite() {
    eng::Node* holder = getProtectedNode();
    if (m_scale9Sprite) {
        holder->removeChild(m_scale9Sprite, true);
        m_scale9Sprite = nullptr;
    }
    eng::NineSliceSprite* s = eng::NineSliceSprite::create();
    if (!s) return;
    s->setAnchorPoint(eng::Vec2(0, 0));
    s->setPosition(0, 0);
    s->setScale9Enabled(m_scale9Enabled);
    s->setCapInsets(m_capInsets);
    s->setCascadeColorEnabled(true);
    s->setCascadeOpacityEnabled(true);
    holder->addChild(s);
    m_scale9Sprite = s;
}

bool XKSpriteImageView::initWithFile(const char* file, bool premultiply) {
    if (!init()) return false;
    setSpriteFileName(file ? file : ""); // the name the view keeps, read from there
    const std::string& name = getSpriteFileName();
    if (m_scale9Sprite) {
        // The premultiply switch is a static of the image decoder, not of this sprite. It is
        // turned back on right after the load, or images decoded later would lose
        // premultiplication too.
        if (!premultiply) eng::Image::setPremultiplyAlphaOff();
        m_scale9Sprite->initWithFile(name);
        if (!premultiply) eng::Image::setPremultiplyAlphaOn();
    }
    return loadTextureAfter(name.c_str());
}

bool XKSpriteImageView::initWithFile(const char* file, const eng::Rect& rect, bool premultiply) {
    if (!init()) return false;
    setSpriteFileName(file ? file : ""); // the name the view keeps, read from there
    const std::string& name = getSpriteFileName();
    if (m_scale9Sprite) {
        if (!premultiply) eng::Image::setPremultiplyAlphaOff();
        m_scale9Sprite->initWithFile(name, rect);
        if (!premultiply) eng::Image::setPremultiplyAlphaOn();
    }
    return loadTextureAfter(name.c_str());
}

// Last step of every load here, run once the inner sprite has its image, since the size may be
// read from it. It does not test whether the image could be read.
bool XKSpriteImageView::loadTextureAfter(const char* file) {
    setSpriteLoaded(true);
    // The loads pass the kept name itself; copying it onto itself is wasted work.
    if (file != getSpriteFileName().c_str()) setSpriteFileName(file);
    // The image's own size goes in through setPlainContentSize, so it is not recorded as a kept
    // size. The other branch uses setContentSize, which applies the kept size and also refits the
    // new inner sprite to it.
    if (!m_keepContentSize || isZero(m_keptSize))
        setPlainContentSize(m_scale9Sprite ? m_scale9Sprite->getContentSize() : eng::Size::ZERO);
    else
        setContentSize(m_keptSize);
    if (m_scale9Sprite) {
        // The inner sprite itself stays white and opaque; the view's colour and opacity reach it
        // by cascading.
        m_scale9Sprite->setColor(eng::Rgb8::WHITE);
        m_scale9Sprite->setOpacity(255);
    }
    return true;
}

void XKSpriteImageView::loadSpriteTexture(bool async) {
    // A loaded view ignores the call, so a new image is shown only after the loaded flag has been
    // cleared.
    if (isSpriteLoaded()) return;
    initScale9Sprite();
    const std::string name = getSpriteFileName();
    if (m_scale9Sprite) m_scale9Sprite->initWithFile(name);
    loadTextureAfter(name.c_str());
}

void XKSpriteImageView::loadSpriteTexture(const char* file, bool async, bool premultiply) {
    XKSprite::loadSpriteTexture(file, async, premultiply);
}

void XKSpriteImageView::loadLazySpriteTexture() {
    if (m_scale9Sprite) {
        m_scale9Sprite->initWithFile(kPlaceholderFile);
        // The placeholder's size is set without recording it, so a kept size survives until the
        // real image is loaded.
        setPlainContentSize(m_scale9Sprite->getContentSize());
    }
    setSpriteLoaded(false);
}

// With keeping on, the first non-zero size is kept and later ones are replaced by it: after 200 x
// 80, a call with 50 x 50 still gives 200 x 80. With keeping off, each call overwrites the kept
// size.
void XKSpriteImageView::setContentSize(const eng::Size& size) {
    if (!m_keepContentSize || isZero(m_keptSize)) {
        m_keptSize = size;
        setPlainContentSize(size);
    } else {
        setPlainContentSize(m_keptSize);
    }
    refreshScale9Sprite();
}

// Nine-slice mode resizes the inner sprite itself, plain mode scales it. A 50 x 20 image in a 100
// x 60 view gets scale 2 and 3 in plain mode, while in nine-slice mode it gets content size 100 x
// 60 at scale 1.
void XKSpriteImageView::refreshScale9Sprite() {
    if (!m_scale9Sprite) return;
    const eng::Size& view = getContentSize();
    if (m_scale9Sprite->isScale9Enabled()) {
        // Clears a scale left over from plain mode, which would otherwise multiply the new content
        // size.
        m_scale9Sprite->setScale(1.0f);
        m_scale9Sprite->setContentSize(view);
        return;
    }
    const eng::Size original = m_scale9Sprite->getOriginalSize();
    m_scale9Sprite->setContentSize(original);
    // An image without width or height can't be scaled to the view, and the divisions below would
    // be by zero.
    if (original.width == 0 || original.height == 0) return;
    m_scale9Sprite->setScale(view.width / original.width, view.height / original.height);
}

void XKSpriteImageView::setScale9Enabled(bool enabled) {
    m_scale9Enabled = enabled;
    if (m_scale9Sprite) m_scale9Sprite->setScale9Enabled(enabled);
    refreshScale9Sprite();
}

void XKSpriteImageView::setCapInsets(const eng::Rect& insets) {
    m_capInsets = insets;
    if (m_scale9Sprite) m_scale9Sprite->setCapInsets(insets);
}

void XKSpriteImageView::setBlendFunc(const eng::BlendFunc& blend) {
    if (m_scale9Sprite) m_scale9Sprite->setBlendFunc(blend);
}

void XKSpriteImageView::setGrayEnabled(bool gray, bool recursive) {
    if (m_scale9Sprite)
        m_scale9Sprite->setState(gray ? eng::NineSliceSprite::State::GRAY : eng::NineSliceSprite::State::NORMAL);
    XKSprite::setGrayEnabled(gray, recursive);
}

XKBase* XKSpriteImageView::clone(bool withTouch, bool withPlainChildren) {
    const std::string& file = getSpriteFileName();
    auto* copy = eng::createAutoreleased<XKSpriteImageView>([&](XKSpriteImageView* made) {
        // A loaded view is copied by loading its file again. One that is not loaded passes on just
        // the name and the unloaded flag, so the copy can load later.
        if (!file.empty() && isSpriteLoaded()) {
            if (!made->initWithFile(file.c_str(), true)) return false;
            if (!isZero(m_keptSize)) made->setContentSize(m_keptSize);
            return true;
        }
        if (!made->init()) return false;
        if (!file.empty()) {
            made->setSpriteFileName(file.c_str());
            made->setSpriteLoaded(false);
        }
        made->m_keptSize = m_keptSize;
        return true;
    });
    if (!copy) return nullptr;
    copyProperties(this, copy, withTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    if (m_scale9Sprite && copy->m_scale9Sprite) copy->m_scale9Sprite->setBlendFunc(m_scale9Sprite->getBlendFunc());
    copy->m_keepContentSize = m_keepContentSize;
    // The insets are set after the copy's load, because the load resets those of the inner sprite.
    copy->setCapInsets(m_capInsets);
    copy->setScale9Enabled(m_scale9Enabled);
    cloneSubNodes(this, copy, withTouch, withPlainChildren);
    return copy;
}
