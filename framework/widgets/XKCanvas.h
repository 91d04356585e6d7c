// XKCanvas: the finger-painting surface. A layer that keeps its picture in an off-screen render
// texture of its own size (one canvas unit is one pixel of the picture) and shows it.
//
// Touches become pen strokes: a point where the finger goes down, a stamped line for every move,
// and, in smooth mode, a redraw of the finished stroke as Bezier curves through its key points.
// Surfaces, by z-order among the canvas's children:
//   0   canvasRender  the picture
//   10  tempRender    a stroke in progress (temporary, smooth and double-pen strokes), shown while drawn
//   98  penRender1    the first brush's stroke of a double pen, shown while drawing
//   99  penRender2    the second brush's stroke
//   100 the pen
// The canvas also keeps an undo stack of snapshots of the picture, clears it, hands it out as an
// image or sprite, and clones itself.
//
// Render mode: XKCanvas::s_useRenderQueueMode (true by default) says whether the canvas and its pens
// queue their render-texture work as render commands (true) or do it at once with GL calls (false).
// Set it before pens are made; both modes give the same pixels. Around its own use of a render
// texture the canvas switches it to that mode and back to queued afterwards, and it flushes the
// renderer after each of its operations in queued mode: when a canvas call returns, its pixels are
// in the texture and no queued work of it is left behind.
//
// Coordinates: canvas node space; the touch offset and the flip in y apply as described at
// setTouchDrawOffset and setTouchDrawFlipY. Engine thread only.
//
// Contents: types; creation and size; pen and drawing; touch drawing; clearing; undo; export and
// cloning; render mode; engine hooks; internals.
#pragma once

#include "framework/core/XKLayer.h"
#include "framework/services/XKUtils.h"

#include "engine/base/RefCounted.h"

#include <functional>
#include <memory>
#include <vector>

namespace eng {
class Image;
class RenderTexture;
class Sprite;
class Texture2D;
class Touch;
class Event;
} // namespace eng
class XKPen;

enum CanvasUndoType {
    CanvasUndoClear = 0,        // clearUndo(true) emptied the stack
    CanvasUndoPush = 1,         // a snapshot was pushed
    CanvasUndoUndo = 2,         // undo restored and removed the newest snapshot
    CanvasUndoPushPopFirst = 3, // a snapshot was pushed after the oldest was dropped to stay in the limit
};

class XKCanvas : public XKLayer {
  public:
    using TouchDrawCallback = std::function<void(XKCanvas*, eng::Touch*)>;
    using UndoChangedCallback = std::function<void(XKCanvas*, CanvasUndoType)>;
    // Snapshots in GL row order (bottom row first), oldest first; one reference each.
    using UndoImageList = eng::RefVector<eng::Image>;

    // ---- creation and size -----------------------------------------------------------------------
    // Null when initialisation fails; the sizes are truncated to whole units.
    static XKCanvas* create(float width, float height);
    XKCanvas();
    ~XKCanvas() override;
    bool init() override;

    // A new size keeps the picture, centred, and resets the touch rectangle; the same size does nothing.
    void setCanvasSize(int width, int height);
    eng::Size getCanvasSize() const;
    // Rebuilds the picture's render texture at the current size keeping the picture (mirrored in y
    // when flipY is false; setCanvasSize passes true), then the stroke surfaces.
    void recreateRender(bool flipY);
    void createTempRender();
    void recreateTempRender();
    void createPenRender();
    void recreatePenRender();
    eng::RenderTexture* getRender() const { return m_canvasRender; }
    eng::RenderTexture* getTempRender() const { return m_tempRender; }
    eng::RenderTexture* getPenRender1() const { return m_penRender1; }
    eng::RenderTexture* getPenRender2() const { return m_penRender2; }
    eng::Sprite* getCanvasSprite() const;

