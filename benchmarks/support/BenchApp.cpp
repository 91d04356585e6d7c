#include "support/BenchApp.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace bench {
namespace {

eng::GLContext* headless(int width, int height) {
    // Kept until exit: caches the benchmarks fill hold textures and programs of this context.
    static std::unique_ptr<eng::GLContext> ctx = eng::GLContext::createHeadless(width, height);
    if (!ctx) return nullptr;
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
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made ? std::string(made) + "/" : std::string();
}

} // namespace bench
