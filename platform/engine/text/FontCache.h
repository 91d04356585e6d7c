// The shared fonts of every label: FreeType atlases by (font, size, outline) and bitmap fonts by
// (file, image offset). Labels of the same font share one atlas, so their glyphs share textures
// and batch together.
//
// The cache holds one reference to each font; `purgeUnused` drops the fonts no label holds (the
// director's purgeCachedData runs it). Failed look-ups are not remembered: a font file that
// appears later is found. A request answered once is answered again without resolving its file,
// until the search paths change or a font leaves the cache. Engine thread only.
#pragma once

#include "engine/base/Math.h"

#include <string>

namespace eng {

class BitmapFont;
class FontFreeType;

class FontCache {
  public:
    // Null with a log line when the font cannot be made (see FontFreeType / BitmapFont).
    static FontFreeType* ttf(const std::string& fontFile, float size, int outline);
    static FontFreeType* system(const std::string& name, float size, int outline);
    static BitmapFont* bitmap(const std::string& fntFile, const Vec2& imageOffset);

    static void purgeUnused();
    // Drops every font and the resolved system-font chains (tests, shutdown).
    static void clear();
    static size_t size();
};

} // namespace eng
