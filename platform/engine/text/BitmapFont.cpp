// Contents: 1. line tokens  2. parsing  3. glyphs and pages
#include "engine/text/BitmapFont.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <cerrno>
#include <cstdlib>
#include <map>

namespace eng {

// ---- 1. line tokens -----------------------------------------------------------------------------

namespace {

// Turns the text of a .fnt file into the glyph, kerning and page tables that a label reads. Each
// line is split into a tag with key=value pairs, and the reader for that tag checks the ranges and
// collects the result in an FntLines. Only after the last line are pages resolved and chars
// converted to glyphs, so the lines may come in any order. The first bad line or missing page
// image ends parsing with a log line. After parsing the tables stay fixed; only page textures are
// filled in later, on their first request.
struct Line {
    std::string tag;
    std::map<std::string, std::string> values;
};

// '\r' counts as white space because readFntLines cuts at '\n' only, so a file with CRLF line ends
// leaves one at the end of each line.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits "tag key=value key="quoted value" ..." Answers false for an unterminated quote.
bool splitLine(const std::string& s, Line& out) {
    // The caller reuses one Line for the whole file, so the previous line's tag and values must go
    // first.
    out.tag.clear();
    out.values.clear();
    size_t i = 0;
    while (i < s.size() && isSpace(s[i]))
        ++i;
    // A blank line leaves the tag empty, which readFntLine skips like an unknown one.
    while (i < s.size() && !isSpace(s[i]))
        out.tag += s[i++];
    while (i < s.size()) {
        while (i < s.size() && isSpace(s[i]))
            ++i;
        if (i >= s.size()) break;
        std::string key;
        // A token may end without '='; the key is then stored with an empty value, which intValue
        // refuses.
        while (i < s.size() && !isSpace(s[i]) && s[i] != '=')
            key += s[i++];
        std::string value;
        if (i < s.size() && s[i] == '=') {
            ++i;
            if (i < s.size() && s[i] == '"') {
                // The value runs to the next quote and may hold spaces; there is no escape for a
                // quote inside it. With the opening quote at 5 and the closing one at 8, substr(6,
                // 2) takes the two characters between.
                const size_t end = s.find('"', i + 1);
                if (end == std::string::npos) return false;
                value = s.substr(i + 1, end - i - 1);
                i = end + 1;
            } else {
                while (i < s.size() && !isSpace(s[i]))
                    value += s[i++];
            }
        }
        // A key repeated on a line keeps its last value.
        out.values[key] = value;
    }
    return true;
}

// A whole-token integer in [lo, hi]; a missing key gives `def` when `required` is false.
bool intValue(const Line& l, const char* key, long lo, long hi, long* out, bool required = true, long def = 0) {
    auto it = l.values.find(key);
    if (it == l.values.end()) {
        *out = def;
        // An absent key is an error only when required; a key that is present but malformed fails
        // even when it is optional.
        return !required;
    }
    const std::string& v = it->second;
    if (v.empty()) return false;
    // strtol reports overflow through errno but does not reset it on success, so a stale value
    // would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    // Anything left after the digits fails the token, so "12px" is refused and not read as 12.
    if (errno != 0 || !end || *end != '\0' || n < lo || n > hi) return false;
    *out = n;
    return true;
}

// Splits the name at '/' and refuses any segment that is exactly "..": "a/../b.png" fails,
// "a..b.png" passes. An empty or absolute name fails too.
bool safeRelativeName(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

// Bound for sizes, positions, offsets and kerning amounts; whole numbers this small convert to
// float exactly.
constexpr long kMaxSide = 16384;

} // namespace

// ---- 2. parsing ---------------------------------------------------------------------------------

BitmapFont* BitmapFont::create(const std::string& fntFile, const Vec2& imageOffset) {
    FileUtils* fu = FileUtils::getInstance();
    const std::string full = fntFile.empty() ? std::string() : fu->fullPathForFilename(fntFile);
    std::string text;
    if (full.empty() || !fu->readFile(full, text)) {
        engineLog("BitmapFont: cannot read \"%s\"", fntFile.c_str());
        return nullptr;
    }
    const size_t slash = full.rfind('/');
    // Keeps the trailing slash, since resolvePages joins folder and file name without adding one:
    // "fonts/a.fnt" gives "fonts/".
    const std::string folder = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
    return createFromText(text, folder, imageOffset, fntFile);
}

BitmapFont* BitmapFont::createFromText(const std::string& text, const std::string& folder, const Vec2& imageOffset,
                                       const std::string& nameForLog) {
    return createAutoreleased<BitmapFont>(
        [&](BitmapFont* f) { return f->parse(text, folder, imageOffset, nameForLog); });
}

namespace {

// A char line as read. It waits in this form because the base and the page count it depends on may
// come on a later line; `line` is kept for the error message given then.
struct RawChar {
    long id, x, y, w, h, xo, yo, adv, page;
    int line;
};

// What the lines of a text .fnt say, before the pages are checked.
struct FntLines {
    bool haveCommon = false;
    long lineHeight = 0, base = 0, pages = 0;
    std::map<long, std::string> pageNames;
    std::vector<RawChar> chars;
    std::unordered_map<uint64_t, float> kerning;
};

// A byte-order mark some editors put in front would hide the first tag.
size_t textStart(const std::string& text) { return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; }

// Binary fonts start with "BMF"; XML ones with '<', possibly after white space.
bool isTextFnt(const std::string& text, size_t start) {
    const size_t firstMark = text.find_first_not_of(" \t\r\n", start);
    return !(text.compare(0, 3, "BMF") == 0 || (firstMark != std::string::npos && text[firstMark] == '<'));
}

bool readCommonLine(const Line& l, FntLines& out) {
    // Only `pages` may be missing and then counts as 1. Its limit of 256 matches the ids 0 to 255
    // accepted on page and char lines.
    if (!intValue(l, "lineHeight", 1, kMaxSide, &out.lineHeight) ||
        !intValue(l, "base", -kMaxSide, kMaxSide, &out.base) || !intValue(l, "pages", 1, 256, &out.pages, false, 1))
        return false;
    out.haveCommon = true;
    return true;
}

bool readPageLine(const Line& l, FntLines& out) {
    long id = 0;
    auto file = l.values.find("file");
    if (!intValue(l, "id", 0, 255, &id) || file == l.values.end() || !safeRelativeName(file->second)) return false;
    // A repeated id replaces the earlier name. An id at or above the declared page count is stored
    // but never looked up.
    out.pageNames[id] = file->second;
    return true;
}

bool readCharLine(const Line& l, int lineNo, FntLines& out) {
    RawChar c{};
    c.line = lineNo;
    // Width and height may be 0, as for a space that only advances the pen; `page` may be left out
    // and is then 0.
    if (!intValue(l, "id", 0, 0x10FFFF, &c.id) || !intValue(l, "x", 0, kMaxSide, &c.x) ||
        !intValue(l, "y", 0, kMaxSide, &c.y) || !intValue(l, "width", 0, kMaxSide, &c.w) ||
        !intValue(l, "height", 0, kMaxSide, &c.h) || !intValue(l, "xoffset", -kMaxSide, kMaxSide, &c.xo) ||
        !intValue(l, "yoffset", -kMaxSide, kMaxSide, &c.yo) || !intValue(l, "xadvance", -kMaxSide, kMaxSide, &c.adv) ||
        !intValue(l, "page", 0, 255, &c.page, false, 0))
        return false;
    out.chars.push_back(c);
    return true;
}

bool readKerningLine(const Line& l, FntLines& out) {
    long first = 0, second = 0, amount = 0;
    if (!intValue(l, "first", 0, 0x10FFFF, &first) || !intValue(l, "second", 0, 0x10FFFF, &second) ||
        !intValue(l, "amount", -kMaxSide, kMaxSide, &amount))
        return false;
    // Packs the pair into one key, first code point in the upper 32 bits, so (65, 86) and (86, 65)
    // stay apart. BitmapFont::kerning must build its key the same way.
    out.kerning[(uint64_t(first) << 32) | uint64_t(second)] = static_cast<float>(amount);
    return true;
}

// One line by its tag; other tags are skipped. The error names the line's kind.
bool readFntLine(const Line& l, int lineNo, FntLines& out, const char** badKind) {
    bool ok = true;
    if (l.tag == "common")
        ok = readCommonLine(l, out);
    else if (l.tag == "page")
        ok = readPageLine(l, out);
    else if (l.tag == "char")
        ok = readCharLine(l, lineNo, out);
    else if (l.tag == "kerning")
        ok = readKerningLine(l, out);
    // Points into the tag of `l`, so it holds only until that Line is split again; readFntLines
    // logs it before then.
    if (!ok) *badKind = l.tag.c_str();
    return ok;
}

bool readFntLines(const std::string& text, size_t start, const char* fname, FntLines& out) {
    Line l;
    int lineNo = 0;
    size_t pos = start;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // A last line without a newline ends at the end of the text; `pos` then moves past the
        // size and the loop stops.
        if (end == std::string::npos) end = text.size();
        const std::string raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!splitLine(raw, l)) {
            engineLog("BitmapFont: \"%s\" line %d: unterminated quote", fname, lineNo);
            return false;
        }
        const char* badKind = nullptr;
        if (!readFntLine(l, lineNo, out, &badKind)) {
            engineLog("BitmapFont: \"%s\" line %d: bad %s line", fname, lineNo, badKind);
            return false;
        }
    }
    return true;
}

// The full paths of the images of pages 0 .. pages-1 in `folder`; false (logged) when one is unnamed
// or missing.
bool resolvePages(const FntLines& lines, const std::string& folder, const char* fname,
                  std::vector<std::string>& files) {
    FileUtils* fu = FileUtils::getInstance();
    for (long p = 0; p < lines.pages; ++p) {
        auto it = lines.pageNames.find(p);
        if (it == lines.pageNames.end()) {
            engineLog("BitmapFont: \"%s\" declares %ld pages but has no page %ld", fname, lines.pages, p);
            return false;
        }
        const std::string path = folder + it->second;
        if (!fu->isFileExist(path)) {
            engineLog("BitmapFont: \"%s\": page image \"%s\" not found", fname, path.c_str());
            return false;
        }
        // Appended in page order, so the index in `files` is the page number that glyphs refer to.
        files.push_back(fu->fullPathForFilename(path));
    }
    return true;
}

Glyph glyphOf(const RawChar& c, float ascent, const Vec2& offset) {
    Glyph g;
    g.advance = static_cast<float>(c.adv);
    // A char without area keeps the default box, whose empty() is true, and still carries its
    // advance.
    if (c.w > 0 && c.h > 0) {
        g.fill.left = static_cast<float>(c.xo);
        // yoffset counts down from the top of the line, while `top` counts up from the baseline:
        // with a base of 26 and a yoffset of 6 the glyph's top is 20 above the baseline.
        g.fill.top = ascent - static_cast<float>(c.yo);
        g.fill.width = static_cast<float>(c.w);
        g.fill.height = static_cast<float>(c.h);
        g.fill.page = static_cast<int>(c.page);
        // The image offset moves only the rectangle in the page, not the glyph's place on the
        // line.
        g.fill.texRect = Rect(static_cast<float>(c.x) + offset.x, static_cast<float>(c.y) + offset.y,
                              static_cast<float>(c.w), static_cast<float>(c.h));
    }
    return g;
}

} // namespace

