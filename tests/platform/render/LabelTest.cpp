// Text labels of the three font kinds, checked by reading the drawn frame back.
#include "support/GLFixture.h"
#include "support/TestEnv.h"

#include "engine/base/RefCounted.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/Label.h"
#include "engine/text/SystemFont.h"
#include "engine/text/Utf8.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace eng;

namespace {

const char* const kLatinFont = "fonts/DejaVuSans.ttf";
const Rgba8 kClear(0, 0, 0, 0);

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Pixels of the frame, bottom row first, so (x, y) are design coordinates.
struct Frame {
    std::vector<uint8_t> px;
    Rgba8 at(int x, int y) const {
        if (x < 0 || y < 0 || x >= GLFixture::kWidth || y >= GLFixture::kHeight) return kClear;
        const uint8_t* p = &px[(size_t(y) * GLFixture::kWidth + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Box of every pixel with some alpha, and how many there are.
    struct Ink {
        int count = 0, minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
        int width() const { return count ? maxX - minX + 1 : 0; }
        int height() const { return count ? maxY - minY + 1 : 0; }
    };
    template <class Pred> Ink ink(const Rect& area, Pred pred) const {
        Ink k;
        for (int y = int(area.getMinY()); y < int(area.getMaxY()); ++y)
            for (int x = int(area.getMinX()); x < int(area.getMaxX()); ++x)
                if (pred(at(x, y))) {
                    ++k.count;
                    k.minX = std::min(k.minX, x);
                    k.maxX = std::max(k.maxX, x);
                    k.minY = std::min(k.minY, y);
                    k.maxY = std::max(k.maxY, y);
                }
        return k;
    }
    Ink ink(const Rect& area = Rect(0, 0, GLFixture::kWidth, GLFixture::kHeight)) const {
        return ink(area, [](const Rgba8& c) { return c.a > 0; });
    }
};

class LabelTest : public GLFixture {
  protected:
    void SetUp() override {
        GLFixture::SetUp();
        FileUtils* fu = FileUtils::getInstance();
        m_oldRoot = fu->getDefaultResourceRootPath();
        fu->setDefaultResourceRootPath(testenv::demoAssets());
    }
    void TearDown() override {
        // Labels made here go now, so that what they hold (fonts, letters) is freed by the test.
        AutoreleasePool::instance().drain();
        FileUtils::getInstance()->setDefaultResourceRootPath(m_oldRoot);
    }

    Frame drawOnly(Node* n) {
        clearScreen();
        Renderer& r = Renderer::instance();
        r.resetStats();
        n->visit(&r, Mat4::IDENTITY, 0);
        r.render();
        return Frame{readFrame(RowOrder::BottomRowFirst)};
    }
    // The label's content box in world space (drawn with an identity parent).
    static Rect worldBox(Node* n) { return n->getBoundingBox(); }
    static Rect grown(const Rect& r, float d) {
        return Rect(r.origin.x - d, r.origin.y - d, r.size.width + 2 * d, r.size.height + 2 * d);
    }

    std::string m_oldRoot;
};

} // namespace

// ---- drawing ---------------------------------------------------------------------------------------

TEST_F(LabelTest, TtfLabelDrawsItsGlyphsInsideItsBoxInTheTextColour) {
    Label* l = Label::createWithTTF("HIH", kLatinFont, 40);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getFontKind(), Label::FontKind::TTF);
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(l->isCascadeColorEnabled());
    EXPECT_TRUE(l->isCascadeOpacityEnabled());
    const Size cs = l->getContentSize();
    EXPECT_GT(cs.width, 60);
    EXPECT_LT(cs.width, 140);
    EXPECT_NEAR(cs.height, l->getLineHeight(), 0.01);
    l->setPosition(400, 300);

    Frame f = drawOnly(l);
    const Frame::Ink all = f.ink();
    const Rect box = worldBox(l);
    ASSERT_GT(all.count, 300);
    EXPECT_GE(all.minX, box.getMinX());
    EXPECT_LE(all.maxX, box.getMaxX());
    EXPECT_GE(all.minY, box.getMinY());
    EXPECT_LE(all.maxY, box.getMaxY());
    // Capitals sit on the baseline and fill most of the cap height.
    EXPECT_GT(all.height(), 25);
    // Solid white stems: the glyphs are not blurred boxes.
    EXPECT_GT(f.ink(box, [](const Rgba8& c) { return c == Rgba8(255, 255, 255, 255); }).count, 150);

    // The text colour is the glyphs' colour; the node colour stays white and opacity scales all.
    l->setTextColor(Rgba8(255, 0, 0, 255));
    EXPECT_EQ(l->getColor(), Rgb8::WHITE);
    f = drawOnly(l);
    EXPECT_GT(f.ink(box, [](const Rgba8& c) { return c == Rgba8(255, 0, 0, 255); }).count, 150);
    EXPECT_EQ(f.ink(box, [](const Rgba8& c) { return c.g > 0 || c.b > 0; }).count, 0);
    l->setOpacity(128);
    f = drawOnly(l);
    EXPECT_EQ(f.ink(box, [](const Rgba8& c) { return c.a > 128; }).count, 0);
    EXPECT_GT(f.ink(box, [](const Rgba8& c) { return colorNear(c, Rgba8(128, 0, 0, 128)); }).count, 150);
    // A node colour tints the text colour: red text under a green tint is black.
    l->setOpacity(255);
    l->setColor(Rgb8(0, 255, 0));
    f = drawOnly(l);
    EXPECT_EQ(f.ink(box, [](const Rgba8& c) { return c.r > 0 || c.g > 0; }).count, 0);
    EXPECT_GT(f.ink(box).count, 300);
}

TEST_F(LabelTest, ChineseSystemFontLabelTakesAFaceThatHasTheGlyphs) {
    // The best single match of a Latin name has no Chinese; the chain must reach a face that has.
    EXPECT_TRUE(endsWith(SystemFont::fileFor("Arial", U'\u4f60'), "wqy-microhei.ttc"))
        << SystemFont::fileFor("Arial", U'\u4f60');
    Label* l = Label::createWithSystemFont("\u4f60\u597d\u4e16\u754c", "Arial", 40);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getFontKind(), Label::FontKind::SYSTEM);
    EXPECT_EQ(l->getStringLength(), 4);
    auto* font = static_cast<FontFreeType*>(l->getFontAtlas());
    ASSERT_NE(font, nullptr);
    for (char32_t cp : {U'\u4f60', U'\u597d', U'\u4e16', U'\u754c'}) {
        const Glyph* g = font->glyph(cp);
        ASSERT_NE(g, nullptr);
        EXPECT_NE(g->glyphIndex, 0u) << "missing-glyph box for U+" << std::hex << unsigned(cp);
        EXPECT_TRUE(endsWith(font->faceFile(g->faceIndex), "wqy-microhei.ttc"));
    }
    // Four square ideographs: about four em wide.
    EXPECT_NEAR(l->getContentSize().width, 160, 12);
    l->setPosition(600, 400);
    const Frame f = drawOnly(l);
    const Rect box = worldBox(l);
    const Frame::Ink all = f.ink();
    EXPECT_GE(all.minX, box.getMinX());
    EXPECT_LE(all.maxX, box.getMaxX());
    EXPECT_GE(all.minY, box.getMinY());
    EXPECT_LE(all.maxY, box.getMaxY());
    // Every quarter of the box (one character each) has strokes of its own.
    for (int q = 0; q < 4; ++q) {
        const Rect quarter(box.getMinX() + box.size.width * q / 4, box.getMinY(), box.size.width / 4, box.size.height);
        EXPECT_GT(f.ink(quarter, [](const Rgba8& c) { return c.a > 200; }).count, 80) << "character " << q;
    }
    // Latin text in the same label still comes from the preferred Latin face.
    const Glyph* a = font->glyph(U'A');
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(endsWith(font->faceFile(a->faceIndex), "DejaVuSans.ttf")) << font->faceFile(a->faceIndex);
}

TEST_F(LabelTest, OutlineWidensTheInkedAreaInTheOutlineColour) {
    Label* plain = Label::createWithTTF("HO", kLatinFont, 40);
    Label* outlined = Label::createWithTTF("HO", kLatinFont, 40);
    ASSERT_TRUE(plain && outlined);
    outlined->enableOutline(Rgba8(0, 0, 255, 255), 3);
    EXPECT_EQ(outlined->getTTFConfig().outlineSize, 3);
    EXPECT_NEAR(outlined->getContentSize().width, plain->getContentSize().width + 6, 0.01);
    plain->setPosition(400, 300);
    outlined->setPosition(400, 300);

    const Frame fp = drawOnly(plain);
    const Frame fo = drawOnly(outlined);
    const Frame::Ink ip = fp.ink(), io = fo.ink();
    EXPECT_NEAR(io.width(), ip.width() + 6, 2);
    EXPECT_NEAR(io.height(), ip.height() + 6, 2);
    EXPECT_GT(io.count, ip.count + 400);
    // The ring around the glyphs is outline colour; the glyphs stay white.
    EXPECT_GT(fo.ink(Rect(0, 0, kWidth, kHeight), [](const Rgba8& c) { return c == Rgba8(0, 0, 255, 255); }).count,
              300);
    EXPECT_GT(fo.ink(Rect(0, 0, kWidth, kHeight), [](const Rgba8& c) { return c == Rgba8(255, 255, 255, 255); }).count,
              150);
    // Outline and text share the font's page: still one draw call.
    EXPECT_EQ(Renderer::instance().getDrawnBatches(), 1u);

    // A shadow lands at its offset, under the text; switching effects off gives the plain look.
    plain->enableShadow(Rgba8(0, 255, 0, 255), Size(5, -5));
    const Frame fs = drawOnly(plain);
    const Frame::Ink shadow =
        fs.ink(Rect(0, 0, kWidth, kHeight), [](const Rgba8& c) { return c == Rgba8(0, 255, 0, 255); });
    EXPECT_GT(shadow.count, 100);
    EXPECT_NEAR(shadow.maxX, ip.maxX + 5, 1);
    EXPECT_NEAR(shadow.minY, ip.minY - 5, 1);
    outlined->disableEffect();
    EXPECT_FALSE(outlined->isOutlineEnabled());
    EXPECT_EQ(drawOnly(outlined).ink().count, ip.count);
}

TEST_F(LabelTest, BitmapFontLabelDrawsItsGlyphsFromTheirPages) {
    // fixture.fnt: 'A' 10x12 on the red page (x offset 1, y offset 4, advance 14), 'B' 8x16 on the
    // blue page (advance 10), space advance 8, kerning A-B -2; line height 20, base 16.
    Label* l = Label::createWithBMFont("test/label/fixture.fnt", "AB A");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getFontKind(), Label::FontKind::BMFONT);
    EXPECT_EQ(l->getContentSize(), Size(44, 20));
    l->setAnchorPoint(Vec2::ZERO);
    l->setPosition(100, 100);
    const Frame f = drawOnly(l);
    const Rgba8 red(255, 0, 0, 255), blue(0, 0, 255, 255);
    // Baseline at 104: 'A' covers x 101..110, y 104..115; 'B' x 112..119, y 104..119.
    EXPECT_EQ(f.at(105, 110), red);
    EXPECT_EQ(f.at(101, 104), red);
    EXPECT_EQ(f.at(110, 115), red);
    EXPECT_EQ(f.at(105, 117), kClear); // above the A
    EXPECT_EQ(f.at(111, 110), kClear); // between A and B (kerned)
    EXPECT_EQ(f.at(115, 119), blue);
    EXPECT_EQ(f.at(112, 104), blue);
    EXPECT_EQ(f.at(125, 110), kClear); // the space
    EXPECT_EQ(f.at(135, 110), red);    // the second A at pen 130
    EXPECT_EQ(f.ink().count, 2 * 10 * 12 + 8 * 16);

