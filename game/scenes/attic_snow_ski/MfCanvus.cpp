// MfCanvus: set-up, strokes and stamping, the life timer, the round paint.
#include "game/scenes/attic_snow_ski/MfCanvus.h"

#include "game/scenes/attic_snow_ski/MfPaint.h"

#include "framework/services/XKUtils.h"
#include "game/shell/Common.h"
#include "game/shell/ShellLog.h"
#include "game/shell/tables/SoundTemplate.h"

#include "engine/actions/ColorActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/TargetedAction.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Sprite.h"

#include <cmath>

// ---- set-up -------------------------------------------------------------------------------------------

MfCanvus* MfCanvus::create(XKLayerJson* container, eng::Sprite* background, eng::Sprite* brush) {
    if (!background || !brush) {
        shellLog("MfCanvus::create", background ? "no brush" : "no picture");
        return nullptr;
    }
    return eng::createAutoreleased<MfCanvus>([&](MfCanvus* canvas) {
        // The sprites must be set before initCanvas, which reads the picture's size and makes the
        // brush the first stamp.
        canvas->setVisitSprite(brush);
        canvas->setBgSprite(background);
        canvas->setContainer(container);
        return canvas->initCanvas();
    });
}

MfCanvus::~MfCanvus() = default;

// The texture is painted from this sprite once, in initCanvas; a sprite set afterwards does not
// change the picture being rubbed.
void MfCanvus::setBgSprite(eng::Sprite* sprite) { m_background = sprite; }

// A brush set after initCanvas shapes the stamps made from then on; those already in m_stamps, the
// first brush among them, stay as they are.
void MfCanvus::setVisitSprite(eng::Sprite* sprite) { m_brush = sprite; }

bool MfCanvus::initCanvas() {
    if (!Layer::init()) return false;
    m_pictureSize = m_background->getContentSize();
    // Fractions are cut off, so a picture 100.5 wide gets a texture and a touch area 100 wide.
    const int width = static_cast<int>(m_pictureSize.width);
    const int height = static_cast<int>(m_pictureSize.height);
    eng::RenderTexture* rt = eng::RenderTexture::create(width, height);
    if (!rt) {
        shellLog("MfCanvus::create", "no render texture for the picture");
        return false;
    }
    m_renderTexture = rt;
    m_background->setPosition(eng::Vec2(width / 2.0f, height / 2.0f));
    rt->clear(0, 0, 0, 0);
    m_area = eng::Rect(0, 0, static_cast<float>(width), static_cast<float>(height));
    if (rt->getSprite() && rt->getSprite()->getTexture()) rt->getSprite()->getTexture()->setAntiAliasTexParameters();

    // The picture is drawn once; it is not a child of the canvas.
    rt->begin();
    m_background->visit(&eng::Renderer::instance(), eng::Mat4::IDENTITY, eng::FLAGS_TRANSFORM_DIRTY);
    rt->end();
    // Runs the queued drawing now, so that the picture is in the texture before a stroke can rub
    // at it.
    eng::Renderer::instance().render();

    // Stamp 0 is the caller's brush sprite itself, so strokes move that sprite about.
    m_stamps.pushBack(m_brush.get());
    addChild(rt, kRenderTextureZ);
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    return true;
}

// Goes first into the render texture's node space, then back through the transform of its sprite,
// which moves the origin from the centre to the picture's corner. On a 200 x 100 picture the
// canvas's own position becomes (100, 50).
eng::Vec2 MfCanvus::toTextureSpace(const eng::Vec2& worldPoint) const {
    const eng::Vec2 local = m_renderTexture->convertToNodeSpace(worldPoint);
    const eng::Sprite* picture = m_renderTexture->getSprite();
    if (!picture) return local;
    return picture->getNodeToParentAffineTransform().invert().apply(local);
}

// ---- strokes ------------------------------------------------------------------------------------------

bool MfCanvus::setTouchBeginPos(const eng::Vec2& worldPoint) {
    if (!m_renderTexture) return false;
    const eng::Vec2 p = toTextureSpace(worldPoint);
    if (!m_area.containsPoint(p)) return false;
    m_lastPoint = p;
    // The line has no length, so a touch without a move leaves no mark; the stroke's first stamps
    // come from touchMovePos.
    drawLine(p, p);
    return true;
}

void MfCanvus::touchMovePos(const eng::Vec2& worldPoint, const eng::Vec2&) {
    if (m_paused || !m_renderTexture) return;
    const eng::Vec2 p = toTextureSpace(worldPoint);
    if (!m_timer.running) return;
    // m_lastPoint stays put on a short move, so slow steps add up: after two moves of 3 points in
    // one direction the distance is 6 and the line is drawn.
    if (p.distance(m_lastPoint) < kMinStrokeStep) return;
    drawLine(m_lastPoint, p);
    // Must follow drawLine, which starts its line at m_lastPoint; set earlier, the line would have
    // no length.
    m_lastPoint = p;
    if (ConfigDataTemplate<SoundTemplate>::hasKey(kRubSound)) Common::sound.play(kRubSound);
}

