// Contents: 1. GL helpers  2. creation  3. passes (begin, clears, end)  4. read-back  5. extensions
#include "engine/render/RenderTexture.h"
#include "engine/render/FramebufferClear.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/GroupCommand.h"
#include "engine/render/Image.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>

namespace eng {

// One begin..end. Its commands must stay unchanged until the renderer ran them, so a pass is
// reused only after its end command ran (or once the renderer holds no commands at all).
struct RenderTexture::Pass {
    // Queued mode only: the group's queue collects everything added between begin and end.
    GroupCommand group;
    CustomCommand beginCommand, clearCommand, endCommand;
    Mat4 projection; // loaded while the pass draws (queued mode)
    // Copied from m_queueRenderMode at begin, so changing that setting before end does not leave a
    // pass half queued.
    bool queued = true;
    bool open = false; // between begin and end
    bool busy = false; // open, or queued and not yet run
    // Clear of this pass.
    GLbitfield clearMask = 0;
    float clearColor[4] = {0, 0, 0, 0};
    float clearDepth = 1;
    int clearStencil = 0;
    // What was bound when the pass started drawing.
    GLint savedFbo = 0;
    GLint savedViewport[4] = {0, 0, 0, 0};
};

// ---- 1. GL helpers -----------------------------------------------------------------------------
namespace {

// Looks for `name` anywhere in the extension list, so a prefix such as "GL_QCOM" matches any
// extension that starts with it. A null list counts as not having it.
bool hasExtension(const char* name) {
    const char* exts = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return exts && std::strstr(exts, name) != nullptr;
}

// Queried once per process (a GL context is current whenever a render texture is made).
bool isQcomGpu() {
    static const bool qcom = hasExtension("GL_QCOM");
    return qcom;
}

// Callers save this and bind it again afterwards. It need not be 0: inside an open pass it is that
// pass's framebuffer.
GLint boundFramebuffer() {
    GLint fbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    return fbo;
}

MatrixStack& stacks() { return Renderer::instance().getMatrixStack(); }

} // namespace

// ---- 2. creation -------------------------------------------------------------------------------------
RenderTexture* RenderTexture::create(int width, int height, PixelFormat format, unsigned depthStencilFormat) {
    return createAutoreleased<RenderTexture>(
        [&](RenderTexture* rt) { return rt->initWithWidthAndHeight(width, height, format, depthStencilFormat); });
}

RenderTexture::RenderTexture() = default;

RenderTexture::~RenderTexture() {
    // The sprite gets its life-cycle calls by hand from this class, so one that is still running
    // has to be told to exit here.
    if (m_sprite && m_sprite->isRunning()) m_sprite->onExit();
    releaseGL();
}

// Zeroing the names makes a second call delete nothing, as when a failed init is followed by the
// destructor. A zero m_fbo also makes begin and newImage refuse.
void RenderTexture::releaseGL() {
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    if (m_depthRb) glDeleteRenderbuffers(1, &m_depthRb);
    if (m_stencilRb) glDeleteRenderbuffers(1, &m_stencilRb);
    m_fbo = m_depthRb = m_stencilRb = 0;
}

// Works on whichever framebuffer is bound, so m_fbo must be bound before the call.
bool RenderTexture::attachColor(unsigned texture) const {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, PixelFormat format, unsigned depthStencilFormat) {
    if (!Node::init()) return false;
    // Refused before any GL object is made, so there is nothing to undo.
    if (width <= 0 || height <= 0 || width > Texture2D::maxTextureSize() || height > Texture2D::maxTextureSize()) {
        logPrint(LogPriority::Error, "engine", "RenderTexture: size %d x %d refused", width, height);
        return false;
    }
    if (depthStencilFormat != 0 && depthStencilFormat != DEPTH24_STENCIL8) {
        logPrint(LogPriority::Warn, "engine", "RenderTexture: depth-stencil format 0x%X unknown; none made",
                 depthStencilFormat);
        depthStencilFormat = 0;
    }
    const Size size(static_cast<float>(width), static_cast<float>(height));
    // Used for the main texture, for the RGBA8888 retry and for the spare, so all have the same
    // size and alpha setting. Gives a null pointer on failure.
    auto makeTexture = [&](PixelFormat f) {
        RefPtr<Texture2D> t(new Texture2D());
        t->release(); // the RefPtr holds the only reference
        if (!t->initWithData(nullptr, 0, f, width, height, size)) return RefPtr<Texture2D>();
        // Blending onto a transparent target leaves colours already multiplied by alpha: with
        // source-alpha blending, white at alpha 0.5 is stored as colour 0.5.
        t->setPremultipliedAlpha(true);
        return t;
    };
    if (format == PixelFormat::NONE) format = PixelFormat::RGBA8888;
    m_texture = makeTexture(format);
    if (!m_texture) {
        logPrint(LogPriority::Error, "engine", "RenderTexture: no texture of %d x %d", width, height);
        return false;
    }
    m_pixelsWide = width;
    m_pixelsHigh = height;

    // Read before m_fbo is bound, because both the success and the failure path below put it back.
    const GLint previous = boundFramebuffer();
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    if (depthStencilFormat == DEPTH24_STENCIL8) {
        const bool packed = hasExtension("GL_OES_packed_depth_stencil");
        glGenRenderbuffers(1, &m_depthRb);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depthRb);
        // With the packed extension one renderbuffer serves depth and stencil and m_stencilRb
        // stays 0. Without it, depth drops to 16 bits and stencil gets a renderbuffer of its own.
        glRenderbufferStorage(GL_RENDERBUFFER, packed ? GL_DEPTH24_STENCIL8_OES : GL_DEPTH_COMPONENT16, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthRb);
        if (packed) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthRb);
        } else {
            glGenRenderbuffers(1, &m_stencilRb);
            glBindRenderbuffer(GL_RENDERBUFFER, m_stencilRb);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_stencilRb);
        }
        // Unbinding does not detach: the framebuffer keeps its depth and stencil attachments.
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    bool complete = attachColor(m_texture->getName());
    // A format that GL cannot draw into gets one retry as RGBA8888, with the depth and stencil
    // attachments left in place. If the new texture cannot be made either, `complete` stays false
    // and the error path runs.
    if (!complete && format != PixelFormat::RGBA8888) {
        logPrint(LogPriority::Warn, "engine", "RenderTexture: cannot draw into %s; using RGBA8888",
                 pixelFormatName(format));
        format = PixelFormat::RGBA8888;
        m_texture = makeTexture(format);
        complete = m_texture && attachColor(m_texture->getName());
    }
    if (!complete) {
        logPrint(LogPriority::Error, "engine", "RenderTexture: framebuffer of %d x %d incomplete", width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        releaseGL();
        m_texture.reset();
        return false;
    }
    // Made after the retry above, so it has the format really in use. If it cannot be made,
    // m_spare is null and clearTileMemory does nothing.
    if (isQcomGpu()) m_spare = makeTexture(format);

    // Start transparent: a fresh texture holds whatever the driver left in that memory.
    clearFramebuffer(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, RgbaF(0, 0, 0, 0), 1.0f, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));

    Sprite* sprite = Sprite::createWithTexture(m_texture.get());
    if (!sprite) {
        releaseGL();
        return false;
    }
    m_sprite = sprite;
    // GL fills the texture from the bottom row up, so the sprite is flipped to show the picture
    // upright.
    m_sprite->setFlippedY(true);
    return true;
}

