// Contents: 1. creation  2. text and fonts  3. box, alignment, colours, effects  4. layout
//           5. letters  6. quads and drawing
#include "engine/text/Label.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/render/QuadTransform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontCache.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/Utf8.h"

#include <algorithm>
#include <cmath>

namespace eng {

// There is one slot per code point, so an index into the text is also an index into m_slots. Code
// points that draw nothing (spaces, line breaks, characters without a glyph) keep a default slot,
// and an empty fill box is how the letter and quad code recognises them.
struct Label::Slot {
    Vec2 pen; // node-space pen position on the baseline
    GlyphBox fill;
    GlyphBox outline;
};

// The ranges are half-open. "ab cd" wrapped at its space gives [0, 2) and [3, 5), and index 2
// belongs to neither line.
struct Label::Line {
    size_t begin, end; // code points of the line, without the space or line break that ends it
    float width;       // to the end of its last letter that is not a space
};

// Kept between layouts: a text that changes every frame lays out without allocating, and a label
// made and laid out once (most of them) owns no lists of its own.
struct Label::LayoutScratch {
    std::vector<Line> lines;
    // xs and glyphs are indexed by code point over the whole text, not by position within a line.
    std::vector<float> xs;
    std::vector<const Glyph*> glyphs;
};

// Labels laid out on one thread share these buffers. What breakLines leaves here holds until the
// next layout on that thread, so placeGlyphs has to run straight after it, and anything needed
// later must be copied into m_slots.
Label::LayoutScratch& Label::layoutScratch() {
    thread_local LayoutScratch scratch;
    return scratch;
}

// A run of m_quads, [first, first + count), that can go out as one draw command because it uses
// one page texture and one blend mode.
struct Label::Segment {
    int page = 0;
    size_t first = 0, count = 0;
    bool premultiplied = true;
};

// ---- 1. creation ---------------------------------------------------------------------------------

Label::Label() = default;

// Non-null entries of m_letters hold the reference taken in getLetter, and m_font the one taken in
// applyFont. Both are given back here.
Label::~Label() {
    for (Sprite* s : m_letters)
        if (s) s->release();
    if (m_font) m_font->release();
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

Label* Label::create() {
    // The default font is resolved when text first needs it (see relayout).
    return createAutoreleased<Label>([](Label* l) { return l->init(); });
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    return createAutoreleased<Label>([&](Label* l) {
        // setTTFConfig already lays out, but with an empty text and default box. The members below
        // are therefore written directly, without their setters, and setInitialString does the one
        // layout that counts.
        if (!l->init() || !l->setTTFConfig(TTFConfig(fontFile, fontSize))) return false;
        l->m_dimensions = dimensions;
        l->m_hAlign = h;
        l->m_vAlign = v;
        l->setInitialString(text);
        return true;
    });
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment h, float maxLineWidth) {
    return createAutoreleased<Label>([&](Label* l) {
        if (!l->init() || !l->setTTFConfig(config)) return false;
        l->m_hAlign = h;
        l->m_maxLineWidth = std::max(0.f, maxLineWidth);
        l->setInitialString(text);
        return true;
    });
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    return createAutoreleased<Label>([&](Label* l) {
        // The size test is written as a negation so that NaN fails too. applyFont does not lay
        // out, which leaves that to setInitialString at the end.
        if (!l->init() || !(fontSize > 0) || !l->applyFont(FontKind::SYSTEM, fontName, fontSize, 0, Vec2::ZERO)) {
            if (!(fontSize > 0)) engineLog("Label: system font size %.1f", fontSize);
            return false;
        }
        l->m_dimensions = dimensions;
        l->m_hAlign = h;
        l->m_vAlign = v;
        l->setInitialString(text);
        return true;
    });
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h,
                               float maxLineWidth, const Vec2& imageOffset) {
    return createAutoreleased<Label>([&](Label* l) {
        if (!l->init() || !l->setBMFontFilePath(fntFile, imageOffset)) return false;
        l->m_hAlign = h;
        l->m_maxLineWidth = std::max(0.f, maxLineWidth);
        l->setInitialString(text);
        return true;
    });
}

// setString("") on a new label would return at once because m_text is already empty, and the
// dimensions would not reach the content size.
void Label::setInitialString(const std::string& text) {
    // The font setter laid out an empty text; a real text lays out again, an empty one must
    // still take the box set since.
    if (text.empty())
        relayout();
    else
        setString(text);
}

// ---- 2. text and fonts ---------------------------------------------------------------------------

void Label::setString(const std::string& text) {
    // Returning early relies on m_text and m_codePoints describing the same text. That is why
    // invalid input clears both below instead of leaving the old string beside a failed decode.
    if (text == m_text) return;
    if (!utf8ToCodePoints(text, m_codePoints)) {
        engineLog("Label: text is not valid UTF-8 (%zu bytes); the label is left empty", text.size());
        m_text.clear();
        m_codePoints.clear();
    } else {
        m_text = text;
    }
    relayout();
}

// Switches the label to another atlas and records the settings it came from. Nothing changes when
// the font cannot be had, so the label goes on with its old one. After success the caller must lay
// out again, because m_slots still holds glyph boxes that point into the old atlas pages.
bool Label::applyFont(FontKind kind, const std::string& name, float size, int outline, const Vec2& offset) {
    FontAtlas* font = nullptr;
    switch (kind) {
    case FontKind::TTF:
        font = FontCache::ttf(name, size, outline);
        break;
    case FontKind::SYSTEM:
        font = FontCache::system(name, size, outline);
        break;
    case FontKind::BMFONT:
        font = FontCache::bitmap(name, offset);
        break;
    }
    if (!font) return false;
    // Retain comes before release because the cache may hand back the atlas the label already
    // uses. Releasing first could destroy it while it is being installed.
    font->retain();
    if (m_font) m_font->release();
    m_font = font;
    m_kind = kind;
    switch (kind) {
    case FontKind::TTF:
        // The name may be a reference to this very member, as when enableOutline reloads the
        // current font at another width. Assigning a string to itself leaves it unchanged.
        m_ttfFile = name;
        m_ttfSize = size;
        break;
    case FontKind::SYSTEM:
        m_systemFontName = name;
        m_systemFontSize = size;
        break;
    case FontKind::BMFONT:
        m_bmFile = name;
        m_bmOffset = offset;
        break;
    }
    m_outlineSize = kind == FontKind::BMFONT ? 0 : outline;
    return true;
}

bool Label::setTTFConfig(const TTFConfig& config) {
    if (config.fontFilePath.empty()) {
        engineLog("Label: TTF configuration without a font file");
        return false;
    }
    if (!applyFont(FontKind::TTF, config.fontFilePath, config.fontSize, std::max(0, config.outlineSize), Vec2::ZERO))
        return false;
    relayout();
    return true;
}

// For a label without a TTF font the path is empty, which setTTFConfig refuses, so callers can
// test the path to tell the kinds apart.
TTFConfig Label::getTTFConfig() const {
    if (m_kind == FontKind::TTF) return TTFConfig(m_ttfFile, m_ttfSize, m_outlineSize);
    return TTFConfig(std::string(), m_kind == FontKind::SYSTEM ? m_systemFontSize : m_ttfSize, m_outlineSize);
}

bool Label::setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset) {
    if (!applyFont(FontKind::BMFONT, fntFile, 0, 0, imageOffset)) return false;
    relayout();
    return true;
}

void Label::setSystemFontName(const std::string& name) {
    // Without the m_font test, a system label whose font has not been loaded yet would return here
    // and stay without one.
    if (m_kind == FontKind::SYSTEM && m_font && name == m_systemFontName) return;
    if (!applyFont(FontKind::SYSTEM, name, m_systemFontSize, m_kind == FontKind::BMFONT ? 0 : m_outlineSize,
                   Vec2::ZERO)) {
        m_systemFontName = name;
        return;
    }
    relayout();
}

void Label::setSystemFontSize(float size) {
    if (!(size > 0)) {
        engineLog("Label: system font size %.1f ignored", size);
        return;
    }
    // An unchanged size still goes on when a system label has no font yet, so that loading is
    // tried. For the other font kinds the size is merely stored, ready for a later
    // setSystemFontName.
    if (size == m_systemFontSize && (m_kind != FontKind::SYSTEM || m_font)) return;
    m_systemFontSize = size;
    if (m_kind == FontKind::SYSTEM && applyFont(FontKind::SYSTEM, m_systemFontName, size, m_outlineSize, Vec2::ZERO))
        relayout();
}

// ---- 3. box, alignment, colours, effects ---------------------------------------------------------

void Label::setDimensions(float width, float height) {
    // Zero on an axis means that the text decides that side of the box, so negative values are
    // clamped to it.
    const Size d(std::max(0.f, width), std::max(0.f, height));
    if (d == m_dimensions) return;
    m_dimensions = d;
    relayout();
}

void Label::setMaxLineWidth(float width) {
    width = std::max(0.f, width);
    if (width == m_maxLineWidth) return;
    m_maxLineWidth = width;
    relayout();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == m_hAlign && v == m_vAlign) return;
    m_hAlign = h;
    m_vAlign = v;
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment h) { setAlignment(h, m_vAlign); }
void Label::setVerticalAlignment(TextVAlignment v) { setAlignment(m_hAlign, v); }

