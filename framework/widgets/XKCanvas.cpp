// Contents: 1. render mode and helpers  2. creation and size  3. pen and drawing steps
//           4. strokes  5. touches  6. clearing  7. undo  8. export and cloning  9. key points
#include "framework/widgets/XKCanvas.h"
#include "framework/core/XKLog.h"

#include "framework/widgets/XKPen.h"
#include "framework/widgets/XKPenDouble.h"

#include "android/AndroidLog.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Touch.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// ---- 1. render mode and helpers ------------------------------------------------------------------
bool XKCanvas::s_useRenderQueueMode = true;

namespace {
// Child order inside the canvas: the picture lies lowest, the overlay with the stroke in progress
// covers it, and the pen node is on top. The second pen surface lies above the first, the same
// order in which endDraw merges them.
constexpr int kZCanvas = 0;
constexpr int kZTemp = 10;
constexpr int kZPen1 = 98;
constexpr int kZPen2 = 99;
constexpr int kZPen = 100;

} // namespace

// Runs the commands queued so far at once instead of at the end of the frame. The test keeps a
// call made during rendering from starting a second render inside the first.
void XKCanvas::flushRenderer() const {
    eng::Renderer& r = eng::Renderer::instance();
    if (!r.isRendering()) r.render();
}

// In immediate mode the clear takes effect at once, so older queued drawing is flushed first or it
// would land on the cleared texture later. In queue mode the clear is itself a command and is
// flushed afterwards. A null texture is skipped, so callers may pass a surface that could not be
// made.
void XKCanvas::clearRender(eng::RenderTexture* render, float r, float g, float b, float a) {
    if (!render) return;
    if (!s_useRenderQueueMode) flushRenderer();
    render->setQueueRenderMode(s_useRenderQueueMode);
    render->clear(r, g, b, a);
    render->setQueueRenderMode(true);
    if (s_useRenderQueueMode) flushRenderer();
}

void XKCanvas::renderNodes(eng::RenderTexture* render, bool clearFirst, eng::Node* a, eng::Node* b) {
    if (!render) return;
    render->setQueueRenderMode(s_useRenderQueueMode);
    if (clearFirst)
        render->beginWithClear(0, 0, 0, 0);
    else
        render->begin();
    render->visitNode(a);
    render->visitNode(b);
    // Visiting queues quads; in immediate mode they must reach GL while this texture is bound.
    if (!s_useRenderQueueMode) flushRenderer();
    render->end();
    // The texture is also a child drawn with the scene, so it goes back to queue mode after each
    // use.
    render->setQueueRenderMode(true);
    // The queued quads must be drawn before returning, because callers such as recreateRender and
    // cloneTo release their sprite right after this call.
    if (s_useRenderQueueMode) flushRenderer();
}

// Wraps a render texture's picture in a sprite centred on a surface of the given size. The halves
// are whole numbers, as in _createRender: a width of 101 puts the centre at 50 in both, so copies
// don't shift by half a pixel.
eng::Sprite* XKCanvas::makePictureSprite(eng::Texture2D* texture, int width, int height) const {
    eng::Sprite* s = texture ? eng::Sprite::createWithTexture(texture) : nullptr;
    if (!s) return nullptr;
    s->setScaleY(-1); // texture rows are bottom first
    s->setPosition(eng::Vec2(float(width / 2), float(height / 2)));
    return s;
}

// Both the brush kind and a running line are needed: outside a line a double pen gets the same
// drawing target as a single one.
bool XKCanvas::isDoublePenInLine() const { return m_pen && m_pen->isDoublePen() && m_pen->isDrawContinuousLine(); }

// The lists own their points through raw pointers, so emptying one without this call would leak
// them.
void XKCanvas::clearPoints(XKUtils::PointList& points) {
    for (eng::Vec2* p : points)
        delete p;
    points.clear();
}

// ---- 2. creation and size ---------------------------------------------------------------------------
XKCanvas* XKCanvas::create(float width, float height) {
    return eng::createAutoreleased<XKCanvas>([&](XKCanvas* canvas) {
        if (!canvas->init()) return false;
        // Fractions of the size are cut off: 100.9 becomes 100. Setting the size also makes the
        // picture and overlay textures, so it has to follow a successful init.
        canvas->setCanvasSize(static_cast<int>(width), static_cast<int>(height));
        return true;
    });
}

