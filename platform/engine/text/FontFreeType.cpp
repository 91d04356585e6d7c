// Contents: 1. FreeType library and faces  2. creation  3. glyphs  4. packing  5. page upload
#include "engine/text/FontFreeType.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/text/SystemFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

// ---- 1. FreeType library and faces ---------------------------------------------------------------

namespace {

// One library for the process, shared by every atlas so that it outlives the last face.
struct Library {
    FT_Library lib = nullptr;
    Library() {
        // The failure is kept as a null handle, which FontFreeType::init tests before it opens any
        // face.
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    }
    ~Library() {
        if (lib) FT_Done_FreeType(lib);
    }
};

std::shared_ptr<Library> library() {
    // The weak pointer does not keep the library alive: it goes with the last atlas that holds it,
    // and the next atlas makes a new one.
    static std::weak_ptr<Library> shared;
    std::shared_ptr<Library> l = shared.lock();
    if (!l) {
        l = std::make_shared<Library>();
        shared = l;
    }
    return l;
}

// The ranges 0x00 to 0x1F and 0x7F to 0x9F. glyph() gives these no glyph at all, so a control
// character does not show up as a missing-glyph box.
bool isControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

int pageSideFor(float lineHeight) {
    // About 16 lines of glyphs per page.
    int side = 256;
    // Doubles from 256 and stops at 1024: a line height of 30 asks for 480 and gets 512, one of
    // 100 asks for 1600 and gets 1024.
    while (side < 1024 && side < lineHeight * 16)
        side *= 2;
    return std::min(side, Texture2D::maxTextureSize());
}

} // namespace

// The FreeType state of one atlas. A slot's position is stored in glyphs as faceIndex and reused
// for kerning, so slots must not be reordered or removed once glyphs exist.
struct FontFreeType::Impl {
    struct Slot {
        std::string file;
        int index = 0;
        FT_Face face = nullptr;
        // Set on the first attempt whatever its outcome, so a font that fails is neither reopened
        // nor logged again.
        bool tried = false;
    };
    // Members are destroyed after the body of ~Impl, so this reference lasts until the stroker and
    // the faces are closed.
    std::shared_ptr<Library> lib;
    std::vector<Slot> slots; // slot 0 is the TTF file when there is one, then the system chain
    // When set, face n of the chain is slot n + 1.
    bool hasFileFace = false;
    std::shared_ptr<const FontChain> chain;
    FT_Stroker stroker = nullptr;
    // Must be set before the first call of face(), which scales each face to it once. At 72 dpi a
    // point equals a pixel, and FreeType takes 1/64 units: 12.5 becomes 800.
    float size = 0;

    ~Impl() {
        if (stroker) FT_Stroker_Done(stroker);
        for (Slot& s : slots)
            if (s.face) FT_Done_Face(s.face);
    }