// The sprite is visited by hand with this node's transform as its parent transform.
void RenderTexture::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (m_sprite) m_sprite->visit(renderer, transform, flags);
}

// The inner sprite follows the render texture's life cycle, after the render texture itself.
void RenderTexture::onEnter() {
    Node::onEnter();
    if (m_sprite) m_sprite->onEnter();
}

void RenderTexture::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (m_sprite) m_sprite->onEnterTransitionDidFinish();
}

void RenderTexture::onExitTransitionDidStart() {
    Node::onExitTransitionDidStart();
    if (m_sprite) m_sprite->onExitTransitionDidStart();
}

void RenderTexture::onExit() {
    Node::onExit();
    if (m_sprite) m_sprite->onExit();
}

void RenderTexture::cleanup() {
    Node::cleanup();
    if (m_sprite) m_sprite->cleanup();
}

// ---- 3. passes -----------------------------------------------------------------------------------------
RenderTexture::Pass* RenderTexture::takePass() {
    const Renderer& r = Renderer::instance();
    // With nothing running and nothing queued, a pass still marked busy has no command left to
    // run, so it can be taken too. An open pass is never taken.
    const bool idle = !r.isRendering() && r.getQueuedCommandCount() == 0;
    for (auto& p : m_passes)
        if (!p->open && (!p->busy || idle)) {
            p->busy = false;
            return p.get();
        }
    m_passes.push_back(std::make_unique<Pass>());
    Pass* p = m_passes.back().get();
    // The callbacks hold raw pointers to the pass and to this render texture. The pass keeps its
    // address when m_passes grows, since it is allocated on its own; the render texture must
    // outlive its queued commands.
    p->beginCommand.func = [this, p] { openPass(p); };
    p->clearCommand.func = [this, p] { runClear(*p); };
    p->endCommand.func = [this, p] { closePass(p); };
    return p;
}