XKCanvas::XKCanvas() { setTouchSwallowsTouches(true); }

XKCanvas::~XKCanvas() {
    releaseUndoTextures();
    clearPoints(m_touchDrawPoints);
    clearPoints(m_touchDrawSmoothPoints);
}

bool XKCanvas::init() {
    if (!XKLayer::init()) return false;
    XKUtils::randomize();
    return true;
}

void XKCanvas::setCanvasSize(int width, int height) {
    // An unchanged size returns early, which saves copying the picture and leaves a custom touch
    // area alone. A real change resets that area to the full canvas.
    if (width == m_canvasWidth && height == m_canvasHeight) return;
    m_canvasWidth = width;
    m_canvasHeight = height;
    m_touchRect = eng::Rect(0, 0, float(width), float(height));
    setContentSize(eng::Size(float(width), float(height)));
    recreateRender(true);
}

eng::Size XKCanvas::getCanvasSize() const { return eng::Size(float(m_canvasWidth), float(m_canvasHeight)); }

// Makes a transparent surface of the canvas size and adds it as a child. The node tree keeps it
// alive, so the returned pointer is good only until removeRender. Null means the texture could not
// be made.
eng::RenderTexture* XKCanvas::_createRender(int z) {
    eng::RenderTexture* rt = eng::RenderTexture::create(m_canvasWidth, m_canvasHeight, eng::PixelFormat::RGBA8888, 0);
    if (!rt) {
        xkLog("XKCanvas", "cannot make a render texture of that size");
        return nullptr;
    }
    if (rt->getTexture()) rt->getTexture()->setAntiAliasTexParameters();
    // A new GL texture has undefined contents until something is drawn into it, so it is cleared
    // before it can be shown.
    clearRender(rt, 0, 0, 0, 0);
    rt->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    rt->setIgnoreAnchorPointForPosition(false);
    rt->setPosition(eng::Vec2(float(m_canvasWidth / 2), float(m_canvasHeight / 2)));
    addChild(rt, z);
    return rt;
}

// Takes the field by reference and sets it to null, since removal from the parent may destroy the
// texture the field points to.
void XKCanvas::removeRender(eng::RenderTexture*& render) {
    if (!render) return;
    render->removeFromParentAndCleanup(true);
    render = nullptr;
}

// Replaces all surfaces after a size change and carries the picture over. The old picture is
// centred, not stretched: going from 200 to 300 wide it covers 50 to 250, and going from 200 to
// 100 only its middle 100 remain.
void XKCanvas::recreateRender(bool flipY) {
    if (m_canvasRender) {
        // This reference keeps the old texture alive after removeRender has dropped the surface
        // that used it.
        eng::RefPtr<eng::Texture2D> old(m_canvasRender->getTexture());
        removeRender(m_canvasRender);
        m_canvasRender = _createRender(kZCanvas);
        if (m_canvasRender && old) {
            eng::RefPtr<eng::Sprite> s(makePictureSprite(old.get(), m_canvasWidth, m_canvasHeight));
            if (s && !flipY) s->setScaleY(1);
            renderNodes(m_canvasRender, false, s.get());
        }
    } else {
        m_canvasRender = _createRender(kZCanvas);
    }
    recreateTempRender();
    // Pen surfaces of the old size would lay double-pen strokes off centre.
    if (m_penRender1 || m_penRender2) recreatePenRender();
}

// Does nothing when the overlay exists, and does not clear it either; beginContinuousLine does
// that for each stroke. The sprite shares the overlay's texture, so it shows the current stroke
// whenever it is drawn onto the picture.
void XKCanvas::createTempRender() {
    if (m_tempRender) return;
    m_tempRender = _createRender(kZTemp);
    if (!m_tempRender) return;
    m_tempRender->setVisible(false);
    m_tempSprite = makePictureSprite(m_tempRender->getTexture(), m_canvasWidth, m_canvasHeight);
}

