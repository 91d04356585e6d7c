// The fixture of the characters' and the thought bubble's tests: the scene-base app with the demo
// pack, every outfit key at 0, the progress store's idle clocks at 0, and a virtual clock that
// starts later than any earlier test of the process ended, so the process-wide debounce keys
// ("thoughtClick", "playChangeParticle") never refuse a first tap because of an earlier test.
#pragma once

#include "SceneBaseFixture.h"
#include "engine/base/Clock.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "game/shell/GameManager.h"
#include "skeleton/SkeletonRuntime.h"

#include <map>
#include <string>
#include <vector>

class CharacterFixture : public SceneBaseFixture {
  protected:
    void SetUp() override {
        SceneBaseFixture::SetUp();
        static int64_t s_lastEndMs = 0;
        m_lastEnd = &s_lastEndMs;
        const int64_t now = eng::clock::nowMs();
        if (s_lastEndMs + 60000 > now) eng::clock::advanceUs((s_lastEndMs + 60000 - now) * 1000);
        eng::SettingsStore* store = eng::SettingsStore::getInstance();
        for (const char* type : {"hat", "head", "cloth", "item"}) {
            store->setInt(std::string("pemmy_select_") + type, 0);
            store->setInt(std::string("vampire_select_") + type, 0);
        }
        GameManager::getInstance()->lastRandomDressTime = 0;
        GameManager::getInstance()->lastIdleVoiceTime = 0;
    }
    void TearDown() override {
        *m_lastEnd = eng::clock::nowMs();
        if (!m_savedSearchPaths.empty()) eng::FileUtils::getInstance()->setSearchPaths(m_savedSearchPaths);
        SceneBaseFixture::TearDown();
    }

    // Puts a folder with these files (relative name -> content) in front of the search paths until
    // the test ends, so a fixed asset name can be given a broken or incomplete file.
    void overrideAssets(const std::map<std::string, std::string>& files) {
        static int s_count = 0;
        const std::string dir = testenv::sandbox() + "override" + std::to_string(++s_count) + "/";
        for (const auto& [name, content] : files) {
            const std::string path = dir + name;
            eng::FileUtils::createDirectory(path.substr(0, path.rfind('/')));
            eng::FileUtils::writeStringToFile(content, path);
        }
        eng::FileUtils* files_ = eng::FileUtils::getInstance();
        if (m_savedSearchPaths.empty()) m_savedSearchPaths = files_->getSearchPaths();
        files_->addSearchPath(dir, true);
    }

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
    int64_t* m_lastEnd = nullptr;
    std::vector<std::string> m_savedSearchPaths;
};
