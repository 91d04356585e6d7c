// Contents: 1. small helpers  2. properties  3. tile sets  4. layer data  5. layers and groups
//           6. the map
#include "engine/tilemap/TMXMapReader.h"

#include "engine/base/Log.h"
#include "engine/io/Base64.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Inflate.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/tilemap/TileFlags.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace eng {

namespace {

// ---- 1. small helpers ---------------------------------------------------------------------------
struct Context {
    // Held by reference, so a Context must not outlive the string passed to readTMXMap; it is
    // built there and handed down by const reference.
    const std::string& name; // for log lines
    // Returns false so that a check can log and refuse in one statement, `return cx.fail(...)`.
    // Helpers without a Context, such as intAttr and readProperties, return a bare false and leave
    // the log line to their caller.
    bool fail(const char* why, const std::string& detail = std::string()) const {
        logPrint(LogPriority::Warn, "engine", "TMX %s: %s%s%s", name.c_str(), why, detail.empty() ? "" : ": ",
                 detail.c_str());
        return false;
    }
};

// A whole decimal integer attribute; `fallback` when absent. False for anything else.
bool intAttr(const pugi::xml_node& node, const char* attr, int fallback, int& out) {
    pugi::xml_attribute a = node.attribute(attr);
    if (!a) {
        out = fallback;
        return true;
    }
    // `out` is left unwritten on failure. The fallback above skips the range check, so callers
    // that pass 0 for a required attribute still have to test the result for being positive.
    const char* s = a.value();
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    // `end == s` catches an empty or non-numeric value and `*end` catches trailing text, so "32px"
    // is refused rather than read as 32. The bound of 2^30 either way keeps the cast to int exact
    // whatever the width of long.
    if (end == s || *end != '\0' || errno == ERANGE || v < -(1L << 30) || v > (1L << 30)) return false;
    out = static_cast<int>(v);
    return true;
}

// Unlike intAttr this has no failure result, so a malformed offset or opacity does not stop the
// map from loading.
float floatAttr(const pugi::xml_node& node, const char* attr, float fallback) {
    pugi::xml_attribute a = node.attribute(attr);
    return a ? a.as_float(fallback) : fallback;
}

// Plain concatenation: `dir` must be empty or end in "/", as tmxFolderOf returns it. "maps/" and
// "img/a.png" give "maps/img/a.png"; an empty or absolute name comes back unchanged.
std::string joinPath(const std::string& dir, const std::string& rel) {
    if (rel.empty() || FileUtils::isAbsolutePath(rel)) return rel;
    return dir + rel;
}

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// ---- 2. properties ------------------------------------------------------------------------------
// <properties><property name type value/>...</properties>; a value may also be the element's text
// (multi-line strings). Types int, float and bool become numbers and bools; class properties
// become maps of their members; every other type (string, color, file, object) stays text.
// False when class properties nest deeper than the limit.
bool readProperties(const pugi::xml_node& owner, ValueMap& out, int depth = 0) {
    // The owner's own properties are depth 0 and each class property adds one, so depth 64 is
    // still read and depth 65 is refused. This bounds the recursion on deeply nested input. `out`
    // may be partly filled when false is returned.
    if (depth > TMXMapInfo::kMaxNesting) return false;
    for (pugi::xml_node p : owner.child("properties").children("property")) {
        const std::string name = p.attribute("name").value();
        // A property without a name has no key to be stored under, so it is skipped rather than
        // failing the map. When a name repeats, the later value replaces the earlier one.
        if (name.empty()) continue;
        const std::string type = p.attribute("type").value();
        pugi::xml_attribute valueAttr = p.attribute("value");
        const std::string text = valueAttr ? valueAttr.value() : p.text().get();
        if (type == "int" || type == "object")
            out[name] = Value(p.attribute("value").as_int(0));
        else if (type == "float")
            out[name] = Value(p.attribute("value").as_float(0));
        else if (type == "bool")
            out[name] = Value(text == "true" || text == "1");
        else if (type == "class") {
            ValueMap members;
            // A class property holds its members in a <properties> child of its own, so the same
            // function reads them with the property element as owner.
            if (!readProperties(p, members, depth + 1)) return false;
            out[name] = Value(std::move(members));
        } else
            out[name] = Value(text);
    }
    return true;
}

// ---- 3. tile sets -------------------------------------------------------------------------------
// "rrggbb" (a leading '#' allowed) as a colour; false for anything else.
bool parseColourKey(const std::string& text, Rgba8& out) {
    // `at` is the index of the first digit, 1 after a '#' and 0 otherwise, so exactly six digits
    // must follow it.
    const size_t at = !text.empty() && text[0] == '#' ? 1 : 0;
    if (text.size() != at + 6) return false;
    unsigned value = 0;
    for (size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return false;
        // Each digit shifts the earlier ones up by four bits: "#ff8000" ends as 0xff8000, which
        // the shifts below split into red 255, green 128 and blue 0.
        value = value * 16 + unsigned(digit);
    }
    out = Rgba8(uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value), 255);
    return true;
}

