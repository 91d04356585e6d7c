/*
 * Sets up and tears down what a benchmark runs on: a shared GL context, a settings store on disk
 * and a stage driven by the director. Both context calls go through one helper, so whichever runs
 * first fixes the context's size for the process. A stage is then started, stepped or touched by
 * the benchmark, and stopped, which puts the wall clock back.
 */
#include "support/BenchApp.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/RefCounted.h"
#include "engine/core/Director.h"
#include "engine/core/FrameStepper.h"
#include "engine/core/TouchInput.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"

#include <GLES2/gl2.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace bench {
namespace {

eng::GLContext* headless(int width, int height) {
    // Kept until exit: caches the benchmarks fill hold textures and programs of this context.
    static std::unique_ptr<eng::GLContext> ctx = eng::GLContext::createHeadless(width, height);
    // The static is initialised once, so after a failed creation every later call returns null
    // too, without another try.
    if (!ctx) return nullptr;
    // A size mismatch only warns: after smallContext(), designContext() still returns the 64 x 64
    // context, with the projection set to 1363 x 768.
    if (ctx->width() != width || ctx->height() != height)
        eng::logPrint(eng::LogPriority::Warn, "bench", "the process's context is %d x %d, not %d x %d", ctx->width(),
                      ctx->height(), width, height);
    ctx->makeCurrent();
    eng::FileUtils::getInstance()->setDefaultResourceRootPath(PEMMY_DEMO_ASSETS);
    return ctx.get();
}

} // namespace

eng::GLContext* designContext() {
    eng::GLContext* ctx = headless(kWidth, kHeight);
    if (ctx) eng::Renderer::instance().getMatrixStack().setProjection2D(kWidth, kHeight);
    return ctx;
}

eng::GLContext* smallContext() { return headless(64, 64); }

std::string makeTempFolder(const std::string& name) {
    std::string pattern = "/tmp/pemmy_" + name + "_XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made ? std::string(made) + "/" : std::string();
}

bool openFreshSettings(const std::string& name) {
    const std::string folder = makeTempFolder(name);
    return !folder.empty() && eng::SettingsStore::getInstance()->openAt(folder);
}

eng::Scene* startStage(bool drawn, eng::GLView** view) {
    eng::clock::installVirtual();
    eng::Director* dir = eng::Director::getInstance();
    dir->reset();
    eng::TouchInput::instance().reset();
    eng::GLView* glView = eng::GLView::create("bench");
    glView->setFrameSize(kWidth, kHeight);
    glView->setDesignResolutionSize(kWidth, kHeight, eng::ResolutionPolicy::NO_BORDER);
    dir->setOpenGLView(glView);
    dir->setAnimationInterval(1.0f / 60.0f);
    dir->setRenderer(drawn ? &eng::Renderer::instance() : nullptr);
    eng::Scene* scene = eng::Scene::create();
    dir->runWithScene(scene);
    eng::stepFrames(1);
    if (view) *view = glView;
    return scene;
}

void touch(eng::GLView* view, Touch phase, const eng::Vec2& design) {
    const eng::Vec2 w = view->designToWindow(design);
    float x = w.x, y = w.y;
    // The same id in each phase ties a Down, its Moves and the Up to one finger.
    intptr_t id = 1;
    if (phase == Touch::Down) view->handleTouchesBegin(1, &id, &x, &y);
    if (phase == Touch::Move) view->handleTouchesMove(1, &id, &x, &y);
    if (phase == Touch::Up) view->handleTouchesEnd(1, &id, &x, &y);
}

void stopStage() {
    glFinish();
    eng::Director::getInstance()->setRenderer(nullptr);
    eng::Director::getInstance()->reset();
    // Drained after the reset, so that objects autoreleased during it go too; no frame follows to
    // do it.
    eng::AutoreleasePool::instance().drain();
    eng::clock::uninstallVirtual();
}

} // namespace bench
