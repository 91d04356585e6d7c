// The sprite-frame cache and its sprite-sheet reader (format in SpriteFrameCache.h).
#include "engine/render/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/GeometryStrings.h"
#include "engine/io/PropertyList.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <cmath>

namespace eng {

namespace {

SpriteFrameCache* g_instance = nullptr;

// An absent key answers the shared null value instead of failing, so lookups can be chained
// without a test at each step. Otherwise the reference points into `m` and lives only as long as
// that map does.
const Value& member(const ValueMap& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? Value::Null : it->second;
}

// The slash stays on, so a file name can be appended directly: "ui/hero.plist" gives "ui/". A path
// without a folder gives an empty string, which leaves the appended name as it is.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A dot before the last slash belongs to a folder, not to an extension: "v1.2/hero" becomes
// "v1.2/hero.png", while "ui/hero.plist" becomes "ui/hero.png".
std::string withPngExtension(const std::string& plist) {
    size_t dot = plist.rfind('.');
    size_t slash = plist.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return plist + ".png";
    return plist.substr(0, dot) + ".png";
}

// The sheet's full path and its top dictionary; false (with a log line) when either is missing.
bool readSheet(const std::string& plist, std::string* full, ValueMap* sheet) {
    *full = FileUtils::getInstance()->fullPathForFilename(plist);
    if (full->empty()) {
        engineLog("SpriteFrameCache: sheet \"%s\" not found", plist.c_str());
        return false;
    }
    *sheet = PropertyList::readMapFromFile(*full);
    // An empty map stands for a failed read here, so a sheet that is a valid but empty dictionary
    // is refused too.
    if (sheet->empty()) {
        engineLog("SpriteFrameCache: sheet \"%s\" is not a dictionary", plist.c_str());
        return false;
    }
    return true;
}

// One frame's values in a form common to all sheet formats. What a format doesn't carry keeps its
// default: format 0 is never rotated, and only format 3 fills the aliases.
struct FrameDef {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size original;
    std::vector<std::string> aliases;
};

// Translates one frame dictionary by the sheet's format. It answers false only for an unknown
// format; the rectangle is passed on unchecked, and the caller tests it against the texture.
bool readFrame(const ValueMap& d, int format, FrameDef* f) {
    switch (format) {
    case 0:
        f->rect = Rect(member(d, "x").asFloat(), member(d, "y").asFloat(), member(d, "width").asFloat(),
                       member(d, "height").asFloat());
        f->offset = Vec2(member(d, "offsetX").asFloat(), member(d, "offsetY").asFloat());
        // The sign is dropped because SpriteFrame::create takes a size that isn't positive as "not
        // given" and would put the rectangle's size in its place.
        f->original =
            Size(std::fabs(member(d, "originalWidth").asFloat()), std::fabs(member(d, "originalHeight").asFloat()));
        return true;
    case 1:
    case 2:
        f->rect = rectFromString(member(d, "frame").asString());
        // Format 1 has no rotation, so a "rotated" key in such a sheet is ignored.
        f->rotated = format == 2 && member(d, "rotated").asBool();
        f->offset = pointFromString(member(d, "offset").asString());
        f->original = sizeFromString(member(d, "sourceSize").asString());
        return true;
    case 3: {
        const Size size = sizeFromString(member(d, "spriteSize").asString());
        f->rect = rectFromString(member(d, "textureRect").asString());
        // A texture rectangle without a usable size borrows "spriteSize" and keeps its own origin:
        // a 0 x 0 rectangle at (10,20) with a sprite size of {32,16} becomes 32 x 16 at (10,20).
        if (f->rect.size.width <= 0 || f->rect.size.height <= 0) f->rect.size = size;
        f->rotated = member(d, "textureRotated").asBool();
        f->offset = pointFromString(member(d, "spriteOffset").asString());
        f->original = sizeFromString(member(d, "spriteSourceSize").asString());
        for (const Value& a : member(d, "aliases").asValueVector())
            if (a.getType() == Value::Type::STRING && !a.asString().empty()) f->aliases.push_back(a.asString());
        return true;
    }
    default:
        return false;
    }
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!g_instance) {
        g_instance = new SpriteFrameCache();
        // Frames go first so that the textures only they held go in the same purge.
        g_instance->m_purgeHookId = Director::getInstance()->addPurgeHook([] {
            // The hook captures nothing and looks the cache up when it runs, so it does nothing
            // once the cache is destroyed.
            if (!g_instance) return;
            g_instance->removeUnusedSpriteFrames();
            TextureCache::getInstance()->removeUnusedTextures();
        });
    }
    return g_instance;
}

// The purge hook goes before the cache it serves. A later getInstance() makes a new, empty cache
// and registers a new hook; pointers to the old cache are dead by then.
void SpriteFrameCache::destroyInstance() {
    if (!g_instance) return;
    Director::getInstance()->removePurgeHook(g_instance->m_purgeHookId);
    delete g_instance;
    g_instance = nullptr;
}

// The map holds plain pointers, so its references must be given back by hand.
SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

// Keyed by full path, so different names that resolve to one file share an entry. When nothing
// resolves, the name itself is the key, which lets a sheet added from a dictionary under a made-up
// key be found again.
std::string SpriteFrameCache::sheetKey(const std::string& plist) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    return full.empty() ? plist : full;
}

