/*
 * Puts a one-item text menu in the app's scene, taps it through the touch helpers and counts
 * callbacks, stepping the app after adding the menu and after each tap, before the count is
 * checked.
 */
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/text/Label.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

namespace {
struct MenuText : AppFixture {};
} // namespace

// The developer menu's text items: a label of the default font, tapped through the real dispatcher.
TEST_F(MenuText, TextItemsShowTheirTextAndAnswerTaps) {
    if (!GLFixture::context()) GTEST_SKIP() << "no GL";
    int taps = 0;
    eng::MenuItem* item = eng::MenuItem::createWithText("Lobby", [&](eng::RefCounted*) { ++taps; });
    ASSERT_NE(item, nullptr);
    auto* label = dynamic_cast<eng::Label*>(item->getLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Lobby");
    EXPECT_GT(item->getContentSize().width, 0);

    eng::Menu* menu = eng::Menu::createWithItems({item});
    menu->setPosition(400, 300);
    scene()->addChild(menu);
    step(1);
    // The tap point is computed from the item, so it follows the menu's position instead of
    // repeating 400, 300.
    testtouch::tap(item->convertToWorldSpaceAR(eng::Vec2::ZERO));
    step(1);
    EXPECT_EQ(taps, 1);
    testtouch::tap({50, 50}); // outside
    step(1);
    EXPECT_EQ(taps, 1);
}