// The tile set's image; with a colour key ("trans"), every pixel of that colour made transparent,
// cached under its own key so the plain image stays as it is for other users.
Texture2D* loadTilesetImage(const std::string& path, const std::string& trans) {
    Rgba8 key;
    // A key that does not parse is treated like no key: the image loads unkeyed and the map is not
    // refused.
    if (trans.empty() || !parseColourKey(trans, key)) return TextureCache::getInstance()->addImage(path);
    // The key text is used as written, so "ff00ff" and "#ff00ff" name the same colour but get
    // separate cache entries.
    const std::string cacheKey = path + "#trans=" + trans;
    if (Texture2D* cached = TextureCache::getInstance()->getTextureForKey(cacheKey)) return cached;
    RefPtr<Image> source(new Image());
    // The RefPtr holds its own reference, so the one from `new` is given up here; the image then
    // goes away on each return path without further cleanup.
    source->release();
    if (!source->initWithImageFile(path)) return nullptr;
    const int w = source->getWidth(), h = source->getHeight();
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba8 c;
            source->getPixel(x, y, &c);
            // Alpha is left out of the comparison, so a pixel matches on its colour alone.
            const bool keyed = c.r == key.r && c.g == key.g && c.b == key.b;
            uint8_t* px = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // Keyed pixels get zero colour as well as zero alpha, which is valid for both
            // premultiplied and straight alpha. The other pixels are copied unchanged, so the new
            // image has to carry the source's premultiplied flag.
            px[0] = keyed ? 0 : c.r;
            px[1] = keyed ? 0 : c.g;
            px[2] = keyed ? 0 : c.b;
            px[3] = keyed ? 0 : c.a;
        }
    RefPtr<Image> keyedImage(new Image());
    keyedImage->release();
    if (!keyedImage->initWithRawData(rgba.data(), rgba.size(), w, h, PixelFormat::RGBA8888,
                                     source->hasPremultipliedAlpha()))
        return nullptr;
    return TextureCache::getInstance()->addImage(keyedImage.get(), cacheKey);
}