// ---- adding --------------------------------------------------------------------------------------

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    std::string full;
    ValueMap sheet;
    if (!readSheet(plist, &full, &sheet)) return false;
    const ValueMap& meta = member(sheet, "metadata").asValueMap();
    std::string texName = member(meta, "textureFileName").asString();
    if (texName.empty()) texName = member(meta, "realTextureFileName").asString();
    // The folder comes from the path as the caller gave it, not from the resolved one:
    // "ui/hero.plist" naming "atlas.png" asks the texture cache for "ui/atlas.png".
    const std::string texPath = texName.empty() ? withPngExtension(plist) : folderOf(plist) + texName;
    Texture2D* tex = TextureCache::getInstance()->addImage(texPath);
    if (!tex) {
        engineLog("SpriteFrameCache: texture \"%s\" of sheet \"%s\" can't be loaded", texPath.c_str(), plist.c_str());
        return false;
    }
    return addSpriteFramesWithDictionary(sheet, tex, full);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    Texture2D* tex = TextureCache::getInstance()->addImage(textureFile);
    if (!tex) {
        engineLog("SpriteFrameCache: texture \"%s\" can't be loaded", textureFile.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plist, tex);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    std::string full;
    ValueMap sheet;
    if (!readSheet(plist, &full, &sheet)) return false;
    return addSpriteFramesWithDictionary(sheet, texture, full);
}

// All adding of sheets ends here. The checks on the whole sheet come before the cache is touched,
// so a refused sheet changes nothing. After them the answer is true even when single frames are
// skipped.
bool SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& sheet, Texture2D* texture,
                                                     const std::string& key) {
    if (!texture) {
        engineLog("SpriteFrameCache: sheet without a texture");
        return false;
    }
    const Value& framesValue = member(sheet, "frames");
    if (framesValue.getType() != Value::Type::MAP) {
        engineLog("SpriteFrameCache: sheet has no \"frames\" dictionary");
        return false;
    }
    const ValueMap& meta = member(sheet, "metadata").asValueMap();
    const int format = member(meta, "format").asInt();
    if (format < 0 || format > 3) {
        engineLog("SpriteFrameCache: sheet format %d is not 0 to 3", format);
        return false;
    }
    const float texW = float(texture->getPixelsWide()), texH = float(texture->getPixelsHigh());
    // Making the entry already marks the sheet as loaded, even if no frame gets in. With an empty
    // key the names aren't recorded, and these frames can't be removed as a sheet. Adding a sheet
    // again appends its names a second time; eraseFrame ignores the repeats.
    std::vector<std::string>* names = key.empty() ? nullptr : &m_sheets[key];
    for (const auto& kv : framesValue.asValueMap()) {
        FrameDef def;
        if (kv.second.getType() != Value::Type::MAP || !readFrame(kv.second.asValueMap(), format, &def)) {
            engineLog("SpriteFrameCache: frame \"%s\" is not a dictionary", kv.first.c_str());
            continue;
        }
        // The texels the frame covers (turned when rotated) must lie inside the texture.
        const float w = def.rotated ? def.rect.size.height : def.rect.size.width;
        const float h = def.rotated ? def.rect.size.width : def.rect.size.height;
        // Touching the texture's edge is allowed. A rotated frame of 30 x 50 at (100,0) covers 50
        // x 30 texels, so the texture must be at least 150 wide and 30 high.
        if (def.rect.size.width <= 0 || def.rect.size.height <= 0 || def.rect.origin.x < 0 || def.rect.origin.y < 0 ||
            def.rect.origin.x + w > texW || def.rect.origin.y + h > texH) {
            engineLog("SpriteFrameCache: frame \"%s\" is empty or outside its %gx%g texture", kv.first.c_str(), texW,
                      texH);
            continue;
        }
        SpriteFrame* frame = SpriteFrame::create(texture, def.rect, def.rotated, def.offset, def.original);
        if (!frame) continue;
        // The new frame is autoreleased; the reference taken by addSpriteFrame is what keeps it in
        // the cache.
        addSpriteFrame(frame, kv.first);
        for (const std::string& alias : def.aliases)
            m_aliases[alias] = kv.first;
        if (names) names->push_back(kv.first);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame || name.empty()) return;
    // Retained before the old entry is released: if the same frame is added again under its name,
    // releasing first could destroy it.
    frame->retain();
    auto it = m_frames.find(name);
    if (it != m_frames.end()) {
        // Only the cache's reference is dropped, so sprites that hold the old frame keep it.
        // Aliases store the name and now lead to the new frame.
        it->second->release();
        it->second = frame;
    } else {
        m_frames.emplace(name, frame);
    }
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return m_sheets.count(sheetKey(plist)) != 0;
}