void XKCanvas::recreateTempRender() {
    removeRender(m_tempRender);
    // The sprite holds the old texture and would go on merging its contents if it outlived the
    // overlay.
    m_tempSprite.reset();
    createTempRender();
}

// The two surfaces are checked one by one, so if only one could be made, the next call tries just
// the other again.
void XKCanvas::createPenRender() {
    if (!m_penRender1) {
        m_penRender1 = _createRender(kZPen1);
        if (m_penRender1) {
            m_penRender1->setVisible(false);
            m_penSprite1 = makePictureSprite(m_penRender1->getTexture(), m_canvasWidth, m_canvasHeight);
        }
    }
    if (!m_penRender2) {
        m_penRender2 = _createRender(kZPen2);
        if (m_penRender2) {
            m_penRender2->setVisible(false);
            m_penSprite2 = makePictureSprite(m_penRender2->getTexture(), m_canvasWidth, m_canvasHeight);
        }
    }
}

void XKCanvas::recreatePenRender() {
    // The pen is told to forget its surfaces before they are removed, as it would otherwise draw
    // into destroyed nodes. The cast relies on isDoublePen being true only for XKPenDouble.
    if (m_pen && m_pen->isDoublePen()) static_cast<XKPenDouble*>(m_pen.get())->setPenRender(nullptr, nullptr);
    removeRender(m_penRender1);
    removeRender(m_penRender2);
    m_penSprite1.reset();
    m_penSprite2.reset();
    createPenRender();
}

eng::Sprite* XKCanvas::getCanvasSprite() const { return m_canvasRender ? m_canvasRender->getSprite() : nullptr; }

// ---- 3. pen and drawing steps -------------------------------------------------------------------------
void XKCanvas::setPen(XKPen* pen) {
    if (pen == m_pen.get()) return;
    if (m_pen) m_pen->removeFromParentAndCleanup(true);
    m_pen = pen;
    if (pen) addChild(pen, kZPen);
}

// Picks where the following pen calls land and records it for endDraw. A double pen within a line
// draws into its own surfaces, which are only made visible here. A single pen within a temporary
// or smooth line draws into the overlay, and everything else goes straight into the picture.
void XKCanvas::beginDraw() {
    Target target = Target::None;
    if (m_pen) {
        if (isDoublePenInLine()) {
            target = Target::PenRenders;
            if (m_penRender1) m_penRender1->setVisible(true);
            if (m_penRender2) m_penRender2->setVisible(true);
        } else if ((m_tempStroke || m_smoothDraw) && m_pen->isDrawContinuousLine() && m_tempRender) {
            target = Target::Temp;
            m_tempRender->setQueueRenderMode(s_useRenderQueueMode);
            m_tempRender->begin();
        } else if (m_canvasRender) {
            target = Target::Canvas;
            m_canvasRender->setQueueRenderMode(s_useRenderQueueMode);
            m_canvasRender->begin();
        }
    }
    // An entry is pushed even when there is no target, so nested and empty steps still pair up
    // with their endDraw. Storing the target matters because the pen's line state may change
    // between the two calls.
    m_drawTargets.push_back(target);
}

void XKCanvas::endDraw() {
    if (m_drawTargets.empty()) return;
    const Target target = m_drawTargets.back();
    m_drawTargets.pop_back();
    switch (target) {
    case Target::None:
        return;
    case Target::PenRenders:
        // The whole stroke of both brushes, the second over the first.
        renderNodes(m_tempRender, true, m_penSprite1.get(), m_penSprite2.get());
        if (m_penRender1) m_penRender1->setVisible(false);
        if (m_penRender2) m_penRender2->setVisible(false);
        break;
    case Target::Temp:
        m_tempRender->end();
        m_tempRender->setQueueRenderMode(true);
        break;
    case Target::Canvas:
        m_canvasRender->end();
        m_canvasRender->setQueueRenderMode(true);
        break;
    }
    if (s_useRenderQueueMode) {
        // The stamps must land before their pooled brush sprites are placed again.
        flushRenderer();
        if (m_pen) m_pen->resetBatchIndex();
    }
}

