// XKSprite: creation, lazy and asynchronous loading, suffix swaps, content, cloning, engine hooks.
#include "framework/core/XKSprite.h"

#include "framework/services/XKUtils.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace {
// What a re-initialisation resets and a load must keep.
struct Look {
    eng::Vec2 anchor;
    uint8_t opacity;
    eng::Rgb8 color;
    bool flipX, flipY;
    // Has to be built before the re-initialisation, while the sprite still carries the values that
    // restore puts back.
    explicit Look(const eng::Sprite* s)
        : anchor(s->getAnchorPoint()), opacity(s->getOpacity()), color(s->getColor()), flipX(s->isFlippedX()),
          flipY(s->isFlippedY()) {}
    void restore(eng::Sprite* s) const {
        s->setAnchorPoint(anchor);
        s->setOpacity(opacity);
        s->setColor(color);
        s->setFlippedX(flipX);
        s->setFlippedY(flipY);
    }
};
} // namespace

// ---- creation -------------------------------------------------------------------------------------

XKSprite* XKSprite::create() {
    return eng::createAutoreleased<XKSprite>([](XKSprite* s) { return s->init(); });
}

XKSprite* XKSprite::create(const char* file, bool premultiply) {
    return eng::createAutoreleased<XKSprite>([&](XKSprite* s) { return s->initWithFile(file, premultiply); });
}

XKSprite* XKSprite::spriteWithFile(const char* file) { return create(file, true); }

XKSprite* XKSprite::spriteWithoutLoad(const char* file) {
    return eng::createAutoreleased<XKSprite>([&](XKSprite* s) {
        // The sprite shows the placeholder until a load is asked for. With a null file the name
        // keeps its initial value, and creation succeeds either way.
        s->loadLazySpriteTexture();
        if (file) s->m_fileName = file;
        return true;
    });
}

XKSprite* XKSprite::createWithTexture(eng::Texture2D* texture, const char* file) {
    return eng::createAutoreleased<XKSprite>([&](XKSprite* s) {
        if (!s->initWithTexture(texture)) return false;
        // The file is recorded, not read: it gives suffix swaps and later loads a name to start
        // from.
        if (file) s->m_fileName = file;
        return true;
    });
}

XKSprite* XKSprite::createWithSpriteFrame(eng::SpriteFrame* frame) {
    if (!frame) return nullptr;
    return eng::createAutoreleased<XKSprite>([&](XKSprite* s) { return s->initWithSpriteFrame(frame); });
}

XKSprite* XKSprite::createWithSpriteFrameName(const char* name) {
    if (!name) return nullptr;
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) return nullptr;
    XKSprite* s = createWithSpriteFrame(frame);
    // Kept so that a later load can look the frame up again by this name; initWithSpriteFrame has
    // already marked the sprite as frame-based.
    if (s) s->m_fileName = name;
    return s;
}

XKSprite* XKSprite::createWithSpriteFrame() {
    XKSprite* s = create();
    // No frame is set yet. The mark makes a later loadSpriteTexture treat its name as a sprite
    // frame name instead of an image path.
    if (s) s->m_fromSpriteFrame = true;
    return s;
}

XKSprite::XKSprite() = default;

XKSprite::~XKSprite() = default;

// ---- initialisation -------------------------------------------------------------------------------

bool XKSprite::initWithFile(const char* file, bool premultiply) {
    // Set before the outcome is known, so after a failure a plain loadSpriteTexture() returns at
    // once instead of trying again.
    m_spriteLoaded = true;
    m_fileName = file ? file : "";
    if (premultiply) return eng::Sprite::initWithFile(m_fileName);
    // The switch is static on Image, not per sprite. The result is held in ok so that the switch
    // is turned back on after success and failure alike.
    eng::Image::setPremultiplyAlphaOff();
    const bool ok = eng::Sprite::initWithFile(m_fileName);
    eng::Image::setPremultiplyAlphaOn();
    return ok;
}

bool XKSprite::initWithFile(const char* file, const eng::Rect& rect, bool premultiply) {
    m_spriteLoaded = true;
    m_fileName = file ? file : "";
    if (premultiply) return eng::Sprite::initWithFile(m_fileName, rect);
    // Switched off and on around the load just as in the overload without a rectangle.
    eng::Image::setPremultiplyAlphaOff();
    const bool ok = eng::Sprite::initWithFile(m_fileName, rect);
    eng::Image::setPremultiplyAlphaOn();
    return ok;
}

