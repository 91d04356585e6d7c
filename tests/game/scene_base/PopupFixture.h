// The fixture of the popups' tests: the scene-base app with the demo pack, and helpers to tap a node
// through the real dispatcher and to put broken or partial assets in front of the demo pack.
#pragma once

#include "SceneBaseFixture.h"
#include "engine/scene/Node.h"
#include "framework/services/ZPToolbar.h"
#include "support/AssetOverrides.h"
#include "support/LayoutText.h"
#include "support/TouchHelpers.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class PopupFixture : public SceneBaseFixture {
  protected:
    void SetUp() override {
        SceneBaseFixture::SetUp();
        // A scene change cut short by an earlier test's end would leave the back key switched off.
        ZPToolbar::setBackKeyEnabled(true);
    }
    void TearDown() override {
        m_assets.restore();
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
    void overrideAssets(const std::map<std::string, std::string>& files) { m_assets.put(files); }

    // A generation-2 layout whose root holds the given children (JSON objects, comma-separated).
    static std::string layoutWith(const std::string& child) {
        return layouttext::layout(layouttext::scene({child}, layouttext::size(600, 400)));
    }
    static std::string buttonNode(const std::string& name, const std::string& image, float x, float y) {
        using namespace layouttext;
        return node("ButtonObjectData", name,
                    joined({position(x, y), anchor(0.5f, 0.5f), file("NormalFileData", image)}));
    }

  private:
    testenv::AssetOverrides m_assets;
};