void XKCanvas::beginDrawWithClear(float r, float g, float b, float a) {
    // The clear binds and flushes the texture by itself, so it has to be complete before beginDraw
    // opens the target.
    clear(r, g, b, a);
    beginDraw();
}

void XKCanvas::drawLine(const eng::Vec2& from, const eng::Vec2& to) {
    if (m_pen) m_pen->drawLine(from, to);
}

void XKCanvas::drawPoint(const eng::Vec2& p) {
    if (m_pen) m_pen->drawLine(p, p);
}

void XKCanvas::drawBezier(const eng::Vec2& p0, const eng::Vec2& c1, const eng::Vec2& c2, const eng::Vec2& p3) {
    if (m_pen) m_pen->drawBezier(p0, c1, c2, p3);
}

void XKCanvas::drawSmoothLine(const XKUtils::PointList* points, float smoothness) {
    if (m_pen) m_pen->drawSmoothLine(points, smoothness);
}

// Stamps a sprite straight into the picture, bypassing pen and overlay. The flush at the end draws
// it at once, so the caller may move or reuse the sprite afterwards.
void XKCanvas::drawSprite(eng::Sprite* sprite, const eng::Vec2& position) {
    if (!sprite || !m_canvasRender) return;
    sprite->setPosition(position);
    m_canvasRender->begin();
    m_canvasRender->visitNode(sprite);
    m_canvasRender->end();
    flushRenderer();
}

// Opens the picture so that the caller can visit nodes into it. It must be paired with
// endRenderVisit, which closes the texture and flushes what was visited.
void XKCanvas::beginRenderVisit() {
    if (m_canvasRender) m_canvasRender->begin();
}

void XKCanvas::endRenderVisit(bool) {
    if (!m_canvasRender) return;
    m_canvasRender->end();
    flushRenderer();
}

// ---- 4. strokes ----------------------------------------------------------------------------------------------
void XKCanvas::beginContinuousLine(bool flag) {
    if (!m_pen) return;
    const bool isDouble = m_pen->isDoublePen();
    if (isDouble) {
        createPenRender();
        clearRender(m_penRender1, 0, 0, 0, 0);
        clearRender(m_penRender2, 0, 0, 0, 0);
        // The pen gets its surfaces only after they exist and are cleared, so no part of the
        // previous stroke shows up in the new one.
        static_cast<XKPenDouble*>(m_pen.get())->setPenRender(m_penRender1, m_penRender2);
    }
    // These strokes first go to the overlay, so they can be dropped, redrawn or merged as a whole.
    // Making the overlay visible also tells endContinuousLine that there is one to deal with.
    if (!flag || isDouble || m_tempStroke || m_smoothDraw) {
        createTempRender();
        clearRender(m_tempRender, 0, 0, 0, 0);
        if (m_tempRender) m_tempRender->setVisible(true);
    }
    m_pen->beginDrawContinuousLine();
}

// Finishes a stroke. The overlay is merged into the picture only when commit is set and the stroke
// isn't temporary; otherwise it is just hidden and the picture stays as it was.
void XKCanvas::endContinuousLine(bool commit) {
    if (!m_pen) return;
    const bool isDouble = m_pen->isDoublePen();
    if (m_tempRender && m_tempRender->isVisible()) {
        bool keep = commit && !m_tempStroke;
        if (commit && m_smoothDraw && !m_tempStroke) {
            // Redraw the stroke as curves through its key points, with the colours it started with.
            m_pen->restorePenColor();
            computeBezierCurveKeyPoint(&m_touchDrawPoints, &m_touchDrawSmoothPoints);
            // Ending and restarting the line gives the redraw a fresh stroke. The line has to be
            // running again before beginDraw, or the curves would go into the picture and not the
            // overlay.
            m_pen->endDrawContinuousLine();
            m_pen->beginDrawContinuousLine();
            if (isDouble) {
                clearRender(m_penRender1, 0, 0, 0, 0);
                clearRender(m_penRender2, 0, 0, 0, 0);
            }
            clearRender(m_tempRender, 0, 0, 0, 0);
            beginDraw();
            drawSmoothLine(&m_touchDrawSmoothPoints, 0);
            endDraw();
        }
        // The picture is not cleared here, so the stroke is laid over what is already drawn.
        // Hiding the overlay next keeps the stroke from showing twice.
        if (keep) renderNodes(m_canvasRender, false, m_tempSprite.get());
        m_tempRender->setVisible(false);
    }
    if (m_pen->isPenAutoRotate()) {
        // Ending the line may stamp once more.
        beginDraw();
        m_pen->endDrawContinuousLine();
        endDraw();
    } else {
        m_pen->endDrawContinuousLine();
    }
    // The surfaces are taken away only after the last draw, since the smooth redraw and the line's
    // end still need them.
    if (isDouble) static_cast<XKPenDouble*>(m_pen.get())->setPenRender(nullptr, nullptr);
}