    // ---- pen and drawing primitives (draw only between beginDraw and endDraw) -----------------------
    // The same pen: nothing. Else the old pen is removed and the new one added at z 100 (null: none).
    void setPen(XKPen* pen);
    XKPen* getPen() const { return m_pen.get(); }
    void beginDraw();
    void endDraw();
    void beginDrawWithClear(float r, float g, float b, float a);
    void drawLine(const eng::Vec2& from, const eng::Vec2& to);
    void drawPoint(const eng::Vec2& p);
    void drawBezier(const eng::Vec2& p0, const eng::Vec2& c1, const eng::Vec2& c2, const eng::Vec2& p3);
    void drawSmoothLine(const XKUtils::PointList* points, float smoothness);
    // Start and finish a stroke. beginContinuousLine(false) also draws into tempRender; a finish
    // without commit drops what tempRender holds.
    void beginContinuousLine(bool flag);
    void endContinuousLine(bool commit);
    // Draws the sprite at that position into the picture at once.
    void drawSprite(eng::Sprite* sprite, const eng::Vec2& position);
    // Between them the caller visits any nodes into the picture (queued); the end flushes them into
    // it. No other canvas operation may run in between (they flush the renderer).
    void beginRenderVisit();
    void endRenderVisit(bool unused = false);

    // ---- touch drawing ----------------------------------------------------------------------------------
    void setTouchDrawEnabled(bool enabled, bool tempStroke = false, bool smooth = false, bool noMoveDraw = false);
    bool isTouchDrawEnabled() const { return m_touchDrawEnabled; }
    bool isTempStroke() const { return m_tempStroke; }
    bool isSmoothDraw() const { return m_smoothDraw; }
    bool isNoMoveDraw() const { return m_noMoveDraw; }
    // A touch may start outside the touch rectangle.
    void setTouchDrawOutside(bool outside) { m_touchDrawOutside = outside; }
    bool isTouchDrawOutside() const { return m_touchDrawOutside; }
    // Added to every touch: in canvas space after the conversion (inNodeSpace), or in world space before it.
    void setTouchDrawOffset(const eng::Vec2& offset, bool inNodeSpace = true);
    const eng::Vec2& getTouchDrawOffset() const { return m_touchDrawOffset; }
    bool isTouchDrawOffsetInNodeSpace() const { return m_touchDrawOffsetInNodeSpace; }
    // Canvas y mirrored: y' = canvas height - y.
    void setTouchDrawFlipY(bool flip) { m_touchDrawFlipY = flip; }
    bool isTouchDrawFlipY() const { return m_touchDrawFlipY; }
    // Where a stroke must start, in canvas coordinates (edges inside). On a canvas this replaces the
    // node mixin's touch rectangle; setCanvasSize resets it to the whole canvas.
    void setCustomizeTouchRect(const eng::Rect& rect) { m_touchRect = rect; }
    const eng::Rect& getTouchDrawRect() const { return m_touchRect; }
    bool isTouchDrawing() const { return m_touchDrawing; }
    const XKUtils::PointList& getTouchDrawPoints() const { return m_touchDrawPoints; }
    const XKUtils::PointList& getTouchDrawSmoothPoints() const { return m_touchDrawSmoothPoints; }
    void setOnTouchDrawBegan(const TouchDrawCallback& f) { m_onTouchDrawBegan = f; }
    void setOnTouchDrawBeganAfter(const TouchDrawCallback& f) { m_onTouchDrawBeganAfter = f; }
    void setOnTouchDrawEnd(const TouchDrawCallback& f) { m_onTouchDrawEnd = f; }
    void setOnTouchDrawing(const TouchDrawCallback& f) { m_onTouchDrawing = f; }
    void setOnUndoChanged(const UndoChangedCallback& f) { m_onUndoChanged = f; }

    bool touchBegan(eng::Touch* touch, eng::Event* event) override;
    void touchMoved(eng::Touch* touch, eng::Event* event) override;
    void touchEnded(eng::Touch* touch, eng::Event* event) override;

    // ---- clearing ------------------------------------------------------------------------------------------
    // Components 0..1.
    void clear(float r, float g, float b, float a);
    void setRandomCanvasColorArray(const std::vector<eng::Rgb8>& colors);
    // A colour of the list, or a random opaque colour without one.
    void clearWithRandomColor();

    // ---- undo ------------------------------------------------------------------------------------------------
    // false: undo off (the limit stays). true with a list: the canvas takes the list (and its
    // references) as the stack. true without: an empty stack. A limit below 1 counts as 1.
    void setEnableUndo(bool enable, long limit, std::unique_ptr<UndoImageList> images = nullptr);
    bool isEnableUndo() const { return m_undoImages != nullptr; }
    bool isUndoAble() const { return m_undoImages && !m_undoImages->empty(); }
    size_t getUndoSize() const { return m_undoImages ? m_undoImages->size() : 0; }
    long long getUndoLimit() const { return m_undoLimit; }
    void pushUndo();
    // False, changing nothing, when there is nothing to undo.
    bool undo();
    void clearUndo(bool notify);
    void releaseUndoTextures();
    virtual void doEventUndoChanged(CanvasUndoType type);