bool XKSprite::initWithSpriteFrameName(const char* name) {
    // Copied first, because name may point into m_fileName, which the next line overwrites.
    const std::string frameName = name ? name : "";
    m_fileName = frameName;
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) return false;
    return initWithSpriteFrame(frame);
}

bool XKSprite::initWithSpriteFrame(eng::SpriteFrame* frame) {
    m_spriteLoaded = true;
    m_fromSpriteFrame = true;
    return eng::Sprite::initWithSpriteFrame(frame);
}

// ---- loading --------------------------------------------------------------------------------------

void XKSprite::loadLazySpriteTexture() {
    // The placeholder is an asset of the app; without it the sprite is simply empty.
    if (!eng::Sprite::initWithFile(kPlaceholderFile)) eng::Sprite::init();
    // The base initialisers are called by qualified name, which leaves the real image's name in
    // m_fileName. Clearing the flag lets the next loadSpriteTexture pass its guard.
    m_spriteLoaded = false;
}

void XKSprite::loadSpriteTexture(bool async) {
    if (m_spriteLoaded) return;
    // Frames come from the frame cache at once, so this branch finishes synchronously even when
    // async was asked for.
    if (m_fromSpriteFrame) {
        const Look look(this);
        const std::string name = m_fileName;
        initWithSpriteFrameName(name.c_str());
        look.restore(this);
        // Still needed when the frame is not found: initWithSpriteFrameName then returns before
        // setting the flag, and the sprite keeps the picture it had.
        m_spriteLoaded = true;
        return;
    }
    if (async) {
        // The sprite stays alive until the load has ended, whatever happens to it meanwhile.
        retain();
        // Both callbacks give back the reference taken above, success through releaseAfter and
        // failure directly.
        eng::TextureCache::getInstance()->addImageAsync(
            m_fileName, [this](eng::Texture2D* texture) { asyncLoadCallback(texture, true); },
            [this] { asyncLoadFailCallback(); });
        // Set when the load is requested, not when it ends, so a second call in the meantime does
        // not queue another load and another retain.
        m_spriteLoaded = true;
        return;
    }
    // An empty name never reaches the texture cache. The null texture leaves the current picture
    // in place, and false is passed below because this path took no reference.
    eng::Texture2D* texture = m_fileName.empty() ? nullptr : eng::TextureCache::getInstance()->addImage(m_fileName);
    asyncLoadCallback(texture, false);
    m_spriteLoaded = true;
}

void XKSprite::loadSpriteTexture(const char* file, bool async, bool premultiply) {
    // `file` may point into a string that the load replaces.
    m_fileName = std::string(file ? file : "");
    // Opens the guard in loadSpriteTexture(bool), so the load goes ahead even if the sprite was
    // loaded or the name is the same.
    m_spriteLoaded = false;
    // The global switch is changed only around a load that this call sees through to its end. With
    // async true, the premultiply argument has no effect.
    if (!async && !premultiply) {
        eng::Image::setPremultiplyAlphaOff();
        loadSpriteTexture(false);
        eng::Image::setPremultiplyAlphaOn();
    } else {
        loadSpriteTexture(async);
    }
}

void XKSprite::asyncLoadCallback(eng::Texture2D* texture, bool releaseAfter) {
    if (texture) {
        const Look look(this);
        initWithTexture(texture);
        look.restore(this);
    }
    // Must stay last: this may be the final reference, and the sprite may be gone afterwards.
    if (releaseAfter) release();
}

void XKSprite::asyncLoadFailCallback() { release(); }

void XKSprite::unloadSpriteTexture() {
    if (!m_spriteLoaded) return;
    // Of the values in Look, only the anchor is carried over here. m_fileName is kept too, so the
    // sprite can be loaded again later.
    const eng::Vec2 anchor = getAnchorPoint();
    loadLazySpriteTexture();
    setAnchorPoint(anchor);
}

