// MfCanvus: a picture in a render texture that the child rubs away with a finger, and that fades
// out by itself once its timer (MfPaintControler) has run its life time. The snowball fight makes
// one per snow splash: the splash is the picture, an eraser sprite drawn with the blend function
// (ZERO, ONE_MINUS_SRC_ALPHA) is the brush, and each finger move stamps the brush along its path.
//
// Texture space: the picture's own pixels, origin at its bottom-left corner; the picture is
// centred on the canvas's position. World points handed in are taken into that space.
//
// Strokes: setTouchBeginPos starts one where the point lies on the picture; touchMovePos goes on
// while the timer runs and the canvas is not paused, stamping once the finger is 5 points or more
// from where the last stamping ended (nearer moves wait, measured from the same point). Stamps are
// drawn at once (the renderer runs when a stroke step returns).
//
// Timer: the owner calls updateTime every frame. With t the whole seconds since the timer's start,
// rubAllowed is set at t >= rubDelay; at t >= lifeTime the timer stops, the picture fades out over
// 0.2 s, then `gone` is set and the canvas removes itself from its parent (with clean-up). An owner
// that reads the timer after that keeps its own reference to the canvas.
//
// Engine thread only.
#pragma once

#include "game/scenes/attic_snow_ski/MfPaintControler.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Math.h"
#include "engine/scene/Layer.h"

namespace eng {
class RenderTexture;
class Sprite;
} // namespace eng
class MfPaint;
class XKLayerJson;

class MfCanvus : public eng::Layer {
  public:
    static constexpr int kRenderTextureZ = 99999;
    static constexpr float kMinStrokeStep = 5;  // points
    static constexpr float kFadeOutTime = 0.2f; // s
    static constexpr const char* kRubSound = "P008:sfx_08";

    // Autoreleased; null (with a log line) without a picture or a brush, or when the picture's
    // size gives no render texture (below 1 x 1).
    static MfCanvus* create(XKLayerJson* container, eng::Sprite* background, eng::Sprite* brush);
    ~MfCanvus() override;

    // ---- the owner's fields ---------------------------------------------------------------------
    virtual eng::Sprite* getBgSprite() const { return m_background.get(); }
    virtual void setBgSprite(eng::Sprite* sprite);
    virtual eng::Sprite* getVisitSprite() const { return m_brush.get(); }
    virtual void setVisitSprite(eng::Sprite* sprite);
    virtual eng::Vec2 getCurPos() const { return m_curPos; }
    virtual void setCurPos(const eng::Vec2& p) { m_curPos = p; }
    virtual XKLayerJson* getContainer() const { return m_container; }
    virtual void setContainer(XKLayerJson* container) { m_container = container; }
    virtual float getPosOffset() const { return m_posOffset; }
    virtual void setPosOffset(float offset) { m_posOffset = offset; }

    eng::RenderTexture* getRenderTexuture() const { return m_renderTexture; }
    // The last point of the running stroke, in texture space.
    const eng::Vec2& getLastPoint() const { return m_lastPoint; }
    // Brush copies made so far, reused by index along every stroke (the brush is the first).
    size_t getStampCount() const { return m_stamps.size(); }

    // ---- timer ----------------------------------------------------------------------------------
    // Copies the record into the canvas.
    void setShowControler(const MfPaintControler& timer) { m_timer = timer; }
    // The canvas's own record; the owner may change it.
    MfPaintControler* getMfPaintControler() { return &m_timer; }
    void updateTime();

    // ---- strokes --------------------------------------------------------------------------------
    // True, and a stroke starts there, when the point lies on the picture.
    bool setTouchBeginPos(const eng::Vec2& worldPoint);
    // Continues the stroke to `worldPoint`; `previous` is not used.
    void touchMovePos(const eng::Vec2& worldPoint, const eng::Vec2& previous);
    // Stamps the brush from the last point to `to` (texture space; `from` is not used): about one
    // stamp per point, `to` itself left for the next step. Points off the picture are skipped.
    void drawLine(const eng::Vec2& from, const eng::Vec2& to);
    // Stops all further rubbing (the timer goes on).
    void setPuase() { m_paused = true; }
    bool isPaused() const { return m_paused; }

    // ---- round paint (no canvas of the game has one) --------------------------------------------
    void setPaint(MfPaint* paint);
    MfPaint* getPaint() const { return m_paint.get(); }
    void setPaintColor(const eng::RgbaF& color);
    void setPaintRadius(float radius);
    void setPaintBlendFunc(const eng::BlendFunc& blend);
    // Draws a round segment between the two texture-space points with the paint; nothing without one.
    void drawSegment(const eng::Vec2& from, const eng::Vec2& to);

  protected:
    template <class T, class Init> friend T* eng::createAutoreleased(Init&& init);
    MfCanvus() = default;
    bool initCanvas();

  private:
    // The world point in texture space.
    eng::Vec2 toTextureSpace(const eng::Vec2& worldPoint) const;
    eng::Sprite* stampAt(size_t index);

    eng::RenderTexture* m_renderTexture = nullptr; // held as a child
    MfPaintControler m_timer;
    eng::Rect m_area;
    eng::Vec2 m_lastPoint;
    eng::RefVector<eng::Sprite> m_stamps;
    eng::Size m_pictureSize;
    bool m_paused = false;
    eng::RefPtr<eng::Sprite> m_background;
    eng::RefPtr<eng::Sprite> m_brush;
    eng::Vec2 m_curPos;
    XKLayerJson* m_container = nullptr;
    float m_posOffset = 0;
    eng::RefPtr<MfPaint> m_paint;
};
