// Files put in front of the demo pack for one test, so that a fixed asset name can be given a
// broken or incomplete file. Each `put` writes its files into a fresh folder of the process's
// sandbox and puts that folder first on the search paths; `restore` (or the end of the object)
// gives back the search paths as they were before the first `put`.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testenv {

class AssetOverrides {
  public:
    AssetOverrides() = default;
    AssetOverrides(const AssetOverrides&) = delete;
    AssetOverrides& operator=(const AssetOverrides&) = delete;
    ~AssetOverrides() { restore(); }

    // relative name -> content
    void put(const std::map<std::string, std::string>& files);
    void restore();

  private:
    bool m_active = false;
    std::vector<std::string> m_savedPaths;
};

} // namespace testenv