    // Opens a slot's face on first use; null when it cannot be opened at this size.
    FT_Face face(size_t i) {
        // An index equal to slots.size() is the "no slot" answer of slotFor and gives null here.
        if (i >= slots.size()) return nullptr;
        Slot& s = slots[i];
        if (!s.tried) {
            s.tried = true;
            FT_Face f = nullptr;
            if (FT_New_Face(lib->lib, s.file.c_str(), s.index, &f) != 0) {
                engineLog("FontFreeType: cannot open font \"%s\"", s.file.c_str());
            } else if (FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72) != 0) {
                engineLog("FontFreeType: \"%s\" has no size %.1f", s.file.c_str(), size);
                // The face did open, so it must be closed here; the slot's own pointer stays null
                // and ~Impl will not see it.
                FT_Done_Face(f);
            } else {
                s.face = f;
            }
        }
        return s.face;
    }

    // The slot that draws cp and the glyph index there.
    size_t slotFor(char32_t cp, FT_UInt* glyphIndex) {
        if (hasFileFace) {
            if (FT_Face f = face(0)) {
                FT_UInt gi = FT_Get_Char_Index(f, cp);
                // FreeType uses index 0 for the missing glyph, so 0 means this face does not cover
                // cp.
                if (gi != 0) {
                    *glyphIndex = gi;
                    return 0;
                }
            }
        }
        // Turns a chain index into a slot index: chain face 2 is slot 3 behind a font file and
        // slot 2 without one.
        const size_t base = hasFileFace ? 1 : 0;
        if (chain) {
            const int c = chain->faceFor(cp);
            if (c >= 0) {
                if (FT_Face f = face(base + static_cast<size_t>(c))) {
                    FT_UInt gi = FT_Get_Char_Index(f, cp);
                    // The chain's answer is checked against the opened face; if the face fails to
                    // open or lacks the character, the missing-glyph fallback below takes over.
                    if (gi != 0) {
                        *glyphIndex = gi;
                        return base + static_cast<size_t>(c);
                    }
                }
            }
        }
        // Nothing covers it: the first face that opens shows its missing-glyph box.
        for (size_t i = 0; i < slots.size(); ++i)
            if (face(i)) {
                *glyphIndex = 0;
                return i;
            }
        *glyphIndex = 0;
        // No face opens at all; face() answers null for this index, and the glyph becomes null.
        return slots.size();
    }
};

// ---- 2. creation ---------------------------------------------------------------------------------

FontFreeType::FontFreeType() : m_impl(new Impl) {}
FontFreeType::~FontFreeType() = default;

FontFreeType* FontFreeType::createWithFile(const std::string& fontFile, float size, int outline) {
    if (fontFile.empty()) {
        engineLog("FontFreeType: no font file given");
        return nullptr;
    }
    // The resolved path is what gets opened later. Checking it here separates "not found" in the
    // log from a file that exists but is no font.
    const std::string full = FileUtils::getInstance()->fullPathForFilename(fontFile);
    if (full.empty() || !FileUtils::getInstance()->isFileExist(full)) {
        engineLog("FontFreeType: font file \"%s\" not found", fontFile.c_str());
        return nullptr;
    }
    return createAutoreleased<FontFreeType>(
        [&](FontFreeType* f) { return f->init(full, std::string(), size, outline); });
}

FontFreeType* FontFreeType::createWithSystemFont(const std::string& name, float size, int outline) {
    return createAutoreleased<FontFreeType>(
        [&](FontFreeType* f) { return f->init(std::string(), name, size, outline); });
}

