// The language setting: names by code, the stored choice, and what the tables see of it.
#include "ShellFixture.h"

class LanguageSetting : public ShellFixture {};

TEST_F(LanguageSetting, NamesByEngineCode) {
    const char* const names[] = {"English", "Chinese", "French",   "Italian",   "German",     "Spanish", "Default",
                                 "Russian", "Korean",  "Japanese", "Hungarian", "Portuguese", "Arabic"};
    for (int code = 0; code <= 12; ++code)
        EXPECT_EQ(ConfigLanguageSetting::calcLanguageName(code), names[code]) << code;
    EXPECT_EQ(ConfigLanguageSetting::calcLanguageName(13), "Default");
    EXPECT_EQ(ConfigLanguageSetting::calcLanguageName(-1), "Default");
}

TEST_F(LanguageSetting, StoredChoiceIsReadAtFirstUseAndWrittenAtOnce) {
    // Nothing stored: the device language (English here, with no application object to ask).
    ConfigLanguageSetting* setting = ConfigLanguageSetting::instance();
    EXPECT_EQ(ConfigLanguageSetting::s_pInstance, setting);
    EXPECT_EQ(setting->getCurLanguage(), 0);
    EXPECT_EQ(setting->getCurLanguageName(), "English");
    EXPECT_FALSE(store()->hasKey("LanguageType"));

    setting->setCurLanguage(1);
    EXPECT_EQ(setting->getCurLanguageName(), "Chinese");
    reopenStore();
    EXPECT_EQ(store()->getInt("LanguageType", -1), 1);

    // A stored choice is what the next process starts with.
    store()->setInt("LanguageType", 4);
    ConfigLanguageSetting::release();
    EXPECT_EQ(ConfigLanguageSetting::s_pInstance, nullptr);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 4);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "German");
    EXPECT_EQ(ConfigLanguageSetting::instance()->queryUsedLanguage(), 4);
}
