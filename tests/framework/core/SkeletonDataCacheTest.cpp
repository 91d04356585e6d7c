// The skeleton data cache: one parsed object per JSON path, shared by the nodes, removed when unused.
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSkeletonData.h"
#include "framework/core/XKSkeletonDataCache.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

// The JSON and atlas paths share one base name, so a node created from the bare base name must
// reach the entry cached under this key.
const std::string kJson = "game/skeleton/fixture/gingerbread.json";
const std::string kAtlas = "game/skeleton/fixture/gingerbread.atlas";
const std::string kPage = "game/skeleton/fixture/gingerbread.png";

// The cache is one shared instance that outlives each test, so it is emptied on both sides of a
// test. Otherwise an entry left over would be returned instead of a fresh object, and the exact
// reference counts below would not hold.
class SkeletonDataCacheTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        GLFixture::context(); // page textures need GL
        cache = XKSkeletonDataCache::getInstance();
        cache->removeAllSkeletonData();
    }
    void TearDown() override {
        AppFixture::TearDown();
        // Drops the references still waiting in the pool, so that nodes a test left there let go
        // of their data before the cache is emptied.
        eng::AutoreleasePool::instance().drain();
        cache->removeAllSkeletonData();
    }
    // Borrowed from the singleton in SetUp; the fixture never frees it.
    XKSkeletonDataCache* cache = nullptr;
};

TEST_F(SkeletonDataCacheTest, NodesShareOneDataObjectAndUnusedOnesGo) {
    XKSkeletonData* data = cache->addSkeletonData(kJson, kAtlas);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getReferenceCount(), 1u) << "the cache entry's reference";
    // Cached: neither file is read again, whatever atlas is named.
    EXPECT_EQ(cache->addSkeletonData(kJson, "no/such.atlas"), data);

    eng::RefPtr<XKSkeletonAnimation> a(XKSkeletonAnimation::createWithFile(kJson, kAtlas, 1));
    eng::RefPtr<XKSkeletonAnimation> b(XKSkeletonAnimation::createWithFile("game/skeleton/fixture/gingerbread", 1));
    ASSERT_TRUE(a && b);
    // The RefPtrs now hold the nodes alone. Without this the pool would keep them alive past the
    // resets below and the count would not fall.
    eng::AutoreleasePool::instance().drain();
    EXPECT_EQ(a->getSkeletonDataObject(), data);
    EXPECT_EQ(b->getSkeletonDataObject(), data);
    EXPECT_EQ(&a->skeletonData(), data->getSkeletonData());
    EXPECT_FALSE(a->isOwnsSkeletonData());
    EXPECT_TRUE(a->getSkeletonDataFile().empty());
    // One for the cache entry and one for each of the two nodes: 1 + 2 = 3.
    EXPECT_EQ(data->getReferenceCount(), 3u);

    // A second skeleton nobody shows.
    const std::string other = "./" + kJson; // a different key for the same file
    XKSkeletonData* unused = cache->addSkeletonData(other, kAtlas);
    ASSERT_NE(unused, nullptr);
    EXPECT_NE(unused, data);

    // An entry counts as unused when the cache holds its last reference. The pointer `unused`
    // dangles from here on, so only the key is looked up again.
    cache->removeUnusedSkeletonData();
    EXPECT_EQ(cache->getSkeletonData(kJson), data) << "held by nodes: stays";
    EXPECT_EQ(cache->getSkeletonData(other), nullptr);

    a.reset();
    EXPECT_EQ(data->getReferenceCount(), 2u);
    cache->removeUnusedSkeletonData();
    EXPECT_EQ(cache->getSkeletonData(kJson), data) << "one node is enough to keep it";
    b.reset();
    EXPECT_EQ(data->getReferenceCount(), 1u);
    cache->removeUnusedSkeletonData();
    EXPECT_EQ(cache->getSkeletonData(kJson), nullptr);
}

