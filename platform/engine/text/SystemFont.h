// System fonts through fontconfig: a family name becomes a fallback chain of font files.
//
// Why a chain: the best single match for most names (and even for ":lang=zh") is a Latin-only
// face, so Chinese would come out as empty boxes. The chain is fontconfig's sorted list for the
// name (FcFontSort, trimmed to faces that add coverage); a code point is drawn by the first face
// whose character set covers it, so Latin keeps the preferred face and Chinese finds one that has it.
//
// Chains are resolved once per name and kept until `purge()`. Engine thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace eng {

class FontChain {
  public:
    struct Face {
        std::string file;
        int index = 0; // face index inside the file (collections hold several)
    };

    ~FontChain();
    const std::vector<Face>& faces() const { return m_faces; }
    bool empty() const { return m_faces.empty(); }
    // Position in faces() of the first face that covers cp; -1 when none does.
    int faceFor(char32_t cp) const;

  private:
    friend class SystemFont;
    std::vector<Face> m_faces;
    std::vector<void*> m_charsets; // FcCharSet*, one per face, owned
};

class SystemFont {
  public:
    // The chain for a family name ("" or an unknown name gives the default sans-serif order).
    // An empty chain (no fonts on the machine) logs one line.
    static std::shared_ptr<const FontChain> resolve(const std::string& name);
    // The file that would draw cp for that name, "" when no installed face covers it.
    static std::string fileFor(const std::string& name, char32_t cp);
    static void purge();
};

} // namespace eng
