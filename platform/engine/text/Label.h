// The text label: one node for the three font kinds.
//
//   TTF          a font file (resolved through the search paths) at a size, FreeType-rendered
//   system font  a family name resolved by fontconfig to a fallback chain (SystemFont.h)
//   bitmap font  an AngelCode text ".fnt" with its page images (BitmapFont.h)
//
// Layout. The text is UTF-8; each code point is one letter. Lines break at "\n" and, when a
// wrapping width is set (the maximum line width, or the dimensions' width), at spaces only: a
// line that would run past the width breaks at its last space, which is dropped; a word longer
// than the width stays whole on its line. Horizontal alignment places each line inside the box,
// vertical alignment places the block of lines; the two are kept apart. The content size is the
// dimensions where given (each side separately), else the laid-out text (widest line, lines times
// the line height), plus the outline width on every side.
//
// Colour. The text colour (RGBA) colours the glyphs; the node colour and opacity tint everything
// the label draws (text, outline, shadow) and cascade to the letters (cascading is on for labels).
// Outline (TTF and system fonts): the glyph widened by the outline width, drawn under the text in
// the outline colour. Shadow: the glyph (outlined where there is an outline) drawn under both at
// an offset in the shadow colour; no blur.
//
// Letters. getLetter(i) gives the sprite of letter i (made on first request, a child of the label
// drawing that glyph in its place; its colour starts as the text colour and can be changed per
// letter). Code points without a glyph image (spaces, line breaks) have no letter: null. A letter
// removed from the label (removeAllChildren) gives the glyph back to the label.
//
// Drawing: the label's quads share the font's page textures with every label of that font, so a
// label costs one draw call per page used (and batches with its neighbours), premultiplied alpha.
//
// Bad input logs one line: a missing font file or bad .fnt makes create answer null and the
// setters answer false with the label unchanged; text that is not valid UTF-8 leaves it empty.
#pragma once

#include "engine/base/SharedName.h"
#include "engine/render/QuadCommand.h"
#include "engine/scene/Node.h"

#include <string>
#include <vector>

namespace eng {

class FontAtlas;
struct Glyph;
class Sprite;
class Texture2D;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
    int outlineSize = 0;
    TTFConfig() = default;
    TTFConfig(const std::string& file, float size = 12, int outline = 0)
        : fontFilePath(file), fontSize(size), outlineSize(outline) {}
};

class Label : public Node {
  public:
    enum class FontKind { SYSTEM, TTF, BMFONT };
    static constexpr float kDefaultFontSize = 12;

