// A FreeType font at one size (and one outline width), with its glyphs cached in atlas pages.
//
// Glyphs are rasterised on first use into luminance-alpha pages (coverage in both channels, so
// the pages are premultiplied white and the ordinary sprite program tints them with the vertex
// colour). A page is a square of 256 to 1024 pixels, chosen from the size so that a page holds a
// few hundred glyphs; further pages are added when one fills. Pixels reach the GPU when a page
// texture is asked for, in one upload of the rows written since the last one.
//
// Faces: a TTF atlas draws with its file's face; a code point that face lacks falls back to the
// system chain (SystemFont.h), so Chinese text in a Latin font still shows. A system-font atlas
// draws with the chain alone. Code points no face covers use the first face's missing-glyph box.
//
// Sizes are points from 1 to 512; outlines from 0 to 64 points.
#pragma once

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/RefCounted.h"
#include "engine/text/FontAtlas.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class FontChain;
class Texture2D;

class FontFreeType : public FontAtlas {
  public:
    static constexpr float kMaxSize = 512;
    static constexpr int kMaxOutline = 64;

    // `fontFile` is resolved through FileUtils; null with a log line when it is missing or not a
    // font FreeType can open, or the size or outline is out of range. Autoreleased.
    static FontFreeType* createWithFile(const std::string& fontFile, float size, int outline = 0);
    // A system font name (SystemFont.h); null with a log line when no installed face can be opened.
    static FontFreeType* createWithSystemFont(const std::string& name, float size, int outline = 0);

    ~FontFreeType() override;

    const Glyph* glyph(char32_t cp) override;
    float kerning(char32_t previous, char32_t cp, const Glyph* prevGlyph, const Glyph* glyph) override;
    const FontMetrics& metrics() const override { return m_metrics; }
    size_t pageCount() const override { return m_pages.size(); }
    Texture2D* pageTexture(int page) override;
    int outlineSize() const override { return m_outline; }

    float fontSize() const { return m_size; }
    // The file of face i of this atlas (tests check which face drew a glyph).
    const std::string& faceFile(unsigned faceIndex) const;

  private:
    struct Impl;
    template <class T, class Init> friend T* createAutoreleased(Init&& init);
    FontFreeType();
    bool init(const std::string& file, const std::string& systemName, float size, int outline);
    // Copies 8-bit coverage into a page and fills in the box (left as it is when it does not fit).
    void place(const std::vector<uint8_t>& coverage, int w, int h, int left, int top, GlyphBox* box);

    std::unique_ptr<Impl> m_impl;
    float m_size = 0;
    int m_outline = 0;
    FontMetrics m_metrics;
    std::unordered_map<char32_t, std::unique_ptr<Glyph>> m_glyphs; // null: the font has none
    // Kerning of glyph pairs already asked for: the face's own look-up is a search of its table.
    struct GlyphPair {
        uint32_t face, previous, glyph;
        bool operator==(const GlyphPair& o) const {
            return face == o.face && previous == o.previous && glyph == o.glyph;
        }
    };
    struct GlyphPairHash {
        size_t operator()(const GlyphPair& p) const {
            return (size_t(p.face) * 0x9E3779B1u) ^ (size_t(p.previous) << 20) ^ size_t(p.glyph);
        }
    };
    std::unordered_map<GlyphPair, float, GlyphPairHash> m_kerning;

    struct Page {
        std::vector<uint8_t> pixels; // luminance-alpha, rows top to bottom
        RefPtr<Texture2D> texture;
        int cursorX = 0, cursorY = 0, rowHeight = 0;
        int dirtyTop = 0, dirtyBottom = 0; // rows [top, bottom) not yet uploaded
    };
    std::vector<Page> m_pages;
    int m_pageSide = 256;
};

} // namespace eng