// `ts` is the <tileset> element (inline, or the root of a TSX file); `dir` the folder its image
// source is relative to.
bool readTilesetBody(const Context& cx, const pugi::xml_node& ts, const std::string& dir, TMXTilesetInfo& info) {
    info.name = ts.attribute("name").value();
    int tw = 0, th = 0, spacing = 0, margin = 0, tileCount = 0;
    // Absent sizes fall back to 0 and are refused by the same test. A positive tile size together
    // with a spacing of at least 0 also keeps the divisors in the column and row counts below
    // above zero.
    if (!intAttr(ts, "tilewidth", 0, tw) || !intAttr(ts, "tileheight", 0, th) || tw <= 0 || th <= 0 ||
        tw > TMXMapInfo::kMaxTilePixels || th > TMXMapInfo::kMaxTilePixels)
        return cx.fail("bad tile size in tile set", info.name);
    if (!intAttr(ts, "spacing", 0, spacing) || !intAttr(ts, "margin", 0, margin) || spacing < 0 || margin < 0 ||
        spacing > TMXMapInfo::kMaxTilePixels || margin > TMXMapInfo::kMaxTilePixels)
        return cx.fail("bad spacing or margin in tile set", info.name);
    // 0 stands for "not given" and means no cap further down.
    if (!intAttr(ts, "tilecount", 0, tileCount) || tileCount < 0)
        return cx.fail("bad tile count in tile set", info.name);
    info.tileSize = Size(float(tw), float(th));
    info.spacing = spacing;
    info.margin = margin;
    if (pugi::xml_node off = ts.child("tileoffset"))
        info.tileOffset = Vec2(off.attribute("x").as_float(0), off.attribute("y").as_float(0));

    pugi::xml_node image = ts.child("image");
    // pugixml returns empty strings from null nodes, so the check below covers a missing <image>
    // as well as a missing source.
    const std::string source = image.attribute("source").value();
    if (source.empty()) return cx.fail("tile set has no image", info.name);
    info.imageSource = joinPath(dir, source);
    Texture2D* texture = loadTilesetImage(info.imageSource, image.attribute("trans").value());
    if (!texture) return cx.fail("tile set image does not load", info.imageSource);
    // The tile set takes a reference to the texture here, which keeps it alive for as long as the
    // set exists.
    info.setTexture(texture);
    const int iw = texture->getPixelsWide(), ih = texture->getPixelsHigh();
    info.imageSize = Size(float(iw), float(ih));
    // n tiles need n * tw + (n - 1) * spacing pixels between the margins; adding one spacing to
    // the width makes that a plain division. A 68-pixel image with margin 1, spacing 2 and
    // 32-pixel tiles gives (68 - 2 + 2) / 34 = 2 columns. Partial tiles at the edge are dropped,
    // and margins larger than the image give zero or less, which is refused below.
    const int cols = (iw - 2 * margin + spacing) / (tw + spacing);
    const int rows = (ih - 2 * margin + spacing) / (th + spacing);
    if (cols <= 0 || rows <= 0) return cx.fail("tile set image is smaller than one tile", info.imageSource);
    info.columns = cols;
    info.tileCount = cols * rows;
    // tilecount can only lower the number: a 4 by 4 grid with tilecount 14 keeps 14 tiles, while a
    // tilecount of 20 leaves it at 16.
    if (tileCount > 0) info.tileCount = std::min(info.tileCount, tileCount);

    for (pugi::xml_node tile : ts.children("tile")) {
        int id = -1;
        if (!intAttr(tile, "id", -1, id) || id < 0) return cx.fail("tile without a valid id in tile set", info.name);
        ValueMap props;
        if (!readProperties(tile, props)) return cx.fail("properties nested too deep in tile set", info.name);
        // Tiles without properties get no entry, so getTileProperties returns null for them rather
        // than an empty map.
        if (!props.empty()) info.tileProperties[static_cast<uint32_t>(id)] = std::move(props);
    }
    return true;
}

bool readTileset(const Context& cx, const pugi::xml_node& ts, const std::string& dir, TMXTilesetInfo& info) {
    int firstGid = 0;
    // GID 0 means an empty cell, so numbering starts at 1. The upper bound keeps firstGid clear of
    // the flag bits; tileGidOf masks those off, so a set starting higher could never be matched.
    if (!intAttr(ts, "firstgid", 0, firstGid) || firstGid <= 0 || uint32_t(firstGid) > kTileGidBits)
        return cx.fail("tile set without a valid firstgid");
    info.firstGid = static_cast<uint32_t>(firstGid);

    // firstgid belongs to the map's own element and is read before the switch to an external file,
    // whose root supplies everything else.
    const std::string source = ts.attribute("source").value();
    if (source.empty()) return readTilesetBody(cx, ts, dir, info);

    const std::string path = joinPath(dir, source);
    std::string text;
    if (!FileUtils::getInstance()->readFile(path, text)) return cx.fail("external tile set missing", path);
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(text.data(), text.size());
    if (!res) return cx.fail("external tile set is not valid XML", path + " (" + res.description() + ")");
    pugi::xml_node root = doc.child("tileset");
    if (!root) return cx.fail("external tile set has no <tileset>", path);
    // The image is relative to the TSX file, not to the map: "sets/a.tsx" named by a map in
    // "maps/" makes an image "a.png" resolve to "maps/sets/a.png". The body reader does not look
    // at `source`, so a TSX file cannot lead on to another one.
    return readTilesetBody(cx, root, tmxFolderOf(path), info);
}