    // An empty label in the default system font at size 12.
    static Label* create();
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment h = TextHAlignment::LEFT,
                                TextVAlignment v = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment h = TextHAlignment::LEFT, float maxLineWidth = 0);
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO, TextHAlignment h = TextHAlignment::LEFT,
                                       TextVAlignment v = TextVAlignment::TOP);
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment h = TextHAlignment::LEFT, float maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);

    Label();
    ~Label() override;
    bool init() override;

    // ---- text ------------------------------------------------------------------------------------
    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    // Letters (code points) of the text.
    int getStringLength() const { return static_cast<int>(m_codePoints.size()); }

    // ---- fonts -----------------------------------------------------------------------------------
    // Makes the label a TTF label with the configuration (outline width included).
    bool setTTFConfig(const TTFConfig& config);
    // A copy to change and apply; the font file path is empty unless this is a TTF label.
    TTFConfig getTTFConfig() const;
    bool setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getBMFontFilePath() const { return m_bmFile; }
    // Makes the label a system-font label with that family name.
    void setSystemFontName(const std::string& name);
    const std::string& getSystemFontName() const { return m_systemFontName; }
    // The size of the system font; it shows when the label is a system-font label.
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return m_systemFontSize; }
    FontKind getFontKind() const { return m_kind; }
    // The font the label draws with (null when none could be made).
    FontAtlas* getFontAtlas() const { return m_font; }

    // ---- box and alignment -----------------------------------------------------------------------
    // 0 for a side means "from the text". A non-zero width also wraps lines.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return m_dimensions; }
    void setWidth(float width) { setDimensions(width, m_dimensions.height); }
    void setHeight(float height) { setDimensions(m_dimensions.width, height); }
    // Wrapping width without a fixed box (0: no limit).
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return m_maxLineWidth; }
    void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return m_hAlign; }
    TextVAlignment getVerticalAlignment() const { return m_vAlign; }
    int getLineCount() const { return m_lineCount; }
    float getLineHeight() const;

    // ---- colours and effects ---------------------------------------------------------------------
    void setTextColor(const Rgba8& color);
    const Rgba8& getTextColor() const { return m_textColor; }
    // TTF and system fonts. A width <= 0 keeps the current one (1 when there is none).
    void enableOutline(const Rgba8& color, int width = -1);
    bool isOutlineEnabled() const { return m_outlineSize > 0; }
    int getOutlineSize() const { return m_outlineSize; }
    const Rgba8& getOutlineColor() const { return m_outlineColor; }
    // The blur radius is accepted and not applied.
    void enableShadow(const Rgba8& color = Rgba8(0, 0, 0, 255), const Size& offset = Size(2, -2), int blurRadius = 0);
    bool isShadowEnabled() const { return m_shadowEnabled; }
    const Rgba8& getShadowColor() const { return m_shadowColor; }
    const Size& getShadowOffset() const { return m_shadowOffset; }
    // Outline and shadow off.
    void disableEffect();

    // ---- letters ---------------------------------------------------------------------------------
    Sprite* getLetter(int index);

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  protected:
    void updateColor() override;

  private:
    struct Slot;
    struct Line;
    struct Segment;
    struct LayoutScratch;
    // The passes' working lists, one set a thread: a layout runs both passes before another starts.
    static LayoutScratch& layoutScratch();
    bool applyFont(FontKind kind, const std::string& name, float size, int outline, const Vec2& offset);
    void relayout();
    // Fills the scratch lines, pen positions and glyphs; wrap 0: only hard breaks.
    void breakLines(float wrap);
    // Places every glyph of the scratch lines in the box it answers (pad: the outline around it).
    Size placeGlyphs(float pad);
    void setInitialString(const std::string& text);
    void updateLetters();
    void dropDetachedLetters();
    void rebuildQuads();

    FontKind m_kind = FontKind::SYSTEM;
    FontAtlas* m_font = nullptr; // retained
    // Font names, one copy each for all labels that name them.
    SharedName m_ttfFile;
    float m_ttfSize = kDefaultFontSize;
    SharedName m_systemFontName;
    float m_systemFontSize = kDefaultFontSize;
    SharedName m_bmFile;
    Vec2 m_bmOffset;
    int m_outlineSize = 0;

    std::string m_text;
    std::vector<char32_t> m_codePoints;
    Size m_dimensions;
    float m_maxLineWidth = 0;
    TextHAlignment m_hAlign = TextHAlignment::LEFT;
    TextVAlignment m_vAlign = TextVAlignment::TOP;
    int m_lineCount = 0;

    Rgba8 m_textColor = Rgba8::WHITE;
    Rgba8 m_outlineColor = Rgba8(0, 0, 0, 255);
    bool m_shadowEnabled = false;
    Rgba8 m_shadowColor = Rgba8(0, 0, 0, 255);
    Size m_shadowOffset = Size(2, -2);

    std::vector<Slot> m_slots;      // one per code point, from the layout
    std::vector<Sprite*> m_letters; // retained; null where no letter was asked for
    size_t m_liveLetters = 0;
    std::vector<Quad> m_quads; // node space
    std::vector<Segment> m_segments;
    bool m_quadsDirty = true;
    std::vector<Quad> m_worldQuads; // what the commands point at
    std::vector<QuadCommand> m_commands;
};

} // namespace eng
