/*
 * Parses the text description of a texture atlas into pages and named regions and computes the
 * regions' texture coordinates. createFromFile reads the text and passes it to createFromText,
 * which walks it line by line: after a blank line the next text is a page name, a line without a
 * colon starts a region, and key lines fill whichever was opened last. Process-wide hooks supply
 * and release textures and can replace file reading, so they are set before loading. Coordinates
 * are computed last, from the final page sizes.
 */
#include "skeleton/Atlas.h"

#include "engine/base/Log.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace skel {

namespace {

// A function-local static exists from its first use, so a hook can be set even during another
// file's static initialisation. It is empty until set, so callers test it before calling.
PageTextureHook& textureHook() {
    static PageTextureHook h;
    return h;
}
PageDisposeHook& disposeHook() {
    static PageDisposeHook h;
    return h;
}
FileReader& fileReader() {
    static FileReader r;
    return r;
}

struct Line {
    const char* begin;
    const char* end;
    bool empty() const { return begin == end; }
    std::string str() const { return std::string(begin, end); }
};

Line trim(Line l) {
    while (l.begin < l.end && (*l.begin == ' ' || *l.begin == '\t'))
        ++l.begin;
    // Dropping '\r' lets text with CRLF line ends parse, and makes a line holding only that
    // character count as blank.
    while (l.end > l.begin && (l.end[-1] == ' ' || l.end[-1] == '\t' || l.end[-1] == '\r'))
        --l.end;
    return l;
}

// "key: a, b, c, d" -> key and up to 4 trimmed values. False when the line has no colon.
bool splitKeyValues(Line l, std::string& key, std::vector<std::string>& values) {
    const char* colon = static_cast<const char*>(std::memchr(l.begin, ':', static_cast<size_t>(l.end - l.begin)));
    if (!colon) return false;
    key = trim({l.begin, colon}).str();
    values.clear();
    const char* p = colon + 1;
    // p may equal l.end, so nothing after the colon or after a last comma still gives an empty
    // value: "xy: 5," yields "5" and an empty string, which valueAt reads as 0.
    while (p <= l.end) {
        const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(l.end - p)));
        const char* stop = comma ? comma : l.end;
        values.push_back(trim({p, stop}).str());
        if (!comma) break;
        p = comma + 1;
    }
    return true;
}

// The integer part of a number as written ("12.75" -> 12, "-3.9" -> -3); 0 for text that is no number.
int intPart(const std::string& s) {
    double d = std::strtod(s.c_str(), nullptr);
    if (!std::isfinite(d)) return 0;
    // Clamped because converting a double outside the range of int is undefined.
    if (d > 1e9) return 1000000000;
    if (d < -1e9) return -1000000000;
    return static_cast<int>(d);
}

int valueAt(const std::vector<std::string>& v, size_t i) { return i < v.size() ? intPart(v[i]) : 0; }

AtlasFormat parseFormat(const std::string& s) {
    // The position in this list is cast to AtlasFormat, so the order must follow the enum. A name
    // not listed falls back to RGBA8888.
    static const char* names[] = {"Alpha", "Intensity", "LuminanceAlpha", "RGB565", "RGBA4444", "RGB888", "RGBA8888"};
    for (int i = 0; i < 7; ++i)
        if (s == names[i]) return static_cast<AtlasFormat>(i);
    return AtlasFormat::RGBA8888;
}

AtlasFilter parseFilter(const std::string& s) {
    static const char* names[] = {
        "Nearest",           "Linear", "MipMap", "MipMapNearestNearest", "MipMapLinearNearest", "MipMapNearestLinear",
        "MipMapLinearLinear"};
    for (int i = 0; i < 7; ++i)
        if (s == names[i]) return static_cast<AtlasFilter>(i);
    return AtlasFilter::Linear;
}

} // namespace

void setPageTextureHook(PageTextureHook hook) { textureHook() = std::move(hook); }
void setPageDisposeHook(PageDisposeHook hook) { disposeHook() = std::move(hook); }
void setFileReader(FileReader reader) { fileReader() = std::move(reader); }

bool readFile(const std::string& path, std::string& out) {
    // A set reader replaces the file system completely: when it fails, no second try is made with
    // ifstream.
    if (fileReader()) return fileReader()(path, out);
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

Atlas::~Atlas() {
    // The hook sees complete pages here, since m_pages is destroyed only after this body has run.
    for (auto& page : m_pages)
        if (disposeHook()) disposeHook()(*page);
}

AtlasRegion* Atlas::findRegion(const std::string& name) const {
    for (auto& r : m_regions)
        if (r->name == name) return r.get();
    return nullptr;
}

std::unique_ptr<Atlas> Atlas::createFromFile(const std::string& path, std::string* error) {
    std::string text;
    if (!readFile(path, text)) {
        eng::logPrint(eng::LogPriority::Debug, "skeleton", "atlas file not readable: %s", path.c_str());
        if (error) *error = "atlas file not readable: " + path;
        return nullptr;
    }
    // "ui/hero.atlas" gives "ui"; a bare file name gives an empty dir, and page names then stay
    // without a prefix.
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash);
    return createFromText(text.data(), text.size(), dir, error);
}

