// Toolbar and popup menu: the back and menu keys with their shared time rules, the music button,
// and the popup menu's lines, through the real dispatcher, the Java side and the virtual clock.
#include "JavaSide.h"

#include "framework/services/XKUtils.h"
#include "framework/services/ZPPopupMenu.h"
#include "framework/services/ZPToolbar.h"
#include "framework/widgets/XKButton.h"

#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using eng::Vec2;

namespace {

constexpr const char* kItem = "test/dialogs/item.png";
// Picture of the main button while the menu is closed. The popup test expects the opened look
// under the derived name "test/dialogs/menu_opened.png", so the "_opened" part goes in front of
// the extension.
constexpr const char* kMenu = "test/dialogs/menu.png";

// Back key switch, last press times and mute flags are static, so they outlive a toolbar and a
// test. The fixture puts them in a known state before each test and hands the switch and the flags
// back afterwards.
class Toolbar : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Skipping returns from SetUp at once, so the lines below do not run. GoogleTest still
        // calls TearDown after a skip.
        if (!GLFixture::context()) GTEST_SKIP() << "no GL";
        ASSERT_TRUE(javaside::reset());
        ZPToolbar::setBackKeyEnabled(true);
        // A press time left by an earlier test could otherwise fall within this test's 800 ms and
        // swallow its first press.
        ZPToolbar::s_keyBackClickedTime = 0;
        ZPToolbar::s_keyMenuClickedTime = 0;
        XKUtils::setIsBGMusicMute(false);
        XKUtils::setIsEffectMute(false);
    }
    void TearDown() override {
        // Some tests end with the back key switched off or the music muted; the next test must not
        // inherit that.
        ZPToolbar::setBackKeyEnabled(true);
        XKUtils::setIsBGMusicMute(false);
        XKUtils::setIsEffectMute(false);
        AppFixture::TearDown();
    }

    // A toolbar in the scene whose click callback records "tag" or "tag/null" (no touch event).
    template <class T = ZPToolbar> T* addBar() {
        // The callback captures the fixture, so all bars made here write to the same log. A
        // missing node is recorded as -1 instead of being dereferenced. T may also be ZPPopupMenu,
        // which takes the same kind of callback.
        T* bar = T::create([this](eng::Node* node, XKTouchEvent* event) {
            clicks.push_back(std::to_string(node ? node->getTag() : -1) + (event ? "" : "/null"));
        });
        scene()->addChild(bar);
        // One frame lets the bar settle in the running scene before a test sends it keys or
        // touches.
        step(1);
        return bar;
    }

    std::vector<std::string> clicks;
    int backCalls = 0;
};

using Log = std::vector<std::string>;

// ---- back and menu keys ---------------------------------------------------------------------------------

TEST_F(Toolbar, BackKeyTapsTheFirstBackButtonOncePer800Ms) {
    struct Case {
        int64_t gapMs;
        int taps;
    };
    // The limit itself still belongs to the refused time: a second press after 800 ms is dropped,
    // after 801 ms it counts.
    for (const Case& c : {Case{800, 1}, Case{801, 2}}) {
        SCOPED_TRACE(c.gapMs);
        clicks.clear();
        ZPToolbar* bar = addBar();
        // The back button is added last on purpose: if the order of adding decided, the log would
        // show 3104 and not 3103.
        bar->addButton(kItem, 100, 100, ZPToolbar::kTagClose);
        bar->addButton(kItem, 200, 100, ZPToolbar::kTagHome);
        bar->addButton(kItem, 300, 100, ZPToolbar::kTagBack);
        testtouch::backKey();
        eng::clock::advanceMs(c.gapMs);
        testtouch::backKey();
        // The back button (3103) is preferred to home (3105) and close (3104); the tap has no event.
        EXPECT_EQ(clicks, Log(c.taps, "3103/null"));
        // The next case needs its own bar as the sole listener, and a pause above 800 ms so that
        // its first press is not taken for a repeat of this one.
        bar->removeFromParent();
        eng::clock::advanceMs(1000);
    }
}

