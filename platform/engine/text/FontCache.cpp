#include "engine/text/FontCache.h"

#include "engine/base/RefCounted.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/SystemFont.h"

#include <cstdio>
#include <unordered_map>

namespace eng {

namespace {

struct Store {
    std::unordered_map<std::string, RefPtr<FontAtlas>> fonts;
    bool hooked = false;
};

Store& store() {
    static Store s;
    if (!s.hooked) {
        s.hooked = true;
        Director::getInstance()->addPurgeHook([] { FontCache::purgeUnused(); }, Director::PURGE_ORDER_USERS);
    }
    return s;
}

std::string key(const char* kind, const std::string& name, float a, float b) {
    char nums[64];
    std::snprintf(nums, sizeof nums, "|%.3f|%.3f", a, b);
    return std::string(kind) + "|" + name + nums;
}

template <class T> T* lookup(const std::string& k) {
    auto& fonts = store().fonts;
    auto it = fonts.find(k);
    return it == fonts.end() ? nullptr : static_cast<T*>(it->second.get());
}

} // namespace

FontFreeType* FontCache::ttf(const std::string& fontFile, float size, int outline) {
    // Keyed by the resolved file, so a change of search paths cannot hand out another file's glyphs.
    const std::string full = FileUtils::getInstance()->fullPathForFilename(fontFile);
    const std::string k = key("ttf", full.empty() ? fontFile : full, size, float(outline));
    if (auto* f = lookup<FontFreeType>(k)) return f;
    FontFreeType* f = FontFreeType::createWithFile(fontFile, size, outline);
    if (f) store().fonts[k] = f;
    return f;
}

FontFreeType* FontCache::system(const std::string& name, float size, int outline) {
    const std::string k = key("sys", name, size, float(outline));
    if (auto* f = lookup<FontFreeType>(k)) return f;
    FontFreeType* f = FontFreeType::createWithSystemFont(name, size, outline);
    if (f) store().fonts[k] = f;
    return f;
}

BitmapFont* FontCache::bitmap(const std::string& fntFile, const Vec2& imageOffset) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(fntFile);
    const std::string k = key("fnt", full.empty() ? fntFile : full, imageOffset.x, imageOffset.y);
    if (auto* f = lookup<BitmapFont>(k)) return f;
    BitmapFont* f = BitmapFont::create(fntFile, imageOffset);
    if (f) store().fonts[k] = f;
    return f;
}

void FontCache::purgeUnused() {
    auto& fonts = store().fonts;
    for (auto it = fonts.begin(); it != fonts.end();) {
        if (it->second->getReferenceCount() == 1)
            it = fonts.erase(it);
        else
            ++it;
    }
}

void FontCache::clear() {
    store().fonts.clear();
    SystemFont::purge();
}

size_t FontCache::size() { return store().fonts.size(); }

} // namespace eng