float Label::getLineHeight() const { return m_font ? m_font->metrics().lineHeight : 0.f; }

void Label::setTextColor(const Rgba8& color) {
    if (color == m_textColor) return;
    m_textColor = color;
    m_quadsDirty = true;
}

// A width of zero or less keeps the present outline, or starts one of 1: with an outline of 3 it
// stays 3, with none it becomes 1. The outline is part of the rasterised glyphs, so a new width
// needs another atlas and a layout, while a new colour needs just new quads.
void Label::enableOutline(const Rgba8& color, int width) {
    if (m_kind == FontKind::BMFONT) {
        engineLog("Label: outlines need a TTF or system font");
        return;
    }
    m_outlineColor = color;
    m_quadsDirty = true;
    const int w = width > 0 ? width : std::max(1, m_outlineSize);
    if (w == m_outlineSize && m_font) return;
    const bool ttf = m_kind == FontKind::TTF;
    if (applyFont(m_kind, ttf ? m_ttfFile : m_systemFontName, ttf ? m_ttfSize : m_systemFontSize, w, Vec2::ZERO))
        relayout();
}

// The third parameter is ignored. The shadow is an extra set of shifted quads, so it neither moves
// the text nor enlarges the content size.
void Label::enableShadow(const Rgba8& color, const Size& offset, int) {
    m_shadowEnabled = true;
    m_shadowColor = color;
    m_shadowOffset = offset;
    m_quadsDirty = true;
}

