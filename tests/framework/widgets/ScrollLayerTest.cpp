// XKScrollLayer and XKTrackBar through real drags: flicks, page snapping, lazy loading of pages,
// animated insertion and removal, and page dots that follow the page.
#include "framework/widgets/XKScrollLayer.h"
#include "framework/widgets/XKTrackBar.h"

#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"

#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/render/TextureCache.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/TouchHelpers.h"
#include "support/TouchNodeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using eng::Rect;
using eng::Size;
using eng::Vec2;

namespace {

// Its image is 200 x 100 points, half as wide as a page slot, which is why centred and
// right-aligned entries end up at different positions below.
const char* const kPage = "test/widgets/page.png";
// Spans x from 100 to 500 and y from 100 to 400. Its middle is (300, 250), where the horizontal
// swipes start.
const Rect kWindow(100, 100, 400, 300);

// Builds lists of page sprites and records what they report. The two records belong to the test
// and not to a list, so several lists made by makeList in one test add to the same counters.
class ScrollTest : public TouchNodeFixture {
  protected:
    // `count` unloaded sprites, one window wide each, centred on the window's height.
    eng::RefVector<XKScrollItem> pages(int count, float width = 400) {
        eng::RefVector<XKScrollItem> items;
        for (int i = 0; i < count; ++i) {
            // The sprite starts without its image, so the lazy loading tests can see which entries
            // the list has loaded. Only the height is set here; the list assigns x.
            XKSprite* s = XKSprite::spriteWithoutLoad(kPage);
            s->setPositionY(250);
            items.pushBack(XKScrollItem::create(s, width, 300));
        }
        return items;
    }

    // A loaded page at the window's height, as an entry one window wide.
    static eng::RefPtr<XKScrollItem> loadedPage() {
        XKSprite* s = XKSprite::create(kPage);
        s->setPositionY(250);
        return eng::RefPtr<XKScrollItem>(XKScrollItem::create(s, 400, 300));
    }

    // A horizontal list of `count` pages, built, then put on stage.
    XKHScrollLayer* makeList(int count, bool pageMode, bool lazy = false) {
        XKHScrollLayer* list = XKHScrollLayer::create();
        list->setPageMode(pageMode);
        // The last flag turns on clipping to the window.
        list->initWithItems(pages(count), kWindow, nullptr, lazy, 255, eng::Rgb8::WHITE, true, false, true);
        // The callbacks are set before the list joins the scene, because entering shows the first
        // page and already reports a stop.
        list->setOnScrollStoped([this](XKScrollLayer*) { ++stops; });
        list->setOnPageChange([this](eng::Node*, int now, int before) {
            pageChanges.push_back(std::to_string(before) + ">" + std::to_string(now));
        });
        scene()->addChild(list);
        return list;
    }

    // Horizontal drag of `dx` from the window's middle: `moves` moves, a frame after the down and
    // after each move, so the touch lasts moves + 1 frames.
    void swipe(float dx, int moves = 10) { testtouch::drag(Vec2(300, 250), Vec2(300 + dx, 250), moves); }