    // Letters: one per code point, none for the space; the image offset moves the rectangle.
    EXPECT_NE(l->getLetter(0), nullptr);
    EXPECT_EQ(l->getLetter(2), nullptr);
    Label* shifted = Label::createWithBMFont("test/label/fixture.fnt", "A", TextHAlignment::LEFT, 0, Vec2(4, 2));
    ASSERT_NE(shifted, nullptr);
    ASSERT_NE(shifted->getLetter(0), nullptr);
    EXPECT_EQ(shifted->getLetter(0)->getTextureRect(), Rect(4, 2, 10, 12));

    // The demo pack's score font: one page per glyph.
    Label* score = Label::createWithBMFont("fonts/num.fnt", "+1");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->getContentSize(), Size(80, 60));
    EXPECT_EQ(score->getFontAtlas()->pageCount(), 11u);

    // A label that had no font gets one; bad files leave it as it was.
    Label* later = Label::create();
    EXPECT_TRUE(later->setBMFontFilePath("test/label/fixture.fnt", Vec2::ZERO));
    later->setString("B");
    EXPECT_EQ(later->getContentSize(), Size(10, 20));
    LogCapture log;
    EXPECT_FALSE(later->setBMFontFilePath("test/label/none.fnt"));
    EXPECT_EQ(later->getBMFontFilePath(), "test/label/fixture.fnt");
    EXPECT_TRUE(log.contains("BitmapFont"));
}

