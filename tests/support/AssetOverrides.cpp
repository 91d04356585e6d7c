/*
 * Writes replacement files to disk and puts their folder first in the shared FileUtils search
 * order, keeping the earlier list for restore().
 */
#include "support/AssetOverrides.h"

#include "engine/io/FileUtils.h"
#include "support/TestEnv.h"

namespace testenv {

void AssetOverrides::put(const std::map<std::string, std::string>& files) {
    static int s_count = 0;
    const std::string dir = sandbox() + "override" + std::to_string(++s_count) + "/";
    for (const auto& [name, content] : files) {
        const std::string path = dir + name;
        // The last slash always exists because dir ends in one; a name like "ui/a.json" gets its
        // "ui" subfolder here.
        eng::FileUtils::createDirectory(path.substr(0, path.rfind('/')));
        eng::FileUtils::writeStringToFile(content, path);
    }
    eng::FileUtils* fileUtils = eng::FileUtils::getInstance();
    // Saving again on a second put would record a list that already holds the first override
    // folder.
    if (!m_active) m_savedPaths = fileUtils->getSearchPaths();
    m_active = true;
    fileUtils->addSearchPath(dir, true);
}

void AssetOverrides::restore() {
    if (!m_active) return;
    eng::FileUtils::getInstance()->setSearchPaths(m_savedPaths);
    m_active = false;
}

} // namespace testenv