    // Steps frames until the texture cache has no load pending, and sleeps between them to give
    // the loading real time to proceed. The limit of 2500 rounds, at least 5 seconds of sleep,
    // keeps a load that never ends from hanging the run.
    void finishAsyncLoads() {
        for (int i = 0; i < 2500 && eng::TextureCache::getInstance()->getPendingAsyncCount() > 0; ++i) {
            step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    int stops = 0;
    // Entries read "before>now", so "0>1" is a flip from the first page to the second.
    std::vector<std::string> pageChanges;
};

} // namespace

// ---- building --------------------------------------------------------------------------------------

TEST_F(ScrollTest, ItemsAreLaidOutAlongTheWindowAndCountedInPages) {
    XKHScrollLayer* list = makeList(5, true);
    EXPECT_EQ(list->getItemCount(), 5);
    EXPECT_FLOAT_EQ(list->getPageCount(), 5);
    EXPECT_FLOAT_EQ(list->getContentLengthX(), 2000);
    for (int i = 0; i < 5; ++i) {
        eng::Node* n = list->getItem(i)->getContentNode();
        EXPECT_EQ(n->getTag(), i);
        // The window's left edge plus half a page is 300, and each further entry adds 400: entry 2
        // is centred at 1100.
        EXPECT_EQ(n->getPosition(), Vec2(300 + 400 * i, 250)) << i;
        EXPECT_EQ(n->getParent(), list);
    }
    // The layer itself moves, so scrolling forward makes its position negative. The window's 400
    // less the content's 2000 gives -1600, where the last page fills the window.
    EXPECT_FLOAT_EQ(list->getMinPosition(), -1600);
    EXPECT_FLOAT_EQ(list->getMaxPosition(), 0);
    EXPECT_TRUE(list->isClipAreaEnabled());

    // 2.04 windows are 2 pages, 2.06 are 3.
    for (auto [width, expected] : {std::pair<float, float>{816, 2}, {824, 3}}) {
        // Beyond two full windows of 800 points, 16 points are dropped while 24 count as a further
        // page.
        XKHScrollLayer* one = XKHScrollLayer::create();
        one->initWithItems(pages(1, width), kWindow, nullptr, false, 255, eng::Rgb8::WHITE, false, false, false);
        EXPECT_FLOAT_EQ(one->getPageCount(), expected) << width;
    }
}

// ---- page mode -------------------------------------------------------------------------------------

TEST_F(ScrollTest, SwipesOfMoreThanAHundredPointsFlipPagesShorterOnesSnapBack) {
    XKHScrollLayer* list = makeList(5, true);
    step(1);
    struct Case {
        float dx;
        float page;
    } cases[] = {{-101, 1}, {-101, 2}, {101, 1}, {-100, 1}, {100, 1}, {-300, 2}};
    // The cases build on each other, as the list is never put back. Exactly 100 points is not
    // enough to flip, and 300 points still move by a single page.
    for (const Case& c : cases) {
        swipe(c.dx);
        stepSeconds(0.4f);
        EXPECT_FLOAT_EQ(list->getCurrentPage(), c.page) << c.dx;
        EXPECT_FLOAT_EQ(list->getPositionX(), -400 * c.page) << c.dx;
    }
    // The two swipes of 100 points leave no entry here, although each of them still counts as a
    // stop below.
    EXPECT_EQ(pageChanges, (std::vector<std::string>{"0>1", "1>2", "2>1", "1>2"}));
    EXPECT_EQ(stops, 1 + 6) << "the first page shown on entering, then one per swipe";

    // The ends hold.
    list->showPage(4, false, false);
    // With scroll animation on, the last page does not wrap round to the first.
    list->showNextPage();
    stepSeconds(0.4f);
    EXPECT_FLOAT_EQ(list->getCurrentPage(), 4);
}

TEST_F(ScrollTest, WithoutScrollAnimationPagesWrapAndDraggingIsOff) {
    XKHScrollLayer* list = makeList(3, true);
    // Turning the page animation off also switches dragging off, which is why the swipe at the end
    // moves nothing.
    list->setIsPageScrollAni(false);
    EXPECT_FALSE(list->isMoveAble());
    list->showPage(2, false, false);
    list->showNextPage();
    EXPECT_FLOAT_EQ(list->getCurrentPage(), 0);
    EXPECT_FLOAT_EQ(list->getPositionX(), 0) << "at once";
    list->showPrevPage();
    EXPECT_FLOAT_EQ(list->getCurrentPage(), 2);
    // Going back from page 0 wraps to page 2 at -800. No frame is stepped in between, so the
    // position must change within the call.
    EXPECT_FLOAT_EQ(list->getPositionX(), -800);
    swipe(-200);
    EXPECT_FLOAT_EQ(list->getPositionX(), -800);
}

TEST_F(ScrollTest, VerticalListFlipsWithTheFingerUp) {
    XKVScrollLayer* list = XKVScrollLayer::create();
    list->setPageMode(true);
    eng::RefVector<XKScrollItem> items;
    for (int i = 0; i < 3; ++i) {
        XKSprite* s = XKSprite::spriteWithoutLoad(kPage);
        // In a vertical list the caller chooses x and the list assigns y, the reverse of the
        // horizontal helper.
        s->setPositionX(300);
        items.pushBack(XKScrollItem::create(s, 400, 300));
    }
    list->initWithItems(items, kWindow, nullptr, false, 255, eng::Rgb8::WHITE, false, false, false);
    scene()->addChild(list);
    // Entries run downwards from the window's top at 400: one page of 300 and half of the next put
    // entry 1 at -50.
    EXPECT_EQ(list->getItem(1)->getContentNode()->getPosition(), Vec2(300, 400 - 300 - 150));
    // 101 points upwards is just over the flip distance. The layer rises by a page height, so its
    // position grows to 300 where a horizontal list would go negative.
    testtouch::drag(Vec2(300, 200), Vec2(300, 301), 10);
    stepSeconds(0.4f);
    EXPECT_FLOAT_EQ(list->getCurrentPage(), 1);
    EXPECT_FLOAT_EQ(list->getPositionY(), 300);
    testtouch::drag(Vec2(300, 300), Vec2(300, 199), 10);
    stepSeconds(0.4f);
    EXPECT_FLOAT_EQ(list->getCurrentPage(), 0);
}

// ---- free scrolling --------------------------------------------------------------------------------

TEST_F(ScrollTest, FlickGlidesByTheTimeFactorAndOvershootsPastTheEnd) {
    XKHScrollLayer* list = makeList(5, false);
    step(1);
    // 150 points in 50 ms (3 frames): factor 200 / 50 = 4, so 600 points further.
    swipe(-150, 2);
    // The drag itself follows the finger one to one; the glide comes after the lift.
    EXPECT_FLOAT_EQ(list->getPositionX(), -150);
    stepSeconds(0.35f);
    EXPECT_FLOAT_EQ(list->getPositionX(), -750);
    const int stopsAfterGlide = stops;

    // The same distance in 250 ms (15 frames): factor 0, the layer stays put for 0.3 s before it reports.
    swipe(-150, 14);
    EXPECT_FLOAT_EQ(list->getPositionX(), -900);
    // Six frames are 0.1 s, well inside the wait, so no further stop may have been reported yet.
    step(6);
    EXPECT_EQ(stops, stopsAfterGlide);
    stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(list->getPositionX(), -900);
    EXPECT_EQ(stops, stopsAfterGlide + 1);

    // Past the start: 50 points beyond in 0.1 s, back to the end in 0.3 s.
    swipe(200, 2);
    // The drag ends at -700, and four times 200 more would carry the layer to 100, past the start.
    // It is therefore held to an overshoot of 50 before it returns.
    step(7); // the frame the move starts in, then 0.1 s
    EXPECT_NEAR(list->getPositionX(), 50, 0.5f);
    stepSeconds(0.35f);
    EXPECT_FLOAT_EQ(list->getPositionX(), 0);
}

TEST_F(ScrollTest, RubberBandSlowsTheDragBeyondAnEndAndSpringsBack) {
    XKHScrollLayer* list = makeList(5, false);
    step(1);
    // The same finger movement of 10 points counts for half at 50 points beyond the end (55) and
    // for a quarter at 150 (152.5), so the drag gets stiffer with distance.
    for (auto [beyond, expected] : {std::pair<float, float>{50, 55}, {150, 152.5f}}) {
        // The position is set directly, so the starting distance is exact and does not depend on
        // an earlier drag already slowed by the band.
        list->setPositionX(beyond);
        testtouch::down(Vec2(300, 250));
        step(1);
        testtouch::move(Vec2(310, 250));
        step(1);
        EXPECT_FLOAT_EQ(list->getPositionX(), expected) << beyond;
        testtouch::up(Vec2(310, 250));
        stepSeconds(0.3f);
        EXPECT_FLOAT_EQ(list->getPositionX(), 0) << "back to the end";
    }
}

TEST_F(ScrollTest, ShortContentSpringsBackToTheFirstPosition) {
    XKHScrollLayer* list = XKHScrollLayer::create();
    // The entry is 200 points wide in a window of 400. Window minus content would be positive, yet
    // both limits stay 0, so the list has nowhere to rest but its first position.
    list->initWithItems(pages(1, 200), kWindow, nullptr, false, 255, eng::Rgb8::WHITE, false, false, false);
    scene()->addChild(list);
    EXPECT_FLOAT_EQ(list->getMinPosition(), 0);
    EXPECT_FLOAT_EQ(list->getMaxPosition(), 0);
    for (float dx : {-120.0f, 120.0f}) {
        // Thirty moves make the drag last about half a second, too slow for a glide, so what is
        // seen afterwards is the spring alone.
        swipe(dx, 30);
        stepSeconds(0.3f);
        EXPECT_FLOAT_EQ(list->getPositionX(), 0) << dx;
    }
}

TEST_F(ScrollTest, TouchDuringAGlideStopsItWhereTheFingerCaughtIt) {
    XKHScrollLayer* list = makeList(5, false);
    step(1);
    swipe(-150, 2);
    step(6);
    const float caught = list->getPositionX();
    // Both bounds make sure that the glide is really under way: it has left the drag's end at -150
    // and has not reached its target of -750.
    ASSERT_LT(caught, -150);
    ASSERT_GT(caught, -750);
    testtouch::down(Vec2(300, 250));
    // Half a second is longer than the rest of the glide would take, so a glide that had not
    // stopped would show up as a changed position.
    step(30);
    EXPECT_FLOAT_EQ(list->getPositionX(), caught);
    // Lifts the finger so that no touch is left open when the test ends.
    testtouch::up(Vec2(300, 250));
}

TEST_F(ScrollTest, LimitedListGoesStraightToTheEndAfterAFlickPastIt) {
    XKHScrollLayer* list = makeList(5, false);
    step(1);
    // Without the limit a flick like this overshoots the start by 50 points before it springs
    // back.
    list->setLimitScroll(true, 0, 0);
    swipe(200, 2);
    float highest = list->getPositionX();
    // The position is sampled after every frame, because an overshoot that springs back would not
    // show in the final position.
    for (int i = 0; i < 30; ++i) {
        step(1);
        highest = std::max(highest, list->getPositionX());
    }
    EXPECT_FLOAT_EQ(highest, 0) << "never past the end";
    EXPECT_FLOAT_EQ(list->getPositionX(), 0);
}

TEST_F(ScrollTest, FreeScrollingLoadsThePagesWhereTheListStops) {
    XKHScrollLayer* list = makeList(5, false, true);
    step(1);
    // An entry counts only if its sprite is both loaded and visible, as the list handles the two
    // separately.
    auto loadedAndShown = [list](int i) {
        auto* sprite = dynamic_cast<XKSprite*>(list->getItem(i)->getContentNode());
        return sprite->isSpriteLoaded() && sprite->isVisible();
    };
    ASSERT_FALSE(loadedAndShown(2));
    swipe(-150, 2); // glides to -750: entries 1 and 2 fill the window
    stepSeconds(0.4f);
    ASSERT_FLOAT_EQ(list->getPositionX(), -750);
    // At -750 the window shows the content from 750 to 1150. Entry 1 covers 400 to 800 and entry 2
    // covers 800 to 1200, so both must be ready even though entry 1 shows a strip of just 50
    // points.
    EXPECT_TRUE(loadedAndShown(1));
    EXPECT_TRUE(loadedAndShown(2));
}

// ---- lazy loading, dots, entries ---------------------------------------------------------------------

TEST_F(ScrollTest, LazyLoadingLoadsAndShowsOnlyThePagesAroundTheCurrentOne) {
    XKHScrollLayer* list = makeList(5, true, true);
    // Draws the state as one letter per entry: L is loaded and shown, h loaded but hidden, ? shown
    // without being loaded, and a dot neither.
    auto loaded = [&] {
        std::string s;
        for (int i = 0; i < list->getItemCount(); ++i) {
            auto* sprite = dynamic_cast<XKSprite*>(list->getItem(i)->getContentNode());
            s += sprite->isSpriteLoaded() ? (sprite->isVisible() ? "L" : "h") : (sprite->isVisible() ? "?" : ".");
        }
        return s;
    };
    // Entering shows page 0: pages 0 and 1 are loaded and shown, the rest hidden.
    EXPECT_EQ(loaded(), "LL...");
    list->showNextPage();
    EXPECT_EQ(loaded(), "LLL..");
    list->showPage(4, true, false);
    // Pages 0 to 2 are hidden but keep their images, so going back to them needs no new load. Page
    // 4 has no right neighbour, which leaves just 3 and 4 shown.
    EXPECT_EQ(loaded(), "hhhLL");
    // A sprite already reports itself as loaded while its image is still on the way. The size can
    // be checked only after the pending loads have finished.
    finishAsyncLoads();
    auto* last = dynamic_cast<XKSprite*>(list->getItem(4)->getContentNode());
    EXPECT_EQ(last->getContentSize(), Size(200, 100)) << "the page image, no longer the placeholder";
}

TEST_F(ScrollTest, PageDotsFollowThePage) {
    XKHScrollLayer* list = makeList(4, true);
    XKTrackBar* dots = XKTrackBar::create();
    dots->setSpriteFile("test/widgets/dot.png", "test/widgets/dot_on.png", 1, 10);
    scene()->addChild(dots);
    // Attaching the bar gives it the list's page count and current page, so the test never calls
    // setCount itself.
    list->setPageChangedTrackbar(dots);
    EXPECT_EQ(dots->getCount(), 4);
    EXPECT_EQ(dots->getSelectedIndex(), 0);
    EXPECT_TRUE(dots->isVisible());
    swipe(-150);
    stepSeconds(0.4f);
    EXPECT_EQ(dots->getSelectedIndex(), 1);
    // The selected marker takes the place of the ordinary dot, which is hidden while its page is
    // current.
    EXPECT_FALSE(dots->getChildByTag(1)->isVisible());
    EXPECT_TRUE(dots->getChildByTag(0)->isVisible());
    EXPECT_EQ(dots->getSelectedSprite()->getPosition(), dots->getChildByTag(1)->getPosition());

    // A bar removed from the tree stays safe to drive.
    dots->removeFromParent();
    // Frames drain the autorelease pool, so the calls below work only if the list holds its own
    // reference to the bar.
    step(2);
    list->showPage(3, false, false);
    EXPECT_EQ(list->getPageChangedTrackbar()->getSelectedIndex(), 3);

    // One page: the dots are hidden.
    XKHScrollLayer* single = makeList(1, true);
    XKTrackBar* one = XKTrackBar::create();
    one->setSpriteFile("test/widgets/dot.png", "test/widgets/dot_on.png", 1, 10);
    single->setPageChangedTrackbar(one);
    EXPECT_FALSE(one->isVisible());
}

TEST_F(ScrollTest, InsertAndRemoveAnimateTheLaterEntries) {
    XKHScrollLayer* list = makeList(3, false);
    step(1);
    eng::RefPtr<XKScrollItem> item = loadedPage();
    eng::Node* added = item->getContentNode();
    int done = 0;
    // The returned point is the middle of slot 1: 100 + 400 + 200 = 700. It is known at once,
    // before anything has moved.
    const Vec2 at = list->insertItem(1, item.get(), 0.5f, [&](XKScrollLayer*) { ++done; });
    EXPECT_EQ(at, Vec2(700, 250));
    EXPECT_EQ(list->getItemCount(), 4);
    // Count and tags change immediately while the nodes are still moving. The former entry 1
    // already carries tag 2 here, so index and tag agree during the animation.
    EXPECT_EQ(list->getItem(2)->getContentNode()->getTag(), 2);
    EXPECT_EQ(added->getParent(), nullptr) << "joins the layer when the entries have moved";
    stepSeconds(0.25f);
    // This entry travels from 700 to 1100 in 0.5 s, about 13 points per frame. The tolerance of 20
    // allows for the frame in which the move starts.
    EXPECT_NEAR(list->getItem(2)->getContentNode()->getPositionX(), 900, 20) << "half way";
    stepSeconds(0.3f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(added->getParent(), list);
    EXPECT_EQ(added->getPosition(), Vec2(700, 250));
    EXPECT_EQ(list->getItem(3)->getContentNode()->getPosition(), Vec2(1500, 250));
    // The saved position has to follow the move as well, or the entry would still remember its old
    // slot.
    EXPECT_EQ(list->getItem(3)->getContentBase()->getSavedPosition(), Vec2(1500, 250));
    EXPECT_FLOAT_EQ(list->getContentLengthX(), 1600);

    // The test's own reference keeps the node alive after removal, so a count of exactly 1 means
    // that nothing else holds it.
    eng::RefPtr<eng::Node> first(list->getItem(0)->getContentNode());
    list->removeItem(0, 0.5f, true, [&](XKScrollLayer*) { ++done; });
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(first->getReferenceCount(), 1u) << "the list let go of it";
    EXPECT_EQ(list->getItemCount(), 3);
    // The inserted entry becomes number 0 at once, although it slides from 700 to 300 only over
    // the next half second.
    EXPECT_EQ(added->getTag(), 0);
    stepSeconds(0.55f);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(added->getPosition(), Vec2(300, 250));
    EXPECT_FLOAT_EQ(list->getContentLengthX(), 1200);

    // Outside the list: nothing at all, not even the done callback.
    const int scheduleNo = XKScrollLayer::s_scheduleNo;
    // With three entries left, 3 is the first index past the end. The sprite two lines down was
    // never in the list.
    list->removeItem(3, 0.1f, true, [&](XKScrollLayer*) { ++done; });
    list->removeItem(-1, 0.1f, true, [&](XKScrollLayer*) { ++done; });
    list->removeItem(XKSprite::create(kPage), 0.1f, true, [&](XKScrollLayer*) { ++done; });
    stepSeconds(0.2f);
    EXPECT_EQ(done, 2);
    // The class-wide counter must not advance either, so a refused removal leaves no trace even
    // outside the list.
    EXPECT_EQ(XKScrollLayer::s_scheduleNo, scheduleNo);
}

TEST_F(ScrollTest, EntriesAppendedAfterADelayAndRemovedWithTheirSpacing) {
    // Appended: right-aligned in its slot after the last entry.
    XKHScrollLayer* list = makeList(3, false);
    step(1);
    eng::RefPtr<XKScrollItem> item = loadedPage();
    eng::Node* added = item->getContentNode();
    // The fourth slot runs from 1300 to 1700. The image is 200 points wide, so its middle lies at
    // 1600 when it touches the right end, where centring would give 1500.
    EXPECT_EQ(list->addItem(item.get(), 0.2f, nullptr), Vec2(1600, 250));
    stepSeconds(0.3f);
    EXPECT_EQ(added->getParent(), list);
    EXPECT_EQ(added->getPosition(), Vec2(1600, 250));

    // Inserted with a delay: the later entries wait for it before they move.
    eng::RefPtr<XKScrollItem> middle = loadedPage();
    list->insertItem(1, middle.get(), 0.5f, nullptr, 0.3f);
    eng::Node* later = list->getItem(2)->getContentNode();
    // 0.25 s is still within the delay of 0.3 s. The 0.6 s after it pass the end of delay and move
    // together, at 0.8 s.
    stepSeconds(0.25f);
    EXPECT_FLOAT_EQ(later->getPositionX(), 700);
    stepSeconds(0.6f);
    EXPECT_FLOAT_EQ(later->getPositionX(), 1100);

    // With spacing the later entries close the gap too.
    XKHScrollLayer* spaced = XKHScrollLayer::create();
    // The final argument is the spacing, 20 points between entries.
    spaced->initWithItems(pages(3), kWindow, nullptr, false, 255, eng::Rgb8::WHITE, false, false, false, 20);
    scene()->addChild(spaced);
    eng::Node* second = spaced->getItem(1)->getContentNode();
    ASSERT_FLOAT_EQ(second->getPositionX(), 520);
    spaced->removeItem(0, 0.2f, true, nullptr);
    stepSeconds(0.3f);
    // Entry 1 stood at 100 + 400 + 20 = 520. It moves back by the removed width and the spacing,
    // 420 in all, to 100.
    EXPECT_FLOAT_EQ(second->getPositionX(), 100);
}

TEST_F(ScrollTest, ItemClicksInsideTheTouchRectReachTheCallback) {
    XKHScrollLayer* list = makeList(3, true);
    std::vector<int> clicked;
    list->setOnItemClick([&](eng::Node* n, XKTouchEvent*) { clicked.push_back(n->getTag()); });
    step(1);
    testtouch::tap(Vec2(300, 250));
    EXPECT_EQ(clicked, (std::vector<int>{0}));
    // Entry 1 lies outside the window: it takes no clicks there.
    testtouch::tap(Vec2(600, 250));
    EXPECT_EQ(clicked, (std::vector<int>{0}));
    // Also when the list does not clip its entries.
    XKHScrollLayer* open = XKHScrollLayer::create();
    open->initWithItems(pages(3), kWindow, nullptr, false, 255, eng::Rgb8::WHITE, true, false, false);
    // Adding 10 to the tag shows which of the two lists has taken a click, since both use the same
    // window.
    open->setOnItemClick([&](eng::Node* n, XKTouchEvent*) { clicked.push_back(10 + n->getTag()); });
    scene()->addChild(open, 1);
    step(1);
    testtouch::tap(Vec2(700, 250)); // entry 1's middle, outside the window
    EXPECT_EQ(clicked, (std::vector<int>{0}));
    testtouch::tap(Vec2(300, 250));
    // The upper list alone reports the tap, although the lower one has an entry at the same place.
    EXPECT_EQ(clicked, (std::vector<int>{0, 10}));
    open->removeFromParent();

    list->setSelectedItem(2);
    EXPECT_TRUE(list->getItem(2)->getContentBase()->isSelected());
    // An index outside the list clears the current selection instead of being ignored, and the
    // previous selection remains readable.
    list->setSelectedItem(9);
    EXPECT_FALSE(list->getItem(2)->getContentBase()->isSelected());
    EXPECT_EQ(list->getPreSelectedItem(), 2);
}

// Inside a moved and scaled parent: a node-space touch rectangle is taken in the parent's space,
// a world-space one in the world.
TEST_F(ScrollTest, CustomTouchRectanglesInsideAMovedScaledParent) {
    eng::Node* parent = eng::Node::create();
    // A point p in the parent becomes (200, 50) + 0.5 * p in the world. The window's corner (100,
    // 100) thus lands on (250, 100), and its size is halved.
    parent->setPosition(Vec2(200, 50));
    parent->setScale(0.5f);
    scene()->addChild(parent);
    XKHScrollLayer* list = XKHScrollLayer::create();
    list->initWithItems(pages(3), kWindow, nullptr, false, 255, eng::Rgb8::WHITE, true, false, true);
    parent->addChild(list);
    step(1);
    auto hits = [list](const Vec2& world) { return list->containsTouchLocation(eng::Touch::create(1, world)); };
    // The window (100, 100, 400, 300) in the parent is (250, 100, 200, 150) in the world.
    EXPECT_TRUE(hits(Vec2(300, 150)));
    // x = 470 would lie inside the untransformed window, which ends at 500, but the real right
    // edge is at 450. This catches a test that skips the parent's transform.
    EXPECT_FALSE(hits(Vec2(470, 150)));

    // Passing false makes this a world-space rectangle, so the parent's offset and scale must not
    // be applied to it.
    list->setCustomizeTouchRect(Rect(600, 500, 100, 100), false);
    EXPECT_TRUE(hits(Vec2(650, 550)));
    // (525, 325) is (650, 550) in the parent's space: not in the world rectangle.
    EXPECT_FALSE(hits(Vec2(525, 325)));
}

TEST_F(ScrollTest, PauseFreezesTheListUntilShortlyAfterResume) {
    XKHScrollLayer* list = makeList(3, true);
    step(1);
    list->pauseScroll();
    swipe(-200);
    stepSeconds(0.4f);
    EXPECT_FLOAT_EQ(list->getPositionX(), 0);
    // Paused in the middle of a drag: the lift moves nothing.
    list->resumeScroll();
    // Resuming takes effect after a short delay. Without this wait the next touch would still meet
    // a paused list.
    stepSeconds(0.15f);
    testtouch::down(Vec2(300, 250));
    step(1);
    // 200 points would be enough to flip the page on a normal lift, so staying on page 0
    // afterwards is due to the pause.
    testtouch::move(Vec2(100, 250));
    step(1);
    const float held = list->getPositionX();
    list->pauseScroll();
    testtouch::up(Vec2(100, 250));
    stepSeconds(0.4f);
    EXPECT_FLOAT_EQ(list->getPositionX(), held);
    EXPECT_FLOAT_EQ(list->getCurrentPage(), 0);
    list->resumeScroll();
    // Still paused right after the call: a touch in progress at the moment of resuming does not
    // move the list straight away.
    EXPECT_TRUE(list->isScrollPaused());
    stepSeconds(0.15f);
    EXPECT_FALSE(list->isScrollPaused());
    swipe(-200);
    stepSeconds(0.4f);
    EXPECT_FLOAT_EQ(list->getCurrentPage(), 1);
}

TEST_F(ScrollTest, PageWithoutAStartingEntryKeepsThePosition) {
    // Entries far apart: no entry starts on page 1 (the test ignores the spacing).
    XKHScrollLayer* list = XKHScrollLayer::create();
    list->setPageMode(true);
    list->initWithItems(pages(2, 100), kWindow, nullptr, true, 255, eng::Rgb8::WHITE, false, false, false, 1000);
    scene()->addChild(list);
    // An arbitrary offset that belongs to no page, so any movement caused by showPage becomes
    // visible.
    list->setPositionX(-37);
    list->showPage(1, false, false);
    // The page number changes even though no entry gives the list a position to move to.
    EXPECT_FLOAT_EQ(list->getCurrentPage(), 1);
    EXPECT_FLOAT_EQ(list->getPositionX(), -37);
    list->showPage(0, false, false);
    EXPECT_FLOAT_EQ(list->getPositionX(), 0);
}

TEST_F(ScrollTest, CentredBackgroundStaysInTheMiddleOfTheWindow) {
    XKHScrollLayer* list = makeList(3, false);
    eng::Node* background = eng::Node::create();
    list->getProtectedNode()->addChild(background, 0, XKScrollLayer::kCentredBackgroundTag);
    eng::Node* other = eng::Node::create();
    list->getProtectedNode()->addChild(other, 0, 7);
    list->lockLayerJsonBackground();
    list->setPositionX(-250);
    step(1);
    // The list has moved by -250, so the child must sit 250 further right in the list's space to
    // appear at x = 300.
    EXPECT_EQ(background->getPosition(), Vec2(550, 250)) << "the window's middle (300, 250) in the list's space";
    // Nodes with another tag are left where they are, so the tag alone decides what is kept
    // centred.
    EXPECT_EQ(other->getPosition(), Vec2(0, 0));
}

// ---- page dots alone ---------------------------------------------------------------------------------

TEST_F(ScrollTest, TrackBarLaysOutItsDotsOnTheMarkersGrid) {
    XKTrackBar* bar = XKTrackBar::create();
    bar->setSelectIndex(0); // no dots yet: nothing
    EXPECT_EQ(bar->getSelectedIndex(), -1);
    bar->setCount(3); // no files yet: count kept, no dots, nothing selected
    EXPECT_EQ(bar->getSelectedIndex(), -1);
    bar->setSpriteFile("test/widgets/dot.png", "test/widgets/dot_on.png", 1, 10);
    bar->setCount(5);
    // Five dots of 20 points and four gaps of 10 make 140.
    EXPECT_EQ(bar->getContentSize(), Size(140, 20));
    bar->setPosition(300, 50); // by its centre
    EXPECT_EQ(bar->getBoundingBox(), Rect(230, 40, 140, 20));
    // Dots are 30 points apart, 20 for the dot and 10 for the gap, so number 3 starts at 90.
    EXPECT_EQ(bar->getChildByTag(3)->getPosition(), Vec2(90, 0));
    EXPECT_EQ(bar->getSelectedIndex(), 1) << "setCount selects the second dot";
    // 5 is one past the last dot. Both bad indexes leave the selection as it was.
    for (int bad : {5, -1}) {
        bar->setSelectIndex(bad);
        EXPECT_EQ(bar->getSelectedIndex(), 1);
    }
    bar->setCount(0);
    bar->setCount(-2);
    EXPECT_EQ(bar->getCount(), 5);
    // Five dots and the marker for the selected one; counts of 0 and -2 were refused without
    // removing anything.
    EXPECT_EQ(bar->getChildrenCount(), 6u);
    bar->setCount(1);
    EXPECT_EQ(bar->getChildrenCount(), 2u);
    // setCount selects index 1 even when there is a single dot, and the marker is hidden because
    // no such dot exists.
    EXPECT_FALSE(bar->getSelectedSprite()->isVisible()) << "index 1 is out of range";

    bar->setCount(3);
    auto* copy = dynamic_cast<XKTrackBar*>(bar->clone(false, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getCount(), 3);
    EXPECT_EQ(copy->getSelectedIndex(), 1);
    // The copy has its own complete layout: three dots and two gaps are 80 points.
    EXPECT_EQ(copy->getContentSize(), Size(80, 20));
}
