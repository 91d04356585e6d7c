/*
 * Prepares the process for the targets and turns raw input into files. setUp picks the folder and
 * writeInput puts it before each name, so setUp has to run first.
 */
#include "FuzzSupport.h"

#include "engine/base/RefCounted.h"
#include "engine/io/FileUtils.h"
#include "engine/render/GLContext.h"
#include "engine/render/Renderer.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace fuzz {

namespace {
std::string g_folder;
} // namespace

void setUp() {
    // A folder already chosen means the set-up was done, so targets can call this for every input.
    if (!g_folder.empty()) return;
    char tmpl[] = "/tmp/pemmy-fuzz-XXXXXX";
    // mkdtemp fills in the X's in place, hence the writable array.
    g_folder = mkdtemp(tmpl) ? std::string(tmpl) + "/" : std::string("/tmp/");
    // Kept for the life of the process, like the tests' context.
    if (eng::GLContext* ctx = eng::GLContext::createHeadless(256, 256).release()) {
        ctx->makeCurrent();
        eng::Renderer::instance().getMatrixStack().setProjection2D(256, 256);
    }
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->addSearchPath(PEMMY_DEMO_ASSETS, false);
    files->addSearchPath(g_folder, true);
}

std::string writeInput(const uint8_t* data, size_t size, const std::string& name) {
    const std::string path = g_folder + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

} // namespace fuzz
