// The layout preloader: its two resource scans on the fixture layouts of game/json/test/, the atlas
// page scan, and whole requests through the workers, the engine-thread timer and the texture cache.
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKLayerJsonPreloadScan.h"
#include "framework/core/XKSkeletonData.h"
#include "framework/core/XKSkeletonDataCache.h"

#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "skeleton/Json.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using Set = std::set<std::string>;
using Map = std::map<std::string, std::string>;

// The expected values below are built from these same constants and compared as whole strings, so
// a scan has to report each path with exactly this spelling, directory included.
const std::string kDir = "game/json/test/";
const std::string kImages = kDir + "images/";
const std::string kSkeleton = "game/skeleton/fixture/gingerbread.json";
const std::string kAtlas = "game/skeleton/fixture/gingerbread.atlas";
const std::string kPage = "game/skeleton/fixture/gingerbread.png";

// Picks the parser by the document's generation, as the two JSON forms have separate scan classes.
// When no document can be read, the info goes back with its containers still empty, which is what
// the rows for unreadable layouts expect.
PreloadJsonResourceInfo scan(const std::string& file) {
    PreloadJsonResourceInfo info;
    info.request.reset(new PreloadInfo());
    info.request->file = file;
    std::unique_ptr<skel::JsonDocument> doc = XKLayerJsonPreloadScan::readJsonFromFile(file);
    if (!doc) return info;
    if (XKLayerJsonPreloadScan::isJson1x(doc->root()))
        XKLayerJson1xPreloadScan::parseJsonPreloadRoot(&info, doc->root());
    else
        XKLayerJson2xPreloadScan::parseJsonPreloadRoot(&info, doc->root());
    return info;
}

TEST(LayoutPreloadScan, ListsWhatEachGenerationNeeds) {
    testenv::sandbox();
    // Images and nested layouts are sets, so order and repeats in the layout do not matter. The
    // skeleton map goes from the skeleton's JSON path to its atlas path; the page picture of that
    // atlas is expected among the images.
    const struct {
        std::string file;
        Set images;
        Map skeletons;
        Set nested;
    } cases[] = {
        // Generation 2: skipped editor-only and layout-only subtrees, missing files left out, the
        // button's three images once each, the bitmap font's picture, the timeline's frames, the
        // skeleton's atlas page.
        {kDir + "gen2_scene.json",
         {kImages + "bg.png", kImages + "hero.png", kImages + "btn_normal.png", kImages + "btn_pressed.png",
          kImages + "frame_a.png", kImages + "score.png", kPage},
         {{kSkeleton, kAtlas}},
         {kDir + "gen2_nested.json"}},
        {kDir + "gen2_nested.json", {kImages + "nested.png"}, {}, {}},
        {kDir + "gen2_empty.json", {}, {}, {}},
        {kDir + "gen2_broken.json", {}, {}, {}},
        {kDir + "no_such_layout.json", {}, {}, {}},
        // Generation 1 without sheets, with sheets (only the sheet images that exist, and the
        // skeletons), and with sheet lists of different lengths (the individual images).
        {kDir + "gen1_plain.json",
         {kImages + "g1_image.png", kImages + "g1_btn.png", kImages + "score.png", kImages + "hero.png", kPage},
         {{kSkeleton, kAtlas}},
         {}},
        {kDir + "gen1_sheets.json", {kImages + "sheet.png", kPage}, {{kSkeleton, kAtlas}}, {}},
        {kDir + "gen1_sheets_mismatch.json", {kImages + "g1_image.png"}, {}, {}},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the streamed file name tells which
    // row it was.
    for (const auto& c : cases) {
        const PreloadJsonResourceInfo info = scan(c.file);
        EXPECT_EQ(info.imageFiles, c.images) << c.file;
        EXPECT_EQ(info.skeletons, c.skeletons) << c.file;
        EXPECT_EQ(info.jsonFiles, c.nested) << c.file;
    }
}

// Six image references come down to four entries. The first button gives three different files;
// the second names bg.png for both normal and pressed, which counts once, and its disabled image
// does not exist, so it is left out.
TEST(LayoutPreloadScan, ButtonsListEachOfTheirImagesOnce) {
    testenv::sandbox();
    // The raw string is broken up to splice in the image directory, because the scan checks that
    // the pictures exist and needs their real paths.
    const std::string text = R"({"Content":{"Content":{"ObjectData":{"ctype":"SingleNodeObjectData","Children":[
        {"ctype":"ButtonObjectData","NormalFileData":{"Path":")" +
                             kImages + R"(btn_normal.png"},
         "PressedFileData":{"Path":")" +
                             kImages + R"(btn_pressed.png"},"DisabledFileData":{"Path":")" + kImages +
                             R"(hero.png"}},
        {"ctype":"ButtonObjectData","NormalFileData":{"Path":")" +
                             kImages + R"(bg.png"},
         "PressedFileData":{"Path":")" +
                             kImages + R"(bg.png"},"DisabledFileData":{"Path":")" + kImages + R"(no_such.png"}}]}}}})";
    std::unique_ptr<skel::JsonDocument> doc = skel::JsonDocument::parse(text);
    // Stops the test here, because root() is called through this pointer next.
    ASSERT_NE(doc, nullptr);
    // No request is set on this info, unlike in scan(): listing the images of a generation 2
    // document has to work without one.
    PreloadJsonResourceInfo info;
    XKLayerJson2xPreloadScan::parseJsonPreloadRoot(&info, doc->root());
    EXPECT_EQ(info.imageFiles,
              (Set{kImages + "btn_normal.png", kImages + "btn_pressed.png", kImages + "hero.png", kImages + "bg.png"}));
}