// Gives a sprite for the index, adding a copy of the brush when the index is past the end. After
// skipped points the copy may land at a lower place than the index, but indexes rise within a
// pass, so no sprite is handed out twice in it. A copy takes the brush's look at the time it is
// made.
eng::Sprite* MfCanvus::stampAt(size_t index) {
    if (index < m_stamps.size()) return m_stamps.at(index);
    if (!m_brush || !m_brush->getTexture()) return nullptr;
    eng::Sprite* stamp = eng::Sprite::createWithTexture(m_brush->getTexture());
    if (!stamp) return nullptr;
    stamp->setColor(m_brush->getColor());
    stamp->setRotation(m_brush->getRotation());
    stamp->setBlendFunc(m_brush->getBlendFunc());
    stamp->setScaleX(m_brush->getScaleX());
    stamp->setScaleY(m_brush->getScaleY());
    stamp->setOpacity(m_brush->getOpacity());
    m_stamps.pushBack(stamp);
    return stamp;
}

void MfCanvus::drawLine(const eng::Vec2&, const eng::Vec2& to) {
    if (!m_renderTexture) return;
    const eng::Vec2 from = m_lastPoint;
    // The distance is rounded down to the number of stamps: from (0, 0) to (10, 0) they fall at x
    // = 0 to 9, and a distance of 5.7 gives five stamps 1.14 apart.
    const int n = static_cast<int>(from.distance(to));
    if (n <= 0) return; // a zero-length line stamps nothing
    eng::Renderer& renderer = eng::Renderer::instance();
    m_renderTexture->begin();
    // Each stamp draws at one place per pass: a quad is queued with its sprite's last position.
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const eng::Vec2 p = from + (to - from) * t;
        if (!m_area.containsPoint(p)) continue;
        eng::Sprite* stamp = stampAt(static_cast<size_t>(i));
        // Leaves just the loop, so that the begin above still gets its end.
        if (!stamp) break;
        stamp->setPosition(p);
        stamp->visit(&renderer, eng::Mat4::IDENTITY, eng::FLAGS_TRANSFORM_DIRTY);
    }
    m_renderTexture->end();
    // Draws the stamps before the next pass moves the same sprites to new places.
    renderer.render();
}

// ---- timer --------------------------------------------------------------------------------------------

void MfCanvus::updateTime() {
    // Once the life time is over this keeps later frames from starting the exit again.
    if (!m_timer.running) return;
    // Whole seconds: 1999 ms count as 1, so a life time of 1.5 ends at 2000 ms.
    const auto t = static_cast<float>((XKUtils::millisecond() - m_timer.start) / 1000);
    if (t >= m_timer.rubDelay) m_timer.rubAllowed = true;
    if (t < m_timer.lifeTime) return;
    // Also ends the rubbing, as touchMovePos refuses moves while the timer is stopped, the fade
    // included.
    m_timer.running = false;
    eng::Sprite* picture = m_renderTexture ? m_renderTexture->getSprite() : nullptr;
    eng::FiniteTimeAction* fade = nullptr;
    if (picture) {
        picture->setOpacityModifyRGB(true);
        // The canvas runs the action but the texture's sprite does the fading, which lets fade and
        // removal share one sequence.
        fade = eng::TargetedAction::create(picture, eng::FadeOut::create(kFadeOutTime));
    }
    auto* leave = eng::CallFunction::create([this] {
        // Set before the removal, after which the members may no longer exist.
        m_timer.gone = true;
        removeFromParentAndCleanup(true); // may delete this: nothing follows
    });
    if (fade)
        runAction(eng::Sequence::create(fade, leave));
    else
        runAction(leave);
}

// ---- round paint --------------------------------------------------------------------------------------

void MfCanvus::setPaint(MfPaint* paint) { m_paint = paint; }

// This and the next two setters do nothing without a paint and remember nothing, so setPaint has
// to come first.
void MfCanvus::setPaintColor(const eng::RgbaF& color) {
    if (m_paint) m_paint->setColor(color);
}

void MfCanvus::setPaintRadius(float radius) {
    if (m_paint) m_paint->setRadius(radius);
}

void MfCanvus::setPaintBlendFunc(const eng::BlendFunc& blend) {
    if (m_paint) m_paint->setBlendFunc(blend);
}

// Independent of the strokes: it neither reads nor moves m_lastPoint, and a pause or a stopped
// timer does not hold it back.
void MfCanvus::drawSegment(const eng::Vec2& from, const eng::Vec2& to) {
    if (!m_paint || !m_paint->getDrawNode() || !m_renderTexture) return;
    eng::DrawNode* node = m_paint->getDrawNode();
    // Shapes pile up in a draw node, so without this the earlier segments would be drawn again
    // with each new one.
    node->clear();
    node->drawSegment(from, to, m_paint->getRadius(), m_paint->getColor());
    eng::Renderer& renderer = eng::Renderer::instance();
    m_renderTexture->begin();
    node->visit(&renderer, eng::Mat4::IDENTITY, eng::FLAGS_TRANSFORM_DIRTY);
    m_renderTexture->end();
    // Has to run before the next call clears the node that the queued drawing uses.
    renderer.render();
}