    // ---- export and cloning -----------------------------------------------------------------------------------
    // The picture, top row first; the caller holds the one reference (release it). Null on failure.
    eng::Image* getCanvasImageNew();
    // Into an existing RGBA8888 image of the picture's size, rows in GL order (bottom first).
    void readCanvasImage(eng::Image* image);
    // The picture into the target (cleared first) and a clone of the pen.
    void cloneTo(XKCanvas* target);
    XKBase* clone(bool withTouch, bool withPlainChildren) override;
    // Key points of a stroke: the first and last points and the corners between them.
    static void computeBezierCurveKeyPoint(const XKUtils::PointList* points, XKUtils::PointList* keyPoints);

    // ---- render mode ---------------------------------------------------------------------------------------------
    static bool s_useRenderQueueMode;
    static bool isUseRenderQueueMode() { return s_useRenderQueueMode; }
    static void setUseRenderQueueMode(bool queued) { s_useRenderQueueMode = queued; }

    // ---- engine hooks ---------------------------------------------------------------------------------------------
    void onEnter() override;
    void onExit() override;

  protected:
    void doTouchBegan(eng::Touch* touch);
    void doTouchMoved(eng::Touch* touch);
    void doTouchEnded(eng::Touch* touch);
    eng::Vec2 touchToCanvas(eng::Touch* touch) const;

  private:
    enum class Target { None, PenRenders, Temp, Canvas };
    eng::RenderTexture* _createRender(int z);
    void removeRender(eng::RenderTexture*& render);
    // Clears in the canvas-wide mode and back to queued, leaving the pixels in the texture.
    void clearRender(eng::RenderTexture* render, float r, float g, float b, float a);
    // Visits the nodes into the render texture in the canvas-wide mode (cleared first when asked),
    // pixels in the texture when it returns.
    void renderNodes(eng::RenderTexture* render, bool clearFirst, eng::Node* a, eng::Node* b = nullptr);
    // A plain sprite showing a render texture's picture upright at the canvas's centre.
    eng::Sprite* makePictureSprite(eng::Texture2D* texture, int width, int height) const;
    void flushRenderer() const;
    bool isDoublePenInLine() const;
    static void clearPoints(XKUtils::PointList& points);

    eng::Vec2 m_lastPoint;
    int m_canvasWidth = 0;
    int m_canvasHeight = 0;
    eng::RenderTexture* m_canvasRender = nullptr; // children of the canvas
    eng::RenderTexture* m_tempRender = nullptr;
    eng::RenderTexture* m_penRender1 = nullptr;
    eng::RenderTexture* m_penRender2 = nullptr;
    eng::RefPtr<eng::Sprite> m_tempSprite; // show tempRender / the pen renders when composited
    eng::RefPtr<eng::Sprite> m_penSprite1;
    eng::RefPtr<eng::Sprite> m_penSprite2;
    eng::RefPtr<XKPen> m_pen; // also a child at z 100
    bool m_touchDrawing = false;
    bool m_touchDrawEnabled = false;
    bool m_smoothDraw = false;
    bool m_tempStroke = false;
    bool m_noMoveDraw = false;
    bool m_touchDrawOutside = false;
    eng::Rect m_touchRect;
    eng::Vec2 m_touchDrawOffset;
    bool m_touchDrawOffsetInNodeSpace = true;
    bool m_touchDrawFlipY = false;
    std::vector<eng::Rgb8> m_randomCanvasColors;
    TouchDrawCallback m_onTouchDrawBegan;
    TouchDrawCallback m_onTouchDrawBeganAfter;
    TouchDrawCallback m_onTouchDrawEnd;
    TouchDrawCallback m_onTouchDrawing;
    std::unique_ptr<UndoImageList> m_undoImages;
    long long m_undoLimit = 1;
    UndoChangedCallback m_onUndoChanged;
    XKUtils::PointList m_touchDrawPoints; // owned points
    XKUtils::PointList m_touchDrawSmoothPoints;
    std::vector<Target> m_drawTargets; // surfaces begun by beginDraw, innermost last
};
