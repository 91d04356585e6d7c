// The language the game shows: the engine's language code and the name derived from it.
//
// The content tables compare the name with the one they were built for and rebuild themselves
// when it differs; tables with two text sets take the Chinese set for "Chinese" and the English
// set for every other name. The code is kept in the settings store under "LanguageType" (-1, the
// default, stands for the device language). Engine thread only.
#pragma once

#include <string>

class ConfigLanguageSetting {
  public:
    // The one instance; the first call creates it and reads the stored language.
    static ConfigLanguageSetting* instance();
    // Deletes the instance (the next instance() builds a new one from the settings store).
    static void release();

    // Reads "LanguageType" (-1 becomes the device language), keeps that code and its name,
    // answers the code.
    int queryUsedLanguage();
    // "English", "Chinese", ... by engine code; "Default" for 6 and for any unknown code.
    static std::string calcLanguageName(int code);

    int getCurLanguage() const { return m_languageCode; }
    std::string getCurLanguageName() const { return m_languageName; }
    // Stores the code (and flushes the store), then keeps it and its name.
    void setCurLanguage(int code);

    static ConfigLanguageSetting* s_pInstance;

  private:
    ConfigLanguageSetting() = default;

    std::string m_languageName;
    int m_languageCode = -1;
};
