/*
 * Keeps the latest constructed application and the GL context attributes in file-level state, and
 * passes the frame interval on to the director.
 */
#include "engine/core/Application.h"

#include "engine/core/Director.h"

#include <cstdlib>
#include <cstring>

namespace eng {

namespace {
Application* g_instance = nullptr;
GLContextAttrs g_attrs;
} // namespace

Application::Application() { g_instance = this; }

Application::~Application() {
    // Destroying an older instance must not unregister a newer one.
    if (g_instance == this) g_instance = nullptr;
}

Application* Application::getInstance() { return g_instance; }

void Application::setAnimationInterval(float seconds) { Director::getInstance()->setAnimationInterval(seconds); }

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { g_attrs = attrs; }
GLContextAttrs Application::getGLContextAttrs() { return g_attrs; }

LanguageType Application::getCurrentLanguage() const {
    const char* lang = std::getenv("LANG");
    // Only the first two letters count, so "zh_CN.UTF-8" gives Chinese.
    if (lang && std::strncmp(lang, "zh", 2) == 0) return LanguageType::CHINESE;
    return LanguageType::ENGLISH;
}

} // namespace eng