// Swaps the spare in as colour target, clears, and swaps the real texture back, so the clear does
// not touch the colours already drawn in m_texture. The depth renderbuffer is not swapped, so the
// clear reaches it as well. m_fbo must be bound.
void RenderTexture::clearTileMemory() const {
    if (!m_spare) return;
    attachColor(m_spare->getName());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    attachColor(m_texture->getName());
}

// Runs inside begin in immediate mode, or when the renderer reaches the begin command in queued
// mode. The binding and viewport are read at that moment, so a pass nested in another returns to
// the outer one's framebuffer.
void RenderTexture::openPass(Pass* p) {
    p->savedFbo = boundFramebuffer();
    glGetIntegerv(GL_VIEWPORT, p->savedViewport);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    clearTileMemory();
    glViewport(0, 0, m_pixelsWide, m_pixelsHigh);
    // In queued mode end has already popped the projection that begin pushed, so the copy is
    // loaded again for the drawing. In immediate mode it is still on the stack.
    if (p->queued) {
        stacks().push(MatrixStackType::Projection);
        stacks().load(MatrixStackType::Projection, p->projection);
    }
}

// Undoes openPass step by step; the projection is popped only if openPass pushed it. Clearing
// `busy` lets takePass hand the pass out again.
void RenderTexture::closePass(Pass* p) {
    if (p->queued) stacks().pop(MatrixStackType::Projection);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(p->savedFbo));
    glViewport(p->savedViewport[0], p->savedViewport[1], p->savedViewport[2], p->savedViewport[3]);
    p->busy = false;
}

// Sets up the matrices for the code that follows, then either redirects new commands into the
// pass's group or binds the framebuffer at once. Each begin that is not refused needs one end.
void RenderTexture::begin() {
    if (!m_fbo) {
        logPrint(LogPriority::Warn, "engine", "RenderTexture::begin without a framebuffer");
        return;
    }
    Renderer& r = Renderer::instance();
    Pass* p = takePass();
    p->queued = m_queueRenderMode;
    p->open = p->busy = true;
    p->clearMask = 0;
    m_open.push_back(p);

    MatrixStack& ms = stacks();
    // Both stacks are pushed even when the matrices are kept, so end can pop both without asking.
    ms.push(MatrixStackType::Projection);
    ms.push(MatrixStackType::ModelView);
    if (!m_keepMatrix)
        ms.load(MatrixStackType::Projection,
                MatrixStack::projection2D(static_cast<float>(m_pixelsWide), static_cast<float>(m_pixelsHigh)));
    // Taken after the optional load, so it holds the projection in force whether or not the
    // matrices were kept.
    p->projection = ms.top(MatrixStackType::Projection);

    if (p->queued) {
        // The group goes into the queue current until now, which fixes when the whole pass runs.
        // Only then is its own queue made current, with the begin command first. Drawing inside
        // the pass must share this global z-order, because a queue runs by z-order before order of
        // adding.
        p->group.init(m_globalZOrder);
        r.addCommand(&p->group);
        r.pushGroup(p->group.getRenderQueueId());
        p->beginCommand.init(m_globalZOrder);
        r.addCommand(&p->beginCommand);
    } else {
        openPass(p);
    }
}

void RenderTexture::end() {
    if (m_open.empty()) {
        logPrint(LogPriority::Warn, "engine", "RenderTexture::end without begin");
        return;
    }
    // The most recent begin is closed first, so nested passes end from the inside out.
    Pass* p = m_open.back();
    m_open.pop_back();
    p->open = false;
    MatrixStack& ms = stacks();
    ms.pop(MatrixStackType::Projection);
    ms.pop(MatrixStackType::ModelView);
    if (p->queued) {
        Renderer& r = Renderer::instance();
        // The end command must be added before popGroup, or it would land in the outer queue and
        // not close this group's drawing.
        p->endCommand.init(m_globalZOrder);
        r.addCommand(&p->endCommand);
        r.popGroup();
    } else {
        closePass(p);
    }
}

// Write masks are opened for the clear and put back, so a clear clears whatever the masks were.
void RenderTexture::runClear(const Pass& p) const {
    if (!p.clearMask) return;
    clearFramebuffer(p.clearMask, RgbaF(p.clearColor[0], p.clearColor[1], p.clearColor[2], p.clearColor[3]),
                     p.clearDepth, p.clearStencil, ColorWrites::On);
}

