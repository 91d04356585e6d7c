// XKSpriteImageView: an image node drawn through an inner nine-slice sprite, so the image can be
// stretched plainly or by nine-slice scaling with cap insets to whatever content size the view
// is given, and greyed through the inner sprite's grey state. Base of XKButton.
//
// The view's own engine sprite has no texture and draws nothing; the inner sprite lives in the
// view's protected node (anchor (0, 0) at (0, 0)), drawn after the children of negative z-order.
// Every load makes a new inner sprite with the view's nine-slice switch and cap insets; the
// nine-slice initialisation from the file then resets the inner insets, so they reach it again
// only through setCapInsets. Loads are always synchronous.
//
// Size keeping: setContentSize records the size (keptSize). With keeping on and a size kept,
// later sizes are ignored and every load brings the view back to the kept size; otherwise a load
// gives the view the image's own size.
#pragma once

#include "framework/core/XKSprite.h"

namespace eng {
class NineSliceSprite;
}

class XKSpriteImageView : public XKSprite {
  public:
    static XKSpriteImageView* create(const char* file, bool premultiply = true);
    XKSpriteImageView();
    ~XKSpriteImageView() override;

    // The engine's empty sprite initialisation, a fresh inner sprite, cascading colour and opacity.
    bool init() override;
    // For a view whose image is loaded next (initWithFile), which initialises the engine sprite
    // and makes the inner sprite: doing either now would only be undone. Until that load the view
    // takes only its size, nine-slice switch and cap insets.
    bool initAwaitingImage();
    bool initWithFile(const char* file, bool premultiply) override;
    bool initWithFile(const char* file, const eng::Rect& rect, bool premultiply) override;
    using XKSprite::initWithFile;

    // Marks the view loaded with `file`, sizes it (see the top of this file); always true.
    virtual bool loadTextureAfter(const char* file);
    // The inner sprite's grey state, then the mixin's grey state.
    void setGrayEnabled(bool gray, bool recursive = false) override;

    void initScale9Sprite();
    void refreshScale9Sprite();
    eng::NineSliceSprite* getScale9Sprite() const { return m_scale9Sprite; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_scale9Enabled; }
    void setCapInsets(const eng::Rect& insets);
    const eng::Rect& getCapInsets() const { return m_capInsets; }
    void keepContentSize(bool keep) { m_keepContentSize = keep; }
    bool isKeepContentSize() const { return m_keepContentSize; }
    const eng::Size& getKeptSize() const { return m_keptSize; }

    void setContentSize(const eng::Size& size) override;
    // Goes to the inner sprite (the view itself draws nothing). Hides the engine sprite's setter.
    void setBlendFunc(const eng::BlendFunc& blend);

    void asyncLoadCallback(eng::Texture2D* texture, bool releaseAfter) override {}
    void loadLazySpriteTexture() override;
    void loadSpriteTexture(bool async) override;
    void loadSpriteTexture(const char* file, bool async, bool premultiply) override;
    // A plain XKSpriteImageView (whatever this class is).
    XKBase* clone(bool withTouch, bool withPlainChildren) override;

  private:
    // The image view's content size without recording it or refitting the inner sprite.
    void setPlainContentSize(const eng::Size& size) { eng::Node::setContentSize(size); }

    eng::NineSliceSprite* m_scale9Sprite = nullptr; // owned by the protected node
    bool m_scale9Enabled = false;
    eng::Rect m_capInsets;
    bool m_keepContentSize = false;
    eng::Size m_keptSize;
};
