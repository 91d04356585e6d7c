// Contents: 1. random sources  2. creation and cloning  3. appearance  4. colours
//           5. drawing steps  6. stamps, lines and curves  7. smooth lines
#include "framework/widgets/XKPen.h"
#include "framework/core/XKLog.h"

#include "framework/widgets/XKCanvas.h"
#include "framework/widgets/XKPenSprite.h"

#include "android/AndroidLog.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <random>

// ---- 1. random sources ---------------------------------------------------------------------------
namespace {

// The engine has no shared Mersenne-Twister engine, so the pens keep one for the process
// (default-seeded: stamp sizes repeat from run to run, which tests rely on).
std::mt19937& sharedRandomEngine() {
    static std::mt19937 engine;
    return engine;
}

// The engine gives 0 to 4294967295, and the largest values round up to 4294967296 as a float, so
// the result runs from 0 to 1 with 1 itself possible.
float randomUnit() { return static_cast<float>(sharedRandomEngine()()) * (1.0f / 4294967296.0f); }

double length(const eng::Vec2& a, const eng::Vec2& b) {
    const double dx = double(a.x) - double(b.x), dy = double(a.y) - double(b.y);
    return std::sqrt(dx * dx + dy * dy);
}

// Direction of `to` seen from `from`, degrees counter-clockwise from +x, in [0, 360).
float directionDegrees(const eng::Vec2& from, const eng::Vec2& to) {
    return XKUtils::radianToDegree(XKUtils::twoPointRadianNormal(to, from));
}

} // namespace

// ---- 2. creation and cloning ------------------------------------------------------------------------
XKPen* XKPen::create(const char* file) {
    return eng::createAutoreleased<XKPen>([&](XKPen* pen) { return pen->initWithFile(file); });
}

XKPen::XKPen() = default;

XKPen::~XKPen() = default; // the pool holds the brushes' references

bool XKPen::initWithFile(const char* file) {
    if (!eng::Node::init()) return false;
    if (!file || !*file) {
        xkLog("XKPen::create", "no brush image");
        return false;
    }
    XKPenSprite* brush = XKPenSprite::create(file);
    if (!brush) {
        xkLogf("%s: %s %s", "XKPen::create", "cannot load brush", file);
        return false;
    }
    // The first brush is also entry 0 of the pool: the getters read it, takeBrush copies it, and
    // the pool's reference keeps it alive.
    m_brushSprite = brush;
    m_brushSprites.pushBack(brush);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    m_fileName = file;
    return true;
}

XKPen* XKPen::clone() {
    XKPen* copy = XKPen::create(m_fileName.c_str());
    if (!copy) return nullptr;
    copy->setPenSize(getPenSize());
    // The range must be copied after setPenSize, which sets both ends to one size. The colour list
    // and the random, smooth and auto-rotate settings are not carried over.
    copy->m_randomSizeMin = m_randomSizeMin;
    copy->m_randomSizeMax = m_randomSizeMax;
    copy->setPenColor(getPenColor());
    copy->setPenOpacity(getPenOpacity());
    copy->setPenRotate(getPenRotation());
    copy->setPenBlendMode(getPenBlendMode());
    copy->setDrawStep(getDrawStep());
    return copy;
}

// ---- 3. appearance ------------------------------------------------------------------------------------
void XKPen::setPenColor(const eng::Rgb8& color) {
    // The whole pool is changed, because in queued mode successive stamps use different brushes.
    for (XKPenSprite* s : m_brushSprites)
        s->setColor(color);
}

eng::Rgb8 XKPen::getPenColor() const { return m_brushSprite ? m_brushSprite->getColor() : eng::Rgb8::WHITE; }

void XKPen::setPenOpacity(unsigned char opacity) {
    for (XKPenSprite* s : m_brushSprites)
        s->setOpacity(opacity);
}

unsigned char XKPen::getPenOpacity() const { return m_brushSprite ? m_brushSprite->getOpacity() : 255; }