// A frame's own name wins over an alias spelled the same. An alias is followed one step only, so
// it can't point at another alias. The frame isn't retained for the caller, who must do so to keep
// it past a removal.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    if (it != m_frames.end()) return it->second;
    auto al = m_aliases.find(name);
    if (al == m_aliases.end()) return nullptr;
    it = m_frames.find(al->second);
    return it == m_frames.end() ? nullptr : it->second;
}

// ---- removing ------------------------------------------------------------------------------------

void SpriteFrameCache::eraseFrame(const std::string& name) {
    // Unknown names are passed over, and callers rely on it: the sheets' name lists aren't updated
    // when a frame goes, so they may name frames already removed.
    auto it = m_frames.find(name);
    if (it == m_frames.end()) return;
    // Read out before the erase makes the iterator invalid; the reference is given back last, when
    // the map no longer lists the frame.
    SpriteFrame* f = it->second;
    m_frames.erase(it);
    for (auto al = m_aliases.begin(); al != m_aliases.end();)
        al = al->second == name ? m_aliases.erase(al) : std::next(al);
    f->release();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto al = m_aliases.find(name);
    eraseFrame(al != m_aliases.end() && !m_frames.count(name) ? al->second : name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = m_sheets.find(sheetKey(plist));
    if (it == m_sheets.end()) return;
    // The list holds names, not frames, so whatever is cached under them now is removed, including
    // a frame that has since replaced the sheet's own.
    std::vector<std::string> names = std::move(it->second);
    m_sheets.erase(it);
    for (const std::string& n : names)
        eraseFrame(n);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    // Names are collected first because eraseFrame changes m_frames, which would invalidate the
    // loop's iterator.
    std::vector<std::string> names;
    for (const auto& kv : m_frames)
        if (kv.second->getTexture() == texture) names.push_back(kv.first);
    for (const std::string& n : names)
        eraseFrame(n);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    // A count of 1 is the cache's own reference, so nobody else holds the frame.
    std::vector<std::string> names;
    for (const auto& kv : m_frames)
        if (kv.second->getReferenceCount() == 1) names.push_back(kv.first);
    for (const std::string& n : names)
        eraseFrame(n);
    // A sheet none of whose frames is left counts as not loaded.
    for (auto it = m_sheets.begin(); it != m_sheets.end();) {
        // One surviving name keeps the whole entry, so a sheet with a single frame still in use
        // counts as loaded although its other frames are gone. An entry with no names is dropped
        // as well.
        bool any = false;
        for (const std::string& n : it->second)
            any = any || m_frames.count(n);
        it = any ? std::next(it) : m_sheets.erase(it);
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    // The frames are moved to a local map and the members emptied before the first release, so
    // anything a frame's destruction sets off finds the cache already empty.
    auto frames = std::move(m_frames);
    m_frames.clear();
    m_aliases.clear();
    m_sheets.clear();
    for (auto& kv : frames)
        kv.second->release();
}

} // namespace eng