namespace {

// A key of a page's header; unknown keys are ignored.
void readPageKey(AtlasPage& page, const std::string& key, const std::vector<std::string>& values) {
    if (key == "size") {
        page.width = valueAt(values, 0);
        page.height = valueAt(values, 1);
    } else if (key == "format")
        page.format = parseFormat(values.empty() ? "" : values[0]);
    else if (key == "filter") {
        page.minFilter = parseFilter(values.empty() ? "" : values[0]);
        page.magFilter = parseFilter(values.size() > 1 ? values[1] : "");
    } else if (key == "repeat") {
        const std::string v = values.empty() ? "none" : values[0];
        // The letters are searched for, so "x", "y" and "xy" all work, and "none" contains
        // neither.
        page.uWrap = v.find('x') != std::string::npos ? AtlasWrap::Repeat : AtlasWrap::ClampToEdge;
        page.vWrap = v.find('y') != std::string::npos ? AtlasWrap::Repeat : AtlasWrap::ClampToEdge;
    }
}

void readRegionKey(AtlasRegion& region, const std::string& key, const std::vector<std::string>& values) {
    if (key == "rotate") {
        const std::string v = values.empty() ? "" : values[0];
        region.rotate = v == "true" || (v != "false" && intPart(v) == 90);
    } else if (key == "xy") {
        region.x = valueAt(values, 0);
        region.y = valueAt(values, 1);
    } else if (key == "size") {
        region.width = valueAt(values, 0);
        region.height = valueAt(values, 1);
    } else if (key == "orig") {
        region.originalWidth = valueAt(values, 0);
        region.originalHeight = valueAt(values, 1);
    } else if (key == "offset") {
        region.offsetX = valueAt(values, 0);
        region.offsetY = valueAt(values, 1);
    } else if (key == "index")
        region.index = valueAt(values, 0);
    // split, pad and unknown keys: read and ignored
}

// The original size defaults to the packed one; texture coordinates from the page's size.
void finishRegion(AtlasRegion& r) {
    if (r.originalWidth == 0 && r.originalHeight == 0) {
        r.originalWidth = r.width;
        r.originalHeight = r.height;
    }
    // A page size still unknown here divides by 1 rather than 0, which leaves the coordinates in
    // pixels.
    const float pw = r.page->width > 0 ? static_cast<float>(r.page->width) : 1.f;
    const float ph = r.page->height > 0 ? static_cast<float>(r.page->height) : 1.f;
    // The size key gives the unrotated size, while a rotated region lies on the page with its
    // sides swapped. A rotated 64 x 32 region at 0, 0 on a 256 x 256 page covers 32 x 64, so u2 is
    // 0.125 and v2 is 0.25.
    const int w = r.rotate ? r.height : r.width, h = r.rotate ? r.width : r.height;
    r.u = r.x / pw;
    r.v = r.y / ph;
    r.u2 = (r.x + w) / pw;
    r.v2 = (r.y + h) / ph;
}

} // namespace

std::unique_ptr<Atlas> Atlas::createFromText(const char* text, size_t length, const std::string& dir,
                                             std::string* error) {
    std::unique_ptr<Atlas> atlas(new Atlas());
    AtlasPage* page = nullptr;
    bool pageHeaderOpen = false; // page read, hook not yet called
    AtlasRegion* region = nullptr;
    // Starts true so that the first line with text opens a page; later lines can then rely on page
    // not being null.
    bool afterEmpty = true;
    std::string key;
    std::vector<std::string> values;

    // Called at a region's name, at the next page and at the end of the text; the flag makes the
    // hook run once per page, after its header keys are read.
    auto finishPageHeader = [&]() {
        if (!page || !pageHeaderOpen) return;
        pageHeaderOpen = false;
        if (textureHook()) textureHook()(*page, page->name);
    };

    // A null text counts as empty whatever length says. The text needs no terminating zero, since
    // the searches stop at end.
    const char* p = text ? text : "";
    const char* end = p + (text ? length : 0);
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        Line raw{p, nl ? nl : end};
        p = nl ? nl + 1 : end;
        Line line = trim(raw);
        if (line.empty()) {
            afterEmpty = true;
            continue;
        }
        if (afterEmpty) {
            finishPageHeader();
            afterEmpty = false;
            atlas->m_pages.emplace_back(new AtlasPage());
            page = atlas->m_pages.back().get();
            std::string name = line.str();
            page->name = dir.empty() ? name : dir + "/" + name;
            pageHeaderOpen = true;
            // Without this, the new page's header keys would go to the last region of the page
            // before.
            region = nullptr;
            continue;
        }
        bool hasColon = splitKeyValues(line, key, values);
        if (!hasColon) {
            finishPageHeader();
            atlas->m_regions.emplace_back(new AtlasRegion());
            region = atlas->m_regions.back().get();
            region->name = line.str();
            // Pages are allocated one by one, so this pointer holds when m_pages grows.
            region->page = page;
            continue;
        }
        if (region)
            readRegionKey(*region, key, values);
        else
            readPageKey(*page, key, values);
    }
    finishPageHeader();

    if (atlas->m_pages.empty()) {
        eng::logPrint(eng::LogPriority::Debug, "skeleton", "atlas has no page (dir \"%s\")", dir.c_str());
        if (error) *error = "atlas has no page";
        return nullptr;
    }
    // Texture coordinates need the page size, which the hook may only now have supplied.
    for (auto& r : atlas->m_regions)
        finishRegion(*r);
    return atlas;
}

} // namespace skel
