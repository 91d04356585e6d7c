// XKSprite: the framework's image node, the engine's sprite with the node mixin.
//
// To the engine's sprite it adds:
//   - a remembered file name (or sprite-frame name), so the texture can be dropped and loaded
//     again later (lazy loading), synchronously or asynchronously;
//   - asynchronous loads that keep the sprite alive (one extra reference) until the load ends;
//   - per-load decoding without alpha premultiplication;
//   - texture swaps by file-name suffix (pressed, selected, disabled looks) or to a whole file;
//   - a protected node (XKProtectedHost.h) and the mixin's content operations and cloning.
//
// Loaded state: true after creation from a file, texture or frame, after loadSpriteTexture (at
// once, also while an asynchronous load is on its way) and after a failed asynchronous load;
// false after spriteWithoutLoad, loadLazySpriteTexture and unloadSpriteTexture. An unloaded
// sprite shows the placeholder "base/none.png" and keeps its file name.
//
// Life cycle and drawing as XKLayer's (mixin hooks first, then the engine, then the protected node).
#pragma once

#include "engine/base/SharedName.h"
#include "framework/core/XKProtectedHost.h"

#include "engine/scene/Sprite.h"

#include <string>

namespace eng {
class SpriteFrame;
class Texture2D;
} // namespace eng

class XKSprite : public XKProtectedHost<eng::Sprite> {
  public:
    static constexpr const char* kPlaceholderFile = "base/none.png";

    // ---- creation (null when the initialisation fails) -----------------------------------------
    // Empty, no texture; counts as loaded.
    static XKSprite* create();
    static XKSprite* create(const char* file, bool premultiply = true);
    static XKSprite* spriteWithFile(const char* file);
    // Shows the placeholder, not loaded; the image comes with the first loadSpriteTexture.
    static XKSprite* spriteWithoutLoad(const char* file);
    static XKSprite* createWithTexture(eng::Texture2D* texture, const char* file = nullptr);
    static XKSprite* createWithSpriteFrame(eng::SpriteFrame* frame);
    // Null when the sprite-frame cache has no frame of that name.
    static XKSprite* createWithSpriteFrameName(const char* name);
    // Empty, showing frames once one is named with loadSpriteTexture(name, ...).
    static XKSprite* createWithSpriteFrame();

    XKSprite();
    ~XKSprite() override;

    using eng::Sprite::initWithFile;
    using eng::Sprite::initWithSpriteFrameName;

    // ---- loading -------------------------------------------------------------------------------
    // Applies a loaded texture keeping anchor, opacity, colour and flips; releaseAfter drops the
    // reference an asynchronous load took.
    virtual void asyncLoadCallback(eng::Texture2D* texture, bool releaseAfter);
    virtual void asyncLoadFailCallback();
    // The placeholder, not loaded.
    virtual void loadLazySpriteTexture();
    virtual bool initWithFile(const char* file, bool premultiply);
    virtual bool initWithFile(const char* file, const eng::Rect& rect, bool premultiply);
    // False (nothing else changed) when no frame of that name is cached.
    virtual bool initWithSpriteFrameName(const char* name);
    bool initWithSpriteFrame(eng::SpriteFrame* frame) override;

    void loadSpriteTexture(bool async) override;
    // Shows another file (or frame name): the name is kept, then it loads.
    virtual void loadSpriteTexture(const char* file, bool async, bool premultiply);
    // suffix "|": extra is a whole file name. Otherwise the suffixed variant of the file name.
    void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) override;
    // suffix "|": the mixin's normal file name. Otherwise the file name without the suffix.
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override;
    void unloadSpriteTexture() override;

    const std::string& getSpriteFileName() const { return m_fileName; }
    void setSpriteFileName(const char* file) { m_fileName = file; }
    bool isSpriteLoaded() const { return m_spriteLoaded; }
    bool isFromSpriteFrame() const { return m_fromSpriteFrame; }

    // ---- content -------------------------------------------------------------------------------
    // Content size times the sprite's own X scale (parents' scales not included).
    eng::Size getContentScaleSize() override;
    eng::Rect getContentRectInWorld() override;
    eng::Rect getContentRectInNode() override;

    // The mixin's, then the disabled look (synchronous swap) when a disabled suffix is set.
    void setEnabled(bool enabled, bool recursive = false) override;
    // A plain XKSprite (whatever this class is).
    XKBase* clone(bool withTouch, bool withPlainChildren) override;

    // ---- engine hooks (the others: XKProtectedHost) ----------------------------------------------
    void visit(eng::Renderer* renderer, const eng::Mat4& parentTransform, uint32_t parentFlags) override;

  protected:
    int xkInstanceKind() const override { return kTypeSprite; }
    void setSpriteLoaded(bool loaded) { m_spriteLoaded = loaded; }
    void setFromSpriteFrame(bool from) { m_fromSpriteFrame = from; }
    // The sprite's drawing without the subclass extras (protected-node procedure when there is one).
    void visitSprite(eng::Renderer* renderer, const eng::Mat4& parentTransform, uint32_t parentFlags);

  private:
    eng::SharedName m_fileName; // one copy for every sprite of the same file
    bool m_spriteLoaded = true;
    bool m_fromSpriteFrame = false;
};
