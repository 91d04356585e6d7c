// A fresh settings store per test (its own folder in the process's sandbox), a fresh language
// setting read from it and a fresh progress store. The content tables are process statics: a test
// that needs one language sets it, and the next lookup rebuilds the table when the name changed.
#pragma once

#include "engine/io/SettingsStore.h"
#include "game/shell/ConfigLanguageSetting.h"
#include "game/shell/GameManager.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

class ShellFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        m_dir = testenv::openFreshSettings("shell_" + name);
        ASSERT_FALSE(m_dir.empty());
        ConfigLanguageSetting::release();
        GameManager::destroy();
    }
    void TearDown() override {
        GameManager::destroy();
        ConfigLanguageSetting::release();
    }

    static eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }
    // Opens the same store file again: what a set wrote must be there without any flush.
    void reopenStore() { ASSERT_TRUE(store()->openAt(m_dir)); }
    // 0 English, 1 Chinese (stored and selected, as the start-up does).
    static void selectLanguage(int code) { ConfigLanguageSetting::instance()->setCurLanguage(code); }

    std::string m_dir;
};