void Label::disableEffect() {
    m_shadowEnabled = false;
    m_quadsDirty = true;
    // Dropping the outline goes back to an atlas without one. The layout must follow because the
    // padding around the text shrinks with it.
    if (m_outlineSize > 0 && m_kind != FontKind::BMFONT) {
        const bool ttf = m_kind == FontKind::TTF;
        if (applyFont(m_kind, ttf ? m_ttfFile : m_systemFontName, ttf ? m_ttfSize : m_systemFontSize, 0, Vec2::ZERO))
            relayout();
    }
}

// The displayed colour and opacity are multiplied into the vertex colours by rebuildQuads, so a
// change has no effect until the quads are made again.
void Label::updateColor() { m_quadsDirty = true; }

// ---- 4. layout -----------------------------------------------------------------------------------

void Label::relayout() {
    m_quadsDirty = true;
    m_slots.assign(m_codePoints.size(), Slot()); // keeps its capacity
    m_lineCount = 0;
    // A system label gets its font here, when there is first some text to show. If that fails, the
    // branch below treats the label like an empty one.
    if (!m_font && !m_codePoints.empty() && m_kind == FontKind::SYSTEM)
        applyFont(FontKind::SYSTEM, m_systemFontName, m_systemFontSize, m_outlineSize, Vec2::ZERO);
    if (!m_font || m_codePoints.empty()) {
        setContentSize(m_dimensions);
        updateLetters();
        return;
    }
    // The outline reaches beyond the glyph on both sides, so the usable width is the box less
    // twice the padding. A box 100 wide with an outline of 2 wraps at 96, or at 80 if the maximum
    // line width is 80.
    const float pad = static_cast<float>(m_outlineSize);
    float wrap = m_maxLineWidth;
    if (m_dimensions.width > 0)
        wrap = wrap > 0 ? std::min(wrap, m_dimensions.width - 2 * pad) : m_dimensions.width - 2 * pad;
    breakLines(wrap);
    // The line count is read before setContentSize, and updateLetters works from m_slots, so
    // nothing after placeGlyphs depends on the shared scratch buffers.
    m_lineCount = static_cast<int>(layoutScratch().lines.size());
    setContentSize(placeGlyphs(pad));
    updateLetters();
}

