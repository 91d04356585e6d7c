/*
 * Builds an OpenGL ES 2 context with no window and keeps the process-wide pointer to the current
 * context. Control runs from createHeadless to create(), which goes display, API, config, context,
 * then a framebuffer object that plays the screen, and only then registers the context through
 * setCurrent. Pixels come back through readPixels, which reads whatever framebuffer is bound, so a
 * caller who wants the screen binds it first, for example with makeCurrent. The base destructor
 * unregisters a context that is still the current one.
 */
#include "engine/render/GLContext.h"

#include "engine/base/Log.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>

namespace eng {

namespace {

// Not an owner: the unique_ptr from createHeadless owns the context, and this pointer is reset
// when that object dies.
GLContext* g_current = nullptr;

// Headless: EGL surfaceless display, ES 2 context, no EGL surface; an FBO stands for the screen.
class HeadlessGLContext final : public GLContext {
  public:
    // Stores the size only. The EGL and GL work sits in create(), which can report failure by its
    // return value.
    HeadlessGLContext(int w, int h) : GLContext(w, h) {}
    ~HeadlessGLContext() override { destroy(); }

    bool create();
    bool makeCurrent() override;
    unsigned screenFramebuffer() const override { return m_fbo; }
    // Without a window nothing ends a frame, and the driver keeps every frame's commands: a flush
    // hands the frame over as a real swap would, so a long run's memory stays flat.
    void swapBuffers() override { glFlush(); }

  private:
    void destroy();

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
    GLuint m_fbo = 0;
    GLuint m_colorRb = 0;
    GLuint m_depthStencilRb = 0;
};

// Looks for a whole word in a space-separated list, since strstr alone would find
// "EGL_MESA_platform" inside "EGL_MESA_platform_surfaceless"; there the next character is '_' and
// the hit is skipped. A null list, which the EGL and GL queries can return, counts as "not
// present".
bool hasExtension(const char* list, const char* name) {
    if (!list || !name) return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        bool startOk = p == list || p[-1] == ' ';
        bool endOk = p[n] == ' ' || p[n] == '\0';
        if (startOk && endOk) return true;
    }
    return false;
}

// Stops at the first failing step and leaves what was already made in the fields. createHeadless
// then drops the object, and destroy() releases exactly those parts.
bool HeadlessGLContext::create() {
    // Asked without a display, EGL lists its client extensions, and those are what tell whether
    // the surfaceless platform can be opened at all.
    const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay || !hasExtension(clientExts, "EGL_MESA_platform_surfaceless")) {
        logPrint(LogPriority::Error, "engine", "GL: EGL has no surfaceless platform");
        return false;
    }
    m_display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, &major, &minor)) {
        logPrint(LogPriority::Error, "engine", "GL: cannot initialise the surfaceless EGL display");
        // Reset so that destroy() returns at once and does not terminate a display that was never
        // initialised.
        m_display = EGL_NO_DISPLAY;
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        logPrint(LogPriority::Error, "engine", "GL: EGL cannot bind the OpenGL ES API");
        return false;
    }
    // The zero surface type is written out because EGL otherwise takes EGL_WINDOW_BIT as the
    // default and would ask for window support.
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(m_display, configAttribs, &config, 1, &count) || count < 1) {
        // Some drivers list no config without a surface type; surfaceless contexts accept any.
        const EGLint anyAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
        if (!eglChooseConfig(m_display, anyAttribs, &config, 1, &count) || count < 1) {
            logPrint(LogPriority::Error, "engine", "GL: no EGL config for OpenGL ES 2");
            return false;
        }
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, contextAttribs);
    if (m_context == EGL_NO_CONTEXT) {
        logPrint(LogPriority::Error, "engine", "GL: cannot create an OpenGL ES 2 context (EGL error 0x%x)",
                 eglGetError());
        return false;
    }
    if (!eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context)) {
        logPrint(LogPriority::Error, "engine", "GL: cannot make the surfaceless context current (EGL error 0x%x)",
                 eglGetError());
        return false;
    }

    // The screen: RGBA8 colour (RGBA4 where the 8-bit format is missing) and depth 24 / stencil 8.
    const char* glExts = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Plain ES 2 guarantees only 16-bit colour renderbuffers; 8 bits per channel need the
    // extension.
    GLenum colorFormat = hasExtension(glExts, "GL_OES_rgb8_rgba8") ? GL_RGBA8_OES : GL_RGBA4;
    glGenRenderbuffers(1, &m_colorRb);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colorRb);
    glRenderbufferStorage(GL_RENDERBUFFER, colorFormat, m_width, m_height);
    glGenRenderbuffers(1, &m_depthStencilRb);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencilRb);
    // Without the packed format the screen gets 16-bit depth and no stencil; creation still
    // succeeds, with a warning.
    bool packed = hasExtension(glExts, "GL_OES_packed_depth_stencil");
    glRenderbufferStorage(GL_RENDERBUFFER, packed ? GL_DEPTH24_STENCIL8_OES : GL_DEPTH_COMPONENT16, m_width, m_height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorRb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthStencilRb);
    // ES 2 has no combined attachment point, so the same renderbuffer is attached a second time
    // for stencil.
    if (packed) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthStencilRb);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        logPrint(LogPriority::Error, "engine", "GL: the screen framebuffer is incomplete (0x%x)", status);
        return false;
    }
    if (!packed) logPrint(LogPriority::Warn, "engine", "GL: no packed depth/stencil; the screen has no stencil");
    // There is no window surface to take a size from, so the viewport is set to the framebuffer's
    // size here. The clear is needed because new renderbuffer storage has undefined contents.
    glViewport(0, 0, m_width, m_height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    engineLog("GL: headless %dx%d, EGL %d.%d, %s", m_width, m_height, major, minor,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    setCurrent(this);
    return true;
}

// Skips the EGL switch when this context is already current on the calling thread, but binds the
// screen framebuffer each time, as other code may have left its own bound. On failure the
// registered context stays as it was.
bool HeadlessGLContext::makeCurrent() {
    if (m_context == EGL_NO_CONTEXT) return false;
    if (eglGetCurrentContext() != m_context && !eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context)) {
        logPrint(LogPriority::Error, "engine", "GL: makeCurrent failed (EGL error 0x%x)", eglGetError());
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    setCurrent(this);
    return true;
}

// GL names can be deleted only while their context is current, so it is made current first, then
// released before it is destroyed. Resetting m_display makes a second call do nothing.
void HeadlessGLContext::destroy() {
    if (m_display == EGL_NO_DISPLAY) return;
    if (m_context != EGL_NO_CONTEXT) {
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context);
        if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
        if (m_colorRb) glDeleteRenderbuffers(1, &m_colorRb);
        if (m_depthStencilRb) glDeleteRenderbuffers(1, &m_depthStencilRb);
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_display, m_context);
    }
    eglTerminate(m_display);
    m_display = EGL_NO_DISPLAY;
    m_context = EGL_NO_CONTEXT;
}

} // namespace