bool FontFreeType::init(const std::string& file, const std::string& systemName, float size, int outline) {
    // Written as a negated range so that a NaN size, for which both comparisons are false, is
    // refused as well.
    if (!(size >= 1 && size <= kMaxSize) || outline < 0 || outline > kMaxOutline) {
        engineLog("FontFreeType: size %.1f or outline %d out of range", size, outline);
        return false;
    }
    m_impl->lib = library();
    if (!m_impl->lib->lib) {
        engineLog("FontFreeType: FreeType could not be initialised");
        return false;
    }
    m_size = size;
    m_outline = outline;
    // Has to precede face(0) below, which scales the font to this size.
    m_impl->size = size;
    if (!file.empty()) {
        m_impl->slots.push_back({file, 0});
        m_impl->hasFileFace = true;
        // Without this check a broken file would go unnoticed, with the system faces drawing all
        // its text.
        if (!m_impl->face(0)) return false; // a file that is no font is refused here
        // The file's own face first; the default system order fills its gaps.
        m_impl->chain = SystemFont::resolve(std::string());
    } else {
        m_impl->chain = SystemFont::resolve(systemName);
    }
    // Appended in chain order, which slotFor relies on when it adds its base to a chain index.
    for (const FontChain::Face& f : m_impl->chain->faces())
        m_impl->slots.push_back({f.file, f.index});

    // Line metrics come from the first face that opens.
    FT_Face primary = nullptr;
    // Stops at the first face that opens; the others are opened only when a character needs them.
    for (size_t i = 0; i < m_impl->slots.size() && !primary; ++i)
        primary = m_impl->face(i);
    if (!primary) {
        engineLog("FontFreeType: no face could be opened for \"%s\"", file.empty() ? systemName.c_str() : file.c_str());
        return false;
    }
    // Values are in 1/64 pixel, and the descender is negative below the baseline. An ascender of
    // 1190 gives an ascent of 19, a descender of -300 a descent of 5.
    const FT_Size_Metrics& sm = primary->size->metrics;
    m_metrics.ascent = std::ceil(static_cast<float>(sm.ascender) / 64.f);
    const float descent = std::ceil(static_cast<float>(-sm.descender) / 64.f);
    // Ascent and descent are each rounded up, so their sum can exceed the rounded height; the
    // larger value keeps neighbouring lines from overlapping.
    m_metrics.lineHeight = std::max(std::ceil(static_cast<float>(sm.height) / 64.f), m_metrics.ascent + descent);
    // An outline widens a glyph on both sides, hence twice its width.
    m_pageSide = pageSideFor(m_metrics.lineHeight + 2.f * static_cast<float>(outline));

    if (outline > 0) {
        if (FT_Stroker_New(m_impl->lib->lib, &m_impl->stroker) != 0) {
            engineLog("FontFreeType: no stroker for the outline");
            return false;
        }
        // The radius is in 1/64 pixel: an outline of 2 is passed as 128.
        FT_Stroker_Set(m_impl->stroker, static_cast<FT_Fixed>(outline) * 64, FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
    }
    return true;
}

const std::string& FontFreeType::faceFile(unsigned faceIndex) const {
    static const std::string none;
    return faceIndex < m_impl->slots.size() ? m_impl->slots[faceIndex].file : none;
}

// ---- 3. glyphs -----------------------------------------------------------------------------------

namespace {

// Renders a glyph (an owned copy, consumed) into 8-bit coverage. Answers false for glyphs that
// have no pixels (spaces) or could not be rendered.
bool renderCoverage(FT_Glyph glyph, std::vector<uint8_t>& out, int* w, int* h, int* left, int* top) {
    // The last argument makes FreeType destroy the source glyph on success and put the bitmap
    // glyph in its place. On failure the source is still ours, so either path frees exactly one
    // glyph.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(glyph);
        return false;
    }
    auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bm = bg->bitmap;
    *w = static_cast<int>(bm.width);
    *h = static_cast<int>(bm.rows);
    *left = bg->left;
    *top = bg->top;
    // A space renders to an empty bitmap and fails here, which leaves the caller's box empty.
    bool ok =
        *w > 0 && *h > 0 && bm.buffer && (bm.pixel_mode == FT_PIXEL_MODE_GRAY || bm.pixel_mode == FT_PIXEL_MODE_MONO);
    if (ok) {
        out.assign(size_t(*w) * size_t(*h), 0);
        const int pitch = bm.pitch;
        for (int y = 0; y < *h; ++y) {
            // A negative pitch means the top row lies last in memory: with 10 rows and a pitch of
            // -16, row 0 starts at byte 144. The copy always comes out top row first.
            const uint8_t* row =
                pitch >= 0 ? bm.buffer + size_t(y) * size_t(pitch) : bm.buffer + size_t(*h - 1 - y) * size_t(-pitch);
            uint8_t* dst = out.data() + size_t(y) * size_t(*w);
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                // Copies only the width, because a bitmap row may be padded up to its pitch.
                std::memcpy(dst, row, size_t(*w));
            } else {
                // One bit per pixel, highest bit first: x = 10 tests the mask 0x20 in byte 1.
                for (int x = 0; x < *w; ++x)
                    dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            }
        }
    }
    FT_Done_Glyph(glyph);
    return ok;
}

} // namespace

