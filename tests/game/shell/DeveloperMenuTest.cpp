// The developer menu over a running scene, headless on the virtual clock: its items and their
// places, scene choices (guest drawn, scene entered, numbers without a scene refused), "Back" and
// "AddHeart10". The kitchen and the fireworks are stood in for by small layers.
#include "framework/services/JavaSide.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "framework/core/XKLayer.h"
#include "framework/services/XKUtils.h"
#include "framework/services/ZPModalDialog.h"
#include "framework/services/ZPToolbar.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/TestGameMenu.h"
#include "support/AppFixture.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <string>

using eng::Vec2;

namespace {

int g_madeNumber = 0;
int g_made = 0;

class MenuStandIn : public XKLayer {
  public:
    static eng::Node* make(int number) {
        MenuStandIn* layer = eng::createAutoreleased<MenuStandIn>([](MenuStandIn* made) {
            made->init();
            return true;
        });
        g_madeNumber = number;
        ++g_made;
        return layer;
    }
};

// The number handed to make() tells the scenes apart afterwards: a tap that ends with g_madeNumber
// at 15 went through the fireworks' loader and no other.
PLoader s_kitchen(
    kP003Kitchen, [](void*) { return MenuStandIn::make(6); }, nullptr);
PLoader s_attic(
    kP007Attic, [](void*) { return MenuStandIn::make(14); }, nullptr);
PLoader s_firework(
    kP007Firework, [](void*) { return MenuStandIn::make(15); }, nullptr);

// Each test starts from an empty settings store and a new GameManager, so hearts and guests set by
// one test cannot reach the next.
class DeveloperMenu : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(javaside::reset());
        ASSERT_FALSE(testenv::openFreshSettings("devmenu").empty());
        // Dropped only after the fresh settings are open, so that the manager made by the next
        // getInstance() works on those and not on an earlier test's.
        GameManager::destroy();
        XKUtils::start();
        ZPToolbar::setBackKeyEnabled(true);
        Common::sound.unloadAll();
        g_made = 0;
        g_madeNumber = 0;
    }
    void TearDown() override {
        javaside::waitForAnswers();
        step(2);
        GameManager::destroy();
        Common::sound.unloadAll();
        AppFixture::TearDown();
    }

    // Shows the menu and lets its spring animation end; the dialog holding it.
    ZPModalDialog* openMenu() {
        // show() hands nothing back here, so the dialog is looked up among the running scene's
        // children; with several, the last one counts. Without one the result is null, which
        // callers must check.
        TestGameMenu::show();
        ZPModalDialog* dialog = nullptr;
        for (eng::Node* child : scene()->getChildren())
            if (auto* d = dynamic_cast<ZPModalDialog*>(child)) dialog = d;
        // Item positions are compared and tapped after this, so the spring must have come to rest
        // first.
        stepSeconds(1.0f);
        return dialog;
    }
    // A null dialog, foreign content or a missing menu all give null, which item() passes on, so a
    // test fails on its assertion instead of crashing.
    static eng::Menu* menuOf(ZPModalDialog* dialog) {
        auto* content = dialog ? dynamic_cast<TestGameMenu*>(dialog->getContentNode()) : nullptr;
        return content ? dynamic_cast<eng::Menu*>(content->getChildByName("menu")) : nullptr;
    }
    static eng::MenuItem* item(ZPModalDialog* dialog, const std::string& name) {
        eng::Menu* menu = menuOf(dialog);
        return menu ? dynamic_cast<eng::MenuItem*>(menu->getChildByName(name)) : nullptr;
    }
    void tapItem(ZPModalDialog* dialog, const std::string& name) {
        eng::MenuItem* it = item(dialog, name);
        ASSERT_NE(it, nullptr) << name;
        // An item's position is in its parent's coordinates, so the parent converts it, not the
        // item.
        testtouch::tap(it->getParent()->convertToWorldSpace(it->getPosition()));
    }
};

} // namespace