TEST_F(SkeletonDataCacheTest, RemovedEntryLivesOnInItsNodes) {
    if (!GLFixture::context()) return;
    eng::RefPtr<XKSkeletonAnimation> node(XKSkeletonAnimation::createWithFile(kJson, kAtlas, 1));
    ASSERT_TRUE(node);
    XKSkeletonData* first = node->getSkeletonDataObject();
    eng::Texture2D* page = eng::TextureCache::getInstance()->getTextureForKey(kPage);
    ASSERT_NE(page, nullptr);
    // A baseline for the differences below. With the texture cache and the first object's page
    // holding the texture, the count goes 2, then 3 with the second object, 2 once the first is
    // gone, and 1 after the cache is emptied.
    const unsigned pageRefs = page->getReferenceCount();

    cache->removeSkeletonData(kJson);
    EXPECT_EQ(cache->getSkeletonData(kJson), nullptr);
    EXPECT_EQ(first->getReferenceCount(), 1u) << "only the node holds it now";
    EXPECT_NE(node->playAnimation("walk", true), nullptr) << "the node keeps its data";
    node->update(0.5f);

    XKSkeletonData* second = cache->addSkeletonData(kJson, kAtlas);
    ASSERT_NE(second, nullptr);
    // The first object is still alive through its node, so the two addresses cannot coincide by
    // reuse of freed memory.
    EXPECT_NE(second, first) << "read again: an independent object";
    EXPECT_EQ(page->getReferenceCount(), pageRefs + 1) << "its page holds the texture too";

    node.reset(); // the first object goes with its last node, and its page lets go
    // The pool still has its reference to the node from creation, so the reset alone would not
    // destroy it. After this `first` must not be read.
    eng::AutoreleasePool::instance().drain();
    EXPECT_EQ(page->getReferenceCount(), pageRefs);
    cache->removeAllSkeletonData();
    EXPECT_EQ(page->getReferenceCount(), pageRefs - 1) << "only the texture cache holds it";
}

// This overload takes the caller's unique_ptrs by reference and empties them only when it stores
// the data, so a refused call leaves the caller as owner of both.
TEST_F(SkeletonDataCacheTest, ParsedDataIsTakenOnlyForANewPath) {
    std::unique_ptr<skel::Atlas> atlas = skel::Atlas::createFromFile(kAtlas);
    ASSERT_TRUE(atlas);
    skel::SkeletonJson reader(atlas.get());
    std::unique_ptr<skel::SkeletonData> data = reader.readSkeletonDataFile(kJson);
    ASSERT_TRUE(data);
    // Kept because `data` is null after the handover; the same address in the stored object shows
    // that the data was moved, not copied.
    skel::SkeletonData* raw = data.get();

    ASSERT_NE(cache->addSkeletonData(kJson, kAtlas), nullptr);
    EXPECT_FALSE(cache->addSkeletonData(kJson, data, atlas)) << "cached already";
    EXPECT_EQ(data.get(), raw) << "the data stays the caller's";
    EXPECT_TRUE(atlas);

    // The path serves only as a key here, since the data is already parsed.
    EXPECT_TRUE(cache->addSkeletonData("parsed/key.json", data, atlas));
    EXPECT_FALSE(data);
    EXPECT_FALSE(atlas);
    XKSkeletonData* stored = cache->getSkeletonData("parsed/key.json");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->getSkeletonData(), raw);
}

TEST_F(SkeletonDataCacheTest, BadFilesGiveNullAndTheirLogLines) {
    const std::string broken = testenv::sandbox() + "broken_skeleton.json";
    // The text breaks off inside the first bone, so the file can be opened but not parsed, unlike
    // the missing file in the last case.
    ASSERT_TRUE(eng::FileUtils::writeStringToFile("{ \"bones\": [ { \"name\": \"root\" ", broken));
    // Each entry of `lines` is a fragment to be found in the log. The parser's own message is left
    // out by checking the text before and after it separately.
    struct Case {
        std::string json, atlas;
        std::vector<std::string> lines;
    } cases[] = {
        {kJson, "no/such.atlas", {"create spine atlas failed: " + kJson + ", no/such.atlas"}},
        {broken,
         kAtlas,
         {"create spine read skeleton data file error: ", ", " + broken + ", " + kAtlas,
          "create spine data failed: " + broken + ", " + kAtlas}},
        {"no/such.json", kAtlas, {"create spine data failed: no/such.json, " + kAtlas}},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a line logged by an earlier case cannot satisfy a later
        // one.
        eng::LogCapture log;
        EXPECT_EQ(cache->addSkeletonData(c.json, c.atlas), nullptr) << c.json;
        EXPECT_EQ(cache->getSkeletonData(c.json), nullptr) << "nothing cached";
        for (const std::string& line : c.lines)
            EXPECT_TRUE(log.contains(line, "XKUtils")) << line;
        // The node factory passes the failure on as null instead of returning a node without data.
        EXPECT_EQ(XKSkeletonAnimation::createWithFile(c.json, c.atlas, 1), nullptr);
    }
}

} // namespace
