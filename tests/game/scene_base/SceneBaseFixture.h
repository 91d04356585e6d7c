// A running test app (virtual clock, GL, the empty running scene) for the shared scene pieces, with
// helpers that write small images and particle files into the process's sandbox. The keyed sounds
// start empty in every test.
#pragma once

#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "game/shell/Common.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/TestEnv.h"

#include <sys/stat.h>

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

    bool m_hasGL = false;
};
