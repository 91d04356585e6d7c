// Slot pictures of the skeleton node, drawn and read back: a picture from a file or a texture on a
// slot, and pixels painted into an attachment's atlas region.
//
// The fixture skeleton drawn at (400, 200): its head picture covers (376..424, 350..398) on screen,
// and the page colour there is #c07030.
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSkeletonDataCache.h"
#include "framework/core/XKSlotAttachmentTexture.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "skeleton/Atlas.h"
#include "support/GLFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

// Draws skeleton nodes directly through the renderer and reads single pixels back to see which
// picture a slot shows. Two mechanisms are covered: replacing a slot's attachment, which concerns
// one node, and painting into the atlas page, which changes what all nodes sharing that page show.
// A small registry of textures by key lets a texture without a file go through the same route as a
// picture path. The last test leaves drawing aside and checks that a worker thread can build an
// atlas from page textures handed to it beforehand.
const std::string kBase = "game/skeleton/fixture/gingerbread";
const eng::Rgba8 kPage(0xc0, 0x70, 0x30, 0xff), kGreen(0, 255, 0, 255), kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255),
    kClear(0, 0, 0, 0);

class SlotTextureTest : public GLFixture {
  protected:
    void TearDown() override {
        // The order matters: freed nodes release their skeleton data, the emptied cache then
        // releases the pages, and after that the page texture counts as unused and can be dropped.
        // The base fixture is torn down last, after the textures.
        eng::AutoreleasePool::instance().drain();
        // Painting changed the shared page: let it be loaded afresh by the next test.
        XKSkeletonDataCache::getInstance()->removeAllSkeletonData();
        eng::TextureCache::getInstance()->removeUnusedTextures();
        GLFixture::TearDown();
    }
    XKSkeletonAnimation* make(float x = 400, float y = 200) {
        // The node is returned without an extra reference, so the pointer is good until the pool
        // is drained, which the tests leave to TearDown.
        XKSkeletonAnimation* s = XKSkeletonAnimation::createWithFile(kBase, 1);
        if (s) s->setPosition(x, y);
        return s;
    }
    void draw(std::initializer_list<eng::Node*> nodes) {
        clearScreen();
        eng::Renderer& r = eng::Renderer::instance();
        // Commands left from an earlier draw must not show up in this one. Each node is then
        // visited as a root under the identity matrix, with the dirty flag set so that its
        // transform is worked out afresh.
        r.clear();
        for (eng::Node* n : nodes)
            n->visit(&r, eng::Mat4::IDENTITY, eng::FLAGS_TRANSFORM_DIRTY);
        r.render();
    }
    // An RGBA texture of w x h, top half `top`, bottom half `bottom`, that the texture cache never saw.
    static eng::Texture2D* twoColourTexture(int w, int h, eng::Rgba8 top, eng::Rgba8 bottom) {
        std::vector<eng::Rgba8> px(static_cast<size_t>(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[static_cast<size_t>(y * w + x)] = y < h / 2 ? top : bottom; // row 0 = top
        // The new texture starts with one reference that belongs to the caller, who has to release
        // it.
        auto* t = new eng::Texture2D();
        t->initWithData(px.data(), px.size() * 4, eng::PixelFormat::RGBA8888, w, h, eng::Size(w, h));
        return t;
    }
};

TEST_F(SlotTextureTest, SlotShowsAPictureFromAFileAtItsSetupPlace) {
    if (!context()) return;
    XKSkeletonAnimation* s = make();
    ASSERT_TRUE(s);
    draw({s});
    // Seeing the page colour first proves that the green read later comes from the replacement.
    ASSERT_TRUE(colorNear(readPixel(400, 374), kPage, 3)) << readPixel(400, 374);

    s->setSlotTexture("head", "test/skeleton/sticker_green.png", "RGBA8888", false);
    EXPECT_EQ(s->getSlotTextureCount(), 1u);
    draw({s});
    // The 24 x 16 picture fills the head's 48 x 48.
    EXPECT_TRUE(colorNear(readPixel(400, 374), kGreen)) << readPixel(400, 374);
    // The next two points lie 2 pixels inside opposite corners of the head's area, and x = 428
    // lies 4 pixels past its right edge at 424. Together they show that the picture is stretched
    // to the full area and does not spill over.
    EXPECT_TRUE(colorNear(readPixel(378, 396), kGreen)) << readPixel(378, 396);
    EXPECT_TRUE(colorNear(readPixel(422, 352), kGreen)) << readPixel(422, 352);
    EXPECT_FALSE(colorNear(readPixel(428, 374), kGreen)) << readPixel(428, 374);

    // Again: the first replacement is disposed, the second takes the same place.
    s->setSlotTexture("head", "test/skeleton/sticker_green.png", "RGBA8888", false);
    EXPECT_EQ(s->getSlotTextureCount(), 1u);
    draw({s});
    EXPECT_TRUE(colorNear(readPixel(378, 396), kGreen)) << readPixel(378, 396);

    // Names and files that do not exist change nothing.
    s->setSlotTexture("no such slot", "test/skeleton/sticker_green.png", "RGBA8888", false);
    s->setSlotTexture("head", "no/such/picture.png", "RGBA8888", false);
    s->clearSlotTexture("no such slot");
    // A picture that fails to load must leave the earlier replacement in place instead of emptying
    // the slot.
    EXPECT_EQ(s->getSlotTextureCount(), 1u);
    draw({s});
    EXPECT_TRUE(colorNear(readPixel(400, 374), kGreen)) << readPixel(400, 374);

    s->clearSlotTexture("head");
    EXPECT_EQ(s->getSlotTextureCount(), 0u);
    // Clearing does not bring the original head picture back: the slot ends up with no attachment,
    // and the background shows through.
    EXPECT_EQ(s->findSlot("head")->attachment(), nullptr);
    draw({s});
    EXPECT_TRUE(colorNear(readPixel(400, 374), kClear)) << readPixel(400, 374);

    // Clearing an ordinary attachment leaves the slot empty too.
    ASSERT_NE(s->findSlot("body")->attachment(), nullptr);
    s->clearSlotTexture("body");
    EXPECT_EQ(s->findSlot("body")->attachment(), nullptr);
}

TEST_F(SlotTextureTest, TextureFormAndFlipping) {
    if (!context()) return;
    XKSkeletonAnimation* s = make();
    ASSERT_TRUE(s);
    eng::Texture2D* texture = twoColourTexture(8, 8, kRed, kBlue);
    ASSERT_GT(texture->getName(), 0u);
    // With no key in the texture cache, this texture cannot be found by path; the slot code has to
    // be given it through the registry.
    EXPECT_TRUE(eng::TextureCache::getInstance()->getKeyForTexture(texture).empty());

    s->setSlotTexture("head", texture, false);
    // The registry keeps the first texture stored under a key, so an entry left here would make
    // the next call show the old texture.
    EXPECT_EQ(_getSlotAttachmentTexture("_slotTextureKey_"), nullptr) << "the key is never left behind";
    draw({s});
    // The head's middle is at y = 374, so 390 samples the upper half of the picture and 358 the
    // lower half.
    EXPECT_TRUE(colorNear(readPixel(400, 390), kRed)) << readPixel(400, 390);
    EXPECT_TRUE(colorNear(readPixel(400, 358), kBlue)) << readPixel(400, 358);

    // A key far longer than any fixed description buffer would hold.
    const std::string longKey = std::string(600, 'k') + ".png";
    _addSlotAttachmentTexture(longKey, texture);
    s->setSlotTexture("head", longKey, "RGBA8888", false);
    // The key is needed just while the slot's attachment is being built; the drawing below works
    // without it.
    _removeSlotAttachmentTexture(longKey);
    draw({s});
    EXPECT_TRUE(colorNear(readPixel(400, 390), kRed)) << readPixel(400, 390);
    EXPECT_EQ(s->getSlotTextureCount(), 1u);

    // Flipping swaps top and bottom. The two halves are uniform from left to right, so a sideways
    // change would not be seen here.
    s->setSlotTexture("head", texture, true);
    texture->release(); // the slot's atlas page keeps its own reference
    draw({s});
    EXPECT_TRUE(colorNear(readPixel(400, 390), kBlue)) << readPixel(400, 390);
    EXPECT_TRUE(colorNear(readPixel(400, 358), kRed)) << readPixel(400, 358);
    EXPECT_TRUE(colorNear(readPixel(378, 396), kBlue)) << "same place and size";
    EXPECT_TRUE(colorNear(readPixel(422, 352), kRed)) << "same place and size";
}

TEST_F(SlotTextureTest, PictureTakesTheSetupPlacementTurnedWithItsSlot) {
    if (!context()) return;
    XKSkeletonAnimation* s = make();
    ASSERT_TRUE(s);
    // The body picture alone (64 x 96, turned back upright on its bone, which is turned 90 degrees),
    // while its slot shows the arm's attachment instead of its own.
    for (const char* other : {"cape", "arm", "scarf"})
        s->clearSlotTexture(other);
    s->findSlot("body")->setAttachment(s->skeleton().getAttachment("arm", "arm"));
    eng::Texture2D* texture = twoColourTexture(8, 8, kRed, kBlue);
    s->setSlotTexture("body", texture, false);
    texture->release();
    draw({s});
    // Upright over (368..432, 250..346): red above, blue below.
    EXPECT_TRUE(colorNear(readPixel(372, 340), kRed)) << readPixel(372, 340);
    EXPECT_TRUE(colorNear(readPixel(428, 305), kRed)) << readPixel(428, 305);
    EXPECT_TRUE(colorNear(readPixel(372, 256), kBlue)) << readPixel(372, 256);
    EXPECT_TRUE(colorNear(readPixel(428, 290), kBlue)) << readPixel(428, 290);
    EXPECT_TRUE(colorNear(readPixel(360, 298), kClear)) << readPixel(360, 298);
}

TEST_F(SlotTextureTest, RegistryKeepsTheFirstTextureOfAKey) {
    // Both textures live on the stack, so a registry that released them to zero would destroy
    // objects it does not own. It stores bare pointers, and whoever adds a texture must remove the
    // key before the texture dies.
    eng::Texture2D a, b;
    _addSlotAttachmentTexture("k", &a);
    _addSlotAttachmentTexture("k", &b);
    EXPECT_EQ(_getSlotAttachmentTexture("k"), &a);
    _removeSlotAttachmentTexture("k");
    EXPECT_EQ(_getSlotAttachmentTexture("k"), nullptr);
    _addSlotAttachmentTexture("k2", &b);
    _clearSlotAttachmentTexture();
    EXPECT_EQ(_getSlotAttachmentTexture("k2"), nullptr);
    EXPECT_EQ(a.getReferenceCount(), 1u) << "no references taken or dropped";
}

TEST_F(SlotTextureTest, PaintedPixelsShowOnEveryNodeOfThePage) {
    if (!context()) return;
    XKSkeletonAnimation* a = make(400, 200);
    // The second node stands 400 pixels to the right, so its head is sampled at 400 + 400 = 800.
    XKSkeletonAnimation* b = make(800, 200);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->setSlotAttachmentTexture("head", nullptr, std::string("test/skeleton/paint_blue_48.png")));
    draw({a, b});
    EXPECT_TRUE(colorNear(readPixel(400, 374), kBlue)) << readPixel(400, 374);
    EXPECT_TRUE(colorNear(readPixel(800, 374), kBlue)) << "the page is shared: " << readPixel(800, 374);
    EXPECT_TRUE(colorNear(readPixel(400, 300), kPage, 3)) << "the body's region is untouched";

    // No image: the region becomes transparent.
    EXPECT_TRUE(a->setSlotAttachmentTexture("head", "head", static_cast<eng::Image*>(nullptr)));
    draw({a, b});
    EXPECT_TRUE(colorNear(readPixel(400, 374), kClear)) << readPixel(400, 374);
    EXPECT_TRUE(colorNear(readPixel(800, 374), kClear)) << readPixel(800, 374);

    // What cannot be painted answers false and changes nothing.
    eng::Image small;
    // The sticker is 24 x 16, too small to cover the head's 48 x 48.
    ASSERT_TRUE(small.initWithImageFile("test/skeleton/sticker_green.png"));
    EXPECT_FALSE(a->setSlotAttachmentTexture("head", nullptr, &small)) << "smaller than the region";
    EXPECT_FALSE(a->setSlotAttachmentTexture("hitbox", nullptr, static_cast<eng::Image*>(nullptr))) << "a bounding box";
    EXPECT_FALSE(a->setSlotAttachmentTexture("arm", nullptr, static_cast<eng::Image*>(nullptr)))
        << "a region stored turned";
    EXPECT_FALSE(a->setSlotAttachmentTexture("no such slot", nullptr, static_cast<eng::Image*>(nullptr)));
    EXPECT_FALSE(a->setSlotAttachmentTexture("head", nullptr, std::string("no/such/file.png")));
    // The head was made transparent above; reading it as clear again shows that the refused calls
    // wrote nothing to the page.
    draw({a});
    EXPECT_TRUE(colorNear(readPixel(400, 374), kClear)) << readPixel(400, 374);
}

} // namespace