// Opens a pass and clears the buffers in `mask` before anything else is drawn. The values are
// stored in the pass because a queued clear runs later; an immediate one runs here, with m_fbo
// already bound.
void RenderTexture::beginClearPass(unsigned mask, float r, float g, float b, float a, float depth, int stencil) {
    const size_t openBefore = m_open.size();
    begin();
    // begin reports nothing, so an unchanged count is the sign that it refused. m_open.back()
    // would then be an earlier pass, or not exist.
    if (m_open.size() == openBefore) return; // refused
    Pass* p = m_open.back();
    p->clearMask = mask;
    p->clearColor[0] = r;
    p->clearColor[1] = g;
    p->clearColor[2] = b;
    p->clearColor[3] = a;
    p->clearDepth = depth;
    p->clearStencil = stencil;
    if (p->queued) {
        p->clearCommand.init(m_globalZOrder);
        Renderer::instance().addCommand(&p->clearCommand);
    } else {
        runClear(*p);
    }
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    // The depth of 1 and stencil of 0 have no effect, since the mask leaves those buffers out.
    beginClearPass(GL_COLOR_BUFFER_BIT, r, g, b, a, 1, 0);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth) {
    beginClearPass(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, r, g, b, a, depth, 0);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth, int stencil) {
    beginClearPass(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, r, g, b, a, depth, stencil);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::clearDepth(float depth) {
    const size_t openBefore = m_open.size();
    beginClearPass(GL_DEPTH_BUFFER_BIT, 0, 0, 0, 0, depth, 0);
    // Ends only a pass opened here; after a refusal, end would close an enclosing pass or log a
    // warning.
    if (m_open.size() > openBefore) end();
}

void RenderTexture::clearStencil(int stencil) {
    const size_t openBefore = m_open.size();
    beginClearPass(GL_STENCIL_BUFFER_BIT, 0, 0, 0, 0, 1, stencil);
    if (m_open.size() > openBefore) end();
}

void RenderTexture::visitNode(Node* node) {
    if (!node) return;
    // The node is placed under the current model-view matrix instead of its own parent's
    // transform, and is told that the transform changed because that matrix may differ from the
    // one it was last visited with.
    node->visit(&Renderer::instance(), stacks().top(MatrixStackType::ModelView), FLAGS_TRANSFORM_DIRTY);
}

// ---- 4. read-back ----------------------------------------------------------------------------------------
Image* RenderTexture::newImage(bool flipY) {
    if (!m_fbo || !m_texture) return nullptr;
    Image* image = Image::create();
    if (!image->initWithSize(m_pixelsWide, m_pixelsHigh)) return nullptr;
    // Reads what GL has drawn so far; queued passes that the renderer has not run yet are not in
    // the picture.
    readImage(image);
    if (flipY) {
        const size_t row = image->getRowBytes();
        uint8_t* data = image->getData();
        // GL returns the bottom row first, so rows are swapped in place from both ends. With 5
        // rows, 0 swaps with 4 and 1 with 3, and row 2 stays; a single row is left alone.
        for (int y = 0, other = m_pixelsHigh - 1; y < other; ++y, --other)
            std::swap_ranges(data + size_t(y) * row, data + size_t(y + 1) * row, data + size_t(other) * row);
    }
    // The pixels are copied as stored, so the image must carry the texture's alpha setting.
    image->setPremultipliedAlpha(m_texture->hasPremultipliedAlpha());
    return image;
}

bool RenderTexture::saveToFile(const std::string& path) {
    Image* image = newImage(true);
    return image && image->saveToFile(path);
}

// ---- 5. extensions -----------------------------------------------------------------------------------------
void RenderTexture::readImage(Image* image) {
    if (!m_texture) return;
    // A refused image is left unchanged.
    if (!image || image->isEmpty() || image->getPixelFormat() != PixelFormat::RGBA8888) {
        logPrint(LogPriority::Warn, "engine", "RenderTexture::readImage: needs a non-empty RGBA8888 image");
        return;
    }
    const GLint previous = boundFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    clearTileMemory();
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // Rows are packed without padding. With an alignment of 8 set elsewhere, rows of 3 pixels (12
    // bytes) would be written 16 bytes apart. The earlier value is put back after the read.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The area read is the image's size, starting at the bottom left corner; pixels outside the
    // framebuffer would be undefined. newImage passes an image of exactly the texture's size.
    glReadPixels(0, 0, image->getWidth(), image->getHeight(), GL_RGBA, GL_UNSIGNED_BYTE, image->getData());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

void RenderTexture::xk_renderTextureChanged() {
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    m_fbo = 0;
    // Read after the delete: deleting the bound framebuffer sets the binding to 0, so the old name
    // cannot be bound again below.
    const GLint previous = boundFramebuffer();
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    // Without a texture, the name 0 leaves the new framebuffer with no colour attachment.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture ? m_texture->getName() : 0,
                           0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

} // namespace eng
