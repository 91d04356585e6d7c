// Textures (uploads, checks, pixel replacement) and the texture cache (sync and async loads).
#include "engine/base/BackgroundWork.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "support/GLFixture.h"
#include "support/TestEnv.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using eng::Image;
using eng::PixelFormat;
using eng::Rgba8;
using eng::Size;
using eng::Texture2D;
using eng::TextureCache;

namespace {

// The folder is made on the first call and its path kept in a static, so the tests of this file
// share one folder. Two tests that write the same file name would overwrite each other's picture,
// so each uses names of its own.
std::string tempDir() {
    static const std::string dir = testenv::makeTempFolder("texture_test_");
    return dir;
}

// Pixel (x, y) of the test pictures: distinct per position, opaque.
Rgba8 patternAt(int x, int y) { return Rgba8(uint8_t(x * 40), uint8_t(y * 50), uint8_t(200 - x - y), 255); }

// Builds w x h opaque RGBA pixels with row y starting at byte rowBytes * y; a rowBytes of 0 means
// tight rows. Bytes between rows stay 0xee, so padding that slips into a texture shows up in a
// comparison. For w = 7, h = 4 and rowBytes = 27 the size is max(108, 27 * 3 + 28) = 109 bytes.
std::vector<uint8_t> patternRgba(int w, int h, size_t rowBytes = 0) {
    const size_t tight = size_t(w) * 4;
    if (!rowBytes) rowBytes = tight;
    // Rows shorter than the width overlap; the buffer still holds the last row whole.
    std::vector<uint8_t> px(std::max(rowBytes * size_t(h), rowBytes * size_t(h - 1) + tight), 0xee);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba8 c = patternAt(x, y);
            // With rows shorter than the width, a later row overwrites the tail of the one before:
            // at 27 bytes per row, row 1 starts on the alpha byte of pixel 6 of row 0.
            uint8_t* p = &px[rowBytes * size_t(y) + size_t(x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return px;
}

// Reads the texture's level 0 back through a framebuffer (RGBA, rows in upload order).
std::vector<uint8_t> readTexture(const Texture2D* tex) {
    // The caller's framebuffer is remembered and bound again below, so reading a texture in the
    // middle of a test does not change where later drawing goes.
    GLint prevFbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prevFbo);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex->getName(), 0);
    std::vector<uint8_t> out;
    // A format the driver cannot render into leaves the framebuffer incomplete, and the result is
    // then empty. Callers must tell that apart from wrong pixels.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        out.resize(size_t(tex->getPixelsWide()) * size_t(tex->getPixelsHigh()) * 4);
        // Rows have to be packed without gaps to fit the buffer sized above. With an alignment of
        // 8, a row of 5 pixels (20 bytes) would take 24 and the read would run past the end.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, tex->getPixelsWide(), tex->getPixelsHigh(), GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prevFbo));
    glDeleteFramebuffers(1, &fbo);
    return out;
}

// Saves the pattern as a PNG with straight alpha and returns its full path. The checks are EXPECT_
// because ASSERT_ returns without a value and cannot be used in a function that returns a string;
// after a failure the path still comes back.
std::string writePng(const std::string& name, int w, int h) {
    Image img;
    std::vector<uint8_t> px = patternRgba(w, h);
    EXPECT_TRUE(img.initWithRawData(px.data(), px.size(), w, h, PixelFormat::RGBA8888, false));
    const std::string path = tempDir() + "/" + name;
    EXPECT_TRUE(img.saveToFile(path));
    return path;
}

// Writes a file that starts with the PNG signature but breaks off inside the name of its first
// chunk. It exists and looks like a PNG, so a load gets past the search for the file and fails
// only when decoding.
std::string writeGarbage(const std::string& name) {
    const std::string path = tempDir() + "/" + name;
    std::ofstream f(path, std::ios::binary);
    const unsigned char head[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H'};
    f.write(reinterpret_cast<const char*>(head), sizeof head);
    // The stream is flushed and closed as it goes out of scope on return, so the file is complete
    // before the caller can load it.
    return path;
}

class TextureTest : public GLFixture {
  protected:
    // Each test counts the textures of a cache of its own, whatever the tests before left cached.
    void SetUp() override {
        // The base fixture comes first: dropping a cache can delete GL textures, and that needs
        // the GL set up.
        GLFixture::SetUp();
        TextureCache::destroyInstance();
    }
    void TearDown() override { TextureCache::destroyInstance(); }

    // One scheduler tick, as a frame of the engine thread runs it.
    static void tick() { eng::Director::getInstance()->getScheduler()->update(1.0f / 60.0f); }
};

} // namespace

// ---- uploads -------------------------------------------------------------------------------------

TEST_F(TextureTest, UploadFromImageKeepsSizeFlagsAndPixels) {
    // Width and height differ so that swapped dimensions would show, and a row of 5 pixels is 20
    // bytes, not a multiple of 8, so a wrong unpack alignment would shift the rows.
    const int w = 5, h = 3;
    std::vector<uint8_t> px = patternRgba(w, h);
    Image img;
    // The image is marked premultiplied. The pattern's alpha is 255 everywhere, so the flag cannot
    // change a colour and the pixels can be compared exactly below.
    ASSERT_TRUE(img.initWithRawData(px.data(), px.size(), w, h, PixelFormat::RGBA8888, true));
    Texture2D tex;
    ASSERT_TRUE(tex.initWithImage(&img));
    EXPECT_NE(tex.getName(), 0u);
    EXPECT_EQ(tex.getPixelsWide(), w);
    EXPECT_EQ(tex.getPixelsHigh(), h);
    EXPECT_EQ(tex.getContentSize(), Size(5, 3));
    EXPECT_EQ(tex.getPixelFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(tex.hasPremultipliedAlpha());
    EXPECT_EQ(tex.getTexParameters().minFilter, unsigned(GL_LINEAR));
    EXPECT_EQ(tex.getTexParameters().wrapS, unsigned(GL_CLAMP_TO_EDGE));
    EXPECT_EQ(readTexture(&tex), px);
    // GL keeps an error until it is read, so this one check covers the calls made before it in the
    // test.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureTest, EveryPixelFormatUploads) {
    std::vector<uint8_t> px = patternRgba(4, 4);
    Image img;
    ASSERT_TRUE(img.initWithRawData(px.data(), px.size(), 4, 4, PixelFormat::RGBA8888, false));
    for (PixelFormat f : {PixelFormat::RGBA8888, PixelFormat::RGB888, PixelFormat::RGBA4444, PixelFormat::RGB5A1,
                          PixelFormat::RGB565, PixelFormat::A8, PixelFormat::I8, PixelFormat::AI88}) {
        SCOPED_TRACE(eng::pixelFormatName(f));
        Texture2D tex;
        EXPECT_TRUE(tex.initWithImage(&img, f));
        EXPECT_EQ(tex.getPixelFormat(), f);
        EXPECT_NE(tex.getName(), 0u);
        // Read inside the loop, so that an error is reported under the format that raised it and
        // does not carry over to the next one.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // RGB565 keeps the top bits of each channel.
    Texture2D t565;
    ASSERT_TRUE(t565.initWithImage(&img, PixelFormat::RGB565));
    std::vector<uint8_t> back = readTexture(&t565);
    if (!back.empty()) { // only where the driver renders into RGB565 textures
        // Pixel (3, 2) is (120, 100, 195) and starts at byte (2 * 4 + 3) * 4 = 44. Red and blue
        // keep 5 bits, a step of 8, and green keeps 6, a step of 4; these are the tolerances. Red
        // 120 becomes 15 of 31, which reads back as about 123.
        Rgba8 c = patternAt(3, 2);
        EXPECT_NEAR(back[(2 * 4 + 3) * 4 + 0], c.r, 8);
        EXPECT_NEAR(back[(2 * 4 + 3) * 4 + 1], c.g, 4);
        EXPECT_NEAR(back[(2 * 4 + 3) * 4 + 2], c.b, 8);
    }
}

TEST_F(TextureTest, RowLengthIsCheckedAgainstTheData) {
    const int w = 7, h = 4;
    eng::LogCapture log;
    struct Case {
        const char* name;
        size_t rowBytes;
        size_t dataLen; // 0: rowBytes * h
        bool ok;
    };
    // A tight row is 7 * 4 = 28 bytes. The last row needs only its pixels, not its padding: with
    // 40 bytes per row, 40 * 3 + 28 = 148 bytes are enough, while tight rows need all 112 and 111
    // are refused.
    const Case cases[] = {
        {"tight rows", 28, 0, true},
        {"rows padded to 8 bytes (unpack alignment)", 32, 0, true},
        {"rows with an odd stride are repacked", 28 + 13, 0, true},
        {"row shorter than the width", 27, 0, false},
        {"row of RGB length for RGBA", 21, 0, false},
        {"buffer one byte short of the last row", 28, 28 * 4 - 1, false},
        {"padding of the last row may be missing", 40, 40 * 3 + 28, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        std::vector<uint8_t> px = patternRgba(w, h, c.rowBytes);
        // For the two short-row cases the buffer holds the last row whole (109 bytes for rows of
        // 27), so the length of the data gives no reason to refuse and the row length alone must
        // do it.
        const size_t len = c.dataLen ? c.dataLen : px.size();
        Texture2D tex;
        EXPECT_EQ(tex.initWithData(px.data(), len, PixelFormat::RGBA8888, w, h, Size(w, h), c.rowBytes), c.ok);
        if (c.ok) {
            // The expected pixels are the tight pattern whatever the stride, so a row read from
            // the wrong offset or a 0xee padding byte fails the comparison.
            EXPECT_EQ(readTexture(&tex), patternRgba(w, h)) << "rows landed at the right place";
        } else {
            // A refused upload must leave the texture as it was constructed, without a GL name or
            // a size.
            EXPECT_EQ(tex.getName(), 0u);
            EXPECT_EQ(tex.getPixelsWide(), 0);
            EXPECT_TRUE(log.contains("Texture2D"));
        }
    }
    // Refused sizes and formats.
    std::vector<uint8_t> px(64, 0);
    // One object goes through all the refusals and then takes the valid upload at the end, which
    // shows that a refusal leaves it usable.
    Texture2D tex;
    EXPECT_FALSE(tex.initWithData(px.data(), px.size(), PixelFormat::NONE, 2, 2, Size(2, 2)));
    EXPECT_FALSE(tex.initWithData(px.data(), px.size(), PixelFormat::RGBA8888, 0, 2, Size(0, 2)));
    EXPECT_FALSE(
        tex.initWithData(px.data(), px.size(), PixelFormat::RGBA8888, Texture2D::maxTextureSize() + 1, 1, Size(1, 1)));
    // An empty texture (render targets) needs no data.
    EXPECT_TRUE(tex.initWithData(nullptr, 0, PixelFormat::RGBA8888, 16, 8, Size(16, 8)));
}

TEST_F(TextureTest, ReplaceFromImageNeedsRgbaOfTheSameSize) {
    std::vector<uint8_t> px = patternRgba(4, 4);
    Image first;
    ASSERT_TRUE(first.initWithRawData(px.data(), px.size(), 4, 4, PixelFormat::RGBA8888, true));
    Texture2D tex;
    ASSERT_TRUE(tex.initWithImage(&first));
    // Nearest filtering is set only so that the GL_LINEAR check further down proves something: the
    // replacement brings the default parameters back.
    tex.setAliasTexParameters();
    const unsigned oldName = tex.getName();

    Image red;
    ASSERT_TRUE(red.initWithSize(4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            red.setPixel(x, y, Rgba8(255, 0, 0, 255));
    // This differs on purpose from the texture's own flag, which is true, to show that a
    // replacement does not take over the flag of the new image.
    red.setPremultipliedAlpha(false);
    ASSERT_TRUE(tex.xk_replaceTextureFromImage(&red));
    EXPECT_NE(tex.getName(), 0u);
    EXPECT_EQ(tex.getPixelsWide(), 4);
    EXPECT_TRUE(tex.hasPremultipliedAlpha()) << "the recorded flag stays";
    EXPECT_EQ(tex.getTexParameters().minFilter, unsigned(GL_LINEAR));
    EXPECT_EQ(readTexture(&tex), std::vector<uint8_t>(red.getData(), red.getData() + red.getDataLen()));
    // GL may hand the freed name to the new texture, so a live oldName is a leak only when the
    // texture now has another name.
    EXPECT_FALSE(glIsTexture(oldName) && oldName != tex.getName()) << "the old GL texture is deleted";

    eng::LogCapture log;
    Image small, rgb;
    ASSERT_TRUE(small.initWithSize(2, 4));
    std::vector<uint8_t> rgbPx(4 * 4 * 3, 9);
    // Same width and height as the texture but 48 bytes instead of 64, so a check of the
    // dimensions alone would let it through.
    ASSERT_TRUE(rgb.initWithRawData(rgbPx.data(), rgbPx.size(), 4, 4, PixelFormat::RGB888, false));
    const unsigned name = tex.getName();
    EXPECT_FALSE(tex.xk_replaceTextureFromImage(&small));
    EXPECT_FALSE(tex.xk_replaceTextureFromImage(&rgb)) << "an RGB buffer is 3/4 the size GL would read";
    EXPECT_FALSE(tex.xk_replaceTextureFromImage(nullptr));
    EXPECT_EQ(tex.getName(), name) << "refused replacements leave the texture alone";
    EXPECT_TRUE(log.contains("replacement image"));
}

TEST_F(TextureTest, UpdateBlockMustLieInsideTheTexture) {
    Texture2D tex;
    ASSERT_TRUE(tex.initWithData(nullptr, 0, PixelFormat::RGBA8888, 8, 8, Size(8, 8)));
    std::vector<uint8_t> block(4 * 4 * 4, 0x7f);
    eng::LogCapture log;
    // The block's far edge is 4 + 4 = 8, exactly the texture's, so it fits. The refusals that
    // follow break one rule each: 5 + 4 = 9 is past the edge, -1 is before it, and 63 bytes are
    // one short of 4 * 4 * 4.
    EXPECT_TRUE(tex.updateWithData(block.data(), block.size(), 4, 4, 4, 4));
    EXPECT_FALSE(tex.updateWithData(block.data(), block.size(), 5, 4, 4, 4));
    EXPECT_FALSE(tex.updateWithData(block.data(), block.size(), -1, 0, 4, 4));
    EXPECT_FALSE(tex.updateWithData(block.data(), block.size() - 1, 0, 0, 4, 4));
    // One line per refusal and none for the accepted block.
    EXPECT_EQ(log.lines().size(), 3u);
}

// ---- the cache: synchronous ---------------------------------------------------------------------

TEST_F(TextureTest, CacheLoadsOnceAndRemovesByKeyTextureAndUse) {
    TextureCache* cache = TextureCache::getInstance();
    const std::string a = writePng("cache_a.png", 4, 2);
    const std::string b = writePng("cache_b.png", 2, 2);

    Texture2D* ta = cache->addImage(a);
    ASSERT_NE(ta, nullptr);
    EXPECT_EQ(cache->addImage(a), ta) << "keyed by full path";
    EXPECT_EQ(cache->getTextureForKey(a), ta);
    // After two addImage calls and a lookup the count is still 1: the cache is the only owner and
    // callers get a borrowed pointer, which they must retain to keep.
    EXPECT_EQ(ta->getReferenceCount(), 1u);
    Texture2D* tb = cache->addImage(b);
    ASSERT_NE(tb, nullptr);

    Image img;
    ASSERT_TRUE(img.initWithSize(3, 3));
    Texture2D* tk = cache->addImage(&img, "_K_XK_SC");
    ASSERT_NE(tk, nullptr);
    EXPECT_EQ(cache->addImage(&img, "_K_XK_SC"), tk) << "an existing key keeps its texture";
    EXPECT_EQ(cache->getTextureForKey("_K_XK_SC"), tk);
    EXPECT_EQ(cache->getKeyForTexture(tk), "_K_XK_SC");
    EXPECT_EQ(cache->getTextureCount(), 3u);

    // Unused means held by the cache alone.
    tb->retain();
    cache->removeUnusedTextures();
    // ta and tk are gone after the purge, so from here on they are looked up by key and the old
    // pointers are not touched.
    EXPECT_EQ(cache->getTextureForKey(a), nullptr);
    EXPECT_EQ(cache->getTextureForKey("_K_XK_SC"), nullptr);
    EXPECT_EQ(cache->getTextureForKey(b), tb);
    // One reference is the cache's, the other the retain above.
    EXPECT_EQ(tb->getReferenceCount(), 2u);

    cache->removeTexture(tb);
    EXPECT_EQ(cache->getTextureCount(), 0u);
    EXPECT_EQ(tb->getReferenceCount(), 1u) << "the holder keeps it alive";
    tb->release();

    ASSERT_NE(cache->addImage(b), nullptr);
    cache->removeTextureForKey(b);
    EXPECT_EQ(cache->getTextureCount(), 0u);

    // The director's purge removes what nothing else holds.
    Texture2D* kept = cache->addImage(a);
    ASSERT_NE(kept, nullptr);
    kept->retain();
    ASSERT_NE(cache->addImage(b), nullptr);
    eng::Director::getInstance()->purgeCachedData();
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(cache->getTextureForKey(a), kept);
    kept->release();
}

TEST_F(TextureTest, CacheSyncLoadOfBadFilesGivesNull) {
    TextureCache* cache = TextureCache::getInstance();
    eng::LogCapture log;
    EXPECT_EQ(cache->addImage(tempDir() + "/missing.png"), nullptr);
    EXPECT_TRUE(log.contains("missing.png"));
    log.clear();
    EXPECT_EQ(cache->addImage(writeGarbage("corrupt_sync.png")), nullptr);
    EXPECT_TRUE(log.contains("corrupt_sync.png"));
    EXPECT_EQ(cache->addImage(""), nullptr);
    // A failed load leaves no entry behind, not even an empty one.
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

// ---- the cache: asynchronous --------------------------------------------------------------------

TEST_F(TextureTest, AsyncLoadOfMissingFileFailsAtOnce) {
    TextureCache* cache = TextureCache::getInstance();
    int loaded = 0, failed = 0;
    cache->addImageAsync(
        tempDir() + "/nowhere.png", [&](Texture2D*) { ++loaded; }, [&] { ++failed; });
    // The failure callback has already run when addImageAsync returns; no tick is needed and
    // nothing is left pending.
    EXPECT_EQ(failed, 1) << "inside the request";
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(cache->getPendingAsyncCount(), 0u);
    // Without a failure callback nothing runs.
    cache->addImageAsync(tempDir() + "/nowhere.png", [&](Texture2D*) { ++loaded; });
    EXPECT_EQ(loaded, 0);
}

TEST_F(TextureTest, AsyncLoadDeliversOnEngineThreadInRequestOrder) {
    TextureCache* cache = TextureCache::getInstance();
    const std::thread::id engineThread = std::this_thread::get_id();
    // The broken file sits between good ones to show that a failure waits its turn like a load.
    // The second picture is 8 wide so that its texture can be told from the others below.
    std::vector<std::string> paths = {writePng("async_1.png", 4, 4), writePng("async_2.png", 8, 2),
                                      writeGarbage("async_bad.png"), writePng("async_3.png", 2, 2)};
    std::vector<std::string> events;
    std::vector<Texture2D*> textures;
    bool wrongThread = false;
    for (size_t i = 0; i < paths.size(); ++i) {
        cache->addImageAsync(
            paths[i],
            [&, i](Texture2D* t) {
                wrongThread |= std::this_thread::get_id() != engineThread;
                events.push_back("loaded " + std::to_string(i));
                textures.push_back(t);
            },
            [&, i] {
                wrongThread |= std::this_thread::get_id() != engineThread;
                events.push_back("failed " + std::to_string(i));
            });
    }
    EXPECT_TRUE(events.empty()) << "nothing is delivered inside the requests";
    EXPECT_EQ(cache->getPendingAsyncCount(), 4u);

    // Up to 600 frames, sleeping 2 ms after a frame that delivered nothing, so the loaders get
    // over a second before the test gives up instead of hanging.
    for (int frame = 0; frame < 600 && events.size() < paths.size(); ++frame) {
        const size_t before = events.size();
        tick();
        if (events.size() == before) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // An ASSERT_, since the textures are indexed below and a missing one would be read out of
    // bounds.
    ASSERT_EQ(events, (std::vector<std::string>{"loaded 0", "loaded 1", "failed 2", "loaded 3"}));
    EXPECT_FALSE(wrongThread);
    ASSERT_EQ(textures.size(), 3u);
    for (Texture2D* t : textures)
        ASSERT_NE(t, nullptr);
    EXPECT_EQ(textures[1]->getPixelsWide(), 8);
    EXPECT_EQ(cache->getTextureForKey(paths[1]), textures[1]);
    EXPECT_TRUE(textures[0]->hasPremultipliedAlpha());
    EXPECT_EQ(cache->getPendingAsyncCount(), 0u);
    EXPECT_FALSE(eng::Director::getInstance()->getScheduler()->isScheduled("TextureCache::asyncCompletion", cache))
        << "the handler stops when nothing is pending";

    // Cached now: the next request answers at once.
    Texture2D* again = nullptr;
    // No tick follows, so the callback has to run inside the request for the next check to hold.
    cache->addImageAsync(paths[0], [&](Texture2D* t) { again = t; });
    EXPECT_EQ(again, textures[0]);
}

TEST_F(TextureTest, AsyncLoadsOnSeveralLoadersArriveInRequestOrderAllInOneSettledFrame) {
    TextureCache* cache = TextureCache::getInstance();
    // With three loaders the files can finish decoding in another order than requested; with one
    // they cannot. Both must deliver the same sequence.
    for (int loaders : {3, 1}) {
        SCOPED_TRACE(loaders);
        // The second round asks for the same paths. Were the first round's textures still cached,
        // they would be answered inside the request and the loaders would have nothing to do.
        cache->removeAllTextures();
        cache->setLoaderThreadCount(loaders);
        EXPECT_EQ(cache->getLoaderThreadCount(), loaders);
        std::vector<std::string> events;
        const int kImages = 8;
        for (int i = 0; i < kImages; ++i) {
            const std::string path =
                i == 5 ? writeGarbage("pool_bad.png") : writePng("pool_" + std::to_string(i) + ".png", 4 + i, 4);
            cache->addImageAsync(
                path, [&events, i](Texture2D* t) { events.push_back((t ? "loaded " : "null ") + std::to_string(i)); },
                [&events, i] { events.push_back("failed " + std::to_string(i)); });
        }
        // Settled, as the virtual clock does before each frame: one frame takes every small picture.
        eng::background::settle(nullptr);
        // A single tick, so a picture put off to a second frame would be missing from the events.
        tick();
        std::vector<std::string> expected;
        for (int i = 0; i < kImages; ++i)
            expected.push_back((i == 5 ? "failed " : "loaded ") + std::to_string(i));
        EXPECT_EQ(events, expected);
        EXPECT_EQ(cache->getPendingAsyncCount(), 0u);
    }
}

TEST_F(TextureTest, AsyncLoadAfterASyncLoadOfTheSameFileGetsTheCachedTexture) {
    TextureCache* cache = TextureCache::getInstance();
    const std::string path = writePng("async_race.png", 4, 4);
    Texture2D* got = nullptr;
    int calls = 0;
    cache->addImageAsync(path, [&](Texture2D* t) { got = t, ++calls; });
    // No tick has run since the request, so the asynchronous load cannot have been delivered yet.
    // When it is, it must find this texture under its path and hand it out instead of adding a
    // second one.
    Texture2D* sync = cache->addImage(path); // lands first
    ASSERT_NE(sync, nullptr);
    for (int frame = 0; frame < 600 && calls == 0; ++frame) {
        tick();
        if (!calls) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, sync) << "one texture per full path";
    EXPECT_EQ(cache->getTextureCount(), 1u);
}

TEST_F(TextureTest, UnboundAsyncLoadCallsNothing) {
    TextureCache* cache = TextureCache::getInstance();
    const std::string path = writePng("async_unbound.png", 4, 4);
    int calls = 0;
    cache->addImageAsync(
        path, [&](Texture2D*) { ++calls; }, [&] { ++calls; });
    cache->unbindImageAsync(path);
    // No callback will come to end the wait, so the loop watches the pending count: an unbound
    // request must still be cleared from it.
    for (int frame = 0; frame < 600 && cache->getPendingAsyncCount() > 0; ++frame) {
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(cache->getPendingAsyncCount(), 0u);
    // Both callbacks raise the same counter, so zero rules out success and failure alike.
    EXPECT_EQ(calls, 0);
}