// ---- 4. layer data ------------------------------------------------------------------------------
bool readCsv(const Context& cx, const char* s, size_t expected, std::vector<uint32_t>& out) {
    out.clear();
    out.reserve(expected);
    const char* p = s;
    while (true) {
        while (isSpace(*p))
            ++p;
        if (*p == '\0') break;
        // A digit has to start each entry, so signs and empty fields such as "1,,2" are refused.
        if (*p < '0' || *p > '9') return cx.fail("bad character in CSV layer data");
        uint64_t v = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + uint64_t(*p - '0');
            // Tested after each digit, so v is at most 0xFFFFFFFF before the next multiplication
            // and cannot overflow 64 bits. The full 32 bits are needed because flipped tiles use
            // the top ones: 2147483649 is tile 1 with the horizontal flip.
            if (v > 0xFFFFFFFFull) return cx.fail("GID beyond 32 bits in CSV layer data");
            ++p;
        }
        // Checked before the push, so oversized data cannot grow the vector past the reserved
        // size.
        if (out.size() == expected) return cx.fail("more GIDs than the layer has tiles");
        out.push_back(static_cast<uint32_t>(v));
        while (isSpace(*p))
            ++p;
        // A comma may also end the list, so "1,2," holds two GIDs. Numbers parted only by white
        // space, as in "1 2", are refused.
        if (*p == ',')
            ++p;
        else if (*p != '\0')
            return cx.fail("bad character in CSV layer data");
    }
    if (out.size() != expected) return cx.fail("fewer GIDs than the layer has tiles");
    return true;
}

bool readBase64(const Context& cx, const pugi::xml_node& data, size_t expected, std::vector<uint32_t>& out) {
    const std::string compression = data.attribute("compression").value();
    std::vector<uint8_t> raw;
    if (!base64Decode(data.text().get(), raw)) return cx.fail("bad base64 layer data");
    std::vector<uint8_t> bytes;
    // Four bytes per GID. The map size check keeps `expected` within kMaxTiles (2^24), so this is
    // at most 2^26 and does not overflow.
    const size_t want = expected * 4;
    if (compression.empty()) {
        bytes.swap(raw);
    } else if (compression == "zlib" || compression == "gzip") {
        // Inflating one byte beyond the expected size tells "too much data" from "exactly right".
        if (!inflateBytes(raw, bytes, want + 1,
                          compression == "zlib" ? CompressedFormat::Zlib : CompressedFormat::Gzip))
            return cx.fail("damaged compressed layer data");
    } else {
        return cx.fail("unsupported layer compression", compression);
    }
    // Catches short data and surplus data for both the plain and the compressed form. The loop
    // below relies on it, since it indexes four bytes per tile without further checks.
    if (bytes.size() != want) return cx.fail("layer data size differs from the layer's tile count");
    out.resize(expected);
    for (size_t i = 0; i < expected; ++i) {
        const uint8_t* b = &bytes[i * 4];
        // Assembled byte by byte so that the result does not depend on the host's byte order: 01
        // 00 00 80 becomes 0x80000001, tile 1 flipped horizontally.
        out[i] = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    }
    return true;
}