// ---- layout ------------------------------------------------------------------------------------------

TEST_F(LabelTest, LinesBreakAtSpacesOnly) {
    // One letter throughout, so that letters of different lines differ by whole lines only.
    Label* probe = Label::createWithTTF("aaa aaa", kLatinFont, 20);
    ASSERT_NE(probe, nullptr);
    const float twoWords = probe->getContentSize().width;
    struct Case {
        const char* what;
        const char* text;
        float maxWidth;
        int lines;
        std::vector<int> firstOfLine; // code point index of each line's first letter
    } cases[] = {
        {"two words fit, the third wraps", "aaa aaa aaa", twoWords + 1, 2, {0, 8}},
        {"every word on its own line", "aaa aaa aaa", twoWords / 2 + 1, 3, {0, 4, 8}},
        {"a word wider than the line stays whole", "aaaaaaaaaaaa aa", twoWords / 2, 2, {0, 13}},
        {"no spaces: no break", "\u4f60\u597d\u4e16\u754c\u4f60\u597d\u4e16\u754c", 30, 1, {0}},
        {"line breaks always break", "aaa\naaa", 0, 2, {0, 4}},
        {"no width: one line", "aaa aaa aaa", 0, 1, {0}},
    };
    for (const Case& c : cases) {
        Label* l = Label::createWithTTF(c.text, kLatinFont, 20);
        ASSERT_NE(l, nullptr);
        l->setMaxLineWidth(c.maxWidth);
        EXPECT_EQ(l->getLineCount(), c.lines) << c.what;
        EXPECT_NEAR(l->getContentSize().height, c.lines * l->getLineHeight(), 0.01) << c.what;
        // First letters of lines are left-aligned at the same x, one line height apart.
        Sprite* first = l->getLetter(0);
        ASSERT_NE(first, nullptr) << c.what;
        for (size_t k = 1; k < c.firstOfLine.size(); ++k) {
            Sprite* s = l->getLetter(c.firstOfLine[k]);
            ASSERT_NE(s, nullptr) << c.what;
            EXPECT_NEAR(s->getPositionY(), first->getPositionY() - k * l->getLineHeight(), 0.01) << c.what;
            Sprite* before = l->getLetter(c.firstOfLine[k] - 2); // the last letter of the line before
            ASSERT_NE(before, nullptr) << c.what;
            EXPECT_GT(before->getPositionX(), s->getPositionX()) << c.what;
        }
        if (c.lines > 1 && c.maxWidth > twoWords / 2 + 0.5f) {
            EXPECT_LE(l->getContentSize().width, c.maxWidth) << c.what;
        }
    }
    // A fixed box wraps at its width too.
    Label* boxed = Label::createWithTTF("aaa aaa aaa", kLatinFont, 20, Size(twoWords + 1, 200));
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->getLineCount(), 2);
    EXPECT_EQ(boxed->getContentSize(), Size(twoWords + 1, 200));
}

