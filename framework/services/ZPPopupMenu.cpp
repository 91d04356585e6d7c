// ZPPopupMenu: the two lines of buttons around the main button, opened and closed.
#include "framework/services/ZPPopupMenu.h"

#include "framework/widgets/XKButton.h"

#include "engine/actions/Actions.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"

#include <algorithm>

namespace {
// A tag that is not in the list is ignored, and of a repeated tag just the first entry goes.
void eraseFirst(std::vector<int>& tags, int tag) {
    auto it = std::find(tags.begin(), tags.end(), tag);
    if (it != tags.end()) tags.erase(it);
}
} // namespace

ZPPopupMenu* ZPPopupMenu::create(const XKBase::TouchCallback& callback) {
    return eng::createAutoreleased<ZPPopupMenu>([&](ZPPopupMenu* menu) { return menu->init(callback); });
}

ZPPopupMenu::ZPPopupMenu() { setInvisibleBackKey(true); }

ZPPopupMenu::~ZPPopupMenu() = default;

bool ZPPopupMenu::init(const XKBase::TouchCallback& callback) {
    if (!ZPToolbar::init(callback)) return false;
    // The menu hears every touch on the screen but takes none: buttons swallow theirs first, so what
    // reaches this callback is a touch elsewhere, which goes on to whatever lies below.
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(false);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    setCustomizeTouchRect(eng::Rect(0, 0, win.width, win.height), false);
    // Runs for touches at any time; closeMenu returns at once unless the menu is open. Answering
    // false leaves the touch unclaimed.
    setOnTouchAble([this](eng::Node*, XKTouchEvent*) {
        if (m_autoCloseMenu) closeMenu(true, false);
        return false;
    });
    return true;
}

// Buttons are added at (0, 0), so the closed layout has to be applied before they are seen. It
// waits until the menu enters the scene because the opening direction depends on the main button's
// world position.
void ZPPopupMenu::onEnter() {
    ZPToolbar::onEnter();
    layoutClosedNow();
}

// ---- buttons ----------------------------------------------------------------------------------------

XKButton* ZPPopupMenu::setMainButton(const char* file, float x, float y, int tag, float scale, const char* suffix1,
                                     const char* suffix2, int zOrder, int touchPriority) {
    m_mainButtonTag = tag;
    XKButton* button = addButton(file, x, y, tag, scale, suffix1, suffix2, zOrder, touchPriority);
    if (button) {
        // The size on screen, scale included, sets the spacing of both lines: a picture 100 wide
        // at scale 0.8 counts as 80.
        const eng::Size size = button->getContentSize();
        m_mainButtonSize = eng::Size(size.width * button->getScaleX(), size.height * button->getScaleY());
    }
    return button;
}

void ZPPopupMenu::setMainButtonTag(int tag) {
    m_mainButtonTag = tag;
    layoutClosedNow();
}

XKButton* ZPPopupMenu::addHorizontalButton(const char* file, int tag, float scale, const char* suffix1,
                                           const char* suffix2, int touchPriority) {
    // The order of the tags is the order of the buttons along the line. The tag is stored even if
    // no button can be made; the layout passes over tags without one.
    m_horizontalTags.push_back(tag);
    return addButton(file, 0, 0, tag, scale, suffix1, suffix2, 0, touchPriority);
}

XKButton* ZPPopupMenu::addVerticalButton(const char* file, int tag, float scale, const char* suffix1,
                                         const char* suffix2, int touchPriority) {
    m_verticalTags.push_back(tag);
    return addButton(file, 0, 0, tag, scale, suffix1, suffix2, 0, touchPriority);
}

// A fixed button stays visible when the menu is closed. Its tag goes into two lists: the fixed
// list gives its closed place, the line's list its open place.
XKButton* ZPPopupMenu::addFixedHorizontalButton(const char* file, int tag, float scale, const char* suffix1,
                                                const char* suffix2, int touchPriority) {
    m_fixedHorizontalTags.push_back(tag);
    return addHorizontalButton(file, tag, scale, suffix1, suffix2, touchPriority);
}

XKButton* ZPPopupMenu::addFixedVerticalButton(const char* file, int tag, float scale, const char* suffix1,
                                              const char* suffix2, int touchPriority) {
    m_fixedVerticalTags.push_back(tag);
    return addVerticalButton(file, tag, scale, suffix1, suffix2, touchPriority);
}

// The unnamed int parameter has no effect; the button becomes an ordinary fixed button of the
// vertical line.
XKButton* ZPPopupMenu::setVerticalMoreGameButton(const char* file, int tag, float scale, const char* suffix1,
                                                 const char* suffix2, int, int touchPriority) {
    return addFixedVerticalButton(file, tag, scale, suffix1, suffix2, touchPriority);
}

