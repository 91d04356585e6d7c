#include "Fixture.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace skel;

namespace {
// Installs recording hooks for one test and removes them afterwards.
struct HookRecorder {
    std::vector<std::string> created, disposed;
    HookRecorder() {
        setPageTextureHook([this](AtlasPage& page, const std::string& path) {
            created.push_back(path);
            page.width = 512; // as a texture of that size would
            page.height = 256;
        });
        setPageDisposeHook([this](AtlasPage& page) { disposed.push_back(page.name); });
    }
    ~HookRecorder() {
        setPageTextureHook(nullptr);
        setPageDisposeHook(nullptr);
    }
};
} // namespace

TEST(Atlas, FixtureFilePagesRegionsAndCoordinates) {
    auto atlas = Atlas::createFromFile(skeltest::fixtureDir() + "/gingerbread.atlas");
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->pages().size(), 1u);
    const AtlasPage& page = *atlas->pages()[0];
    EXPECT_EQ(page.name, skeltest::fixtureDir() + "/gingerbread.png");
    EXPECT_EQ(page.width, 256);
    EXPECT_EQ(page.height, 128);
    EXPECT_EQ(page.format, AtlasFormat::RGBA8888);
    EXPECT_EQ(page.minFilter, AtlasFilter::Linear);
    EXPECT_EQ(page.uWrap, AtlasWrap::ClampToEdge);
    EXPECT_EQ(atlas->regions().size(), 8u);

    const AtlasRegion* head = atlas->findRegion("head");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->x, 64);
    EXPECT_EQ(head->width, 48);
    EXPECT_FLOAT_EQ(head->u, 64.f / 256);
    EXPECT_FLOAT_EQ(head->v2, 48.f / 128);
    // Stored turned: the page rectangle is 16 wide and 40 high.
    const AtlasRegion* arm = atlas->findRegion("arm");
    ASSERT_TRUE(arm);
    EXPECT_TRUE(arm->rotate);
    EXPECT_FLOAT_EQ(arm->u2, 80.f / 256);
    EXPECT_FLOAT_EQ(arm->v2, 88.f / 128);
    EXPECT_EQ(atlas->findRegion("nope"), nullptr);
}

TEST(Atlas, HooksSupplyAndReleaseTextures) {
    HookRecorder rec;
    {
        auto atlas = Atlas::createFromFile(skeltest::fixtureDir() + "/gingerbread.atlas");
        ASSERT_TRUE(atlas);
        ASSERT_EQ(rec.created.size(), 1u);
        EXPECT_EQ(rec.created[0], skeltest::fixtureDir() + "/gingerbread.png");
        // The size the hook gave wins over the file's and the coordinates follow it.
        EXPECT_FLOAT_EQ(atlas->findRegion("head")->u, 64.f / 512);
        EXPECT_TRUE(rec.disposed.empty());
    }
    EXPECT_EQ(rec.disposed.size(), 1u);
}

// The framework's own in-memory description of one picture, flipped: six-decimal numbers, negative
// orig and offset, CRLF line ends, and an image path far longer than any fixed buffer.
TEST(Atlas, InMemoryDescriptionWithNegativeValuesAndLongPath) {
    HookRecorder rec;
    const std::string path = std::string(700, 'p') + ".png";
    char buf[200];
    std::string text =
        "\r\n" + path + "\r\nformat: RGBA8888\r\nfilter: Linear,Linear\r\nrepeat: none\r\nxkattachment\r\n";
    std::snprintf(
        buf, sizeof buf,
        "  rotate: false\r\n  xy: 0, 0\r\n  size: %f, %f\r\n  orig: %f, %f\r\n  offset: 0, %f\r\n  index: -1\r\n",
        120.5, 60.75, 120.5, -60.75, -60.75);
    text += buf;
    auto atlas = Atlas::createFromText(text.data(), text.size(), "");
    ASSERT_TRUE(atlas);
    ASSERT_EQ(rec.created.size(), 1u);
    EXPECT_EQ(rec.created[0], path);
    const AtlasRegion* r = atlas->findRegion("xkattachment");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->width, 120);
    EXPECT_EQ(r->height, 60);
    EXPECT_EQ(r->originalHeight, -60);
    EXPECT_EQ(r->offsetY, -60);
    EXPECT_EQ(r->index, -1);

    // A region attachment on it is mirrored top to bottom: the top corners lie below the bottom ones.
    RegionAttachment a("xkattachment");
    a.width = 40;
    a.height = 20;
    a.setRegion(const_cast<AtlasRegion*>(r));
    a.updateOffset();
    EXPECT_NEAR(a.offset[1], 10, 1e-4);  // bottom-left corner now at +h/2
    EXPECT_NEAR(a.offset[3], -10, 1e-4); // top-left at -h/2
    EXPECT_NEAR(a.offset[0], -20, 1e-4);
    EXPECT_NEAR(a.offset[4], 20, 1e-4);
}

TEST(Atlas, SeveralPagesAndBadInput) {
    const std::string two =
        "a.png\nsize: 10,10\nr1\n  xy: 1, 2\n  size: 3, 4\n\nb.png\nsize: 20,20\nr2\n  xy: 5, 6\n  size: 7, 8\n";
    auto atlas = Atlas::createFromText(two.data(), two.size(), "dir");
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->pages().size(), 2u);
    EXPECT_EQ(atlas->pages()[1]->name, "dir/b.png");
    EXPECT_EQ(atlas->findRegion("r2")->page, atlas->pages()[1].get());
    EXPECT_EQ(atlas->findRegion("r1")->originalWidth, 3); // no orig: the packed size

    eng::LogCapture log;
    EXPECT_EQ(Atlas::createFromFile("/no/such/file.atlas"), nullptr);
    EXPECT_TRUE(log.contains("not readable"));
    EXPECT_EQ(Atlas::createFromText("\n\n", 2, ""), nullptr);
    EXPECT_EQ(Atlas::createFromText(nullptr, 10, ""), nullptr);
    // Garbage never crashes: it is read as a page with odd regions.
    const std::string junk = "x\n: : :\n  xy:\n  size: a, b\n  orig: 1e99, -1e99\nq\n  rotate: 90\n";
    auto j = Atlas::createFromText(junk.data(), junk.size(), "");
    ASSERT_TRUE(j);
    EXPECT_TRUE(j->findRegion("q")->rotate);
}