void XKPen::setPenRotate(float degrees) {
    for (XKPenSprite* s : m_brushSprites)
        s->setRotation(degrees);
}

float XKPen::getPenRotation() const { return m_brushSprite ? m_brushSprite->getRotation() : 0.0f; }

void XKPen::setPenSize(float scale) {
    m_randomSizeMin = m_randomSizeMax = scale;
    for (XKPenSprite* s : m_brushSprites)
        s->setScale(scale);
}

float XKPen::getPenSize() const { return m_brushSprite ? m_brushSprite->getScale() : 1.0f; }

void XKPen::setRandomPenSize(float min, float max) {
    m_randomSizeMin = min;
    m_randomSizeMax = max;
    // With equal ends _visitSprite leaves the scale alone, so the brushes must get the size here.
    if (min == max) setPenSize(min);
}

int XKPen::getPenTextureSize() const {
    if (!m_brushSprite) return 0;
    const eng::Size& size = m_brushSprite->getContentSize();
    const float w = size.width * m_brushSprite->getScaleX();
    const float h = size.height * m_brushSprite->getScaleY();
    return static_cast<int>(std::max(w, h));
}

void XKPen::setPenBlendMode(const eng::BlendFunc& blend) {
    for (XKPenSprite* s : m_brushSprites)
        s->setBlendFunc(blend);
}

eng::BlendFunc XKPen::getPenBlendMode() const {
    return m_brushSprite ? m_brushSprite->getBlendFunc() : eng::BlendFunc::ALPHA_PREMULTIPLIED;
}

void XKPen::setPenEraserMode(bool eraser) {
    eng::BlendFunc blend;
    // With a zero source factor a stamp adds nothing and only scales what is there by 1 minus its
    // alpha: a picture channel of 200 under alpha 0.25 becomes 150. Turning the eraser off sets
    // premultiplied blending, not a blend function chosen earlier.
    blend.src = eraser ? GL_ZERO : GL_ONE;
    blend.dst = GL_ONE_MINUS_SRC_ALPHA;
    setPenBlendMode(blend);
}

void XKPen::setAntiAliasTexParameters() {
    if (m_brushSprite && m_brushSprite->getTexture()) m_brushSprite->getTexture()->setAntiAliasTexParameters();
}

void XKPen::setDrawStep(int step) {
    // A step of 0 would keep lineWalk's loop from ever advancing, so values below 1 are ignored.
    if (step > 0) m_drawStep = step;
}

void XKPen::setRandomPenRotate(bool on, int range) {
    m_randomRotate = on;
    m_randomRotateRange = range;
}

// ---- 4. colours -----------------------------------------------------------------------------------------
void XKPen::setPenColorArray(const std::vector<eng::Rgb8>& colors) { m_penColors = colors; }

void XKPen::setSmoothPenColorEveryPoint(bool on, int steps) {
    m_smoothColorSteps = steps;
    m_smoothColorEveryPoint = on;
    if (on) randomSmoothPenColor();
}

eng::Rgb8 XKPen::getPenRandomColor() const {
    if (!m_penColors.empty()) return m_penColors[XKUtils::randomInt(static_cast<int>(m_penColors.size()))];
    const int r = XKUtils::randomInt(256);
    const int g = XKUtils::randomInt(256);
    const int b = XKUtils::randomInt(256);
    return eng::Rgb8(uint8_t(r), uint8_t(g), uint8_t(b));
}

void XKPen::randomPenColor() {
    if (m_smoothColorEveryPoint)
        randomSmoothPenColor();
    else
        setPenColor(getPenRandomColor());
}

void XKPen::randomSmoothPenColor() {
    m_smoothColorIndex = XKUtils::randomInt(static_cast<int>(m_penColors.size()));
    m_smoothColorStep = XKUtils::randomInt(m_smoothColorSteps);
    if (m_smoothColorStep < 0) m_smoothColorStep = 0;
}