// Replaces the order of the line and leaves the fixed list alone. A fixed tag missing from the new
// list is no longer laid out, since the layout walks the line's tags.
void ZPPopupMenu::setHorizontalButtonTags(const std::vector<int>& tags) {
    m_horizontalTags = tags;
    layoutHorizontalClosedNow();
}

void ZPPopupMenu::setVerticalButtonTags(const std::vector<int>& tags) {
    m_verticalTags = tags;
    layoutVerticalClosedNow();
}

int ZPPopupMenu::getTagIndex(std::vector<int>& tags, int tag) {
    auto it = std::find(tags.begin(), tags.end(), tag);
    return it == tags.end() ? -1 : static_cast<int>(it - tags.begin());
}

void ZPPopupMenu::removeItem(int tag) {
    XKButton* button = getButtonByTag(tag);
    if (!button) return;
    if (m_opened) {
        // The button is still in its line here, so it slides home with the others. The removal
        // waits 0.5 s to give that movement time, while its tags are erased right away and later
        // layouts ignore it.
        closeMenu(true, false);
        button->runAction(eng::Sequence::create(eng::Delay::create(0.5f), eng::RemoveSelf::create(true)));
    } else {
        removeChild(button, true);
    }
    eraseFirst(m_horizontalTags, tag);
    eraseFirst(m_verticalTags, tag);
    eraseFirst(m_fixedHorizontalTags, tag);
    eraseFirst(m_fixedVerticalTags, tag);
}

// ---- layout -----------------------------------------------------------------------------------------

// Both lines open towards the middle of the screen, seen from the main button's world position.
ZPPopupMenu::Steps ZPPopupMenu::computeSteps(XKButton* main) const {
    // With a space of 10, a main button of 80 by 80 and a window of 800 by 600, a button at world
    // (700, 100) gives steps (-90, 0) and (0, 90). One exactly in the middle opens right and up.
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    eng::Node* parent = main->getParent();
    const eng::Vec2 world = parent ? parent->convertToWorldSpace(main->getPosition()) : main->getPosition();
    Steps s;
    s.horizontal = eng::Vec2(float(m_buttonSpace) + m_mainButtonSize.width, 0);
    if (world.x > win.width / 2) s.horizontal = -s.horizontal;
    s.vertical = eng::Vec2(0, float(m_buttonSpace) + m_mainButtonSize.height);
    if (world.y > win.height / 2) s.vertical = -s.vertical;
    return s;
}

void ZPPopupMenu::layoutLineOpen(const std::vector<int>& tags, const eng::Vec2& step, XKButton* main) {
    eng::Vec2 position = main->getPosition();
    for (int tag : tags) {
        XKButton* button = getButtonByTag(tag);
        // A missing button is skipped before the position advances, so it leaves no gap. From a
        // main button at (100, 100) with step (90, 0), the first two existing buttons go to (190,
        // 100) and (280, 100).
        if (!button) continue;
        position += step;
        // Stops just the menu's own movement, found by its tag, so that two moves do not compete;
        // other actions on the button carry on.
        button->stopActionByTag(kMoveActionTag);
        eng::Action* move =
            eng::Sequence::create(eng::Show::create(), eng::Ease::create(eng::MoveTo::create(kMoveDuration, position),
                                                                         eng::ease::Type::BackOut));
        move->setTag(kMoveActionTag);
        button->runAction(move);
    }
}

void ZPPopupMenu::layoutLineClosed(const std::vector<int>& tags, const std::vector<int>& fixed, const eng::Vec2& step,
                                   XKButton* main, bool animated) {
    const eng::Vec2 home = main->getPosition();
    const int mainZ = main->getLocalZOrder();
    for (size_t i = 0; i < tags.size(); ++i) {
        XKButton* button = getButtonByTag(tags[i]);
        if (!button) continue;
        auto it = std::find(fixed.begin(), fixed.end(), tags[i]);
        const bool isFixed = it != fixed.end();
        // The closed place counts within the fixed list, not the line. A button third in the line
        // but first in the fixed list rests one step from the main button when closed and three
        // steps away when open, if none is missing.
        const eng::Vec2 place = isFixed ? home + step * float(it - fixed.begin() + 1) : home;
        if (!animated) {
            if (!isFixed) button->setVisible(false);
            button->setPosition(place);
            // Earlier buttons lie above later ones and all lie below the main button: with the
            // main button at 10, the first three get 9, 8 and 7. The animated branch leaves this
            // order as it is.
            button->setLocalZOrder(mainZ - int(i + 1));
            continue;
        }
        button->stopActionByTag(kMoveActionTag);
        // The cast gives both branches one common type, as the two action pointers do not convert
        // to each other. Buttons that are not fixed stay visible during the slide and are hidden
        // at its end.
        eng::Action* move = isFixed
                                ? static_cast<eng::Action*>(eng::MoveTo::create(kMoveDuration, place))
                                : eng::Sequence::create(eng::MoveTo::create(kMoveDuration, place), eng::Hide::create());
        move->setTag(kMoveActionTag);
        button->runAction(move);
    }
}

