// A bitmap font in the AngelCode text format (".fnt") with its page images.
//
// Lines read: "common" (lineHeight, base, pages), "page" (id, file), "char" (id, x, y, width,
// height, xoffset, yoffset, xadvance, page) and "kerning" (first, second, amount); "info", "chars",
// "kernings" and unknown tags are skipped. Values are key=value pairs, strings may be quoted.
// Page files are relative to the .fnt file's folder (an absolute name or one with ".." is refused).
// The binary and XML variants of the format are refused with a log line.
//
// The image offset moves every glyph's rectangle inside its page, for fonts whose image was
// packed into a larger sheet. Page textures come from the texture cache when first drawn.
#pragma once

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"
#include "engine/text/FontAtlas.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Texture2D;

class BitmapFont : public FontAtlas {
  public:
    // Null with a log line when the file is missing, not a text .fnt, inconsistent (a char on a
    // page that is not declared, numbers that do not parse) or names a page image that is missing.
    static BitmapFont* create(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    // Parses text already read; `folder` is where page files are looked for (ends with "/" or is "").
    static BitmapFont* createFromText(const std::string& text, const std::string& folder,
                                      const Vec2& imageOffset = Vec2::ZERO, const std::string& nameForLog = "");

    const Glyph* glyph(char32_t cp) override;
    float kerning(char32_t previous, char32_t cp, const Glyph* prevGlyph, const Glyph* glyph) override;
    const FontMetrics& metrics() const override { return m_metrics; }
    size_t pageCount() const override { return m_pageFiles.size(); }
    Texture2D* pageTexture(int page) override;

    const std::string& pageFile(int page) const;
    size_t glyphCount() const { return m_glyphs.size(); }

  private:
    template <class T, class Init> friend T* createAutoreleased(Init&& init);
    BitmapFont() = default;
    bool parse(const std::string& text, const std::string& folder, const Vec2& offset, const std::string& name);

    FontMetrics m_metrics;
    std::unordered_map<char32_t, Glyph> m_glyphs;
    std::unordered_map<uint64_t, float> m_kerning;
    std::vector<std::string> m_pageFiles; // full paths
    std::vector<RefPtr<Texture2D>> m_pages;
    std::vector<bool> m_pageFailed;
};

} // namespace eng
