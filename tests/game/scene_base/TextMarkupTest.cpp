// Coloured text markup: the runs of a marked-up text, and a label whose letters take their colours,
// checked on the drawn frame.
#include "support/GLFixture.h"
#include "support/TestEnv.h"

#include "engine/base/RefCounted.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "game/scene_base/SimpleHtmlParse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using eng::Rgb8;

namespace {

const Rgb8 kWhite(255, 255, 255);

struct Run {
    Rgb8 color;
    std::string text;
};

struct ParseCase {
    const char* text;
    std::vector<Run> runs;
};

} // namespace

TEST(TextMarkup, TextsSplitIntoRunsOfOneColour) {
    const ParseCase cases[] = {
        {"Tap <color=FF0000>red</color> now", {{kWhite, "Tap "}, {Rgb8(255, 0, 0), "red"}, {kWhite, " now"}}},
        {"a<color=00FF00>b</color>", {{kWhite, "a"}, {Rgb8(0, 255, 0), "b"}}},
        {"<color=FF8000>orange</color><color=0000ff>blue</color>",
         {{Rgb8(255, 128, 0), "orange"}, {Rgb8(0, 0, 255), "blue"}}},
        // Tags of another name lose their "<" and "</" and keep the rest.
        {"<b>bold</b>", {{kWhite, "b>bold"}, {kWhite, "b>"}}},
        // Not hexadecimal: black.
        {"<color=zz>x</color>", {{Rgb8(0, 0, 0), "x"}}},
        // Bits above the 24 colour bits are ignored.
        {"<color=1FF0000>x</color>", {{Rgb8(255, 0, 0), "x"}}},
        {"<color=FF0000>no end", {{Rgb8(255, 0, 0), "no end"}}},
        // No nesting: the inner opening tag is part of the passage.
        {"<color=FF0000>a<color=00FF00>b</color>c", {{Rgb8(255, 0, 0), "a<color=00FF00>b"}, {kWhite, "c"}}},
        // A closing tag that nothing opened reads as text from its name on.
        {"x</color>y", {{kWhite, "x"}, {kWhite, "color>y"}}},
        {"plain text", {{kWhite, "plain text"}}},
        {"", {}},
        // An opening tag without "=" or ">" to end it: the rest is plain text.
        {"ab<color", {{kWhite, "ab"}, {kWhite, "<color"}}},
        {"ab<color=FF0000", {{kWhite, "ab"}, {kWhite, "<color=FF0000"}}},
        // A last "<" is dropped.
        {"ab<", {{kWhite, "ab"}}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<FormatString> runs = SimpleHtmlParse::parseString(c.text);
        ASSERT_EQ(runs.size(), c.runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text) << "run " << i;
            EXPECT_TRUE(runs[i].color == c.runs[i].color) << "run " << i;
        }
    }
    EXPECT_TRUE(SimpleHtmlParse::int2ccc3(0xFF123456ul) == Rgb8(0x12, 0x34, 0x56));
}

namespace {

class TextMarkupLabel : public GLFixture {
  protected:
    void SetUp() override {
        GLFixture::SetUp();
        eng::FileUtils* fu = eng::FileUtils::getInstance();
        m_oldRoot = fu->getDefaultResourceRootPath();
        fu->setDefaultResourceRootPath(testenv::demoAssets());
    }
    void TearDown() override {
        eng::AutoreleasePool::instance().drain();
        eng::FileUtils::getInstance()->setDefaultResourceRootPath(m_oldRoot);
        GLFixture::TearDown();
    }

    // Pixels of each colour inside a letter's box, the label drawn at the origin.
    struct Ink {
        int red = 0, white = 0, green = 0;
    };
    Ink inkOf(eng::Sprite* letter, const std::vector<uint8_t>& frame) {
        Ink ink;
        const eng::Rect box = letter->getBoundingBox();
        for (int y = static_cast<int>(box.getMinY()); y < static_cast<int>(box.getMaxY()); ++y) {
            for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x) {
                if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
                const uint8_t* p = &frame[(size_t(y) * kWidth + size_t(x)) * 4];
                if (p[3] < 128) continue;
                const bool r = p[0] > 150, g = p[1] > 150, b = p[2] > 150;
                if (r && g && b)
                    ++ink.white;
                else if (r && !g && !b)
                    ++ink.red;
                else if (!r && g && !b)
                    ++ink.green;
            }
        }
        return ink;
    }
    std::vector<uint8_t> draw(eng::Label* label) {
        clearScreen();
        eng::Renderer& renderer = eng::Renderer::instance();
        label->visit(&renderer, eng::Mat4::IDENTITY, 0);
        renderer.render();
        return readFrame(eng::RowOrder::BottomRowFirst);
    }

    std::string m_oldRoot;
};

} // namespace

TEST_F(TextMarkupLabel, ColoursTheLettersOfEachRun) {
    eng::Label* label = eng::Label::createWithTTF("", "fonts/DejaVuSans.ttf", 48);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(eng::Vec2(0, 0));
    label->setPosition(0, 0);

    SimpleHtmlParse::formatLabelWithColor(label, "Tap <color=FF0000>red</color> now");
    EXPECT_EQ(label->getString(), "Tap red now");
    std::vector<uint8_t> frame = draw(label);
    const std::string shown = "Tap red now";
    for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
        SCOPED_TRACE(std::string("letter '") + shown[i] + "'");
        eng::Sprite* letter = label->getLetter(i);
        if (shown[i] == ' ') {
            EXPECT_EQ(letter, nullptr);
            continue;
        }
        ASSERT_NE(letter, nullptr);
        const bool red = i >= 4 && i <= 6;
        EXPECT_TRUE(letter->getColor() == (red ? Rgb8(255, 0, 0) : kWhite));
        const Ink ink = inkOf(letter, frame);
        if (red) {
            EXPECT_GT(ink.red, 20);
            EXPECT_EQ(ink.white, 0);
        } else {
            EXPECT_GT(ink.white, 20);
            EXPECT_EQ(ink.red, 0);
        }
    }

    // A new colouring replaces the letters of the last one; letters are counted by code point.
    SimpleHtmlParse::formatLabelWithColor(label, "\xc3\xa9t\xc3\xa9 <color=00FF00>vert</color>");
    EXPECT_EQ(label->getString(), "\xc3\xa9t\xc3\xa9 vert");
    EXPECT_EQ(label->getStringLength(), 8);
    EXPECT_EQ(label->getChildrenCount(), 7u) << "the new letters only (none for the space)";
    frame = draw(label);
    for (int i : {0, 1, 2}) {
        ASSERT_NE(label->getLetter(i), nullptr);
        EXPECT_TRUE(label->getLetter(i)->getColor() == kWhite) << i;
    }
    for (int i : {4, 5, 6, 7}) {
        ASSERT_NE(label->getLetter(i), nullptr);
        EXPECT_TRUE(label->getLetter(i)->getColor() == Rgb8(0, 255, 0)) << i;
    }
    const std::vector<uint8_t> again = draw(label);
    EXPECT_GT(inkOf(label->getLetter(5), again).green, 20);
    EXPECT_EQ(inkOf(label->getLetter(5), again).white, 0);

    // An empty text leaves an empty label; a null label is only logged.
    SimpleHtmlParse::formatLabelWithColor(label, "");
    EXPECT_EQ(label->getString(), "");
    EXPECT_EQ(label->getChildrenCount(), 0u);
    SimpleHtmlParse::formatLabelWithColor(nullptr, "<color=FF0000>x</color>");
}
