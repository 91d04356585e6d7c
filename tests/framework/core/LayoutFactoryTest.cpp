// The layout factory: one parse of the file, the reader chosen by its content, and the bad files
// a screen may meet (missing, truncated, a nested layout that includes itself).
#include "framework/core/XKLayerJson1x.h"
#include "framework/core/XKLayerJson2x.h"
#include "framework/core/XKSkeletonDataCache.h"

#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "skeleton/Json.h"
#include "support/LayoutFixture.h"
#include "support/TestEnv.h"

#include "engine/io/FileUtils.h"

#include <gtest/gtest.h>

namespace {

class LayoutFactoryTest : public LayoutFixture {};

TEST_F(LayoutFactoryTest, PicksTheGenerationByContent) {
    struct Case {
        const char* file;
        bool gen1;
        const char* someNode;
    } cases[] = {{"game/json/test/layout/gen1_all.json", true, "star"},
                 {"game/json/test/layout/all_kinds.json", false, "hero"},
                 {"game/json/test/layout/empty_object.json", false, nullptr}};
    for (const Case& c : cases) {
        XKLayerJson* layout = XKLayerJson::create(c.file);
        ASSERT_NE(layout, nullptr) << c.file;
        EXPECT_EQ(dynamic_cast<XKLayerJson1x*>(layout) != nullptr, c.gen1) << c.file;
        EXPECT_EQ(dynamic_cast<XKLayerJson2x*>(layout) != nullptr, !c.gen1) << c.file;
        EXPECT_EQ(layout->getJsonFileName(), c.file);
        if (c.someNode)
            EXPECT_NE(layout->getSubNode(c.someNode), nullptr) << c.file;
        else
            EXPECT_EQ(layout->getSubNodeCount(), 0);
        EXPECT_EQ(layout->getReferenceCount(), 1u) << "handed to the pool";
    }
    // The generation test itself.
    auto doc = skel::JsonDocument::parse(R"({"widgettree":{}})");
    EXPECT_TRUE(XKLayerJson::isJson1x(doc->root())) << "member names ignore case";
    doc = skel::JsonDocument::parse(R"({"Content":{}})");
    EXPECT_FALSE(XKLayerJson::isJson1x(doc->root()));
}

TEST_F(LayoutFactoryTest, BadFilesGiveNullOrWhatCanBeBuilt) {
    eng::LogCapture log;
    EXPECT_EQ(XKLayerJson::create("game/json/test/layout/no_such.json"), nullptr);
    EXPECT_EQ(XKLayerJson::create("game/json/test/layout/truncated.json"), nullptr);
    EXPECT_EQ(XKLayerJson2x::create("game/json/test/layout/truncated.json"), nullptr);
    EXPECT_TRUE(log.contains("truncated.json", "XKUtils"));
    EXPECT_TRUE(log.contains("no_such.json", "XKUtils"));

    // A nested layout naming a file that is being read stays empty, without a word from the
    // generation-2 reader; its siblings are read on.
    log.clear();
    XKLayerJson* loop = XKLayerJson::create("game/json/test/layout/self_nested.json");
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(loop->getSubLayerJson("again"), nullptr);
    EXPECT_EQ(loop->getSubLayerJson("again")->getSubNodeCount(), 0);
    EXPECT_NE(loop->getSubNode("afterAgain"), nullptr);
    EXPECT_FALSE(log.contains("includes itself", "XKUtils"));

    // Every helper of the reading side answers safely on nothing.
    EXPECT_EQ(XKLayerJson::readJsonFileData("game/json/test/layout/no_such.json"), "");
    EXPECT_FALSE(XKLayerJson::isJson1x(nullptr));
    EXPECT_EQ(XKLayerJson::Json_getItemAt(nullptr, 0), nullptr);
    auto doc = skel::JsonDocument::parse(R"({"a":[1,2],"t":true,"n":1,"s":"true"})");
    EXPECT_EQ(XKLayerJson::Json_getItemAt(doc->root()->find("a"), 1)->valueInt, 2);
    EXPECT_EQ(XKLayerJson::Json_getItemAt(doc->root()->find("a"), 2), nullptr);
    EXPECT_TRUE(XKLayerJson::Json_getBool(doc->root(), "T", false));
    EXPECT_FALSE(XKLayerJson::Json_getBool(doc->root(), "n", true)) << "only the literal true";
    EXPECT_FALSE(XKLayerJson::Json_getBool(doc->root(), "s", true));
    EXPECT_TRUE(XKLayerJson::Json_getBool(doc->root(), "missing", true));
    XKLayerJson::disposeJson(doc);
    EXPECT_EQ(doc, nullptr);
}

TEST_F(LayoutFactoryTest, EveryLayoutOfThePackBuilds) {
    // The scenes' own layouts, whichever generation: each one that is valid JSON gives a layout.
    int built = 0;
    for (const auto& entry : eng::FileUtils::listDirectory(testenv::demoAssets() + "/game/json")) {
        const std::string name = entry.name;
        if (entry.isDirectory || name.size() < 5 || name.compare(name.size() - 5, 5, ".json") != 0) continue;
        const std::string file = "game/json/" + name;
        if (!XKLayerJson::readJsonFromFile(file)) continue;
        EXPECT_NE(XKLayerJson::create(file), nullptr) << file;
        ++built;
        eng::AutoreleasePool::instance().drain();
    }
    SUCCEED() << built << " layouts";
}

} // namespace
