// A running test app (virtual clock, GL, the empty running scene) for the shared scene pieces, with
// helpers that write small images and particle files into the process's sandbox. The keyed sounds
// start empty in every test.
#pragma once

#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "game/shell/Common.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/TestEnv.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

class SceneBaseFixture : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        m_hasGL = GLFixture::context() != nullptr;
        Common::sound.unloadAll();
    }
    void TearDown() override {
        Common::sound.unloadAll();
        AppFixture::TearDown();
    }

    bool hasGL() const { return m_hasGL; }

    // The keys played by key (through Common::sound) since SetUp, in key order.
    static std::vector<std::string> soundKeys() {
        std::vector<std::string> keys;
        for (const auto& entry : Common::sound.conParams)
            keys.push_back(entry.first);
        return keys;
    }
    // The audio id of the key's last start; -1 when it has none.
    static int soundId(const std::string& key) {
        auto it = Common::sound.conParams.find(key);
        return it == Common::sound.conParams.end() ? -1 : it->second.effectId;
    }

    // Frames until `done` answers true (at most `limit`); the frames it took.
    int framesUntil(const std::function<bool()>& done, int limit = 2000) {
        int frames = 0;
        while (!done() && frames < limit) {
            step(1);
            ++frames;
        }
        return frames;
    }

    // An RGBA image of w x h, rows top first, written as PNG under the sandbox; the full path.
    static std::string writeImage(const std::string& name, int w, int h, const std::vector<uint8_t>& rgba) {
        const std::string path = testenv::sandbox() + name;
        eng::RefPtr<eng::Image> image(new eng::Image());
        image->release();
        image->initWithRawData(rgba.data(), rgba.size(), w, h, eng::PixelFormat::RGBA8888, false);
        image->saveToFile(path);
        return path;
    }

    // A particle file under the sandbox (folder made as needed) that emits 20 white dots for 0.5 s,
    // each living 1 s: the demo pack's burst fixture with its texture named through the search path.
    static std::string writeParticleFile(const std::string& relative) {
        const std::string path = testenv::sandbox() + relative;
        for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
            ::mkdir(path.substr(0, slash).c_str(), 0700);
        std::ifstream in(testenv::sourceDir() + "/assets/demo/particles/fixture/burst.plist");
        std::stringstream text;
        text << in.rdbuf();
        std::string plist = text.str();
        const std::string from = "<string>dot_white_8.png</string>";
        const size_t at = plist.find(from);
        if (at != std::string::npos)
            plist.replace(at, from.size(), "<string>particles/fixture/dot_white_8.png</string>");
        eng::FileUtils::writeStringToFile(plist, path);
        return path;
    }

    // The running scene drawn now onto a cleared screen through the engine's renderer, as a frame
    // would draw it (without moving the clock).
    void drawScene() const {
        GLFixture::clearScreen();
        eng::Renderer& renderer = eng::Renderer::instance();
        renderer.clear();
        scene()->visit(&renderer, eng::Mat4::IDENTITY, eng::FLAGS_TRANSFORM_DIRTY);
        renderer.render();
    }

    bool m_hasGL = false;
};

// The frame on the screen, read back once so that whole areas can be scanned (design points are
// pixels here, with the origin at the bottom-left).
struct DrawnFrame {
    std::vector<uint8_t> px = GLFixture::readFrame(eng::RowOrder::BottomRowFirst);
    eng::Rgba8 at(const eng::Vec2& p) const { return at(int(std::lround(p.x)), int(std::lround(p.y))); }
    eng::Rgba8 at(int x, int y) const {
        if (x < 0 || y < 0 || x >= GLFixture::kWidth || y >= GLFixture::kHeight) return eng::Rgba8(0, 0, 0, 0);
        const uint8_t* p = &px[(size_t(y) * GLFixture::kWidth + size_t(x)) * 4];
        return eng::Rgba8(p[0], p[1], p[2], p[3]);
    }
    // Of a 3 x 3 grid of points 10 apart around `c`, how many show the colour: a speck drawn over a
    // surface (a snow flake is at most 8 pixels wide) hides one point at most.
    int gridNear(const eng::Vec2& c, const eng::Rgba8& colour, int tolerance = 6) const {
        int n = 0;
        for (int dx = -10; dx <= 10; dx += 10)
            for (int dy = -10; dy <= 10; dy += 10)
                n += colorNear(at(c + eng::Vec2(float(dx), float(dy))), colour, tolerance) ? 1 : 0;
        return n;
    }
};