// ---- 5. touches ---------------------------------------------------------------------------------------------------
void XKCanvas::setTouchDrawEnabled(bool enabled, bool tempStroke, bool smooth, bool noMoveDraw) {
    m_touchDrawEnabled = enabled;
    m_tempStroke = tempStroke;
    m_smoothDraw = smooth;
    m_noMoveDraw = noMoveDraw;
}

void XKCanvas::setTouchDrawOffset(const eng::Vec2& offset, bool inNodeSpace) {
    m_touchDrawOffset = offset;
    m_touchDrawOffsetInNodeSpace = inNodeSpace;
}

// An offset added before the conversion is measured on the screen, one added after it in canvas
// units. On a canvas scaled to 2, a screen offset of 40 moves the point by 20 units, a node offset
// by 40. Flipping turns y = 100 on a canvas 600 high into 500.
eng::Vec2 XKCanvas::touchToCanvas(eng::Touch* touch) const {
    eng::Vec2 p;
    if (m_touchDrawOffsetInNodeSpace)
        p = convertToNodeSpace(touch->getLocation()) + m_touchDrawOffset;
    else
        p = convertToNodeSpace(touch->getLocation() + m_touchDrawOffset);
    if (m_touchDrawFlipY) p.y = float(m_canvasHeight) - p.y;
    return p;
}

bool XKCanvas::touchBegan(eng::Touch* touch, eng::Event* event) {
    // A second finger is refused while a stroke is running, because m_lastPoint and the key point
    // list belong to one stroke.
    if (!touch || !m_touchDrawEnabled || !isEnabled() || m_touchDrawing) return false;
    const eng::Vec2 p = touchToCanvas(touch);
    // The point tested already includes the offset, so the place where the pen would draw decides,
    // not the place of the finger.
    if (!m_touchDrawOutside && !m_touchRect.containsPoint(p)) return false;
    XKBase::touchBegan(touch, event);
    doTouchBegan(touch);
    return true;
}

void XKCanvas::touchMoved(eng::Touch* touch, eng::Event* event) {
    if (!touch || !m_touchDrawEnabled) return;
    XKBase::touchMoved(touch, event);
    doTouchMoved(touch);
}

// A stroke in progress is finished even when touch drawing was switched off during it; otherwise
// the canvas would refuse every later touch.
void XKCanvas::touchEnded(eng::Touch* touch, eng::Event* event) {
    if (!m_touchDrawEnabled && !m_touchDrawing) return;
    XKBase::touchEnded(touch, event);
    doTouchEnded(touch);
}

void XKCanvas::doTouchBegan(eng::Touch* touch) {
    if (!m_pen) return;
    m_touchDrawing = true;
    const eng::Vec2 p = touchToCanvas(touch);
    // This callback runs before the snapshot, so anything it draws into the picture belongs to the
    // state that undo brings back. The second callback runs after the first stamp.
    if (m_onTouchDrawBegan) m_onTouchDrawBegan(this, touch);
    if (isEnableUndo()) pushUndo(); // the picture before the stroke
    m_lastPoint = p;
    if (m_smoothDraw) {
        clearPoints(m_touchDrawPoints);
        clearPoints(m_touchDrawSmoothPoints);
        m_touchDrawPoints.push_back(new eng::Vec2(p));
        // The pen's colour may change along the stroke, so it is saved here and restored before
        // the smooth redraw.
        m_pen->backupPenColor();
    }
    // The line must be started before beginDraw, which looks at the line state to choose the
    // target.
    beginContinuousLine(true);
    beginDraw();
    drawPoint(m_lastPoint);
    endDraw();
    if (m_onTouchDrawBeganAfter) m_onTouchDrawBeganAfter(this, touch);
}

