// Sprite frames from sprite-sheet property lists (formats 2 and 3), bad sheets and removal.
#include "engine/render/SpriteFrame.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "support/GLFixture.h"
#include "support/TestEnv.h"

#include <fstream>
#include <string>
#include <vector>

using eng::Rect;
using eng::Size;
using eng::SpriteFrame;
using eng::SpriteFrameCache;
using eng::Vec2;

namespace {

// The static is set on the first call, so every later call gets the same folder. The tests share
// it and stay apart by using different file names.
std::string tempDir() {
    static const std::string dir = testenv::makeTempFolder("sprite_frame_test_");
    return dir;
}

// The temporary stream closes at the end of the statement, so the text is on disk before a caller
// loads it. An existing file is cut to nothing first, which lets one path be written again and
// again.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A failed ASSERT_TRUE returns from this helper only, and needs it to return void; the calling
// test runs on.
void writeSheetImage(const std::string& name, int w, int h) {
    eng::Image img;
    ASSERT_TRUE(img.initWithSize(w, h));
    ASSERT_TRUE(img.saveToFile(tempDir() + "/" + name));
}

// Both arguments are the insides of a dictionary, key and value in turn, without a dict element of
// their own.
std::string plist(const std::string& frames, const std::string& metadata) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>frames</key><dict>" +
           frames +
           "</dict>"
           "<key>metadata</key><dict>" +
           metadata + "</dict></dict></plist>\n";
}

// Meant for a 64 x 32 sheet. a.png is trimmed, 10 x 20 out of 14 x 26. b.png is rotated, so it
// takes 12 x 30 texels from (20, 0) and ends at (32, 30), inside the sheet. outside.png would end
// at x = 60 + 10 = 70, past the width of 64, so a load yields two frames, not three.
const char* const kFormat2Frames = "<key>a.png</key><dict><key>frame</key><string>{{2,4},{10,20}}</string>"
                                   "<key>offset</key><string>{1,-2}</string><key>rotated</key><false/>"
                                   "<key>sourceSize</key><string>{14,26}</string></dict>"
                                   "<key>b.png</key><dict><key>frame</key><string>{{20,0},{30,12}}</string>"
                                   "<key>offset</key><string>{0,0}</string><key>rotated</key><true/>"
                                   "<key>sourceSize</key><string>{30,12}</string></dict>"
                                   "<key>outside.png</key><dict><key>frame</key><string>{{60,0},{10,10}}</string>"
                                   "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                                   "<key>sourceSize</key><string>{10,10}</string></dict>";

class SpriteFrameTest : public GLFixture {
  protected:
    // The pool goes first so that autoreleased references are gone, then the frames, then the
    // textures those frames point to. The next test starts with empty caches.
    void TearDown() override {
        eng::AutoreleasePool::instance().drain();
        SpriteFrameCache::destroyInstance();
        eng::TextureCache::destroyInstance();
    }
};

} // namespace

TEST_F(SpriteFrameTest, Format2SheetGivesFramesWithTheirGeometry) {
    writeSheetImage("sheet2.png", 64, 32);
    writeText(tempDir() + "/sheet2.plist",
              plist(kFormat2Frames, "<key>format</key><integer>2</integer>"
                                    "<key>textureFileName</key><string>sheet2.png</string>"));
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // Capturing starts before the load because the refused frame is reported while the sheet is
    // being read.
    eng::LogCapture log;
    // One frame that doesn't fit costs only that frame: the load still succeeds and the sheet
    // counts as loaded.
    ASSERT_TRUE(cache->addSpriteFramesWithFile(tempDir() + "/sheet2.plist"));
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(tempDir() + "/sheet2.plist"));

    SpriteFrame* a = cache->getSpriteFrameByName("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getRect(), Rect(2, 4, 10, 20));
    EXPECT_FALSE(a->isRotated());
    EXPECT_EQ(a->getOffset(), Vec2(1, -2));
    EXPECT_EQ(a->getOriginalSize(), Size(14, 26));
    // The sheet names its texture as plain sheet2.png, so this also shows that the name is looked
    // up beside the property list.
    ASSERT_NE(a->getTexture(), nullptr);
    EXPECT_EQ(a->getTexture()->getPixelsWide(), 64);

    // Rotated: 30 x 12 shown, 12 x 30 texels stored; it fits the 64 x 32 texture.
    SpriteFrame* b = cache->getSpriteFrameByName("b.png");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isRotated());
    // The rectangle keeps the size as shown, 30 x 12; the swap to 12 x 30 in the texture is told
    // by the rotated flag alone.
    EXPECT_EQ(b->getRect(), Rect(20, 0, 30, 12));
    EXPECT_EQ(b->getTexture(), a->getTexture());

    EXPECT_EQ(cache->getSpriteFrameByName("outside.png"), nullptr);
    EXPECT_TRUE(log.contains("outside.png"));
    EXPECT_EQ(cache->getSpriteFrameByName("nothing.png"), nullptr);
}