TEST_F(LabelTest, HorizontalAndVerticalAlignmentAreKeptApart) {
    Label* l = Label::createWithTTF("I", kLatinFont, 20, Size(300, 200));
    ASSERT_NE(l, nullptr);
    l->setHorizontalAlignment(TextHAlignment::CENTER);
    l->setVerticalAlignment(TextVAlignment::BOTTOM);
    EXPECT_EQ(l->getHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(l->getVerticalAlignment(), TextVAlignment::BOTTOM);
    Sprite* i = l->getLetter(0);
    ASSERT_NE(i, nullptr);
    EXPECT_NEAR(i->getPositionX(), 150, 6);
    EXPECT_LT(i->getPositionY(), l->getLineHeight());
    l->setAlignment(TextHAlignment::RIGHT, TextVAlignment::TOP);
    EXPECT_GT(i->getPositionX(), 280);
    EXPECT_GT(i->getPositionY(), 200 - l->getLineHeight());
    l->setHorizontalAlignment(TextHAlignment::LEFT);
    EXPECT_EQ(l->getVerticalAlignment(), TextVAlignment::TOP);
    EXPECT_LT(i->getPositionX(), 20);
}

TEST_F(LabelTest, TtfConfigurationIsCopiedChangedAndApplied) {
    Label* l = Label::createWithTTF("Hello", kLatinFont, 20);
    ASSERT_NE(l, nullptr);
    const float h20 = l->getContentSize().height;
    TTFConfig c = l->getTTFConfig();
    EXPECT_EQ(c.fontFilePath, kLatinFont);
    EXPECT_EQ(c.fontSize, 20);
    c.fontSize = 40;
    EXPECT_EQ(l->getContentSize().height, h20); // a copy: nothing changes until applied
    EXPECT_TRUE(l->setTTFConfig(c));
    EXPECT_NEAR(l->getContentSize().height, 2 * h20, 2);
    // The system font size shows on system-font labels only.
    l->setSystemFontSize(10);
    EXPECT_NEAR(l->getContentSize().height, 2 * h20, 2);
    Label* sys = Label::createWithSystemFont("Hello", "", 20);
    ASSERT_NE(sys, nullptr);
    EXPECT_TRUE(sys->getTTFConfig().fontFilePath.empty());
    const float s20 = sys->getContentSize().height;
    sys->setSystemFontSize(40);
    EXPECT_NEAR(sys->getContentSize().height, 2 * s20, 2);
    // An empty label made before any font (as a button's hidden title) takes a size and text.
    Label* empty = Label::create();
    EXPECT_EQ(empty->getContentSize(), Size::ZERO);
    empty->setSystemFontSize(30);
    empty->setString("Go");
    EXPECT_GT(empty->getContentSize().width, 20);
}

// ---- letters -------------------------------------------------------------------------------------------

TEST_F(LabelTest, EachLetterTakesItsOwnColour) {
    Label* l = Label::createWithTTF("H H", kLatinFont, 40);
    ASSERT_NE(l, nullptr);
    l->setPosition(400, 300);
    EXPECT_EQ(l->getLetter(1), nullptr); // the space
    EXPECT_EQ(l->getLetter(3), nullptr);
    EXPECT_EQ(l->getLetter(-1), nullptr);
    Sprite* second = l->getLetter(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getParent(), l);
    EXPECT_EQ(l->getLetter(2), second); // one sprite per letter
    second->setColor(Rgb8(255, 0, 0));
    Frame f = drawOnly(l);
    const Rect box = worldBox(l);
    const Rect left(box.getMinX(), box.getMinY(), box.size.width / 2, box.size.height);
    const Rect right(box.getMidX(), box.getMinY(), box.size.width / 2, box.size.height);
    auto white = [](const Rgba8& c) { return c == Rgba8(255, 255, 255, 255); };
    auto red = [](const Rgba8& c) { return c == Rgba8(255, 0, 0, 255); };
    EXPECT_GT(f.ink(left, white).count, 100);
    EXPECT_EQ(f.ink(left, red).count, 0);
    EXPECT_GT(f.ink(right, red).count, 100);
    EXPECT_EQ(f.ink(right, white).count, 0);
    // The letter keeps the glyph's place: the same ink as without it.
    Label* plain = Label::createWithTTF("H H", kLatinFont, 40);
    plain->setPosition(400, 300);
    EXPECT_EQ(drawOnly(plain).ink().count, f.ink().count);

    // The label's opacity cascades to its letters.
    l->setOpacity(0);
    EXPECT_EQ(drawOnly(l).ink().count, 0);
    l->setOpacity(255);
    // Letters removed with the children give their glyphs back to the label.
    l->removeAllChildren();
    f = drawOnly(l);
    EXPECT_EQ(f.ink(right, red).count, 0);
    EXPECT_GT(f.ink(right, white).count, 100);
    // A new text keeps asked-for letters in step with it.
    Sprite* again = l->getLetter(0);
    ASSERT_NE(again, nullptr);
    const float x0 = again->getPositionX();
    l->setHorizontalAlignment(TextHAlignment::RIGHT);
    l->setDimensions(400, 0);
    EXPECT_GT(again->getPositionX(), x0 + 200);
    l->setString(" ");
    EXPECT_EQ(again->getParent(), nullptr);
}

// ---- sharing and bad input --------------------------------------------------------------------------------

TEST_F(LabelTest, LabelsOfOneFontShareTheirPagesAndBatch) {
    Node* root = Node::create();
    for (int i = 0; i < 20; ++i) {
        Label* l = Label::createWithTTF("Label " + std::to_string(i), kLatinFont, 24);
        ASSERT_NE(l, nullptr);
        l->setPosition(200.f + (i % 4) * 200.f, 100.f + (i / 4) * 100.f);
        root->addChild(l);
    }
    drawOnly(root);
    EXPECT_EQ(Renderer::instance().getDrawnBatches(), 1u);
}

// A font name asked for again is answered from memory, but only while it resolves to the same file.
TEST_F(LabelTest, FontNameFollowsTheSearchPaths) {
    char tmpl[] = "/tmp/labeltest-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = std::string(tmpl) + "/";
    ASSERT_TRUE(FileUtils::createDirectory(dir + "first/fonts") && FileUtils::createDirectory(dir + "second/fonts"));
    for (const char* folder : {"first/", "second/"})
        ASSERT_TRUE(FileUtils::copyFile(testenv::demoAssets() + "/" + kLatinFont, dir + folder + "fonts/Same.ttf"));
    FileUtils* fu = FileUtils::getInstance();
    fu->addSearchPath(dir + "first/", true);
    Label* a = Label::createWithTTF("a", "fonts/Same.ttf", 20);
    Label* b = Label::createWithTTF("b", "fonts/Same.ttf", 20);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getFontAtlas(), b->getFontAtlas());
    fu->addSearchPath(dir + "second/", true);
    Label* c = Label::createWithTTF("c", "fonts/Same.ttf", 20);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->getFontAtlas(), a->getFontAtlas());
    fu->setSearchPaths({});
    std::filesystem::remove_all(dir);
}