TEST_F(DeveloperMenu, ListsEveryScenePlusBackAndHeartsInFourColumns) {
    ZPModalDialog* dialog = openMenu();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isRemoveOnClose());
    EXPECT_EQ(dialog->getAnimationType(), 2);
    auto* content = dynamic_cast<TestGameMenu*>(dialog->getContentNode());
    ASSERT_NE(content, nullptr);

    // The grid worked out: left is 681.5 - 375 = 306.5 and top is 384 + 180 = 564. Four columns
    // 250 apart end at 1056.5, which centres them on the screen's middle.
    const float w = 1363, h = 768, left = w / 2 - 375, top = h / 2 + 180;
    bool titleFound = false;
    for (eng::Node* child : content->getChildren())
        if (auto* label = dynamic_cast<eng::Label*>(child)) {
            titleFound = label->getString() == "Test Menu";
            EXPECT_EQ(label->getPosition(), Vec2(w / 2, top + 100));
        }
    EXPECT_TRUE(titleFound);

    eng::Menu* menu = menuOf(dialog);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getPosition(), Vec2(0, 0));
    // 22 scenes plus "Back" and "AddHeart10".
    EXPECT_EQ(menu->getChildrenCount(), 24u);
    for (int n = 1; n <= 22; ++n) {
        SCOPED_TRACE(n);
        eng::MenuItem* it = item(dialog, Common::getGameName(n));
        ASSERT_NE(it, nullptr);
        // Whole-number division gives the row: n = 6 is column 5 % 4 = 1 and row 5 / 4 = 1, so it
        // sits at (556.5, 504).
        EXPECT_EQ(it->getPosition(), Vec2(left + 250 * ((n - 1) % 4), top - 60 * ((n - 1) / 4)));
    }
    // The sixth row holds the achievements desk and the title screen in its first two columns.
    EXPECT_EQ(item(dialog, "P033Achieve")->getPosition(), Vec2(left, top - 300));
    EXPECT_EQ(item(dialog, "P041Home")->getPosition(), Vec2(left + 250, top - 300));
    ASSERT_NE(item(dialog, "Back"), nullptr);
    EXPECT_EQ(item(dialog, "Back")->getPosition(), Vec2(w / 2, top - 400));
    ASSERT_NE(item(dialog, "AddHeart10"), nullptr);
    EXPECT_EQ(item(dialog, "AddHeart10")->getPosition(), Vec2(left + 250, top - 350));
}

TEST_F(DeveloperMenu, ScenesAreEnteredWithTheirGuests) {
    // Through the menu itself: the fireworks, a sub-game, fade straight in with an attic guest.
    ZPModalDialog* dialog = openMenu();
    ASSERT_NE(dialog, nullptr);
    tapItem(dialog, "P007Firework");
    // No step stands between the tap and these checks: the layer must exist by the time tapItem()
    // returns.
    EXPECT_EQ(g_made, 1);
    EXPECT_EQ(g_madeNumber, 15);
    EXPECT_EQ(Loading::s_loadingType, 1);
    const int attic = GameManager::getInstance()->getCurrentModelNo();
    EXPECT_TRUE(attic == 0 || attic == 7 || attic == 3 || attic == 5) << attic;

    // The kitchen and the attic: one of their four guests each, through the loading screen.
    struct Case {
        GameNumber game;
        std::set<int> guests;
    };
    // The two guest sets share no number, so a guest drawn from the other room's set fails the
    // test.
    for (const Case& c : {Case{kP003Kitchen, {2, 4, 1, 6}}, Case{kP007Attic, {0, 7, 3, 5}}}) {
        SCOPED_TRACE(static_cast<int>(c.game));
        std::set<int> seen;
        for (int round = 0; round < 12; ++round) {
            // One change at a time: each round waits for the one before to end.
            for (int i = 0; i < 300 && Loading::isChangeRunning(); ++i)
                step(1);
            // 99 is in neither set, so a click that draws no guest is noticed.
            GameManager::getInstance()->setCurrentModelNo(99);
            TestGameMenu* menu = TestGameMenu::create();
            ASSERT_NE(menu, nullptr);
            menu->onMenuItemClick(nullptr, c.game);
            const int model = GameManager::getInstance()->getCurrentModelNo();
            EXPECT_EQ(c.guests.count(model), 1u) << model;
            EXPECT_EQ(Loading::s_loadingType, 2);
            seen.insert(model);
            step(1);
        }
        // The draw is random, so only two different guests are asked for. With even odds, twelve
        // equal draws out of four guests come about once in four million runs.
        EXPECT_GE(seen.size(), 2u);
    }
}

