/*
 * Resolves the language from the settings store, or from the device when none is stored, and keeps
 * the code and its name together as a pair. The first instance() call does this once; later
 * changes go through setCurLanguage, which writes the store before the members.
 */
#include "game/shell/ConfigLanguageSetting.h"

#include "engine/core/Application.h"
#include "engine/io/SettingsStore.h"

namespace {
const char* const kLanguageKey = "LanguageType";

// Index = engine language code.
const char* const kLanguageNames[] = {
    "English", "Chinese", "French",   "Italian",   "German",     "Spanish", "Default",
    "Russian", "Korean",  "Japanese", "Hungarian", "Portuguese", "Arabic",
};
} // namespace

ConfigLanguageSetting* ConfigLanguageSetting::s_pInstance = nullptr;

ConfigLanguageSetting* ConfigLanguageSetting::instance() {
    if (!s_pInstance) {
        s_pInstance = new ConfigLanguageSetting();
        s_pInstance->queryUsedLanguage();
    }
    return s_pInstance;
}

// Pointers taken from instance() earlier are dangling after this, so callers should fetch the
// instance anew.
void ConfigLanguageSetting::release() {
    delete s_pInstance;
    s_pInstance = nullptr;
}

int ConfigLanguageSetting::queryUsedLanguage() {
    // A device language found this way is not written back, so the key stays unset and a later
    // query follows a changed device setting.
    int code = eng::SettingsStore::getInstance()->getInt(kLanguageKey, -1);
    if (code == -1) {
        // Without an application object (tools, tests) there is no device to ask: English.
        eng::Application* app = eng::Application::getInstance();
        code = app ? static_cast<int>(app->getCurrentLanguage()) : 0;
    }
    m_languageCode = code;
    m_languageName = calcLanguageName(code);
    return code;
}

std::string ConfigLanguageSetting::calcLanguageName(int code) {
    const int count = static_cast<int>(sizeof kLanguageNames / sizeof kLanguageNames[0]);
    // The range follows the array: with its 13 names, code 12 gives "Arabic" and 13 gives
    // "Default".
    return (code >= 0 && code < count) ? kLanguageNames[code] : "Default";
}

void ConfigLanguageSetting::setCurLanguage(int code) {
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    store->setInt(kLanguageKey, code);
    store->flush();
    // The code is kept as given: after -1 the getters answer -1 and "Default" until
    // queryUsedLanguage resolves the device language.
    m_languageCode = code;
    m_languageName = calcLanguageName(code);
}