TEST_F(LabelTest, BadInputLogsAndGivesNullOrAnEmptyLabel) {
    LogCapture log;
    EXPECT_EQ(Label::createWithTTF("x", "fonts/none.ttf", 20), nullptr);
    EXPECT_EQ(Label::createWithTTF("x", "test/label/fixture.fnt", 20), nullptr); // not a font
    EXPECT_EQ(Label::createWithTTF("x", "", 20), nullptr);
    EXPECT_EQ(Label::createWithTTF("x", kLatinFont, 0), nullptr);
    EXPECT_EQ(Label::createWithTTF("x", kLatinFont, -5), nullptr);
    EXPECT_EQ(Label::createWithSystemFont("x", "Arial", 0), nullptr);
    EXPECT_EQ(Label::createWithBMFont("none.fnt", "x"), nullptr);
    EXPECT_TRUE(log.contains("not found"));

    // A TTF label keeps its font when a bad configuration is applied.
    Label* l = Label::createWithTTF("ok", kLatinFont, 20);
    ASSERT_NE(l, nullptr);
    const Size before = l->getContentSize();
    EXPECT_FALSE(l->setTTFConfig(TTFConfig("fonts/none.ttf", 30)));
    EXPECT_EQ(l->getTTFConfig().fontFilePath, kLatinFont);
    EXPECT_EQ(l->getContentSize(), before);

    // Invalid UTF-8: the label empties, with a log line.
    log.clear();
    for (const char* bad : {"\xff", "ab\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80"}) {
        l->setString("ok");
        l->setString(bad);
        EXPECT_EQ(l->getStringLength(), 0);
        EXPECT_EQ(l->getString(), "");
        EXPECT_EQ(l->getContentSize(), Size::ZERO);
        EXPECT_EQ(l->getLetter(0), nullptr);
    }
    EXPECT_TRUE(log.contains("UTF-8"));
    EXPECT_EQ(utf8Length("a\xc3\xa9\xe4\xbd\xa0\xf0\x9f\x8e\x84"), 4);
    EXPECT_EQ(utf8Length("\xe4\xbd"), -1);
}