// Runs after the derived destructor. The comparison keeps another context registered when an older
// one is destroyed.
GLContext::~GLContext() {
    if (g_current == this) g_current = nullptr;
}

GLContext* GLContext::current() { return g_current; }
void GLContext::setCurrent(GLContext* context) { g_current = context; }

std::unique_ptr<GLContext> GLContext::createHeadless(int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        logPrint(LogPriority::Error, "engine", "GL: bad headless surface size %dx%d", width, height);
        return nullptr;
    }
    auto ctx = std::make_unique<HeadlessGLContext>(width, height);
    if (!ctx->create()) return nullptr;
    return ctx;
}

bool GLContext::readPixels(int x, int y, int w, int h, uint8_t* out, RowOrder order) const {
    // Written as x > m_width - w because x + w could overflow: on an 800 wide surface with w = 10,
    // x = 2147483647 is simply greater than 790.
    if (!out || w <= 0 || h <= 0 || x < 0 || y < 0 || x > m_width - w || y > m_height - h) {
        logPrint(LogPriority::Warn, "engine", "GL: read-back block (%d,%d %dx%d) outside the %dx%d surface", x, y, w, h,
                 m_width, m_height);
        return false;
    }
    // GL can hold several error flags and gives out one per call, hence the loop. It makes the
    // check at the end speak for this read alone.
    while (glGetError() != GL_NO_ERROR) {
    } // an earlier caller's error is not ours
    GLint oldAlign = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &oldAlign);
    // With a larger alignment GL may pad rows: at 8, a row of 3 pixels (12 bytes) would take 16
    // and overrun `out`. The caller's value is put back afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_PACK_ALIGNMENT, oldAlign);
    if (order == RowOrder::TopRowFirst && h > 1) {
        size_t stride = static_cast<size_t>(w) * 4;
        std::vector<uint8_t> row(stride);
        // Swaps rows in place from both ends inwards. With h = 5, rows 0 and 4 swap, then 1 and 3,
        // and row 2 stays.
        for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
            uint8_t* a = out + stride * static_cast<size_t>(top);
            uint8_t* b = out + stride * static_cast<size_t>(bottom);
            std::memcpy(row.data(), a, stride);
            std::memcpy(a, b, stride);
            std::memcpy(b, row.data(), stride);
        }
    }
    return glGetError() == GL_NO_ERROR;
}

std::vector<uint8_t> GLContext::readFramebuffer(RowOrder order) const {
    std::vector<uint8_t> pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4);
    if (!readPixels(0, 0, m_width, m_height, pixels.data(), order)) pixels.clear();
    return pixels;
}

} // namespace eng
