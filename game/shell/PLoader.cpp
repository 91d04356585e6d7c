#include "game/shell/PLoader.h"

std::map<int, PLoader*>* PLoader::s_loaderMap = nullptr;

PLoader::PLoader(GameNumber number, CreateSceneSelector create, AsyncLoadSceneSelector asyncLoad)
    : m_gameNumber(number), m_createScene(create), m_asyncLoadScene(asyncLoad) {
    // Made here, not as a static map: another file's registration may run before this file's
    // static objects are constructed. Never freed; it lives as long as the registrations.
    if (!s_loaderMap) s_loaderMap = new std::map<int, PLoader*>();
    s_loaderMap->emplace(static_cast<int>(number), this); // keeps an earlier registration
}

PLoader* PLoader::getLoader(int number) {
    if (!s_loaderMap) return nullptr;
    auto it = s_loaderMap->find(number);
    return it == s_loaderMap->end() ? nullptr : it->second;
}