TEST_F(LabelTest, BadBitmapFontFilesGiveNull) {
    char tmpl[] = "/tmp/labeltest-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = std::string(tmpl) + "/";
    ASSERT_TRUE(FileUtils::copyFile(testenv::demoAssets() + "/test/label/fixture_0.png", dir + "page.png"));
    const std::string common = "common lineHeight=20 base=16 pages=1\npage id=0 file=\"page.png\"\n";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"binary", std::string("BMF\x03\x01\x00\x00", 7)},
        {"xml", "<?xml version=\"1.0\"?><font></font>"},
        {"no common line",
         "page id=0 file=\"page.png\"\nchar id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5\n"},
        {"missing page image", "common lineHeight=20 base=16 pages=1\npage id=0 file=\"gone.png\"\n"},
        {"page not declared", "common lineHeight=20 base=16 pages=2\npage id=0 file=\"page.png\"\n"},
        {"char on a page beyond the count",
         common + "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5 page=3\n"},
        {"number that does not parse",
         common + "char id=65 x=abc y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5\n"},
        {"truncated char line", common + "char id=65 x=0 y=0 width="},
        {"negative size", common + "char id=65 x=0 y=0 width=-4 height=4 xoffset=0 yoffset=0 xadvance=5\n"},
        {"unterminated quote", "common lineHeight=20 base=16 pages=1\npage id=0 file=\"page.png\n"},
        {"page outside the folder", "common lineHeight=20 base=16 pages=1\npage id=0 file=\"../page.png\"\n"},
        {"zero line height", "common lineHeight=0 base=16 pages=1\npage id=0 file=\"page.png\"\n"},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "bad.fnt";
        ASSERT_TRUE(FileUtils::writeStringToFile(c.text, path));
        LogCapture log;
        EXPECT_EQ(BitmapFont::create(path), nullptr) << c.what;
        EXPECT_EQ(Label::createWithBMFont(path, "A"), nullptr) << c.what;
        EXPECT_TRUE(log.contains("BitmapFont")) << c.what;
    }
    // XML after leading white space is named as XML, not as a text file without a common line.
    for (const char* xml : {"\n<?xml version=\"1.0\"?><font></font>", " \r\n\t<font></font>"}) {
        const std::string path = dir + "bad.fnt";
        ASSERT_TRUE(FileUtils::writeStringToFile(xml, path));
        LogCapture log;
        EXPECT_EQ(BitmapFont::create(path), nullptr);
        EXPECT_TRUE(log.contains("not a text .fnt")) << xml;
    }
    // The same skeleton with a good char line is accepted.
    ASSERT_TRUE(FileUtils::writeStringToFile(
        common + "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5\n", dir + "good.fnt"));
    BitmapFont* good = BitmapFont::create(dir + "good.fnt");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->glyphCount(), 1u);
    std::remove((dir + "bad.fnt").c_str());
    std::remove((dir + "good.fnt").c_str());
    std::remove((dir + "page.png").c_str());
    rmdir(tmpl);
}