void XKCanvas::doTouchMoved(eng::Touch* touch) {
    if (!m_pen || m_noMoveDraw) return;
    const eng::Vec2 p = touchToCanvas(touch);
    if (m_smoothDraw) {
        // A short move is skipped without updating m_lastPoint, so slow movement adds up: 3 units
        // are ignored, 3 more in the same direction make 6 and are drawn.
        if (m_lastPoint.distance(p) < 5.0f) return;
        m_touchDrawPoints.push_back(new eng::Vec2(p));
    }
    beginDraw();
    drawLine(m_lastPoint, p);
    endDraw();
    m_lastPoint = p;
    if (m_onTouchDrawing) m_onTouchDrawing(this, touch);
}

void XKCanvas::doTouchEnded(eng::Touch* touch) {
    if (m_pen) {
        endContinuousLine(true);
        if (m_onTouchDrawEnd) m_onTouchDrawEnd(this, touch);
    }
    // Reset even without a pen, so that taking the pen away during a stroke doesn't block later
    // touches.
    m_touchDrawing = false;
}

// Touches are received only between onEnter and onExit. The listener is removed before the base
// class leaves the scene, in the reverse order of setup.
void XKCanvas::onEnter() {
    XKLayer::onEnter();
    addTouchEventListener(true, false);
}

void XKCanvas::onExit() {
    removeTouchEventListener();
    XKLayer::onExit();
}

// ---- 6. clearing ----------------------------------------------------------------------------------------------------
void XKCanvas::clear(float r, float g, float b, float a) { clearRender(m_canvasRender, r, g, b, a); }

void XKCanvas::setRandomCanvasColorArray(const std::vector<eng::Rgb8>& colors) { m_randomCanvasColors = colors; }

void XKCanvas::clearWithRandomColor() {
    if (!m_randomCanvasColors.empty()) {
        const eng::Rgb8& c = m_randomCanvasColors[size_t(XKUtils::randomInt(int(m_randomCanvasColors.size())))];
        clear(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1);
        return;
    }
    // The factor is 1 / 2^31, which fits Android's RAND_MAX of 2^31 - 1 and maps the result to 0
    // to 1: 1073741824 becomes 0.5.
    constexpr float kScale = 1.0f / 2147483648.0f;
    const float r = float(std::rand()) * kScale;
    const float g = float(std::rand()) * kScale;
    const float b = float(std::rand()) * kScale;
    clear(r, g, b, 1);
}

// ---- 7. undo
// ------------------------------------------------------------------------------------------------------------
void XKCanvas::setEnableUndo(bool enable, long limit, std::unique_ptr<UndoImageList> images) {
    if (!enable) {
        releaseUndoTextures();
        return;
    }
    if (images) {
        releaseUndoTextures();
        m_undoImages = std::move(images);
    } else if (m_undoImages) {
        clearUndo(false);
    } else {
        m_undoImages.reset(new UndoImageList());
    }
    // A limit below 1 would try to drop a snapshot from an empty stack.
    m_undoLimit = limit < 1 ? 1 : limit;
}

void XKCanvas::pushUndo() {
    if (!m_undoImages || !m_canvasRender) return;
    bool dropped = false;
    // Room is made before the new snapshot is taken, so the list never exceeds the limit. With a
    // limit of 3 and three stored, the oldest goes and the new one makes three again. The loop
    // also trims a supplied list that came in longer than the limit.
    while (m_undoImages->size() >= static_cast<size_t>(m_undoLimit) && !m_undoImages->empty()) {
        m_undoImages->erase(0);
        xkLog("pushUndo", std::string("pop first: ") + std::to_string(static_cast<int>(m_undoImages->size())));
        dropped = true;
    }
    eng::Image* image = m_canvasRender->newImage(false);
    if (!image) {
        xkLog("pushUndo", "get render image failed.");
        return;
    }
    m_undoImages->pushBack(image);
    doEventUndoChanged(dropped ? CanvasUndoPushPopFirst : CanvasUndoPush);
    xkLog("pushUndo", std::string("push undo: ") + std::to_string(static_cast<int>(m_undoImages->size())));
}