// Pass 1: pen positions relative to each line's start, and the line breaks.
void Label::breakLines(float wrap) {
    LayoutScratch& scratch = layoutScratch();
    std::vector<Line>& lines = scratch.lines;
    std::vector<float>& xs = scratch.xs;
    std::vector<const Glyph*>& glyphs = scratch.glyphs;
    lines.clear();
    xs.assign(m_codePoints.size(), 0.f);
    glyphs.assign(m_codePoints.size(), nullptr);
    const size_t n = m_codePoints.size();
    // Glyphs are fetched once for the whole text and the pointers reused by both passes. Line
    // breaks keep a null entry and take no room.
    for (size_t i = 0; i < n; ++i)
        if (m_codePoints[i] != '\n') glyphs[i] = m_font->letterGlyph(m_codePoints[i]);

    // Walks back from the end to the last letter that has a glyph and is not a space, so trailing
    // spaces do not push centred or right-aligned text aside. A line of spaces gets width 0.
    auto emit = [&](size_t b, size_t e) {
        float w = 0;
        for (size_t j = e; j > b; --j)
            if (m_codePoints[j - 1] != ' ' && glyphs[j - 1]) {
                w = xs[j - 1] + glyphs[j - 1]->advance;
                break;
            }
        lines.push_back({b, e, w});
    };
    size_t hardStart = 0;
    // The bound is inclusive so that a text ending in a line break yields a last, empty line:
    // "a\n" has length 2 and gives [0, 1) and [2, 2).
    while (hardStart <= n) {
        size_t hardEnd = hardStart;
        while (hardEnd < n && m_codePoints[hardEnd] != '\n')
            ++hardEnd;
        size_t lineStart = hardStart;
        size_t lastSpace = SIZE_MAX;
        float pen = 0;
        const Glyph* prev = nullptr;
        for (size_t i = hardStart; i < hardEnd; ++i) {
            const Glyph* g = glyphs[i];
            if (!g) {
                // A code point without a glyph takes the current pen position and adds no width.
                xs[i] = pen;
                continue;
            }
            const float k = prev ? m_font->letterKerning(m_codePoints[i - 1], m_codePoints[i], prev, g) : 0.f;
            if (m_codePoints[i] == ' ') {
                // Spaces do not trigger a wrap themselves; they may hang past the limit. With
                // several in a row the last one is the break, and the earlier ones stay at the end
                // of the line, where emit leaves them out of the width.
                lastSpace = i;
            } else if (wrap > 0 && lastSpace != SIZE_MAX && pen + k + g->advance > wrap) {
                // The line is cut at the last space, and what was already placed after it moves
                // down as a whole. A word with no space before it on its line has no place to
                // break, so it runs past the limit.
                emit(lineStart, lastSpace);
                lineStart = lastSpace + 1;
                lastSpace = SIZE_MAX;
                // Positions become relative to the new line. With advances of 10 and a wrap of 45,
                // "aa bb" overflows at the last b (40 + 10): the first b moves from 30 to 0 and
                // the pen from 40 to 10. If the overflowing letter is itself the first of the new
                // line, the shift includes its kerning, so it lands exactly at 0.
                const float shift = lineStart < i ? xs[lineStart] : pen + k;
                for (size_t j = lineStart; j < i; ++j)
                    xs[j] -= shift;
                pen -= shift;
            }
            xs[i] = pen + k;
            pen = xs[i] + g->advance;
            prev = g;
        }
        emit(lineStart, hardEnd);
        hardStart = hardEnd + 1;
    }
}