// Format 3 spells the same facts with other keys (textureRect, textureRotated, spriteOffset,
// spriteSourceSize). The metadata names no texture, so sheet3.plist has to lead to sheet3.png.
TEST_F(SpriteFrameTest, Format3SheetWithAliasesAndDefaultTextureName) {
    writeSheetImage("sheet3.png", 32, 32);
    writeText(tempDir() + "/sheet3.plist",
              plist("<key>hero.png</key><dict>"
                    "<key>aliases</key><array><string>hero_alias.png</string></array>"
                    "<key>spriteOffset</key><string>{3,4}</string><key>spriteSize</key><string>{8,16}</string>"
                    "<key>spriteSourceSize</key><string>{12,20}</string>"
                    "<key>textureRect</key><string>{{5,6},{8,16}}</string>"
                    "<key>textureRotated</key><true/></dict>",
                    "<key>format</key><integer>3</integer>"));
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile(tempDir() + "/sheet3.plist")) << "texture from the sheet's name";
    SpriteFrame* hero = cache->getSpriteFrameByName("hero.png");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getRect(), Rect(5, 6, 8, 16));
    EXPECT_TRUE(hero->isRotated());
    EXPECT_EQ(hero->getOffset(), Vec2(3, 4));
    EXPECT_EQ(hero->getOriginalSize(), Size(12, 20));
    // An alias is a second name for the same object, not a copy, hence the pointer comparison.
    EXPECT_EQ(cache->getSpriteFrameByName("hero_alias.png"), hero);

    cache->removeSpriteFrameByName("hero_alias.png");
    EXPECT_EQ(cache->getSpriteFrameByName("hero.png"), nullptr) << "removing by alias removes the frame";
}

// A refused sheet must leave no trace: no frames, no record of the file, and a log line that tells
// why.
TEST_F(SpriteFrameTest, BadSheetsAddNothing) {
    // With this image in place, neither the texture name in the metadata nor the one derived from
    // bad.plist can be the reason for a refusal. Only the gone.png case lacks its texture.
    writeSheetImage("bad.png", 16, 16);
    struct Case {
        const char* name;
        // Owned text, because plist() and substr() return temporaries that a plain pointer would
        // outlive.
        std::string text;
    };
    // The cut at 120 characters falls inside the first frame's entry, so the closing tags are
    // gone. In the last case the frames themselves are well formed, yet without a texture none may
    // be added.
    const std::vector<Case> cases = {
        {"not xml", "this is not a property list"},
        {"cut short", plist(kFormat2Frames, "<key>format</key><integer>2</integer>").substr(0, 120)},
        {"unknown format", plist(kFormat2Frames, "<key>format</key><integer>7</integer>"
                                                 "<key>textureFileName</key><string>bad.png</string>")},
        {"frames not a dictionary", "<plist><dict><key>frames</key><string>x</string><key>metadata</key><dict>"
                                    "<key>textureFileName</key><string>bad.png</string></dict></dict></plist>"},
        {"texture missing", plist(kFormat2Frames, "<key>format</key><integer>2</integer>"
                                                  "<key>textureFileName</key><string>gone.png</string>")},
    };
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, so the cases also show that a refused path can be
        // tried again.
        const std::string path = tempDir() + "/bad.plist";
        writeText(path, c.text);
        // A capture for each case, so that the line looked for below comes from this load and not
        // from an earlier one.
        eng::LogCapture log;
        EXPECT_FALSE(cache->addSpriteFramesWithFile(path));
        EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
        EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(path));
        EXPECT_TRUE(log.contains("SpriteFrameCache")) << "no log line";
    }
    EXPECT_FALSE(cache->addSpriteFramesWithFile(tempDir() + "/no_such.plist"));
}

TEST_F(SpriteFrameTest, RemovalByFileAndByUse) {
    writeSheetImage("sheet_rm.png", 64, 32);
    const std::string path = tempDir() + "/sheet_rm.plist";
    writeText(path, plist(kFormat2Frames, "<key>format</key><integer>2</integer>"
                                          "<key>textureFileName</key><string>sheet_rm.png</string>"));
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile(path));
    // Two and not three, since outside.png doesn't fit a sheet 64 wide.
    EXPECT_EQ(cache->getSpriteFrameCount(), 2u);
    cache->removeSpriteFramesFromFile(path);
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(path));

    // The director's purge drops unused frames and then the texture only they held.
    ASSERT_TRUE(cache->addSpriteFramesWithFile(path));
    // The file was forgotten along with its frames, so the second load builds them anew.
    SpriteFrame* kept = cache->getSpriteFrameByName("a.png");
    ASSERT_NE(kept, nullptr);
    // From here a.png has a holder besides the cache, while b.png has none.
    kept->retain();
    // Without the drain, references still waiting in the pool would make b.png look used, and the
    // purge would keep it.
    eng::AutoreleasePool::instance().drain(); // the end of the frame that made the frames
    eng::Director::getInstance()->purgeCachedData();
    EXPECT_EQ(cache->getSpriteFrameCount(), 1u);
    EXPECT_EQ(cache->getSpriteFrameByName("a.png"), kept);
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureCount(), 1u) << "the kept frame holds its texture";
    kept->release();
    // One purge has to clear both caches. That works only with frames before textures, because the
    // texture counts as used for as long as a.png holds it.
    eng::Director::getInstance()->purgeCachedData();
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureCount(), 0u);
}