// Does nothing without a main button, so tags and buttons can be set up before it exists.
void ZPPopupMenu::layoutHorizontalClosedNow() {
    XKButton* main = getMainButton();
    if (!main) return;
    layoutLineClosed(m_horizontalTags, m_fixedHorizontalTags, computeSteps(main).horizontal, main, false);
}

void ZPPopupMenu::layoutVerticalClosedNow() {
    XKButton* main = getMainButton();
    if (!main) return;
    layoutLineClosed(m_verticalTags, m_fixedVerticalTags, computeSteps(main).vertical, main, false);
}

void ZPPopupMenu::layoutClosedNow() {
    layoutHorizontalClosedNow();
    layoutVerticalClosedNow();
}

void ZPPopupMenu::doOpenMenu() {
    XKButton* main = getMainButton();
    if (m_opened || !main) return;
    // Set before the callback runs, so an openMenu call from inside it returns at once, and before
    // refreshMainItem, which picks the picture by this flag.
    m_opened = true;
    const Steps steps = computeSteps(main);
    if (m_openMenuCallback) m_openMenuCallback();
    layoutLineOpen(m_horizontalTags, steps.horizontal, main);
    layoutLineOpen(m_verticalTags, steps.vertical, main);
    refreshMainItem();
}

// Does not ask whether the menu was open; closeMenu and toggleMenu decide that. Without a main
// button there is nothing to lay out, but the flag is still cleared and the callback still called.
void ZPPopupMenu::doCloseMenu(bool animated) {
    m_opened = false;
    if (XKButton* main = getMainButton()) {
        const Steps steps = computeSteps(main);
        layoutLineClosed(m_horizontalTags, m_fixedHorizontalTags, steps.horizontal, main, animated);
        layoutLineClosed(m_verticalTags, m_fixedVerticalTags, steps.vertical, main, animated);
    }
    if (m_closeMenuCallback) m_closeMenuCallback();
    refreshMainItem();
}

void ZPPopupMenu::refreshMainItem() {
    XKButton* main = getMainButton();
    // Only a sprite main button has a picture to swap. Opening adds "opened" to the texture's name
    // after "_", and closing takes that suffix off again.
    if (!main || XKBase::nodeXKInstanceType(main) != XKBase::kTypeSprite) return;
    if (m_opened)
        main->loadSpriteTextureAddSuffix("_", "opened", false);
    else
        main->loadSpriteTextureRemoveSuffix("_", false);
}

// ---- open, close, clicks ----------------------------------------------------------------------------

// The toolbar's own handling (not the menu's, which would toggle again) with the main button.
void ZPPopupMenu::reportMainClick() {
    if (XKButton* main = getMainButton()) ZPToolbar::onMenuButtonClick(main, nullptr);
}

void ZPPopupMenu::openMenu(bool click) {
    if (m_opened) return;
    // The open callback and the click handling may release the menu, so a reference is held until
    // both are done.
    eng::RefPtr<ZPPopupMenu> keep(this);
    doOpenMenu();
    if (click) reportMainClick();
}

void ZPPopupMenu::closeMenu(bool click, bool force) {
    // Force does two things: it runs the close even on a closed menu, and it places the buttons at
    // once instead of sliding them, since it is passed on negated as the animated flag.
    if (!force && !m_opened) return;
    eng::RefPtr<ZPPopupMenu> keep(this);
    doCloseMenu(!force);
    if (click) reportMainClick();
}

void ZPPopupMenu::toggleMenu(bool click) {
    eng::RefPtr<ZPPopupMenu> keep(this);
    if (m_opened)
        doCloseMenu(true);
    else
        doOpenMenu();
    if (click) reportMainClick();
}

void ZPPopupMenu::onMenuButtonClick(eng::Node* node, XKTouchEvent* event) {
    eng::RefPtr<ZPPopupMenu> keep(this);
    // Passes false because the next line reports this same click; with true the main button's
    // click would be handled twice. Toggling first means that handling already finds the menu in
    // its new state.
    if (node && node == getMainButton()) toggleMenu(false);
    ZPToolbar::onMenuButtonClick(node, event);
}