TEST(LayoutPreloadScan, AtlasPagesFollowAnEmptyLine) {
    const std::string dir = testenv::sandbox() + "atlas_scan/";
    ASSERT_TRUE(eng::FileUtils::createDirectory(dir));
    // The first and the tail page are written to disk too, so their absence from the result can
    // come just from the line rules and not from the existence check. Of the names in the atlas,
    // gone.png alone has no file.
    for (const char* page : {"first.png", "second.png", "third.png", "tail.png"})
        ASSERT_TRUE(eng::FileUtils::writeStringToFile("x", dir + page));
    // Windows line ends; the first line is never a page; "gone.png" does not exist; the text after
    // the last line feed is not read.
    const std::string text = "first.png\r\nsize: 4,4\r\n\r\nsecond.png\r\nsize: 4,4\r\nregion\r\n  xy: 0, 0\r\n"
                             "\r\ngone.png\r\n\r\nthird.png\r\n\r\ntail.png";
    ASSERT_TRUE(eng::FileUtils::writeStringToFile(text, dir + "pages.atlas"));
    PreloadJsonResourceInfo info;
    EXPECT_TRUE(XKLayerJsonPreload::parseAtlasFile(dir + "pages.atlas", &info));
    // Page names are relative to the atlas, so the directory is put in front. The carriage return
    // must not count either: a line holding just that is still empty, and a page name that kept it
    // would match no file.
    EXPECT_EQ(info.imageFiles, (Set{dir + "second.png", dir + "third.png"}));

    PreloadJsonResourceInfo none;
    EXPECT_TRUE(XKLayerJsonPreload::parseAtlasFile(dir + "missing.atlas", &none)) << "a missing atlas is no failure";
    EXPECT_TRUE(none.imageFiles.empty());
}

// Whole requests, with the engine thread stepping frames while the workers run.
class LayoutPreloadTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The skip leaves SetUp before the preloader is assigned, yet googletest still runs
        // TearDown, so the pointer stays null as the sign that there is nothing to wait for.
        if (!GLFixture::context()) GTEST_SKIP() << "no GL: textures cannot load";
        preload = XKLayerJsonPreload::getInstance();
        // The caches outlive a single test, so leftovers would let a later test find its skeleton
        // or page before loading it. Skeleton data goes first, so that textures nothing else holds
        // can count as unused in the next call.
        XKSkeletonDataCache::getInstance()->removeAllSkeletonData();
        eng::TextureCache::getInstance()->removeUnusedTextures();
        eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
        // Events are counted by the user data pointer of their request, so a test tells its
        // requests apart by passing addresses of different variables. Requests without user data
        // share the null key. The listener uses the fixture, which is why TearDown waits for open
        // requests.
        events->addCustomEventListener(XKLayerJsonPreload::kStartNotification, [this](eng::EventCustom* e) {
            ++starts[e->getUserData()];
            order.push_back("start");
        });
        events->addCustomEventListener(XKLayerJsonPreload::kCompleteNotification, [this](eng::EventCustom* e) {
            ++completes[e->getUserData()];
            order.push_back("complete");
        });
    }
    void TearDown() override {
        if (preload) {
            // Waits before the base class is torn down, while frames can still be stepped. The
            // preloader is shared by the tests, so an open request would otherwise end inside the
            // next one.
            waitIdle();
            EXPECT_EQ(preload->getTaskCount(), 0);
        }
        AppFixture::TearDown();
        XKSkeletonDataCache::getInstance()->removeAllSkeletonData();
    }
    // Frames until `done`, giving the workers time between them; false after ten seconds.
    template <class Pred> bool stepUntil(Pred done) {
        // 5000 rounds with a sleep of 2 ms make at least ten seconds. The condition is tested
        // before the frame, so on success no further frame has run since it became true; the
        // skeleton test depends on that.
        for (int i = 0; i < 5000; ++i) {
            if (done()) return true;
            step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The last round steps a frame after its own check, so the condition gets one more look.
        return done();
    }
    // A task count of zero does not yet mean that each completion event is out, so a few more
    // frames follow before final counts are compared.
    void waitIdle() {
        EXPECT_TRUE(stepUntil([this] { return preload->getTaskCount() == 0; }));
        step(3); // the once-scheduled end of a result without skeletons
    }
    // Sums over all keys, the null one included. Tests that wait for an exact total therefore use
    // layouts without nested ones, whose extra requests would be added in.
    int totalCompletes() const {
        int n = 0;
        for (const auto& c : completes)
            n += c.second;
        return n;
    }
    static bool cached(const std::string& file) {
        return eng::TextureCache::getInstance()->getTextureForKey(file) != nullptr;
    }

    XKLayerJsonPreload* preload = nullptr;
    // Reading a key that has had no event yet inserts it with zero, so the tests can poll a tag
    // before its first event.
    std::map<void*, int> starts, completes;
    // Events and, in one test, the callback are written here in the order they run on.
    std::vector<std::string> order;
};