TEST_F(DeveloperMenu, TheHouseMapGoesThroughTheLoadingScreenWithoutAGuest) {
    ASSERT_NE(PLoader::getLoader(kP031Main), nullptr); // a stand-in of this test binary
    // A guest left from before, so that the -1 below proves that the choice cleared it.
    GameManager::getInstance()->setCurrentModelNo(3);
    ZPModalDialog* dialog = openMenu();
    ASSERT_NE(dialog, nullptr);
    tapItem(dialog, "P031Main");
    EXPECT_EQ(GameManager::getInstance()->getCurrentModelNo(), -1);
    EXPECT_EQ(Loading::s_loadingType, 2);
    stepSeconds(1.0f);
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    Loading* loading = nullptr;
    for (eng::Node* child : running->getChildren())
        if (auto* l = dynamic_cast<Loading*>(child)) loading = l;
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getNextGame(), kP031Main);
    EXPECT_EQ(loading->getNextArg(), nullptr);
}

TEST_F(DeveloperMenu, NumbersWithoutASceneAreRefused) {
    // The test needs a number that has no loader; linking a hall loader into this binary would
    // stop it here.
    ASSERT_EQ(PLoader::getLoader(kP002Hall), nullptr);
    GameManager::getInstance()->setCurrentModelNo(5);
    ZPModalDialog* dialog = openMenu();
    ASSERT_NE(dialog, nullptr);
    // Taken before the tap: the same scene must still be running a second later, with the guest 5
    // untouched and the menu open.
    eng::Scene* before = eng::Director::getInstance()->getRunningScene();
    tapItem(dialog, "P002Hall");
    stepSeconds(1.0f);
    EXPECT_EQ(GameManager::getInstance()->getCurrentModelNo(), 5);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), before);
    EXPECT_FALSE(eng::Director::getInstance()->isInTransition());
    EXPECT_TRUE(dialog->isShowing());
}

TEST_F(DeveloperMenu, HeartsStayOpenAndBackCloses) {
    GameManager::getInstance()->setHeartNum(20);
    ZPModalDialog* dialog = openMenu();
    ASSERT_NE(dialog, nullptr);
    // Closing takes the dialog off its parent, and with it the parent's reference; this one keeps
    // the object alive for the last checks, and release() at the end gives it back.
    dialog->retain(); // looked at after it has removed itself
    tapItem(dialog, "AddHeart10");
    EXPECT_EQ(GameManager::getInstance()->getHeartNum(), 30);
    // 95 + 10 would be 105, so this tap meets the cap of 99, while 20 + 10 above stays below it.
    GameManager::getInstance()->setHeartNum(95);
    tapItem(dialog, "AddHeart10");
    EXPECT_EQ(GameManager::getInstance()->getHeartNum(), 99);
    // Thirty frames in which a close wrongly started by the heart item would show.
    step(30);
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_EQ(dialog->getParent(), scene());

    tapItem(dialog, "Back");
    stepSeconds(1.0f);
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_EQ(dialog->getParent(), nullptr);
    dialog->release();
}

// A suite name of its own, since GoogleTest does not let TEST and TEST_F share one. With
// PEMMY_DEBUG_APP defined the body is empty and the test passes.
TEST(DeveloperMenuFlag, IsOffInTheShippedBuild) {
#ifndef PEMMY_DEBUG_APP
    EXPECT_FALSE(DEBUG_APP);
#endif
}
