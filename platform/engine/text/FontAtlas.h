// What a label lays out and draws with: glyph metrics and where each glyph's pixels sit in a few
// page textures. Two kinds exist: FreeType atlases that rasterise glyphs on first use
// (FontFreeType.h) and bitmap fonts whose pages are image files (BitmapFont.h).
//
// Units are points, which equal pixels at the design resolution. A glyph's box is given from the
// pen position on the baseline: `left` to the right of the pen, `top` above the baseline (y up).
// Texture rectangles are in page pixels with the origin at the page's top-left, as sprites take
// them. Pages are premultiplied unless the page texture says otherwise.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"

#include <array>
#include <bitset>
#include <cstddef>

namespace eng {

class Texture2D;

struct GlyphBox {
    float left = 0, top = 0, width = 0, height = 0;
    int page = 0;
    Rect texRect;
    bool empty() const { return width <= 0 || height <= 0; }
};

struct Glyph {
    float advance = 0;
    GlyphBox fill;
    GlyphBox outline;        // the glyph widened by the atlas's outline width; empty without an outline
    unsigned faceIndex = 0;  // which face of a fallback chain drew it (kerning needs the same face)
    unsigned glyphIndex = 0; // the glyph's index in that face
};

struct FontMetrics {
    float lineHeight = 0;
    float ascent = 0; // from the top of a line down to its baseline
};

class FontAtlas : public RefCounted {
  public:
    // The glyph of a code point, rasterised on first use; null when the font has nothing for it
    // (the label then skips it with no advance). The pointer stays valid while the atlas lives.
    virtual const Glyph* glyph(char32_t cp) = 0;
    // Extra advance between two consecutive code points (usually negative or zero).
    virtual float kerning(char32_t previous, char32_t cp, const Glyph* prevGlyph, const Glyph* glyph) = 0;
    virtual const FontMetrics& metrics() const = 0;
    virtual size_t pageCount() const = 0;
    // The page's texture with every glyph rasterised so far uploaded (needs a GL context);
    // null when the page cannot be made.
    virtual Texture2D* pageTexture(int page) = 0;
    // Outline width in points the atlas was made for (0: no outline boxes).
    virtual int outlineSize() const { return 0; }

    // glyph() and kerning() for a label's letter loop: the letters of a text are the same few again
    // and again, so code points below 128 and recent pairs are answered from small tables here.
    const Glyph* letterGlyph(char32_t cp) {
        if (cp < kDirectGlyphs && m_glyphKnown[cp]) return m_directGlyphs[cp];
        return rememberGlyph(cp);
    }
    float letterKerning(char32_t previous, char32_t cp, const Glyph* prevGlyph, const Glyph* glyph) {
        RecentPair& r = m_recentPairs[(previous * 31u + cp) & (kRecentPairs - 1)];
        if (r.used && r.previous == previous && r.cp == cp && r.prevGlyph == prevGlyph && r.glyph == glyph)
            return r.kerning;
        r = RecentPair{previous, cp, prevGlyph, glyph, kerning(previous, cp, prevGlyph, glyph), true};
        return r.kerning;
    }

  private:
    const Glyph* rememberGlyph(char32_t cp) {
        const Glyph* g = glyph(cp);
        if (cp < kDirectGlyphs) {
            m_directGlyphs[cp] = g;
            m_glyphKnown[cp] = true;
        }
        return g;
    }

    // Glyphs live as long as their atlas, and neither answer changes once given.
    static constexpr size_t kDirectGlyphs = 128;
    std::array<const Glyph*, kDirectGlyphs> m_directGlyphs{};
    std::bitset<kDirectGlyphs> m_glyphKnown;
    struct RecentPair {
        char32_t previous = 0, cp = 0;
        const Glyph* prevGlyph = nullptr;
        const Glyph* glyph = nullptr;
        float kerning = 0;
        bool used = false;
    };
    static constexpr size_t kRecentPairs = 256; // a power of two
    std::array<RecentPair, kRecentPairs> m_recentPairs{};
};

} // namespace eng