TEST_F(LayoutPreloadTest, LayoutWithNestedLayoutAndSkeletonEndsOnce) {
    // Just the address matters: it identifies the request in the callback and in both events.
    int tag = 0;
    std::vector<std::string> callbacks;
    preload->asyncPreload(kDir + "gen2_scene.json", &tag, [&](const std::string& file, void* data) {
        EXPECT_EQ(data, &tag);
        callbacks.push_back(file);
        order.push_back("callback");
        // Everything is there when the callback runs.
        EXPECT_TRUE(cached(kImages + "bg.png"));
        EXPECT_TRUE(cached(kImages + "frame_a.png"));
        EXPECT_TRUE(cached(kPage));
        EXPECT_NE(XKSkeletonDataCache::getInstance()->getSkeletonData(kSkeleton), nullptr);
    });
    EXPECT_GE(preload->getTaskCount(), 1);
    // No frame has been stepped since the call, so the start event must have been sent from within
    // it.
    EXPECT_EQ(starts[&tag], 1) << "posted before the request is queued";

    // The layout and its nested layout are waited for separately, as neither order of ending is
    // assumed. The nested request carries no user data and so shows up under the null key.
    ASSERT_TRUE(stepUntil([&] { return completes[&tag] == 1 && completes[nullptr] == 1; }));
    waitIdle();
    // A single entry: the end of the nested layout does not run the caller's callback.
    EXPECT_EQ(callbacks, std::vector<std::string>{kDir + "gen2_scene.json"});
    EXPECT_EQ(starts[&tag], 1);
    EXPECT_EQ(completes[&tag], 1);
    EXPECT_EQ(starts[nullptr], 1) << "the nested layout is a request of its own";
    EXPECT_EQ(completes[nullptr], 1);
    EXPECT_TRUE(cached(kImages + "nested.png"));
    EXPECT_FALSE(cached(kImages + "editor_only.png"));
    // The callback comes right before its completion event.
    auto callback = std::find(order.begin(), order.end(), "callback");
    ASSERT_NE(callback, order.end());
    ASSERT_NE(callback + 1, order.end());
    EXPECT_EQ(*(callback + 1), "complete");
}

TEST_F(LayoutPreloadTest, EveryRequestEndsAlsoForMissingAndBrokenFiles) {
    // An image file that exists but does not decode: it fails, and counts as finished.
    const std::string dir = testenv::sandbox() + "preload_bad/";
    ASSERT_TRUE(eng::FileUtils::createDirectory(dir));
    ASSERT_TRUE(eng::FileUtils::writeStringToFile("not a picture", dir + "bad.png"));
    // The sprite is the root object itself. Its picture exists, so the scan lists it and the
    // request gets as far as the failing decode.
    const std::string layout =
        R"({"Content":{"Content":{"ObjectData":{"ctype":"SpriteObjectData","FileData":{"Path":")" + dir +
        R"(bad.png"}}}}})";
    ASSERT_TRUE(eng::FileUtils::writeStringToFile(layout, dir + "bad_image.json"));

    // gen1_plain.json is in the list twice on purpose: two requests for one file must each get
    // their own start, completion and callback.
    const std::string files[] = {kDir + "no_such_layout.json", kDir + "gen2_broken.json", kDir + "gen2_empty.json",
                                 kDir + "gen1_plain.json",     kDir + "gen1_plain.json",  dir + "bad_image.json"};
    int tags[6] = {};
    int called[6] = {};
    // The index is captured by value so that each callback keeps its own slot; the counters are
    // shared by reference.
    for (int i = 0; i < 6; ++i)
        preload->asyncPreload(files[i], &tags[i], [&called, i](const std::string&, void*) { ++called[i]; });
    EXPECT_GE(preload->getTaskCount(), 1);
    ASSERT_TRUE(stepUntil([&] { return totalCompletes() == 6; })) << totalCompletes();
    waitIdle();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(starts[&tags[i]], 1) << files[i];
        EXPECT_EQ(completes[&tags[i]], 1) << files[i];
        EXPECT_EQ(called[i], 1) << files[i];
    }
    // Checked again after the extra frames, since the wait above stops at the sixth completion and
    // would not see a seventh that came later.
    EXPECT_EQ(totalCompletes(), 6);
    EXPECT_TRUE(cached(kImages + "g1_btn.png"));
}