// Pass 2: the box, then every glyph's place in it.
Size Label::placeGlyphs(float pad) {
    const FontMetrics& fm = m_font->metrics();
    const LayoutScratch& scratch = layoutScratch();
    const std::vector<Line>& lines = scratch.lines;
    float textWidth = 0;
    for (const Line& l : lines)
        textWidth = std::max(textWidth, l.width);
    const float textHeight = fm.lineHeight * static_cast<float>(lines.size());
    const Size box(m_dimensions.width > 0 ? m_dimensions.width : textWidth + 2 * pad,
                   m_dimensions.height > 0 ? m_dimensions.height : textHeight + 2 * pad);
    // The room left over is shared out by the factors below. It is zero on an axis sized by the
    // text, and negative when the text is larger than a fixed box; centred text then sticks out
    // equally on both sides, apart from rounding.
    const float innerW = box.width - 2 * pad, innerH = box.height - 2 * pad;
    const float vFactor = m_vAlign == TextVAlignment::TOP ? 0.f : (m_vAlign == TextVAlignment::CENTER ? 0.5f : 1.f);
    const float hFactor = m_hAlign == TextHAlignment::LEFT ? 0.f : (m_hAlign == TextHAlignment::CENTER ? 0.5f : 1.f);
    // Whole points keep glyph texels on pixels.
    const float blockTop = std::round(box.height - pad - (innerH - textHeight) * vFactor);
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        const float x0 = std::round(pad + (innerW - l.width) * hFactor);
        // Node space has y pointing up, so lines go down by subtraction. In a box 100 high without
        // an outline, two centred lines of height 20 leave 60 over, putting the block top at 70;
        // with an ascent of 16 the baselines are 54 and 34.
        const float baseline = blockTop - fm.lineHeight * static_cast<float>(li) - fm.ascent;
        for (size_t i = l.begin; i < l.end; ++i) {
            const Glyph* g = scratch.glyphs[i];
            if (!g || m_codePoints[i] == ' ') continue;
            Slot& s = m_slots[i];
            s.pen = Vec2(x0 + scratch.xs[i], baseline);
            s.fill = g->fill;
            s.outline = g->outline;
        }
    }
    return box;
}

// ---- 5. letters ----------------------------------------------------------------------------------

namespace {

// The box top is measured upwards from the baseline, while a Rect starts at its lower edge. With
// the pen at 54, a top of 12 and a height of 15, the rectangle starts at 51, 3 below the baseline.
Rect boxRect(const Vec2& pen, const GlyphBox& b) {
    return Rect(pen.x + b.left, pen.y + b.top - b.height, b.width, b.height);
}

} // namespace

// Makes the sprite on first request and returns the same one while it remains a child of the
// label. The index counts code points, including spaces and line breaks, so in "a\nb" the b is
// letter 2. Null comes back for an index out of range and for a code point that draws nothing.
Sprite* Label::getLetter(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_slots.size() || !m_font) return nullptr;
    // A letter the caller has removed from the label must be forgotten first, or it would be
    // returned again although it is no longer shown.
    dropDetachedLetters();
    const size_t i = static_cast<size_t>(index);
    if (m_letters.size() < m_slots.size()) m_letters.resize(m_slots.size(), nullptr);
    if (m_letters[i]) return m_letters[i];
    const Slot& s = m_slots[i];
    if (s.fill.empty()) return nullptr;
    Texture2D* tex = m_font->pageTexture(s.fill.page);
    if (!tex) return nullptr;
    Sprite* letter = Sprite::createWithTexture(tex, s.fill.texRect);
    if (!letter) return nullptr;
    const Rect r = boxRect(s.pen, s.fill);
    letter->setPosition(r.getMidX(), r.getMidY());
    letter->setColor(m_textColor.rgb());
    letter->setOpacity(m_textColor.a);
    // This reference belongs to m_letters and is separate from the parent's. It keeps the pointer
    // valid after the sprite has been removed from the label, until dropDetachedLetters notices.
    letter->retain();
    m_letters[i] = letter;
    ++m_liveLetters;
    addChild(letter);
    // The label's own fill quad for this letter has to go, otherwise the glyph would be drawn
    // twice.
    m_quadsDirty = true;
    return letter;
}