// The key has two separate effects, the onBackKey callback and a tap on the back button. The
// button's state decides about the tap, while the callback runs once in each case.
TEST_F(Toolbar, BackKeyRules) {
    struct Case {
        const char* name;
        bool enabled, visible, invisibleBackKey;
        Log clicks;
    };
    const Case cases[] = {
        {"disabled button: callback only", false, true, false, {}},
        {"hidden button, plain toolbar: callback only", true, false, false, {}},
        {"hidden button, invisible back key on", true, false, true, {"3103/null"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        backCalls = 0;
        ZPToolbar* bar = addBar();
        bar->setOnBackKey([this] { ++backCalls; });
        bar->setInvisibleBackKey(c.invisibleBackKey);
        // The button gets its state after it was added and before the key comes, so the rules must
        // be judged at the time of the press.
        XKButton* back = bar->addButton(kItem, 100, 100, ZPToolbar::kTagBack);
        back->setEnabled(c.enabled);
        back->setVisible(c.visible);
        testtouch::backKey();
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(backCalls, 1);
        bar->removeFromParent();
        eng::clock::advanceMs(1000);
    }
}

TEST_F(Toolbar, OnePressIsTakenByOneToolbarAndHiddenToolbarsHearNothing) {
    ZPToolbar* first = addBar();
    ZPToolbar* second = addBar();
    // The test checks the sum, which leaves open which of the two toolbars takes the press.
    int a = 0, b = 0;
    first->setOnBackKey([&] { ++a; });
    second->setOnBackKey([&] { ++b; });
    testtouch::backKey();
    EXPECT_EQ(a + b, 1);

    // With the 800 ms over, the unchanged sum below can be put down to the hidden toolbars and not
    // to the time rule.
    eng::clock::advanceMs(1000);
    first->setVisible(false);
    second->setVisible(false);
    testtouch::backKey();
    EXPECT_EQ(a + b, 1);

    // A hidden ancestor silences a visible toolbar too.
    eng::Node* parent = eng::Node::create();
    scene()->addChild(parent);
    ZPToolbar* nested = ZPToolbar::createBackKey([&] { ++a; });
    parent->addChild(nested);
    // The nested toolbar's own visible flag stays set, so looking at that flag alone would let the
    // key through.
    parent->setVisible(false);
    step(1);
    testtouch::backKey();
    EXPECT_EQ(a + b, 1);
}

TEST_F(Toolbar, BackKeySwitchedOffLeavesTheMenuKey) {
    ZPToolbar* bar = addBar();
    bar->addButton(kItem, 100, 100, ZPToolbar::kTagBack);
    bar->setOnBackKey([this] { ++backCalls; });
    ZPToolbar::setBackKeyEnabled(false);
    // Calls made while the toolbar was set up must not count in the comparison at the end.
    javaside::clearRecord();
    testtouch::backKey();
    testtouch::menuKey();
    // Traced from the first menu press at 0: the press at 800 ms is refused, the one at 801 ms is
    // accepted. Together with the first that makes the two expected Java calls; the back key adds
    // none.
    eng::clock::advanceMs(800);
    testtouch::menuKey(); // within the menu key's own 800 ms
    eng::clock::advanceMs(1);
    testtouch::menuKey();
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(backCalls, 0);
    EXPECT_EQ(javaside::record(), std::vector<javaside::Call>(2, javaside::voidCall(action::kBackKey, "")));
}

// ---- music button ---------------------------------------------------------------------------------------

TEST_F(Toolbar, MusicButtonSwitchesMusicAndEffectsTogether) {
    ZPToolbar* bar = addBar();
    XKButton* music = bar->addButton(kItem, 200, 200, ZPToolbar::kTagMusic);
    // Replaces the picture given to addButton with the one for the current mute state, here the
    // default "on" file.
    bar->musicButtonStatus();
    EXPECT_EQ(music->getSpriteFileName(), ZPToolbar::kDefaultMusicOnFile);

    testtouch::tap(Vec2(200, 200));
    step(1);
    EXPECT_TRUE(XKUtils::getIsBGMusicMute());
    EXPECT_TRUE(XKUtils::getIsEffectMute());
    EXPECT_EQ(music->getSpriteFileName(), ZPToolbar::kDefaultMusicOffFile);
    // A real tap hands its touch event to the callback, so the entry has no "/null", unlike a tap
    // made by the back key.
    EXPECT_EQ(clicks, Log{"3102"});

    stepSeconds(1); // past the button's bounce
    testtouch::tap(Vec2(200, 200));
    step(1);
    EXPECT_FALSE(XKUtils::getIsBGMusicMute());
    EXPECT_FALSE(XKUtils::getIsEffectMute());
    EXPECT_EQ(music->getSpriteFileName(), ZPToolbar::kDefaultMusicOnFile);

    // Own images, and the muted look as soon as the toolbar enters.
    XKUtils::setIsBGMusicMute(true);
    // This toolbar has no click callback, and musicButtonStatus is not called for it: entering the
    // scene must be enough to pick the picture. Muting the music alone, with the effects still on,
    // already gives the muted look.
    ZPToolbar* other = ZPToolbar::create(nullptr);
    // First the picture for music on, then the one for music off.
    other->setMusicButtonFile(kItem, kMenu);
    XKButton* own = other->addButton(kItem, 600, 200, ZPToolbar::kTagMusic);
    scene()->addChild(other);
    step(1);
    EXPECT_EQ(own->getSpriteFileName(), kMenu);
}

// ---- popup menu -----------------------------------------------------------------------------------------

TEST_F(Toolbar, PopupLinesOpenTowardsTheMiddleAndCloseBehindTheMainButton) {
    struct Case {
        Vec2 main;
        float dx, dy; // the open direction
    };
    const float step90 = 10 + 80; // gap + main button size
    for (const Case& c : {Case{Vec2(1200, 650), -1, -1}, Case{Vec2(150, 120), 1, 1}}) {
        SCOPED_TRACE(c.main.x);
        clicks.clear();
        int opened = 0, closed = 0;
        auto* menu = ZPPopupMenu::create(
            [this](eng::Node* node, XKTouchEvent*) { clicks.push_back(std::to_string(node->getTag())); });
        menu->setOpenMenuCallBack([&] { ++opened; });
        menu->setCloseMenuCallBack([&] { ++closed; });
        XKButton* main = menu->setMainButton(kMenu, c.main.x, c.main.y);
        XKButton* b5 = menu->addHorizontalButton(kItem, 5);
        XKButton* b7 = menu->addHorizontalButton(kItem, 7);
        XKButton* fixed = menu->addFixedVerticalButton(kItem, 8);
        XKButton* b9 = menu->addVerticalButton(kItem, 9);
        menu->setHorizontalButtonTags({5, 6, 7}); // 6 has no button and takes no place
        scene()->addChild(menu);
        step(1);
        // Closed: the fixed button one step away, the others hidden behind the main button.
        EXPECT_FALSE(b5->isVisible());
        EXPECT_EQ(b5->getPosition(), c.main);
        EXPECT_TRUE(fixed->isVisible());
        EXPECT_EQ(fixed->getPosition(), c.main + Vec2(0, c.dy * step90));
        EXPECT_EQ(main->getSpriteFileName(), kMenu);
        // Stacked behind the main button in line order (6 keeps its place in the order).
        EXPECT_EQ(b5->getLocalZOrder(), main->getLocalZOrder() - 1);
        EXPECT_EQ(b7->getLocalZOrder(), main->getLocalZOrder() - 3);
        EXPECT_EQ(b9->getLocalZOrder(), main->getLocalZOrder() - 2);

        // A tap on the main button opens the menu and is reported.
        testtouch::tap(c.main);
        stepSeconds(0.5f);
        EXPECT_TRUE(menu->isOpened());
        EXPECT_EQ(clicks, Log{"3101"});
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(main->getSpriteFileName(), "test/dialogs/menu_opened.png");
        EXPECT_TRUE(b5->isVisible());
        EXPECT_NEAR(b5->getPositionX(), c.main.x + c.dx * step90, 0.01);
        EXPECT_NEAR(b7->getPositionX(), c.main.x + c.dx * 2 * step90, 0.01);
        EXPECT_NEAR(fixed->getPositionY(), c.main.y + c.dy * step90, 0.01);
        EXPECT_NEAR(b9->getPositionY(), c.main.y + c.dy * 2 * step90, 0.01);

        menu->closeMenu(false, false);
        stepSeconds(0.5f);
        EXPECT_FALSE(menu->isOpened());
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(b7->isVisible());
        EXPECT_EQ(b7->getPosition(), c.main);
        EXPECT_TRUE(fixed->isVisible());
        EXPECT_NEAR(fixed->getPositionY(), c.main.y + c.dy * step90, 0.01);
        EXPECT_EQ(main->getSpriteFileName(), kMenu);
        menu->closeMenu(false, false); // already closed: nothing
        EXPECT_EQ(closed, 1);
        menu->removeFromParent();
    }
}

TEST_F(Toolbar, PopupAutoCloseOnATouchElsewhere) {
    auto* menu = addBar<ZPPopupMenu>();
    menu->setMainButton(kMenu, 150, 120);
    XKButton* item = menu->addHorizontalButton(kItem, 5);
    menu->setAutoCloseMenu(true);
    menu->openMenu(false);
    stepSeconds(0.5f);
    ASSERT_TRUE(menu->isOpened());

    // A menu button takes its touch first: the menu stays open.
    testtouch::tap(item->getPosition());
    step(1);
    EXPECT_TRUE(menu->isOpened());
    EXPECT_EQ(clicks, Log{"5"});

    // Empty screen: closed with animation, reported as a click of the main button.
    testtouch::tap(Vec2(700, 400));
    EXPECT_FALSE(menu->isOpened());
    EXPECT_EQ(clicks, (Log{"5", "3101/null"}));
    EXPECT_TRUE(item->isVisible());
    stepSeconds(0.5f);
    EXPECT_FALSE(item->isVisible());

    // Opened and toggled from code with a click: each reported as a click of the main button.
    menu->openMenu(true);
    EXPECT_TRUE(menu->isOpened());
    menu->toggleMenu(true);
    EXPECT_FALSE(menu->isOpened());
    EXPECT_EQ(clicks, (Log{"5", "3101/null", "3101/null", "3101/null"}));
}

TEST_F(Toolbar, PopupRemoveItemWhileOpenClosesAndRemovesLater) {
    auto* menu = addBar<ZPPopupMenu>();
    menu->setMainButton(kMenu, 150, 120);
    menu->addHorizontalButton(kItem, 5);
    menu->addFixedHorizontalButton(kItem, 6);
    menu->openMenu(false);
    stepSeconds(0.5f);
    // Removal from an open menu has two stages: the menu closes and the count drops at once, but
    // the button can still be found by its tag until the closing has had time to finish.
    menu->removeItem(5);
    EXPECT_FALSE(menu->isOpened());
    EXPECT_EQ(menu->getHorizontalButtonCount(), 1);
    EXPECT_NE(menu->getButtonByTag(5), nullptr);
    stepSeconds(0.55f);
    EXPECT_EQ(menu->getButtonByTag(5), nullptr);

    // Closed: at once.
    menu->removeItem(6);
    EXPECT_EQ(menu->getButtonByTag(6), nullptr);
    EXPECT_EQ(menu->getHorizontalButtonCount(), 0);
    // With a repeated tag the first place counts; an unknown tag gives -1.
    std::vector<int> tags{3, 4, 3};
    EXPECT_EQ(ZPPopupMenu::getTagIndex(tags, 3), 0);
    EXPECT_EQ(ZPPopupMenu::getTagIndex(tags, 9), -1);
}

} // namespace