void XKSprite::loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) {
    if (!suffix) return;
    // A leading '|' means that extra is a complete file name, not something to build into the
    // current one. Suffix "|" with extra "off.png" loads off.png whatever m_fileName holds; a null
    // extra changes nothing.
    if (suffix[0] == '|') {
        if (extra) loadSpriteTexture(extra, async, true);
        return;
    }
    if (m_fileName.empty()) return;
    const std::string name = XKUtils::addFileSuffix(m_fileName, suffix, extra ? extra : "");
    // An unchanged name means there is nothing to swap. After a load m_fileName holds the new
    // name, which is what the removal below starts from.
    if (name != m_fileName) loadSpriteTexture(name.c_str(), async, true);
}

void XKSprite::loadSpriteTextureRemoveSuffix(const char* suffix, bool async) {
    if (!suffix) return;
    if (suffix[0] == '|') {
        // As with a suffix: a sprite already showing its normal image keeps it.
        const std::string& normal = getNormalFileName(); // not the string a load replaces
        // With normal "on.png", a sprite at "off.png" is reloaded and one already showing "on.png"
        // is left alone, but a lazy one named "on.png" and still on its placeholder is loaded.
        if (normal != m_fileName || !m_spriteLoaded) loadSpriteTexture(normal.c_str(), async, true);
        return;
    }
    if (m_fileName.empty()) return;
    const std::string name = XKUtils::removeFileSuffix(m_fileName, suffix);
    // Unlike the '|' branch, this does not look at m_spriteLoaded: a lazy sprite whose name does
    // not change stays on its placeholder.
    if (name != m_fileName) loadSpriteTexture(name.c_str(), async, true);
}

// ---- content --------------------------------------------------------------------------------------

eng::Size XKSprite::getContentScaleSize() {
    const eng::Size& s = getContentSize();
    // Counts the sprite's own scale, not that of its parents: 100 by 50 at scale 2 gives 200 by
    // 100.
    return eng::Size(s.width * getScale(), s.height * getScale());
}

eng::Rect XKSprite::getContentRectInNode() { return eng::Rect(eng::Vec2(), getContentSize()); }

eng::Rect XKSprite::getContentRectInWorld() {
    return getNodeToWorldAffineTransform().applyRect(getContentRectInNode());
}

void XKSprite::setEnabled(bool enabled, bool recursive) {
    XKBase::setEnabled(enabled, recursive);
    const char* suffix = getDisabledSpriteSuffix();
    // A null suffix means the sprite has no separate disabled picture, so only the base state
    // changes.
    if (!suffix) return;
    if (!enabled) {
        // The local string keeps the characters behind c_str() valid for the whole call. The swap
        // is synchronous, so the new picture is in place on return.
        const std::string extra = getDisabledExtra();
        loadSpriteTextureAddSuffix(suffix, extra.c_str(), false);
    } else {
        loadSpriteTextureRemoveSuffix(suffix, false);
    }
}

// ---- cloning --------------------------------------------------------------------------------------

XKBase* XKSprite::clone(bool withTouch, bool withPlainChildren) {
    XKSprite* copy = XKSprite::create();
    if (!copy) return nullptr;
    // The clone shares the source's texture instead of loading the file again.
    if (getTexture()) copy->initWithTexture(getTexture());
    copy->m_fileName = m_fileName;
    copy->m_fromSpriteFrame = m_fromSpriteFrame;
    // A source that was never asked to load gives a clone in the same state, which can later load
    // the copied name by itself.
    copy->m_spriteLoaded = m_spriteLoaded;
    copyProperties(this, copy, withTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    copy->setBlendFunc(getBlendFunc());
    copy->setFlippedX(isFlippedX());
    copy->setFlippedY(isFlippedY());
    // Done last, so the children are added to a copy that already has its picture and properties.
    cloneProtectedAndChildren(copy, withTouch, withPlainChildren);
    return copy;
}

// ---- drawing --------------------------------------------------------------------------------------

void XKSprite::visitSprite(eng::Renderer* renderer, const eng::Mat4& parentTransform, uint32_t parentFlags) {
    visitWithProtectedNode(renderer, parentTransform, parentFlags);
}

void XKSprite::visit(eng::Renderer* renderer, const eng::Mat4& parentTransform, uint32_t parentFlags) {
    // Drawing takes one path, from visit through visitSprite to visitWithProtectedNode, which
    // brings the protected nodes into the traversal.
    visitSprite(renderer, parentTransform, parentFlags);
}