bool BitmapFont::parse(const std::string& text, const std::string& folder, const Vec2& offset,
                       const std::string& name) {
    const char* fname = name.c_str();
    const size_t start = textStart(text);
    if (!isTextFnt(text, start)) {
        engineLog("BitmapFont: \"%s\" is not a text .fnt (binary or XML)", fname);
        return false;
    }
    FntLines lines;
    if (!readFntLines(text, start, fname, lines)) return false;
    // Empty text also ends here, because reading no lines is not an error in itself.
    if (!lines.haveCommon) {
        engineLog("BitmapFont: \"%s\" has no common line", fname);
        return false;
    }
    m_metrics.lineHeight = static_cast<float>(lines.lineHeight);
    // Must be set before the glyph loop below, which measures each `top` from it.
    m_metrics.ascent = static_cast<float>(lines.base);
    m_kerning = std::move(lines.kerning);
    // Pages 0 .. pages-1 must all be named, and their images must exist.
    if (!resolvePages(lines, folder, fname, m_pageFiles)) return false;
    for (const RawChar& c : lines.chars) {
        // Can be checked only now that the final page count is known. With pages=1 only page 0
        // passes.
        if (c.page >= lines.pages) {
            engineLog("BitmapFont: \"%s\" line %d: char on page %ld of %ld", fname, c.line, c.page, lines.pages);
            return false;
        }
        // When an id occurs twice, the later char line wins.
        m_glyphs[static_cast<char32_t>(c.id)] = glyphOf(c, m_metrics.ascent, offset);
    }
    // Slots start without a texture; pageTexture loads each one on demand.
    m_pages.resize(m_pageFiles.size());
    m_pageFailed.assign(m_pageFiles.size(), false);
    return true;
}