bool XKCanvas::undo() {
    if (!isUndoAble() || !m_canvasRender) return false;
    xkLog("undo", std::string("undo: ") + std::to_string(static_cast<int>(m_undoImages->size())));
    eng::Image* image = m_undoImages->back();
    eng::Texture2D* texture = m_canvasRender->getTexture();
    // The pixels go into the existing texture, so the surface stays the same node. The snapshot is
    // popped only afterwards, because the list may be what keeps the image alive.
    if (!texture || !texture->xk_replaceTextureFromImage(image)) {
        // A snapshot of another size (the canvas was resized since) can never be put back.
        xkLog("undo", "snapshot does not fit the picture; dropped.");
        m_undoImages->popBack();
        return false;
    }
    // OpenGL ES 2.0 samples textures whose sides aren't powers of two only with edge clamping and
    // filters without mipmaps. A canvas can have any size, so these settings are applied again
    // after the replacement.
    texture->setTexParameters({GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});
    m_canvasRender->xk_renderTextureChanged();
    m_undoImages->popBack();
    // The callback comes after the pop, so it sees the stack as it is after the undo.
    doEventUndoChanged(CanvasUndoUndo);
    return true;
}

// Empties the stack but leaves undo switched on; releaseUndoTextures also drops the list, after
// which pushUndo does nothing.
void XKCanvas::clearUndo(bool notify) {
    if (!m_undoImages) return;
    m_undoImages->clear();
    if (notify) doEventUndoChanged(CanvasUndoClear);
}

void XKCanvas::releaseUndoTextures() {
    if (!m_undoImages) return;
    clearUndo(false);
    m_undoImages.reset();
}

void XKCanvas::doEventUndoChanged(CanvasUndoType type) {
    if (m_onUndoChanged) m_onUndoChanged(this, type);
}

// ---- 8. export and cloning
// --------------------------------------------------------------------------------------------
eng::Image* XKCanvas::getCanvasImageNew() {
    eng::Image* image = m_canvasRender ? m_canvasRender->newImage(true) : nullptr;
    // The extra reference belongs to the caller, who has to release the image.
    if (image) image->retain();
    return image;
}

void XKCanvas::readCanvasImage(eng::Image* image) {
    if (m_canvasRender) m_canvasRender->readImage(image);
}

// Copies the picture and pen into another canvas, whose old picture is cleared first. With
// different sizes the picture is centred and cropped, as on a resize.
void XKCanvas::cloneTo(XKCanvas* target) {
    if (!target || target == this) return;
    if (m_canvasRender && target->m_canvasRender) {
        eng::RefPtr<eng::Sprite> s(
            makePictureSprite(m_canvasRender->getTexture(), target->m_canvasWidth, target->m_canvasHeight));
        target->renderNodes(target->m_canvasRender, true, s.get());
    }
    // The target gets its own copy because a node can have only one parent. Without a pen here,
    // the target's pen is removed.
    target->setPen(m_pen ? m_pen->clone() : nullptr);
}

