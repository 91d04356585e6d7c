/*
 * Turns a font family name into a list of font files in order of preference, and picks from it the
 * first file able to draw a character. Resolving asks fontconfig for a sorted list, keeps the
 * scalable faces that have a file and a character set, and caches the result under the exact name;
 * later lookups only walk that chain. Chains are shared, so a holder can go on using its chain
 * after the cache is cleared.
 */
#include "engine/text/SystemFont.h"

#include "engine/base/Log.h"

#include <fontconfig/fontconfig.h>

#include <unordered_map>

namespace eng {

namespace {

std::unordered_map<std::string, std::shared_ptr<const FontChain>>& chains() {
    static std::unordered_map<std::string, std::shared_ptr<const FontChain>> map;
    return map;
}

bool ensureInit() {
    static bool ok = FcInit() == FcTrue;
    return ok;
}

} // namespace

FontChain::~FontChain() {
    for (void* cs : m_charsets)
        if (cs) FcCharSetDestroy(static_cast<FcCharSet*>(cs));
}

int FontChain::faceFor(char32_t cp) const {
    for (size_t i = 0; i < m_charsets.size(); ++i)
        if (m_charsets[i] && FcCharSetHasChar(static_cast<FcCharSet*>(m_charsets[i]), static_cast<FcChar32>(cp)))
            return static_cast<int>(i);
    return -1;
}

std::shared_ptr<const FontChain> SystemFont::resolve(const std::string& name) {
    auto& map = chains();
    auto it = map.find(name);
    if (it != map.end()) return it->second;

    auto chain = std::make_shared<FontChain>();
    if (!ensureInit()) {
        engineLog("SystemFont: fontconfig could not be initialised");
    } else {
        // The name goes in as a plain family value: nothing in it is parsed as pattern syntax.
        FcPattern* pat = FcPatternCreate();
        // Family values rank in the order they are added, so sans-serif comes after the requested
        // name as the fallback; for an empty name it is the whole request.
        if (!name.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        FcFontSet* set = FcFontSort(nullptr, pat, FcTrue, nullptr, &result);
        if (set) {
            for (int i = 0; i < set->nfont; ++i) {
                FcPattern* font = set->fonts[i];
                FcChar8* file = nullptr;
                FcCharSet* cs = nullptr;
                int index = 0;
                if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
                if (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) continue;
                FcPatternGetInteger(font, FC_INDEX, 0, &index);
                // FreeType reads these formats; bitmap-only formats (pcf and the like) it would
                // draw at one size only.
                FcBool scalable = FcTrue;
                FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
                if (!scalable) continue;
                // Both lists grow together, after the last skip, so a position found by faceFor
                // fits either one. The file string belongs to the font set and is copied here;
                // FcCharSetCopy takes a reference that outlives FcFontSetDestroy and is released
                // in ~FontChain.
                chain->m_faces.push_back({reinterpret_cast<const char*>(file), index});
                chain->m_charsets.push_back(FcCharSetCopy(cs));
            }
            FcFontSetDestroy(set);
        }
        FcPatternDestroy(pat);
    }
    if (chain->empty()) engineLog("SystemFont: no installed font for \"%s\"", name.c_str());
    // An empty chain is cached too, so a name without fonts is not searched for again until
    // purge().
    map.emplace(name, chain);
    return chain;
}

std::string SystemFont::fileFor(const std::string& name, char32_t cp) {
    auto chain = resolve(name);
    const int i = chain->faceFor(cp);
    return i < 0 ? std::string() : chain->faces()[static_cast<size_t>(i)].file;
}

void SystemFont::purge() { chains().clear(); }

} // namespace eng
