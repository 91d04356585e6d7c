// The GL view: the window's geometry and the touch entry points. It holds no GL context.
//
// Window pixels: origin top-left, y down (what the platform reports). Design units: the
// resolution the game is laid out for, origin bottom-left, y up. The resolution policy maps one
// onto the other; the viewport (in pixels, GL's origin bottom-left) may start at negative
// coordinates when the policy crops (no-border).
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Touch;

enum class ResolutionPolicy {
    EXACT_FIT, // stretch each axis on its own
    NO_BORDER, // one scale, the larger of the two: fills the window, crops one axis
    SHOW_ALL,  // one scale, the smaller of the two: all visible, borders on one axis
};

// What the app asks of the GL surface (bits per channel, depth and stencil bits); whoever makes
// the GL context reads it.
struct GLContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8;
    int depth = 24, stencil = 8;
};

class GLView : public RefCounted {
  public:
    static void setGLContextAttributes(const GLContextAttributes& attrs);
    static GLContextAttributes getGLContextAttributes();

    static GLView* create(const std::string& title = std::string());
    explicit GLView(const std::string& title = std::string());

    const std::string& getTitle() const { return m_title; }

    // Window size in pixels.
    void setFrameSize(float width, float height);
    Size getFrameSize() const { return m_frameSize; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return m_designSize; }
    ResolutionPolicy getResolutionPolicy() const { return m_policy; }

    // Window pixels per design unit.
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // The design area in window pixels, GL convention (origin bottom-left of the window).
    Rect getViewPortRect() const { return m_viewport; }
    // The part of the design area that is on screen, in design units.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    // Sets the GL viewport to a rectangle given in design units (applied when a GL context is
    // current; the last rectangle set is kept either way).
    void setViewPortInPoints(float x, float y, float w, float h);
    Rect getLastViewPortInPixels() const { return m_lastViewport; }

    // Window pixels (origin top-left) to design units (origin bottom-left) and back.
    Vec2 windowToDesign(float px, float py) const;
    Vec2 designToWindow(const Vec2& p) const;

    // Touches currently on the screen, in the order their fingers went down.
    std::vector<Touch*> getAllTouches() const;

    // Touch reports in window pixels, origin top-left.
    void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]);

  private:
    void updateDesignResolution();
    // Converts into a fixed buffer; answers how many points were converted.
    int convert(int num, const float xs[], const float ys[], Vec2 out[]) const;

    std::string m_title;
    Size m_frameSize;
    Size m_designSize;
    ResolutionPolicy m_policy = ResolutionPolicy::NO_BORDER;
    float m_scaleX = 1, m_scaleY = 1;
    Rect m_viewport;
    Rect m_lastViewport;
};

} // namespace eng