// Finds letters that have left the label by comparing their parent, and hands their glyphs back to
// the label's quads. The entries become null but the list keeps its length, so indices still match
// the text.
void Label::dropDetachedLetters() {
    if (m_liveLetters == 0) return;
    for (Sprite*& s : m_letters) {
        if (s && s->getParent() != this) {
            s->release();
            s = nullptr;
            --m_liveLetters;
            m_quadsDirty = true;
        }
    }
}

// Fits existing letter sprites to the new layout by index. A sprite whose slot is gone or no
// longer draws anything is removed, and the others take the glyph now at their index, even if the
// character differs.
void Label::updateLetters() {
    dropDetachedLetters();
    if (m_liveLetters == 0) {
        m_letters.clear();
        return;
    }
    for (size_t i = 0; i < m_letters.size(); ++i) {
        Sprite* s = m_letters[i];
        if (!s) continue;
        Texture2D* tex = nullptr;
        if (i < m_slots.size() && !m_slots[i].fill.empty())
            tex = m_font ? m_font->pageTexture(m_slots[i].fill.page) : nullptr;
        if (!tex) {
            // The entry is cleared before the sprite is detached, and the list's reference is
            // released last, so the sprite stays alive throughout removeChild.
            m_letters[i] = nullptr;
            --m_liveLetters;
            removeChild(s, true);
            s->release();
            continue;
        }
        const Slot& slot = m_slots[i];
        if (s->getTexture() != tex) s->setTexture(tex);
        s->setTextureRect(slot.fill.texRect);
        const Rect r = boxRect(slot.pen, slot.fill);
        s->setPosition(r.getMidX(), r.getMidY());
    }
    // Entries cut off here are null already: a slot index past the new text found no texture
    // above, so its sprite was released.
    m_letters.resize(std::min(m_letters.size(), m_slots.size()));
}

// ---- 6. quads and drawing ------------------------------------------------------------------------

