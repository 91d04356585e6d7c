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

  private:
    testenv::AssetOverrides m_assets;
};