TEST_F(LayoutPreloadTest, SkeletonRequestsBuildTheCacheEntryAfterThePages) {
    int data = 0;
    std::vector<std::string> answers;
    // This goes through the skeleton cache, yet the preloader's events are expected for it as
    // well, under the same user data.
    XKSkeletonDataCache::getInstance()->addSkeletonDataAsync(
        kSkeleton, kAtlas, &data, [&](const std::string& json, const std::string& atlas, void* user) {
            answers.push_back(json + "|" + atlas);
            EXPECT_EQ(user, &data);
            EXPECT_TRUE(cached(kPage));
            XKSkeletonData* built = XKSkeletonDataCache::getInstance()->getSkeletonData(kSkeleton);
            ASSERT_NE(built, nullptr);
            EXPECT_EQ(built->getReferenceCount(), 1u) << "stored without a reference of the worker's";
        });
    // The atlas pages load first; only a frame after the last of them is the skeleton built.
    ASSERT_TRUE(stepUntil([&] { return cached(kPage); }));
    // The wait above returned without stepping another frame, and none is stepped here. The
    // workers get 150 ms, the engine thread nothing, so an entry showing up now would have been
    // built without waiting for the next frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(XKSkeletonDataCache::getInstance()->getSkeletonData(kSkeleton), nullptr) << "not before the pages";
    ASSERT_TRUE(stepUntil([&] { return completes[&data] == 1; }));
    EXPECT_EQ(answers, std::vector<std::string>{kSkeleton + "|" + kAtlas});
    EXPECT_EQ(starts[&data], 1);

    // An empty callback still builds the entry.
    XKSkeletonDataCache::getInstance()->removeAllSkeletonData();
    XKSkeletonDataCache::getInstance()->addSkeletonDataAsync(kSkeleton, kAtlas, nullptr,
                                                             XKSkeletonDataCache::AsyncCallback());
    ASSERT_TRUE(stepUntil([&] { return completes[nullptr] == 1; }));
    EXPECT_NE(XKSkeletonDataCache::getInstance()->getSkeletonData(kSkeleton), nullptr);

    // A skeleton that cannot be built is simply not cached; its request still ends.
    int bad = 0;
    preload->asyncPreloadSpine(kDir + "no_such_skeleton.json", kDir + "no_such_skeleton.atlas", &bad, nullptr);
    ASSERT_TRUE(stepUntil([&] { return completes[&bad] == 1; }));
    EXPECT_EQ(XKSkeletonDataCache::getInstance()->getSkeletonData(kDir + "no_such_skeleton.json"), nullptr);
}

TEST_F(LayoutPreloadTest, ManyRequestsAtOnceKeepTheCountsRight) {
    // Both workers busy with layouts and skeletons while the engine thread takes results back.
    constexpr int kRequests = 24;
    int tags[kRequests] = {};
    for (int i = 0; i < kRequests; ++i) {
        if (i % 3 == 0)
            preload->asyncPreloadSpine(kSkeleton, kAtlas, &tags[i], nullptr);
        else
            preload->asyncPreload(kDir + (i % 3 == 1 ? "gen1_plain.json" : "gen2_nested.json"), &tags[i], nullptr);
    }
    EXPECT_GE(preload->getTaskCount(), 1);
    // The total must be met exactly, so surplus completions that carry it past 24 in one frame let
    // the wait run out and fail.
    ASSERT_TRUE(stepUntil([&] { return totalCompletes() == kRequests; })) << totalCompletes();
    waitIdle();
    for (int i = 0; i < kRequests; ++i) {
        EXPECT_EQ(starts[&tags[i]], 1);
        EXPECT_EQ(completes[&tags[i]], 1);
    }
    XKSkeletonData* data = XKSkeletonDataCache::getInstance()->getSkeletonData(kSkeleton);
    ASSERT_NE(data, nullptr);
    // Builds that found the entry already stored must leave no reference behind on it, however
    // many of the sixteen requests got that far.
    EXPECT_EQ(data->getReferenceCount(), 1u) << "one entry, whatever store won";
}

} // namespace
