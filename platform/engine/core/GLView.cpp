/*
 * Converts between window pixels, GL pixels and design units, and hands the host's touches to
 * TouchInput in design units. Frame size, design size and policy feed updateDesignResolution(),
 * which derives the scales and the viewport. The conversions, the visible area and the glViewport
 * call read those results, so both size setters end by running it again.
 */
#include "engine/core/GLView.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/TouchInput.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <algorithm>

namespace eng {

namespace {
constexpr int kMaxTouches = TouchInput::MAX_TOUCHES;
GLContextAttributes g_contextAttributes;
} // namespace

void GLView::setGLContextAttributes(const GLContextAttributes& attrs) { g_contextAttributes = attrs; }
GLContextAttributes GLView::getGLContextAttributes() { return g_contextAttributes; }

GLView* GLView::create(const std::string& title) {
    return createAutoreleased<GLView>([](GLView*) { return true; }, title);
}

GLView::GLView(const std::string& title) : m_title(title) {}

void GLView::setFrameSize(float width, float height) {
    m_frameSize = Size(std::max(width, 0.0f), std::max(height, 0.0f));
    // The first usable frame size becomes the design size if none was set; later frame changes
    // leave it alone.
    if (m_designSize.width <= 0 || m_designSize.height <= 0) m_designSize = m_frameSize;
    updateDesignResolution();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) {
        logPrint(LogPriority::Warn, "engine", "GLView: design resolution %gx%g ignored", width, height);
        return;
    }
    m_designSize = Size(width, height);
    m_policy = policy;
    updateDesignResolution();
}

void GLView::updateDesignResolution() {
    if (m_designSize.width <= 0 || m_designSize.height <= 0 || m_frameSize.width <= 0 || m_frameSize.height <= 0) {
        // Without a usable size the scales fall back to 1, so the divisions in getVisibleSize()
        // and windowToDesign() never divide by zero. The director's projection is left as it was.
        m_scaleX = m_scaleY = 1;
        m_viewport = Rect(0, 0, m_frameSize.width, m_frameSize.height);
        return;
    }
    m_scaleX = m_frameSize.width / m_designSize.width;
    m_scaleY = m_frameSize.height / m_designSize.height;
    // For a 1920x1080 frame and a 960x640 design the scales are 2 and 1.6875. NO_BORDER takes 2:
    // the viewport is 1920x1280 at y -100, so top and bottom are cut. SHOW_ALL takes 1.6875:
    // 1620x1080 at x 150, with bars at the sides. Other policies keep both scales and fill the
    // frame.
    if (m_policy == ResolutionPolicy::NO_BORDER)
        m_scaleX = m_scaleY = std::max(m_scaleX, m_scaleY);
    else if (m_policy == ResolutionPolicy::SHOW_ALL)
        m_scaleX = m_scaleY = std::min(m_scaleX, m_scaleY);
    const float vw = m_designSize.width * m_scaleX, vh = m_designSize.height * m_scaleY;
    m_viewport = Rect((m_frameSize.width - vw) / 2, (m_frameSize.height - vh) / 2, vw, vh);
    // The director's projection spans the design size: rebuilt with it, whichever of frame and
    // design size was set last, so drawing, the viewport and touches always agree.
    Director* director = Director::getInstance();
    if (director->getOpenGLView() == this) director->setProjection(director->getProjection());
}

Size GLView::getVisibleSize() const {
    if (m_policy != ResolutionPolicy::NO_BORDER) return m_designSize;
    // Only NO_BORDER pushes the design area past the frame. In the 1920x1080 example this gives
    // 960x540, and getVisibleOrigin() gives (0, 50).
    return Size(m_frameSize.width / m_scaleX, m_frameSize.height / m_scaleY);
}

Vec2 GLView::getVisibleOrigin() const {
    if (m_policy != ResolutionPolicy::NO_BORDER) return Vec2();
    Size vis = getVisibleSize();
    return Vec2((m_designSize.width - vis.width) / 2, (m_designSize.height - vis.height) / 2);
}

void GLView::setViewPortInPoints(float x, float y, float w, float h) {
    // Stored before the context check, so the last viewport is known even when GL cannot be
    // called.
    m_lastViewport =
        Rect(x * m_scaleX + m_viewport.origin.x, y * m_scaleY + m_viewport.origin.y, w * m_scaleX, h * m_scaleY);
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) return;
    glViewport(static_cast<GLint>(m_lastViewport.origin.x), static_cast<GLint>(m_lastViewport.origin.y),
               static_cast<GLsizei>(m_lastViewport.size.width), static_cast<GLsizei>(m_lastViewport.size.height));
}

// The viewport is in GL pixels (origin bottom-left); the window reports from the top-left.
Vec2 GLView::windowToDesign(float px, float py) const {
    // Flips y before removing the viewport offset. With the SHOW_ALL numbers above, window point
    // (150, 0) becomes GL (150, 1080) and then design (0, 640), the top-left corner. Points on the
    // bars fall outside the design area and are not clamped.
    const float glY = m_frameSize.height - py;
    return Vec2((px - m_viewport.origin.x) / m_scaleX, (glY - m_viewport.origin.y) / m_scaleY);
}

Vec2 GLView::designToWindow(const Vec2& p) const {
    const float glY = p.y * m_scaleY + m_viewport.origin.y;
    return Vec2(p.x * m_scaleX + m_viewport.origin.x, m_frameSize.height - glY);
}

std::vector<Touch*> GLView::getAllTouches() const { return TouchInput::instance().getAllTouches(); }

int GLView::convert(int num, const float xs[], const float ys[], Vec2 out[]) const {
    if (num <= 0 || !xs || !ys) return 0;
    // The callers' arrays hold kMaxTouches points, so this limit keeps the loop inside them;
    // touches past it are dropped from the end of the list.
    if (num > kMaxTouches) {
        logPrint(LogPriority::Warn, "engine", "GLView: %d touches reported, only %d are handled", num, kMaxTouches);
        num = kMaxTouches;
    }
    for (int i = 0; i < num; ++i)
        out[i] = windowToDesign(xs[i], ys[i]);
    return num;
}

void GLView::handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    Vec2 pts[kMaxTouches];
    if (!ids) return;
    // A count of zero, from empty or null input, sends nothing on. Otherwise n may be less than
    // num, and only the first n ids and points are passed.
    if (int n = convert(num, xs, ys, pts)) TouchInput::instance().began(n, ids, pts);
}

void GLView::handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    Vec2 pts[kMaxTouches];
    if (!ids) return;
    if (int n = convert(num, xs, ys, pts)) TouchInput::instance().moved(n, ids, pts);
}

void GLView::handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    Vec2 pts[kMaxTouches];
    if (!ids) return;
    if (int n = convert(num, xs, ys, pts)) TouchInput::instance().ended(n, ids, pts);
}

void GLView::handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    Vec2 pts[kMaxTouches];
    if (!ids) return;
    if (int n = convert(num, xs, ys, pts)) TouchInput::instance().cancelled(n, ids, pts);
}

} // namespace eng
