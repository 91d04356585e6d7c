/*
 * Builds a grid of text buttons inside a modal dialog and turns a tap into a scene change. show()
 * makes the menu first, wraps it in the dialog, then adds that to the running scene and animates
 * it in. Each scene button carries its own number into onMenuItemClick, which stores the guest in
 * GameManager and then hands the number to Loading.
 */
#include "game/shell/TestGameMenu.h"
#include "game/shell/ShellLog.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "framework/services/XKUtils.h"
#include "framework/services/ZPModalDialog.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"

#include <vector>

#ifdef PEMMY_DEBUG_APP
bool DEBUG_APP = true;
#else
bool DEBUG_APP = false;
#endif

namespace {

// The guests the kitchen and the attic games are played with (ModelNames).
constexpr int kKitchenGuests[] = {2, 4, 1, 6};
// Also used for kP007Firework. Both guest lists have four entries, the count passed to randomInt
// in onMenuItemClick, so a change of length must be made there too.
constexpr int kAtticGuests[] = {0, 7, 3, 5};

} // namespace

void TestGameMenu::show() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) {
        shellLog("TestGameMenu::show", "no running scene");
        return;
    }
    TestGameMenu* menu = create();
    if (!menu) return;
    ZPModalDialog* dialog = ZPModalDialog::create(menu, true);
    if (!dialog) {
        shellLog("TestGameMenu::show", "the dialog cannot be made");
        return;
    }
    running->addChild(dialog);
    dialog->show(ZPModalDialogAnimationTypeSpring);
}

TestGameMenu* TestGameMenu::create() {
    return eng::createAutoreleased<TestGameMenu>([](TestGameMenu* menu) { return menu->init(); });
}

bool TestGameMenu::init() {
    if (!XKLayer::init()) return false;

    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // Four columns 250 apart span 750, and half of that centres them: at width 1363 they start at
    // 306.5, 556.5, 806.5 and 1056.5.
    const float left = win.width / 2 - 375;
    const float top = win.height / 2 + 180;

    if (eng::Label* title = eng::Label::createWithSystemFont(kTitle, eng::MenuItem::getDefaultFontName(), 28)) {
        title->setPosition(eng::Vec2(win.width / 2, top + 100));
        addChild(title);
    }

    std::vector<eng::MenuItem*> items;
    float lastRowY = top;
    for (int n = 1; n <= kSceneCount; ++n) {
        const GameNumber number = static_cast<GameNumber>(n);
        eng::MenuItem* item = eng::MenuItem::createWithText(
            Common::getGameName(n), [this, number](eng::RefCounted* sender) { onMenuItemClick(sender, number); });
        // The cell comes from n, not from the number of items made, so a failed item leaves a gap
        // and the others keep their places.
        if (!item) continue;
        const float y = top - kRowHeight * ((n - 1) / kColumns);
        item->setPosition(eng::Vec2(left + kColumnWidth * ((n - 1) % kColumns), y));
        item->setName(Common::getGameName(n));
        items.push_back(item);
        lastRowY = y;
    }
    // With all 22 scenes the last row is 21 / 4 = 5, at top - 300, which puts "Back" at top - 400
    // and "AddHeart10" at top - 350.
    const float backY = lastRowY - 100;
    if (eng::MenuItem* back =
            eng::MenuItem::createWithText("Back", [this](eng::RefCounted* sender) { onMenuItemBackClick(sender); })) {
        back->setPosition(eng::Vec2(win.width / 2, backY));
        back->setName("Back");
        items.push_back(back);
    }
    if (eng::MenuItem* hearts =
            eng::MenuItem::createWithText("AddHeart10", [this](eng::RefCounted* sender) { onAddHeartClick(sender); })) {
        hearts->setPosition(eng::Vec2(left + kColumnWidth, backY + 50));
        hearts->setName("AddHeart10");
        items.push_back(hearts);
    }

    eng::Menu* menu = eng::Menu::createWithItems(items);
    if (!menu) return false;
    // At the origin, the item positions worked out from the window size hold unchanged inside the
    // menu.
    menu->setPosition(eng::Vec2(0, 0));
    menu->setName("menu");
    addChild(menu);
    return true;
}

void TestGameMenu::onMenuItemClick(eng::RefCounted*, GameNumber number) {
    // Checked before anything is stored, so a scene without a loader leaves the current guest as
    // it was.
    if (!PLoader::getLoader(number)) return;
    int model = -1;
    if (number == kP003Kitchen)
        model = kKitchenGuests[XKUtils::randomInt(4)];
    else if (number == kP007Attic || number == kP007Firework)
        model = kAtticGuests[XKUtils::randomInt(4)];
    GameManager::getInstance()->setCurrentModelNo(model);
    Loading::gotoScene(number, nullptr);
}

void TestGameMenu::onMenuItemBackClick(eng::RefCounted*) {
    // Works only while the dialog is the menu's direct parent; under any other parent the tap does
    // nothing.
    if (auto* dialog = dynamic_cast<ZPModalDialog*>(getParent())) dialog->close(-1);
}

void TestGameMenu::onAddHeartClick(eng::RefCounted*) { GameManager::getInstance()->addHeartNum(kHeartsAdded); }