void Label::rebuildQuads() {
    m_quadsDirty = false;
    m_quads.clear();
    m_segments.clear();
    if (!m_font || m_slots.empty()) return;
    const size_t pages = m_font->pageCount();
    const bool outline = m_outlineSize > 0;
    // Multiplies the colour by what the node displays, rounding down: a red of 200 under a
    // displayed 128 gives 100. For a premultiplied page the channels are then scaled by the
    // resulting alpha, so at alpha 128 that 100 becomes 50.
    const auto tint = [this](const Rgba8& c, bool premultiplied) {
        Rgba8 v(
            static_cast<uint8_t>(c.r * m_displayedColor.r / 255), static_cast<uint8_t>(c.g * m_displayedColor.g / 255),
            static_cast<uint8_t>(c.b * m_displayedColor.b / 255), static_cast<uint8_t>(c.a * m_displayedOpacity / 255));
        if (premultiplied) {
            v.r = static_cast<uint8_t>(v.r * v.a / 255);
            v.g = static_cast<uint8_t>(v.g * v.a / 255);
            v.b = static_cast<uint8_t>(v.b * v.a / 255);
        }
        return v;
    };
    enum Layer { SHADOW, OUTLINE, FILL };
    // Layers form the outer loop and pages the inner one, so the shadows of the whole text lie
    // beneath its outlines and those beneath its fills. The other way round, an outline from a
    // later page could cover a neighbouring letter's fill.
    for (int layer = SHADOW; layer <= FILL; ++layer) {
        if (layer == SHADOW && !m_shadowEnabled) continue;
        if (layer == OUTLINE && !outline) continue;
        const Rgba8& base = layer == SHADOW ? m_shadowColor : (layer == OUTLINE ? m_outlineColor : m_textColor);
        const Vec2 shift = layer == SHADOW ? Vec2(m_shadowOffset.width, m_shadowOffset.height) : Vec2::ZERO;
        for (size_t p = 0; p < pages; ++p) {
            Texture2D* tex = m_font->pageTexture(static_cast<int>(p));
            const bool premultiplied = !tex || tex->hasPremultipliedAlpha();
            const float tw = tex ? static_cast<float>(tex->getPixelsWide()) : 1.f;
            const float th = tex ? static_cast<float>(tex->getPixelsHigh()) : 1.f;
            const Rgba8 color = tint(base, premultiplied);
            Segment seg;
            seg.page = static_cast<int>(p);
            seg.first = m_quads.size();
            seg.premultiplied = premultiplied;
            for (size_t i = 0; i < m_slots.size(); ++i) {
                const Slot& s = m_slots[i];
                // With an outline on, the shadow takes the outlined shape as well. A glyph without
                // an outline box falls back to its fill.
                const GlyphBox& b = (layer == FILL || !outline || s.outline.empty()) ? s.fill : s.outline;
                if (b.empty() || b.page != static_cast<int>(p)) continue;
                // A letter sprite replaces just the fill; its shadow and outline still come from
                // the label.
                if (layer == FILL && i < m_letters.size() && m_letters[i]) continue; // the letter draws it
                const Rect r = boxRect(s.pen + shift, b);
                const float u0 = b.texRect.getMinX() / tw, u1 = b.texRect.getMaxX() / tw;
                const float v0 = b.texRect.getMinY() / th, v1 = b.texRect.getMaxY() / th;
                Quad q;
                // Texture rows run from top to bottom while node y points up, so the lower corners
                // take the larger v.
                q.bl = {r.getMinX(), r.getMinY(), 0, color, u0, v1};
                q.br = {r.getMaxX(), r.getMinY(), 0, color, u1, v1};
                q.tl = {r.getMinX(), r.getMaxY(), 0, color, u0, v0};
                q.tr = {r.getMaxX(), r.getMaxY(), 0, color, u1, v0};
                m_quads.push_back(q);
            }
            seg.count = m_quads.size() - seg.first;
            if (seg.count) m_segments.push_back(seg);
        }
    }
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || !m_font) return;
    // This can set m_quadsDirty, so it has to come before the test below for the label to take
    // over a detached letter's fill in the same frame.
    dropDetachedLetters();
    if (m_quadsDirty) rebuildQuads();
    // A page that got its texture (or another premultiplication) since the quads were made.
    for (const Segment& seg : m_segments) {
        Texture2D* tex = m_font->pageTexture(seg.page);
        if (tex && tex->hasPremultipliedAlpha() != seg.premultiplied) {
            rebuildQuads();
            // rebuildQuads has replaced m_segments, which this loop was walking, so the loop must
            // not continue.
            break;
        }
    }
    if (m_quads.empty()) return;
    m_worldQuads.resize(m_quads.size());
    transformQuads(m_quads.data(), m_quads.size(), transform, m_worldQuads.data());
    // Commands receive pointers into m_worldQuads, and the renderer receives addresses of elements
    // of m_commands. Both vectors get their size before the loop, because growing them inside it
    // would move elements already handed out.
    if (m_commands.size() < m_segments.size()) m_commands.resize(m_segments.size());
    for (size_t k = 0; k < m_segments.size(); ++k) {
        const Segment& seg = m_segments[k];
        Texture2D* tex = m_font->pageTexture(seg.page); // also uploads glyphs added since the last frame
        // A page without a usable texture is skipped for this frame, and the remaining segments
        // are still drawn.
        if (!tex || tex->getName() == 0) continue;
        const BlendFunc blend = seg.premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
        m_commands[k].init(m_globalZOrder, tex->getName(), nullptr, blend, &m_worldQuads[seg.first], seg.count,
                           transform, flags);
        renderer->addCommand(&m_commands[k]);
    }
}

} // namespace eng