bool readXmlTiles(const Context& cx, const pugi::xml_node& data, size_t expected, std::vector<uint32_t>& out) {
    out.clear();
    out.reserve(expected);
    for (pugi::xml_node t : data.children("tile")) {
        if (out.size() == expected) return cx.fail("more GIDs than the layer has tiles");
        // A <tile> without a gid counts as 0, an empty cell, so it still takes up its place in the
        // grid.
        out.push_back(t.attribute("gid").as_uint(0));
    }
    if (out.size() != expected) return cx.fail("fewer GIDs than the layer has tiles");
    return true;
}

// ---- 5. layers and groups -----------------------------------------------------------------------
struct Inherited {
    // The values that enclosing groups pass down, already combined over all levels. The defaults
    // for opacity, visibility and depth are those of a layer directly under <map>.
    Vec2 offset;
    float opacity = 1;
    bool visible = true;
    int depth = 0; // groups around the layers
};

bool readLayer(const Context& cx, const pugi::xml_node& layer, const TMXMapInfo& map, const Inherited& up,
               TMXLayerInfo& info) {
    info.name = layer.attribute("name").value();
    int w = 0, h = 0;
    if (!intAttr(layer, "width", map.width, w) || !intAttr(layer, "height", map.height, h))
        return cx.fail("bad size of layer", info.name);
    // Layers without a size take the map's, and any other size is refused, so width * height of
    // the map is the tile count of each layer.
    if (w != map.width || h != map.height) return cx.fail("layer size differs from the map size", info.name);
    info.width = w;
    info.height = h;
    // The layer's own value is clamped before the group's is multiplied in: opacity 0.5 inside a
    // group of 0.5 gives 0.25, and a value of 3 counts as 1.
    info.opacity = clampf(floatAttr(layer, "opacity", 1), 0, 1) * up.opacity;
    info.visible = layer.attribute("visible").as_int(1) != 0 && up.visible;
    info.offset = up.offset + Vec2(floatAttr(layer, "offsetx", 0), floatAttr(layer, "offsety", 0));
    if (!readProperties(layer, info.properties)) return cx.fail("properties nested too deep in layer", info.name);

    pugi::xml_node data = layer.child("data");
    if (!data) return cx.fail("layer has no data", info.name);
    if (data.child("chunk")) return cx.fail("chunked (infinite) layer data is not supported", info.name);
    // Widened before multiplying. The map's limits were checked before any layer is read, so this
    // is between 1 and kMaxTiles.
    const size_t expected = size_t(w) * size_t(h);
    const std::string encoding = data.attribute("encoding").value();
    if (encoding.empty()) return readXmlTiles(cx, data, expected, info.tiles);
    if (encoding == "csv") {
        if (data.attribute("compression")) return cx.fail("compressed CSV layer data", info.name);
        return readCsv(cx, data.text().get(), expected, info.tiles);
    }
    if (encoding == "base64") return readBase64(cx, data, expected, info.tiles);
    return cx.fail("unknown layer encoding", encoding);
}

// Walks the children in document order and descends into a group where it stands, so nested layers
// land in one flat list that keeps the drawing order. Elements other than layers and groups are
// passed over.
bool readLayers(const Context& cx, const pugi::xml_node& parent, const Inherited& up, TMXMapInfo& map) {
    for (pugi::xml_node n : parent.children()) {
        const char* kind = n.name();
        if (std::strcmp(kind, "layer") == 0) {
            TMXLayerInfo info;
            if (!readLayer(cx, n, map, up, info)) return false;
            map.layers.push_back(std::move(info));
            // Counts this layer too, in 64 bits because the product can exceed an int. With 1024
            // by 1024 tiles, one layer reaches the limit of 2^20 exactly and a second is refused.
            if (int64_t(map.layers.size()) * map.width * map.height > TMXMapInfo::kMaxDrawnTiles)
                return cx.fail("too many tiles over all layers to draw");
        } else if (std::strcmp(kind, "group") == 0) {
            // Layers directly in the map see depth 0, so 64 nested groups are accepted and the
            // 65th is refused before recursing.
            if (up.depth >= TMXMapInfo::kMaxNesting) return cx.fail("groups nested too deep");
            Inherited inner;
            inner.depth = up.depth + 1;
            inner.offset = up.offset + Vec2(floatAttr(n, "offsetx", 0), floatAttr(n, "offsety", 0));
            inner.opacity = up.opacity * clampf(floatAttr(n, "opacity", 1), 0, 1);
            inner.visible = up.visible && n.attribute("visible").as_int(1) != 0;
            if (!readLayers(cx, n, inner, map)) return false;
        }
    }
    return true;
}

} // namespace