const Glyph* FontFreeType::glyph(char32_t cp) {
    auto it = m_glyphs.find(cp);
    // The entry may hold null, so a character without a glyph is not looked up again either.
    if (it != m_glyphs.end()) return it->second.get();

    std::unique_ptr<Glyph> g;
    FT_UInt gi = 0;
    // A control character gets the "no slot" index, which ends in a null glyph.
    const size_t slot = isControl(cp) ? m_impl->slots.size() : m_impl->slotFor(cp, &gi);
    FT_Face face = m_impl->face(slot);
    if (face && FT_Load_Glyph(face, gi, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) == 0) {
        // Made as soon as the load succeeds, so a space or a glyph too large for a page still has
        // its advance.
        g.reset(new Glyph);
        g->faceIndex = static_cast<unsigned>(slot);
        g->glyphIndex = gi;
        // Rounded to whole pixels: 845 / 64 = 13.2 becomes 13.
        g->advance = std::round(static_cast<float>(face->glyph->advance.x) / 64.f);
        std::vector<uint8_t> cov;
        int w = 0, h = 0, left = 0, top = 0;
        // FT_Get_Glyph copies out of the face's glyph slot. Rendering consumes only the copy, so
        // the slot still holds the outline for the second copy that gets stroked.
        FT_Glyph copy = nullptr;
        if (FT_Get_Glyph(face->glyph, &copy) == 0 && renderCoverage(copy, cov, &w, &h, &left, &top))
            place(cov, w, h, left, top, &g->fill);
        if (m_outline > 0 && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && FT_Get_Glyph(face->glyph, &copy) == 0) {
            // The outer border of the stroke is the glyph widened by the outline width.
            if (FT_Glyph_StrokeBorder(&copy, m_impl->stroker, 0, 1) == 0) {
                if (renderCoverage(copy, cov, &w, &h, &left, &top)) place(cov, w, h, left, top, &g->outline);
            } else {
                // A successful stroke has already replaced and freed the copy; only after a
                // failure is it left to free here.
                FT_Done_Glyph(copy);
            }
        }
    }
    const Glyph* result = g.get();
    // The map owns the Glyph through a pointer, so the address handed out stays valid when the map
    // grows.
    m_glyphs.emplace(cp, std::move(g));
    return result;
}

float FontFreeType::kerning(char32_t, char32_t, const Glyph* prev, const Glyph* g) {
    // Glyph indices mean something only within their own face, so a pair drawn by two faces has no
    // kerning.
    if (!prev || !g || prev->faceIndex != g->faceIndex) return 0;
    FT_Face face = m_impl->face(g->faceIndex);
    if (!face || !FT_HAS_KERNING(face)) return 0;
    // Keyed by glyph indices and not code points, so characters that share a glyph share the
    // entry.
    const GlyphPair pair{static_cast<uint32_t>(g->faceIndex), static_cast<uint32_t>(prev->glyphIndex),
                         static_cast<uint32_t>(g->glyphIndex)};
    auto known = m_kerning.find(pair);
    if (known != m_kerning.end()) return known->second;
    // Stays zero if FreeType fails, and that 0 is remembered too. The result is in 1/64 pixel: -96
    // is -1.5 and rounds to -2.
    FT_Vector v{0, 0};
    const float k = FT_Get_Kerning(face, prev->glyphIndex, g->glyphIndex, FT_KERNING_DEFAULT, &v) != 0
                        ? 0.f
                        : std::round(static_cast<float>(v.x) / 64.f);
    m_kerning.emplace(pair, k);
    return k;
}

// ---- 4. packing ----------------------------------------------------------------------------------

