// The GL surface and context the engine draws into.
//
// One context per process, current on the engine thread. Two kinds exist:
// - headless (`createHeadless`): EGL on the surfaceless platform with an OpenGL ES 2.0 context; the
//   "screen" is a framebuffer object of the window size with an RGBA8 colour buffer and a combined
//   depth 24 / stencil 8 buffer. Used by tests, CI and the host's --headless mode.
// - a window context the host provides (SDL2) by deriving from GLContext and calling `setCurrent`.
//
// The screen framebuffer (`screenFramebuffer()`) is what "framebuffer 0" means elsewhere: code that
// binds its own framebuffer (render textures) restores the one that was bound before, and the
// director binds the screen framebuffer at the start of each frame.
//
// Read-back: `readPixels` reads the currently bound framebuffer as RGBA8, 4 bytes per pixel, rows
// tightly packed. Pixel coordinates have their origin at the bottom-left (as GL and the design
// coordinates do). RowOrder says which row comes first in the buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

enum class RowOrder {
    BottomRowFirst, // GL's own order: row 0 of the buffer is the bottom row of the image
    TopRowFirst,    // image-file order: row 0 is the top row
};

class GLContext {
  public:
    virtual ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Makes this context current on the calling thread and binds the screen framebuffer.
    virtual bool makeCurrent() = 0;
    // Presents the frame (window contexts); headless contexts keep the frame in their framebuffer.
    // Ends the frame: the window's swap, or a flush on the headless context.
    virtual void swapBuffers() {}
    // The framebuffer that stands for the screen: the headless FBO, or 0 for a window.
    virtual unsigned screenFramebuffer() const = 0;
    // Surface size in pixels.
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Reads a w x h block at (x, y) of the currently bound framebuffer into `out` (w * h * 4 bytes).
    // A block that is empty or reaches outside the surface gives false and leaves `out` untouched.
    bool readPixels(int x, int y, int w, int h, uint8_t* out, RowOrder order) const;
    // The whole surface, w * h * 4 bytes (empty on failure).
    std::vector<uint8_t> readFramebuffer(RowOrder order) const;

    // Creates the headless context (EGL surfaceless) and makes it current. Null with a log line
    // when EGL, the ES 2 context or the framebuffer cannot be made.
    static std::unique_ptr<GLContext> createHeadless(int width, int height);

    // The context current on the engine thread (set by makeCurrent of either kind), or null.
    static GLContext* current();
    static void setCurrent(GLContext* context);

  protected:
    GLContext(int width, int height) : m_width(width), m_height(height) {}
    // Window contexts call this when the drawable's size changes.
    void setSize(int width, int height) {
        m_width = width;
        m_height = height;
    }
    int m_width = 0;
    int m_height = 0;
};

} // namespace eng