std::string tmxFolderOf(const std::string& file) {
    // Only "/" counts as a separator. "maps/a.tmx" gives "maps/" and "a.tmx" gives "", both ready
    // to be put in front of a name by joinPath.
    const size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// ---- 6. the map ---------------------------------------------------------------------------------
bool readTMXMap(const std::string& xml, const std::string& name, const std::string& resourceDir, TMXMapInfo& out) {
    Context cx{name};
    // Clears whatever the caller passed in. After a failure `out` can hold the parts read so far,
    // so it must not be used when the result is false.
    out = TMXMapInfo();
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(xml.data(), xml.size());
    if (!res) return cx.fail("not valid XML", res.description());
    pugi::xml_node map = doc.child("map");
    if (!map) return cx.fail("no <map> element");

    const std::string orientation = map.attribute("orientation").value();
    // A missing orientation is accepted as orthogonal.
    if (!orientation.empty() && orientation != "orthogonal")
        return cx.fail("only orthogonal maps are supported", orientation);
    if (map.attribute("infinite").as_int(0) != 0) return cx.fail("infinite maps are not supported");

    int w = 0, h = 0, tw = 0, th = 0;
    // The area is computed in 64 bits because two sides of 65536 would overflow an int. 65536 by
    // 256 is exactly kMaxTiles and passes.
    if (!intAttr(map, "width", 0, w) || !intAttr(map, "height", 0, h) || w <= 0 || h <= 0 || w > TMXMapInfo::kMaxSide ||
        h > TMXMapInfo::kMaxSide || int64_t(w) * h > TMXMapInfo::kMaxTiles)
        return cx.fail("bad map size");
    if (!intAttr(map, "tilewidth", 0, tw) || !intAttr(map, "tileheight", 0, th) || tw <= 0 || th <= 0 ||
        tw > TMXMapInfo::kMaxTilePixels || th > TMXMapInfo::kMaxTilePixels)
        return cx.fail("bad map tile size");
    out.width = w;
    out.height = h;
    out.tileSize = Size(float(tw), float(th));
    if (!readProperties(map, out.properties)) return cx.fail("map properties nested too deep");

    for (pugi::xml_node ts : map.children("tileset")) {
        // The new object starts with one reference and the list adds its own, so the release below
        // must come after pushBack. On failure that release drops the only reference and frees the
        // set.
        auto* info = new TMXTilesetInfo();
        const bool ok = readTileset(cx, ts, resourceDir, *info);
        if (ok) out.tilesets.pushBack(info);
        info->release();
        if (!ok) return false;
    }
    // GIDs resolve to the set with the largest firstGid not above them.
    std::vector<TMXTilesetInfo*> sorted(out.tilesets.begin(), out.tilesets.end());
    // A stable sort keeps sets with equal firstGid in document order; findForGID searches from the
    // end, so the later of them wins.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TMXTilesetInfo* a, const TMXTilesetInfo* b) { return a->firstGid < b->firstGid; });
    RefVector<TMXTilesetInfo> ordered;
    for (TMXTilesetInfo* t : sorted)
        ordered.pushBack(t);
    // `sorted` holds bare pointers, and the old list keeps the sets alive until `ordered` has its
    // own references; only then may it be replaced.
    out.tilesets = ordered;

    return readLayers(cx, map, Inherited(), out);
}

} // namespace eng