void FontFreeType::place(const std::vector<uint8_t>& coverage, int w, int h, int left, int top, GlyphBox* box) {
    // One pixel of clear border around each glyph keeps linear filtering from bleeding neighbours.
    const int pw = w + 2, ph = h + 2;
    // The box stays empty, so the glyph is not drawn but still moves the pen.
    if (pw > m_pageSide || ph > m_pageSide) {
        engineLog("FontFreeType: glyph of %dx%d does not fit a %d page", w, h, m_pageSide);
        return;
    }
    // Only the newest page takes glyphs; gaps left on earlier pages are not filled.
    Page* page = m_pages.empty() ? nullptr : &m_pages.back();
    // Glyphs fill rows from left to right. On a 256 page with the cursor at 240, a cell 20 wide
    // would end at 260, so a new row starts below the tallest cell of this one.
    if (page && page->cursorX + pw > m_pageSide) {
        page->cursorX = 0;
        page->cursorY += page->rowHeight;
        page->rowHeight = 0;
    }
    if (!page || page->cursorY + ph > m_pageSide) {
        m_pages.emplace_back();
        page = &m_pages.back();
        // Two bytes per pixel, all zero, which gives the borders their clear pixels.
        page->pixels.assign(size_t(m_pageSide) * size_t(m_pageSide) * 2, 0);
        // Top at the page side and bottom at 0 mark an empty dirty range, so the min and max below
        // take the first glyph's rows as they are.
        page->dirtyTop = m_pageSide;
        page->dirtyBottom = 0;
    }
    const int x0 = page->cursorX + 1, y0 = page->cursorY + 1;
    for (int y = 0; y < h; ++y) {
        uint8_t* dst = page->pixels.data() + (size_t(y0 + y) * size_t(m_pageSide) + size_t(x0)) * 2;
        const uint8_t* src = coverage.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            // Coverage goes into both luminance and alpha, which is white already multiplied by
            // its alpha; pageTexture marks the texture to match.
            dst[2 * x] = src[x];
            dst[2 * x + 1] = src[x];
        }
    }
    page->dirtyTop = std::min(page->dirtyTop, y0);
    // `dirtyBottom` is one past the last changed row.
    page->dirtyBottom = std::max(page->dirtyBottom, y0 + h);
    page->cursorX += pw;
    page->rowHeight = std::max(page->rowHeight, ph);

    box->left = static_cast<float>(left);
    box->top = static_cast<float>(top);
    box->width = static_cast<float>(w);
    box->height = static_cast<float>(h);
    box->page = static_cast<int>(m_pages.size() - 1);
    // Leaves out the border, so the rectangle has the same size as the box.
    box->texRect = Rect(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(w), static_cast<float>(h));
}

// ---- 5. page upload ------------------------------------------------------------------------------

Texture2D* FontFreeType::pageTexture(int index) {
    // Pages appear only when a glyph with pixels is placed, so before that even page 0 gives null.
    if (index < 0 || static_cast<size_t>(index) >= m_pages.size()) return nullptr;
    Page& p = m_pages[static_cast<size_t>(index)];
    const size_t rowBytes = size_t(m_pageSide) * 2;
    if (!p.texture) {
        auto* t = new Texture2D();
        RefPtr<Texture2D> hold(t);
        // `hold` has its own reference, so dropping the one from `new` leaves it as sole owner,
        // and the early return below frees the texture.
        t->release();
        if (!t->initWithData(p.pixels.data(), p.pixels.size(), PixelFormat::AI88, m_pageSide, m_pageSide,
                             Size(float(m_pageSide), float(m_pageSide))))
            return nullptr;
        t->setPremultipliedAlpha(true);
        p.texture = hold;
        // The whole page has just been uploaded, so nothing is pending.
        p.dirtyTop = m_pageSide;
        p.dirtyBottom = 0;
    } else if (p.dirtyBottom > p.dirtyTop) {
        // Sends full-width rows, which lie in one block of memory: on a 512 page, rows 10 to 29
        // start at byte 10240 and take 20480 bytes.
        if (p.texture->updateWithData(p.pixels.data() + size_t(p.dirtyTop) * rowBytes,
                                      size_t(p.dirtyBottom - p.dirtyTop) * rowBytes, 0, p.dirtyTop, m_pageSide,
                                      p.dirtyBottom - p.dirtyTop)) {
            // Reset only after a successful update, so rows that failed to upload are sent again
            // on the next call.
            p.dirtyTop = m_pageSide;
            p.dirtyBottom = 0;
        }
    }
    return p.texture.get();
}

} // namespace eng