// current + (next - current) * step / steps per channel, truncated toward zero.
eng::Rgb8 XKPen::smoothColorAt(int index, int step) const {
    const int count = static_cast<int>(m_penColors.size());
    if (count == 0) return eng::Rgb8::WHITE;
    // Brings a negative index into the list as well: -1 with 5 colours gives 4. The colour after
    // the last is the first, so the walk is a cycle.
    index = ((index % count) + count) % count;
    const eng::Rgb8& a = m_penColors[size_t(index)];
    const eng::Rgb8& b = m_penColors[size_t((index + 1) % count)];
    const int steps = smoothSteps();
    // Multiplying comes before dividing: from 10 to 15 at step 3 of 10 gives 10 + 15 / 10 = 11,
    // while 5 / 10 first would give no change. The clamp covers a step outside 0 to steps.
    auto mix = [&](int x, int y) { return uint8_t(std::clamp(x + (y - x) * step / steps, 0, 255)); };
    return eng::Rgb8(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
}

eng::Rgb8 XKPen::getNextSmoothPenColor() {
    const int count = static_cast<int>(m_penColors.size());
    if (count == 0) return eng::Rgb8::WHITE;
    if (++m_smoothColorStep > smoothSteps()) {
        m_smoothColorStep = 0;
        m_smoothColorIndex = (m_smoothColorIndex + 1) % count;
    }
    // setPenColorArray does not touch the index, so a shorter list may have left it out of range.
    if (m_smoothColorIndex < 0 || m_smoothColorIndex >= count) m_smoothColorIndex = 0;
    return smoothColorAt(m_smoothColorIndex, m_smoothColorStep);
}

void XKPen::setSmoothPenColor(long long index, long long step) {
    const long long count = static_cast<long long>(m_penColors.size());
    if (count == 0) return; // nothing to walk through
    const long long steps = smoothSteps();
    if (std::llabs(step) > steps) {
        index += step / steps;
        step %= steps;
        if (step <= 0) step += steps;
    }
    index %= count;
    if (index < 0) index += count;
    // Storing the position with the colour lets getNextSmoothPenColor go on from here at the next
    // stamp.
    m_smoothColorIndex = static_cast<int>(index);
    m_smoothColorStep = static_cast<int>(step);
    setPenColor(smoothColorAt(m_smoothColorIndex, m_smoothColorStep));
}

void XKPen::backupPenColor() {
    // There is one slot: a second backup replaces the first. With the walk position saved too, a
    // stroke drawn again after restorePenColor gets the same sequence of smooth colours.
    m_backupColor = getPenColor();
    m_backupSmoothColorIndex = m_smoothColorIndex;
    m_backupSmoothColorStep = m_smoothColorStep;
}

void XKPen::restorePenColor() {
    setPenColor(m_backupColor);
    m_smoothColorIndex = m_backupSmoothColorIndex;
    m_smoothColorStep = m_backupSmoothColorStep;
}

// ---- 5. drawing steps -------------------------------------------------------------------------------------
void XKPen::beginDraw() {
    if (m_lineRender && m_drawingContinuousLine) {
        // During a continuous line the pen draws into m_lineRender. The mode must hold from before
        // begin until after end, and m_drawingContinuousLine must not change between beginDraw and
        // endDraw, or begin and end would not pair.
        m_lineRender->setQueueRenderMode(XKCanvas::isUseRenderQueueMode());
        m_lineRender->begin();
    }
    beginDrawStep();
}

void XKPen::endDraw() {
    if (m_lineRender && m_drawingContinuousLine) {
        m_lineRender->end();
        m_lineRender->setQueueRenderMode(true);
    }
    endDrawStep();
}

void XKPen::beginDrawStep() {
    // Only the outermost step starts new stamp spacing. A continuous line holds the depth at 1, so
    // drawLine calls inside it go to 2 and back, and the distance since the last stamp carries
    // over between them.
    if (m_stepDepth++ == 0) {
        m_firstStamp = true;
        m_lastStamp = eng::Vec2(-99999.0f, -99999.0f);
    }
}

void XKPen::endDrawStep() {
    if (m_stepDepth > 0) --m_stepDepth;
}

void XKPen::beginDrawContinuousLine() {
    m_autoRotatePending = m_autoRotate;
    m_drawingContinuousLine = true;
    m_stepDepth = 0;
    beginDrawStep();
}

void XKPen::endDrawContinuousLine() {
    if (m_autoRotatePending) {
        // A line without a stamp (a tap): one stamp turned toward a random nearby point.
        beginDraw();
        const int dx = XKUtils::randomInt(10);
        const int dy = XKUtils::randomInt(10);
        _visitSprite(m_lastStamp, m_lastStamp, m_lastStamp + eng::Vec2(float(dx), float(dy)));
        endDraw();
        m_autoRotatePending = false;
    }
    // Cleared only now: the endDraw of the tap's stamp must still see it to close m_lineRender.
    m_drawingContinuousLine = false;
    endDrawStep();
}

// The next queued stamp takes entry 0 again, so call this only once the queued stamps have been
// drawn.
void XKPen::resetBatchIndex() { m_batchIndex = -1; }

// ---- 6. stamps, lines and curves ----------------------------------------------------------------------------
XKPenSprite* XKPen::takeBrush() {
    // An immediate stamp is drawn during its visit, so one brush can be moved and used again.
    // Queued stamps are drawn later, so each takes a brush of its own until resetBatchIndex.
    if (!XKCanvas::isUseRenderQueueMode()) return m_brushSprite;
    const size_t index = size_t(++m_batchIndex);
    if (index < m_brushSprites.size()) return m_brushSprites.at(index);
    XKPenSprite* first = m_brushSprite;
    XKPenSprite* s = first ? XKPenSprite::createWithTexture(first->getTexture()) : nullptr;
    if (!s) {
        --m_batchIndex;
        return nullptr;
    }
    s->setScaleX(first->getScaleX());
    s->setScaleY(first->getScaleY());
    s->setOpacity(first->getOpacity());
    s->setColor(first->getColor());
    s->setRotation(first->getRotation());
    s->setBlendFunc(first->getBlendFunc());
    m_brushSprites.pushBack(s);
    return s;
}

void XKPen::_visitSprite(const eng::Vec2& position, const eng::Vec2& from, const eng::Vec2& to) {
    XKPenSprite* s = takeBrush();
    if (!s) return;
    s->setPosition(position);

    if (m_randomColorEveryPoint)
        s->setColor(getPenRandomColor());
    else if (m_smoothColorEveryPoint)
        s->setColor(getNextSmoothPenColor());

    if (m_randomRotate) {
        if (m_randomRotateRange > 0) {
            const int r = std::rand();
            // A range of 30 takes r % 60, 0 to 59, and gives -29 to 30 degrees. The test above
            // also keeps the modulo from dividing by zero.
            s->setRotation(float(m_randomRotateRange - (r % (2 * m_randomRotateRange))));
        }
    } else if (m_autoRotate) {
        // Positive engine angles turn clockwise.
        s->setRotation(-directionDegrees(from, to));
    }

    if (m_randomSizeMin != m_randomSizeMax)
        s->setScale(m_randomSizeMin + (m_randomSizeMax - m_randomSizeMin) * randomUnit());

    eng::Renderer& r = eng::Renderer::instance();
    s->visit(&r, r.getMatrixStack().top(eng::MatrixStackType::ModelView), eng::FLAGS_TRANSFORM_DIRTY);
}

void XKPen::lineWalk(const eng::Vec2& from, const eng::Vec2& to) {
    // The walk goes on from the last stamp; the from argument counts only for the first. With step
    // 10, (0, 0) to (25, 0) stamps at 0, 10 and 20; a following call to (34, 0) measures 14 from
    // 20 and stamps at 30.
    eng::Vec2 prev = m_lastStamp;
    if (m_firstStamp) prev = m_lastStamp = from;
    const double dist = length(to, prev);
    const double step = m_drawStep;
    if (dist < step) {
        // Too short to stamp: m_lastStamp stays, and the distance builds up over later calls. Only
        // a first point is stamped at once, unless auto-rotate still has to learn the direction.
        if (m_firstStamp) {
            if (!m_autoRotate) _visitSprite(to, to, to);
            m_lastStamp = to;
            m_firstStamp = false;
        }
        return;
    }
    // Starting at 0 stamps the start point itself. dist is at least step here, so it is above zero
    // as a divisor below.
    double t = (m_firstStamp && !m_autoRotate) ? 0.0 : step;
    const double dx = double(to.x) - prev.x, dy = double(to.y) - prev.y;
    while (dist >= t) {
        const eng::Vec2 p(float(prev.x + dx * t / dist), float(prev.y + dy * t / dist));
        if (m_autoRotatePending) {
            _visitSprite(prev, prev, p);
            m_autoRotatePending = false;
        }
        _visitSprite(p, m_lastStamp, p);
        m_lastStamp = p;
        t += step;
    }
    m_firstStamp = false;
}

void XKPen::drawLine(const eng::Vec2& from, const eng::Vec2& to) {
    beginDraw();
    lineWalk(from, to);
    endDraw();
}

void XKPen::_drawBezier(const eng::Vec2& p0, const eng::Vec2& c1, const eng::Vec2& c2, const eng::Vec2& p3) {
    const double polygon = length(p0, c1) + length(c1, c2) + length(c2, p3);
    // Takes one sample for about every 4 units of the control polygon, which is never shorter than
    // the curve: 103 units give 25. Below 4 units only the end point is walked to.
    const int n = static_cast<int>(polygon) / 4;
    if (n > 0) {
        const double dt = 1.0 / n;
        double t = 0;
        for (int i = 0; i < n; ++i, t += dt) {
            const double u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            const eng::Vec2 q(float(a * p0.x + b * c1.x + c * c2.x + d * p3.x),
                              float(a * p0.y + b * c1.y + c * c2.y + d * p3.y));
            // Samples only steer the walk; stamps still fall m_drawStep apart. The last sample
            // stops short of p3, which the call after the loop heads for.
            lineWalk(p0, q);
        }
    }
    lineWalk(p0, p3);
}

void XKPen::drawBezier(const eng::Vec2& p0, const eng::Vec2& c1, const eng::Vec2& c2, const eng::Vec2& p3) {
    beginDraw();
    _drawBezier(p0, c1, c2, p3);
    endDraw();
}

void XKPen::_drawQuadraticBezier(const eng::Vec2& p0, const eng::Vec2& c, const eng::Vec2& p2) {
    // The same curve as a cubic: c1 lies two thirds of the way from p0 to c, c2 two thirds from p2
    // to c. On one axis p0 = 0, c = 30, p2 = 90 gives 20 and 50.
    const double c1x = p0.x + (double(c.x) - p0.x) * 2.0 / 3.0;
    const double c1y = p0.y + (double(c.y) - p0.y) * 2.0 / 3.0;
    const double c2x = c1x + (double(p2.x) - p0.x) / 3.0;
    const double c2y = c1y + (double(p2.y) - p0.y) / 3.0;
    _drawBezier(p0, eng::Vec2(float(c1x), float(c1y)), eng::Vec2(float(c2x), float(c2y)), p2);
}

void XKPen::drawQuadraticBezier(const eng::Vec2& p0, const eng::Vec2& c, const eng::Vec2& p2) {
    beginDraw();
    _drawQuadraticBezier(p0, c, p2);
    endDraw();
}

// ---- 7. smooth lines ---------------------------------------------------------------------------------------
namespace {

struct Controls {
    eng::Vec2 in, out;
};

// Control points of b between a and c (see drawSmoothLine in the header).
Controls controlsAt(const eng::Vec2& a, const eng::Vec2& b, const eng::Vec2& c, float smoothness) {
    double k = smoothness;
    if (k == 0) {
        // A smoothness of 0 means choosing by the angle at b. Up to 15 degrees gives 0, both
        // controls on b, a sharp corner; 60 gives 45 / 90 / 3 = 1/6; 135 and more gives 1/3.
        const float theta = XKUtils::subDegree(directionDegrees(b, a), directionDegrees(b, c));
        if (theta <= 15)
            k = 0;
        else if (theta < 135)
            k = (theta - 15) / 90.0 * (1.0 / 3.0);
        else
            k = 1.0 / 3.0;
    }
    const double d1 = length(b, a), d2 = length(c, b);
    // Splits k by the distances to the neighbours: d1 = 30, d2 = 60, k = 1/3 gives f = 1/9 and g =
    // 2/9, the shorter handle on the nearer side. Both handles run parallel to the line from a to
    // c, so the curve passes b without a kink.
    const double f = (d1 + d2) > 0 ? d1 * k / (d1 + d2) : 0.0; // three equal points: no tangent
    const double g = k - f;
    const double ax = double(a.x) - c.x, ay = double(a.y) - c.y;
    return {eng::Vec2(float(b.x + ax * f), float(b.y + ay * f)), eng::Vec2(float(b.x - ax * g), float(b.y - ay * g))};
}

} // namespace

void XKPen::drawSmoothLine(const XKUtils::PointList* points, float smoothness) {
    if (!points) return;
    std::vector<eng::Vec2> p;
    p.reserve(points->size());
    for (const eng::Vec2* q : *points)
        if (q) p.push_back(*q);
    const size_t n = p.size();
    if (n == 0) return;
    if (n == 1) {
        drawLine(p[0], p[0]);
        return;
    }
    if (n == 2) {
        drawLine(p[0], p[1]);
        return;
    }
    const bool closed = std::fabs(p[0].x - p[n - 1].x) <= FLT_EPSILON && std::fabs(p[0].y - p[n - 1].y) <= FLT_EPSILON;
    std::vector<Controls> ctl(n);
    if (!closed) {
        for (size_t i = 1; i + 1 < n; ++i)
            ctl[i] = controlsAt(p[i - 1], p[i], p[i + 1], smoothness);
        // The end points have one neighbour and so no tangent; their pieces use the single control
        // of the inner point. Four points give a quadratic, a cubic and a quadratic; three give
        // two quadratics.
        drawQuadraticBezier(p[0], ctl[1].in, p[1]);
        for (size_t j = 1; j + 2 < n; ++j)
            drawBezier(p[j], ctl[j].out, ctl[j + 1].in, p[j + 1]);
        drawQuadraticBezier(p[n - 2], ctl[n - 2].out, p[n - 1]);
        return;
    }
    // Closed: p[n-1] is p[0]; p[0]'s neighbours are p[n-2] and p[1].
    ctl[0] = controlsAt(p[n - 2], p[0], p[1], smoothness);
    for (size_t i = 1; i + 1 < n; ++i)
        ctl[i] = controlsAt(p[i - 1], p[i], p[i + 1], smoothness);
    // The last point is the first, so sharing its controls carries the curve through the join
    // without a kink.
    ctl[n - 1] = ctl[0];
    // Each piece runs its own beginDraw and endDraw. Inside a continuous line the spacing carries
    // from piece to piece; without an outer step, each piece starts with a new first stamp.
    for (size_t m = 0; m + 1 < n; ++m)
        drawBezier(p[m], ctl[m].out, ctl[m + 1].in, p[m + 1]);
}
