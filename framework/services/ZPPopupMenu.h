// ZPPopupMenu: a toolbar whose main button opens and closes a row of buttons beside it and a column
// above or below it, animated, both towards the middle of the screen. Buttons of a line's fixed
// list stay next to the main button while the menu is closed; the others hide behind it.
//
// Line layout: opening steps each button of a line one (gap + main button size) further from the
// main button, in the line's order; tags without a button take no place. Closing brings every
// non-fixed button back behind the main button and hides it; a fixed button at index k of its fixed
// list sits k + 1 steps away. Lines are laid out closed at once whenever the menu enters the running
// scene and when a line's list or the main tag is replaced, so buttons added one by one sit at (0, 0)
// until then. Open and close moves carry action tag 9681, so a new move stops the one before.
//
// While open the main button shows its image with the suffix "_opened" (name.png -> name_opened.png).
// Every click, the main button's included, reaches the click callback. The back key may tap a hidden
// back button (popup menus are made with the invisible back key on).
#pragma once

#include "framework/services/ZPToolbar.h"

#include <functional>
#include <vector>

class ZPPopupMenu : public ZPToolbar {
  public:
    static constexpr int kMoveActionTag = 9681;
    static constexpr float kMoveDuration = 0.2f;

    static ZPPopupMenu* create(const XKBase::TouchCallback& callback);
    ZPPopupMenu();
    ~ZPPopupMenu() override;

    void onMenuButtonClick(eng::Node* node, XKTouchEvent* event) override;
    using ZPToolbar::init;
    bool init(const XKBase::TouchCallback& callback) override;
    void onEnter() override;

    XKButton* setMainButton(const char* file, float x, float y, int tag = kTagPopupMain, float scale = 1.0f,
                            const char* suffix1 = nullptr, const char* suffix2 = nullptr, int zOrder = 0,
                            int touchPriority = 0);
    void setMainButtonTag(int tag);
    int getMainButtonTag() const { return m_mainButtonTag; }
    XKButton* getMainButton() const { return getButtonByTag(m_mainButtonTag); }

    XKButton* addHorizontalButton(const char* file, int tag, float scale = 1.0f, const char* suffix1 = nullptr,
                                  const char* suffix2 = nullptr, int touchPriority = 0);
    XKButton* addVerticalButton(const char* file, int tag, float scale = 1.0f, const char* suffix1 = nullptr,
                                const char* suffix2 = nullptr, int touchPriority = 0);
    XKButton* addFixedHorizontalButton(const char* file, int tag, float scale = 1.0f, const char* suffix1 = nullptr,
                                       const char* suffix2 = nullptr, int touchPriority = 0);
    XKButton* addFixedVerticalButton(const char* file, int tag, float scale = 1.0f, const char* suffix1 = nullptr,
                                     const char* suffix2 = nullptr, int touchPriority = 0);
    // addFixedVerticalButton; n has no effect.
    XKButton* setVerticalMoreGameButton(const char* file, int tag, float scale, const char* suffix1,
                                        const char* suffix2, int n, int touchPriority = 0);

    void setHorizontalButtonTags(const std::vector<int>& tags);
    void setVerticalButtonTags(const std::vector<int>& tags);
    int getHorizontalButtonCount() const { return static_cast<int>(m_horizontalTags.size()); }
    int getVerticalButtonCount() const { return static_cast<int>(m_verticalTags.size()); }

    // click: also report a click of the main button to the click callback.
    void openMenu(bool click);
    // Only when open or forced; forced closes at once, otherwise animated.
    void closeMenu(bool click, bool force);
    void toggleMenu(bool click);
    bool isOpened() const { return m_opened; }

    void setButtonSpace(int space) { m_buttonSpace = space; }
    int getButtonSpace() const { return m_buttonSpace; }
    // On: a touch that no button takes closes the open menu (and the touch goes on below).
    void setAutoCloseMenu(bool on) { m_autoCloseMenu = on; }
    bool isAutoCloseMenu() const { return m_autoCloseMenu; }
    void setOpenMenuCallBack(std::function<void()> callback) { m_openMenuCallback = std::move(callback); }
    void setCloseMenuCallBack(std::function<void()> callback) { m_closeMenuCallback = std::move(callback); }

    // Removes the button (after the closing move, 0.5 s, when the menu is open) and its tag from the lines.
    void removeItem(int tag);
    // The main button's opened or closed image.
    void refreshMainItem();
    // The first position of the tag, or -1.
    static int getTagIndex(std::vector<int>& tags, int tag);

  private:
    struct Steps {
        eng::Vec2 horizontal;
        eng::Vec2 vertical;
    };
    Steps computeSteps(XKButton* main) const;
    void layoutLineOpen(const std::vector<int>& tags, const eng::Vec2& step, XKButton* main);
    void layoutLineClosed(const std::vector<int>& tags, const std::vector<int>& fixed, const eng::Vec2& step,
                          XKButton* main, bool animated);
    void layoutClosedNow();
    void layoutHorizontalClosedNow();
    void layoutVerticalClosedNow();
    void doOpenMenu();
    void doCloseMenu(bool animated);
    void reportMainClick();

    int m_mainButtonTag = kTagPopupMain;
    std::function<void()> m_openMenuCallback;
    std::function<void()> m_closeMenuCallback;
    eng::Size m_mainButtonSize;
    std::vector<int> m_horizontalTags;
    std::vector<int> m_verticalTags;
    std::vector<int> m_fixedHorizontalTags;
    std::vector<int> m_fixedVerticalTags;
    bool m_opened = false;
    int m_buttonSpace = 10;
    bool m_autoCloseMenu = false;
};
