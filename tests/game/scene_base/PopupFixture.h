// The fixture of the popups' tests: the scene-base app with the demo pack, a virtual clock that
// starts a minute after any earlier popup test ended (so the process-wide debounce key "ok" never
// refuses a first tap because of an earlier test), and helpers to tap a node
// through the real dispatcher and to put broken or partial assets in front of the demo pack.
#pragma once

#include "SceneBaseFixture.h"
#include "engine/base/Clock.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Node.h"
#include "framework/services/ZPToolbar.h"
#include "support/TouchHelpers.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class PopupFixture : public SceneBaseFixture {
  protected:
    void SetUp() override {
        SceneBaseFixture::SetUp();
        static int64_t s_lastEndMs = 0;
        m_lastEnd = &s_lastEndMs;
        const int64_t now = eng::clock::nowMs();
        if (s_lastEndMs + 60000 > now) eng::clock::advanceUs((s_lastEndMs + 60000 - now) * 1000);
        // A scene change cut short by an earlier test's end would leave the back key switched off.
        ZPToolbar::setBackKeyEnabled(true);
    }
    void TearDown() override {
        *m_lastEnd = eng::clock::nowMs();
        if (!m_savedSearchPaths.empty()) eng::FileUtils::getInstance()->setSearchPaths(m_savedSearchPaths);
        SceneBaseFixture::TearDown();
    }

    // The centre of the node on screen (design units).
    static eng::Vec2 centreOf(eng::Node* node) {
        const eng::Size& size = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
    }
    static void tapNode(eng::Node* node) { testtouch::tap(centreOf(node)); }

    static bool hasSound(const std::string& key) {
        const std::vector<std::string> keys = soundKeys();
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }

    // Puts a folder with these files (relative name -> content) in front of the search paths until
    // the test ends.
    void overrideAssets(const std::map<std::string, std::string>& files) {
        static int s_count = 0;
        const std::string dir = testenv::sandbox() + "popup_override" + std::to_string(++s_count) + "/";
        for (const auto& entry : files) {
            const std::string path = dir + entry.first;
            eng::FileUtils::createDirectory(path.substr(0, path.rfind('/')));
            eng::FileUtils::writeStringToFile(entry.second, path);
        }
        eng::FileUtils* fileUtils = eng::FileUtils::getInstance();
        if (m_savedSearchPaths.empty()) m_savedSearchPaths = fileUtils->getSearchPaths();
        fileUtils->addSearchPath(dir, true);
    }

    // A generation-2 layout whose root holds the given children (JSON objects, comma-separated).
    static std::string layoutWith(const std::string& children) {
        return "{ \"Content\": { \"Content\": { \"ObjectData\": { \"ctype\": \"SingleNodeObjectData\", \"Name\": "
               "\"Scene\", \"Size\": { \"X\": 600, \"Y\": 400 }, \"Children\": [ " +
               children + " ] } } } }";
    }
    static std::string buttonNode(const std::string& name, const std::string& image, float x, float y) {
        return "{ \"ctype\": \"ButtonObjectData\", \"Name\": \"" + name +
               "\", \"Position\": { \"X\": " + std::to_string(x) + ", \"Y\": " + std::to_string(y) +
               " }, \"AnchorPoint\": { \"ScaleX\": 0.5, \"ScaleY\": 0.5 }, \"NormalFileData\": { \"Path\": \"" + image +
               "\" } }";
    }

  private:
    int64_t* m_lastEnd = nullptr;
    std::vector<std::string> m_savedSearchPaths;
};