TEST_F(SlotTextureTest, AWorkerGetsHandedPageTexturesWithoutWaitingForTheEngineThread) {
    installSkeletonRuntimeGlue();
    eng::Texture2D* page = eng::TextureCache::getInstance()->addImage(kBase + ".png");
    ASSERT_NE(page, nullptr);
    const unsigned before = page->getReferenceCount();
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    {
        XKHandedPageTextures handed;
        // Of the two paths one was never loaded. It is skipped rather than loaded, which is why
        // the count rises by exactly one.
        handed.take({kBase + ".png", kBase + "_never_loaded.png"});
        EXPECT_EQ(page->getReferenceCount(), before + 1) << "only the loaded image is held";
        std::promise<eng::RefCounted*> got;
        std::future<eng::RefCounted*> answer = got.get_future();
        std::thread worker([&] {
            // Makes the handed set available to the worker for as long as this object lives. It is
            // declared before the atlas, so it outlives the atlas when the lambda ends.
            XKHandedPageTextures::Use use(handed);
            std::unique_ptr<skel::Atlas> atlas = skel::Atlas::createFromFile(kBase + ".atlas");
            // The answer is sent while the atlas still exists; the atlas is destroyed afterwards,
            // still on the worker thread.
            got.set_value(atlas && !atlas->pages().empty() ? atlas->pages()[0]->texture : nullptr);
        });
        // The engine thread serves nothing until the worker answered.
        const bool inTime = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        // If the worker does wait for the engine thread, serving the queue here lets it finish, so
        // the test fails on inTime instead of hanging in join.
        while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            scheduler->runFunctionsFromEngineThreadQueue();
        // Joining before the queue is served matters: the atlas dies after the answer was sent,
        // and its page's reference must already be queued when the functions run.
        worker.join();
        EXPECT_TRUE(inTime) << "the worker waited for the engine thread";
        EXPECT_EQ(answer.get(), page);
        scheduler->runFunctionsFromEngineThreadQueue(); // the page's reference, handed back
        // The count is back although the handed set still exists, so its reference went to the
        // atlas page and was not merely copied. The check after the block shows that the set does
        // not release it a second time.
        EXPECT_EQ(page->getReferenceCount(), before);
    }
    EXPECT_EQ(page->getReferenceCount(), before);

    // A set destroyed unused gives its references back.
    {
        XKHandedPageTextures handed;
        handed.take({kBase + ".png"});
    }
    EXPECT_EQ(page->getReferenceCount(), before);
}