XKBase* XKCanvas::clone(bool withTouch, bool withPlainChildren) {
    XKCanvas* copy = XKCanvas::create(float(m_canvasWidth), float(m_canvasHeight));
    if (!copy) return nullptr;
    copy->setIgnoreAnchorPointForPosition(isIgnoreAnchorPointForPosition());
    XKBase::copyProperties(this, copy, withTouch);
    cloneTo(copy);
    copy->setTouchDrawEnabled(m_touchDrawEnabled, m_tempStroke, m_smoothDraw, m_noMoveDraw);
    copy->setTouchDrawOffset(m_touchDrawOffset, true);
    copy->setTouchDrawFlipY(m_touchDrawFlipY);
    copy->setTouchDrawOutside(m_touchDrawOutside);
    // The copy starts with an empty undo stack of the same limit; the snapshots themselves are not
    // shared.
    copy->setEnableUndo(isEnableUndo(), long(m_undoLimit), nullptr);
    // Creating the copy set its touch area to the full canvas, so a custom area has to be copied
    // after that.
    copy->setCustomizeTouchRect(m_touchRect);
    if (withTouch) {
        copy->m_onTouchDrawBegan = m_onTouchDrawBegan;
        copy->m_onTouchDrawBeganAfter = m_onTouchDrawBeganAfter;
        copy->m_onTouchDrawEnd = m_onTouchDrawEnd;
        copy->m_onTouchDrawing = m_onTouchDrawing;
        copy->m_onUndoChanged = m_onUndoChanged;
    }
    XKBase::cloneSubNodes(this, copy, withTouch, withPlainChildren);
    return copy;
}

// ---- 9. key points
// -------------------------------------------------------------------------------------------------------
namespace {
// Results are only compared with each other, so it doesn't matter which direction counts as zero.
float directionDegrees(const eng::Vec2& from, const eng::Vec2& to) {
    return XKUtils::radianToDegree(XKUtils::twoPointRadianNormal(to, from));
}
} // namespace

// Reduces a touched path to its ends and its turning points. It walks the path in segments and
// closes one when the direction from its start has turned enough. For (0,0), (10,0), (20,0),
// (20,10), (20,20) the turn is noticed at the fourth point, the corner (20,0) is kept, and the
// result is (0,0), (20,0), (20,20). The two lists must be different, as the output is emptied
// before the input is read.
void XKCanvas::computeBezierCurveKeyPoint(const XKUtils::PointList* points, XKUtils::PointList* keyPoints) {
    if (!keyPoints) return;
    clearPoints(*keyPoints);
    if (!points) return;
    std::vector<eng::Vec2> p;
    p.reserve(points->size());
    for (const eng::Vec2* q : *points)
        if (q) p.push_back(*q);
    const size_t n = p.size();
    // Two points or fewer have no inner point to judge, so they are copied as they are.
    if (n < 3) {
        for (const eng::Vec2& q : p)
            keyPoints->push_back(new eng::Vec2(q));
        return;
    }
    keyPoints->push_back(new eng::Vec2(p[0]));
    eng::Vec2 s = p[0];
    float pathLength = 0;
    bool haveDirection = false;
    float startDirection = 0;
    size_t f = 0;
    // The last point is left out because a corner needs a neighbour on both sides; it is added
    // after the loop.
    for (size_t i = 1; i + 1 < n; ++i) {
        pathLength += p[i].distance(p[i - 1]);
        const float d = directionDegrees(s, p[i]);
        if (!haveDirection) {
            startDirection = d;
            haveDirection = true;
            f = i;
            continue;
        }
        // Both limits must be passed: a turn of more than 5 degrees and more than 10 units of
        // path. The length keeps the jitter of very short moves from producing key points.
        if (XKUtils::subDegree(d, startDirection) <= 5 || pathLength <= 10) continue;
        size_t key = i;
        // With i = f + 1 no point lies between them, and the current point itself becomes the key
        // point.
        if (i >= f + 2) {
            // The sharpest corner since the segment's first point; the first one on ties.
            float best = 999;
            for (size_t m = f + 1; m < i; ++m) {
                // The angle between the arms to both neighbours is near 180 degrees on a straight
                // run and gets smaller as the corner gets sharper, so the minimum is wanted.
                const float angle =
                    XKUtils::subDegree(directionDegrees(p[m], p[m - 1]), directionDegrees(p[m], p[m + 1]));
                if (angle < best) {
                    best = angle;
                    key = m;
                }
            }
        }
        keyPoints->push_back(new eng::Vec2(p[key]));
        // The next segment starts where the turn was noticed, not at the key point, so the points
        // in between are not searched again.
        s = p[i];
        pathLength = 0;
        haveDirection = false;
    }
    keyPoints->push_back(new eng::Vec2(p[n - 1]));
}
