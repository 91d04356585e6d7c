// The fixture of the characters' and the thought bubble's tests: the scene-base app with the demo
// pack, every outfit key at 0 and the progress store's idle clocks at 0.
#pragma once

#include "SceneBaseFixture.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "game/shell/GameManager.h"
#include "skeleton/SkeletonRuntime.h"
#include "support/AssetOverrides.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CharacterFixture : public SceneBaseFixture {
  protected:
    void SetUp() override {
        SceneBaseFixture::SetUp();
        eng::SettingsStore* store = eng::SettingsStore::getInstance();
        for (const char* type : {"hat", "head", "cloth", "item"}) {
            store->setInt(std::string("pemmy_select_") + type, 0);
            store->setInt(std::string("vampire_select_") + type, 0);
        }
        GameManager::getInstance()->lastRandomDressTime = 0;
        GameManager::getInstance()->lastIdleVoiceTime = 0;
    }
    void TearDown() override {
        m_assets.restore();
        SceneBaseFixture::TearDown();
    }

    // Puts a folder with these files (relative name -> content) in front of the search paths until
    // the test ends, so a fixed asset name can be given a broken or incomplete file.
    void overrideAssets(const std::map<std::string, std::string>& files) { m_assets.put(files); }

    // The image a slot shows: a replacement picture's path, the skeleton page's path for a setup
    // picture, "" when the slot shows nothing or does not exist.
    static std::string shownPicture(XKSkeletonAnimation* skeleton, const std::string& slotName) {
        const skel::Slot* slot = skeleton ? skeleton->findSlot(slotName) : nullptr;
        const skel::Attachment* shown = slot ? slot->attachment() : nullptr;
        if (!shown || shown->type() != skel::AttachmentType::Region) return "";
        const auto* region = static_cast<const skel::RegionAttachment*>(shown)->region;
        return region && region->page ? region->page->name : "";
    }

    static int storedInt(const std::string& key) { return eng::SettingsStore::getInstance()->getInt(key, -1); }

    // The box of every pixel drawn when the scene is drawn now (a zero rectangle when none is).
    eng::Rect drawnBox() const {
        drawScene();
        const DrawnFrame frame;
        int x0 = GLFixture::kWidth, y0 = GLFixture::kHeight, x1 = -1, y1 = -1;
        for (int y = 0; y < GLFixture::kHeight; ++y)
            for (int x = 0; x < GLFixture::kWidth; ++x)
                if (frame.at(x, y).a > 0) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        if (x1 < 0) return eng::Rect();
        return eng::Rect(float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1));
    }

    // A character that `make` gives, placed at three points at each of the scales 0.36, 0.5 and 1,
    // is drawn around its point: the box it covers is `unscaled` (its drawn box when placed at the
    // origin at scale 1) scaled by the character's scale about the point, within 2 points.
    void expectDrawnAroundWhereItIsPlaced(const std::function<eng::Node*()>& make, const eng::Rect& unscaled) {
        for (const eng::Vec2 point : {eng::Vec2(250, 120), eng::Vec2(700, 300), eng::Vec2(1100, 40)}) {
            for (const float scale : {0.36f, 0.5f, 1.0f}) {
                SCOPED_TRACE("at (" + std::to_string(point.x) + ", " + std::to_string(point.y) + ") scale " +
                             std::to_string(scale));
                eng::Node* character = make();
                ASSERT_NE(character, nullptr);
                character->setPosition(point);
                character->setScale(scale);
                scene()->addChild(character);
                const eng::Rect box = drawnBox();
                EXPECT_NEAR(box.getMinX(), point.x + unscaled.getMinX() * scale, 2);
                EXPECT_NEAR(box.getMaxX(), point.x + unscaled.getMaxX() * scale, 2);
                EXPECT_NEAR(box.getMinY(), point.y + unscaled.getMinY() * scale, 2);
                EXPECT_NEAR(box.getMaxY(), point.y + unscaled.getMaxY() * scale, 2);
                character->removeFromParent();
            }
        }
    }

  private:
    testenv::AssetOverrides m_assets;
};
