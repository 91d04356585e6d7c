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

// What a caller asked for, before its name is resolved.
struct Request {
    char kind = 0;
    std::string name;
    float a = 0, b = 0;
    bool operator==(const Request& o) const { return kind == o.kind && a == o.a && b == o.b && name == o.name; }
};
struct RequestHash {
    size_t operator()(const Request& r) const {
        size_t h = std::hash<std::string>()(r.name) ^ static_cast<size_t>(r.kind);
        h = h * 31 + std::hash<float>()(r.a);
        return h * 31 + std::hash<float>()(r.b);
    }
};

struct Store {
    std::unordered_map<std::string, RefPtr<FontAtlas>> fonts;
    // Requests already answered, so a screen of labels in one font resolves and formats its key
    // once. Forgotten whenever names may resolve differently or a font leaves the cache.
    std::unordered_map<Request, FontAtlas*, RequestHash> answered;
    unsigned answeredGeneration = 0;
    // The last answer of each kind: labels built in a row mostly ask for the same font again.
    struct Recent {
        Request request;
        FontAtlas* font = nullptr;
    };
    Recent recent[3];
    Request scratch; // reused so a look-up of a long font name does not allocate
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

Store::Recent& recentOf(Store& s, char kind) { return s.recent[kind == 't' ? 0 : kind == 's' ? 1 : 2]; }

void forgetAnswers(Store& s) {
    s.answered.clear();
    for (Store::Recent& r : s.recent)
        r.font = nullptr;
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

template <class T> T* answered(char kind, const std::string& name, float a, float b) {
    Store& s = store();
    const unsigned generation = FileUtils::getInstance()->getResolutionGeneration();
    if (generation != s.answeredGeneration) {
        forgetAnswers(s);
        s.answeredGeneration = generation;
        return nullptr;
    }
    Store::Recent& recent = recentOf(s, kind);
    const Request& last = recent.request;
    if (recent.font && last.a == a && last.b == b && last.name == name) return static_cast<T*>(recent.font);
    s.scratch.kind = kind;
    s.scratch.name = name;
    s.scratch.a = a;
    s.scratch.b = b;
    auto it = s.answered.find(s.scratch);
    if (it == s.answered.end()) return nullptr;
    recent.request = it->first;
    recent.font = it->second;
    return static_cast<T*>(it->second);
}

void remember(char kind, const std::string& name, float a, float b, FontAtlas* font) {
    Store& s = store();
    Request r;
    r.kind = kind;
    r.name = name;
    r.a = a;
    r.b = b;
    Store::Recent& recent = recentOf(s, kind);
    recent.request = r;
    recent.font = font;
    s.answered[std::move(r)] = font;
}

// The font for a request: remembered, or found under its key, or made by `make`. File fonts are
// keyed by their resolved path, so a change of search paths cannot hand out another file's glyphs.
template <class T, class Make> T* fontFor(char kind, const std::string& name, float a, float b, Make make) {
    if (T* f = answered<T>(kind, name, a, b)) return f;
    const std::string resolved = kind == 's' ? std::string() : FileUtils::getInstance()->fullPathForFilename(name);
    const char* kindName = kind == 't' ? "ttf" : kind == 's' ? "sys" : "fnt";
    const std::string k = key(kindName, resolved.empty() ? name : resolved, a, b);
    T* f = lookup<T>(k);
    if (!f) {
        f = make();
        if (!f) return nullptr;
        store().fonts[k] = f;
    }
    remember(kind, name, a, b, f);
    return f;
}

} // namespace

FontFreeType* FontCache::ttf(const std::string& fontFile, float size, int outline) {
    return fontFor<FontFreeType>('t', fontFile, size, float(outline),
                                 [&] { return FontFreeType::createWithFile(fontFile, size, outline); });
}

FontFreeType* FontCache::system(const std::string& name, float size, int outline) {
    return fontFor<FontFreeType>('s', name, size, float(outline),
                                 [&] { return FontFreeType::createWithSystemFont(name, size, outline); });
}

BitmapFont* FontCache::bitmap(const std::string& fntFile, const Vec2& imageOffset) {
    return fontFor<BitmapFont>('f', fntFile, imageOffset.x, imageOffset.y,
                               [&] { return BitmapFont::create(fntFile, imageOffset); });
}

void FontCache::purgeUnused() {
    auto& fonts = store().fonts;
    for (auto it = fonts.begin(); it != fonts.end();) {
        if (it->second->getReferenceCount() == 1)
            it = fonts.erase(it);
        else
            ++it;
    }
    forgetAnswers(store());
}

void FontCache::clear() {
    forgetAnswers(store());
    store().fonts.clear();
    SystemFont::purge();
}

size_t FontCache::size() { return store().fonts.size(); }

} // namespace eng