// ---- 3. glyphs and pages ------------------------------------------------------------------------

const Glyph* BitmapFont::glyph(char32_t cp) {
    // FontAtlas keeps the returned pointers in its tables, so entries of m_glyphs must not be
    // erased or replaced after parsing.
    auto it = m_glyphs.find(cp);
    return it == m_glyphs.end() ? nullptr : &it->second;
}

float BitmapFont::kerning(char32_t previous, char32_t cp, const Glyph*, const Glyph*) {
    // Spares fonts without kerning lines the hash look-up for every pair.
    if (m_kerning.empty()) return 0;
    auto it = m_kerning.find((uint64_t(previous) << 32) | uint64_t(cp));
    return it == m_kerning.end() ? 0.f : it->second;
}

Texture2D* BitmapFont::pageTexture(int page) {
    if (page < 0 || static_cast<size_t>(page) >= m_pages.size()) return nullptr;
    const size_t i = static_cast<size_t>(page);
    // A page that failed once is not tried again, so a broken image gives one log line and not one
    // per call.
    if (!m_pages[i] && !m_pageFailed[i]) {
        Texture2D* t = TextureCache::getInstance()->addImage(m_pageFiles[i]);
        if (!t) {
            engineLog("BitmapFont: page image \"%s\" cannot be loaded", m_pageFiles[i].c_str());
            m_pageFailed[i] = true;
        }
        // The RefPtr keeps the texture for as long as the font lives; after a failure it stays
        // null.
        m_pages[i] = t;
    }
    return m_pages[i].get();
}

const std::string& BitmapFont::pageFile(int page) const {
    // The function returns a reference, so an index out of range needs a string that outlives the
    // call.
    static const std::string none;
    return page >= 0 && static_cast<size_t>(page) < m_pageFiles.size() ? m_pageFiles[static_cast<size_t>(page)] : none;
}

} // namespace eng
