// XKScrollLayer: the framework's scrolling list, a layer whose children are the list's entries
// and which the finger drags along one axis inside a fixed window (the scroll rectangle).
//
// The layer itself moves; the scroll rectangle, the touch rectangle and all positions are in the
// coordinates of the layer's parent. Two ways of scrolling:
//   - free: the layer follows the finger, is damped like a rubber band beyond its ends, glides
//     on after a quick flick (factor 200 / ms of the touch) and springs back into range;
//   - page mode: a swipe of more than 100 points flips a page, anything shorter snaps back.
// Around that: lazy loading of the pages around the current one, page dots (XKTrackBar) kept in
// step, callbacks for item clicks, page changes and the end of every scroll, animated insertion
// and removal, a pause, limits, a background node and a background centred in the window.
//
// Contents: 1. set-up  2. pages and positions  3. entries  4. callbacks and pause  5. touch.
//
// XKHScrollLayer scrolls horizontally (entries left to right, the layer moves left to show later
// ones), XKVScrollLayer vertically (entries top to bottom, the layer moves up). Scroll moves run
// tagged 3101, so a new one (or a touch) stops the previous. Insertions and removals finish on
// one-shot timers named "scrollInsertItemKey<n>" / "scrollRemoveItemKey<n>", n from a counter
// shared by every list of the process.
//
// The page dots and the background are held by one reference each, so a bar or background removed
// elsewhere stays safe to call. Entries' selected suffixes are passed on by pointer, as the
// mixin's setSelectedSpriteSuffix takes them: pass literals.
#pragma once

#include "framework/core/XKLayer.h"
#include "framework/widgets/XKScrollItem.h"

#include <functional>

namespace eng {
class FiniteTimeAction;
}
class XKTrackBar;
class XKTouchEvent;

class XKScrollLayer : public XKLayer {
  public:
    using ItemClickCallback = std::function<void(eng::Node*, XKTouchEvent*)>;
    using PageChangeCallback = std::function<void(eng::Node*, int newPage, int oldPage)>;
    using ScrollStopedCallback = std::function<void(XKScrollLayer*)>;
    using DoneCallback = std::function<void(XKScrollLayer*)>;

    static constexpr int kScrollActionTag = 3101;
    static constexpr int kCentredBackgroundTag = 32020;
    // Shared by insertions and removals of all lists; each adds 1 and names its timer with it.
    static int s_scheduleNo;

    XKScrollLayer();
    ~XKScrollLayer() override;

    // ---- 1. set-up -----------------------------------------------------------------------------
    // Entries from the layer's current children (the layout readers' form); children keep their
    // places. clip: clip to the layer's bounding box in its parent.
    void initWithSubNodes(bool clip);
    // Entries from given items, laid out along the axis from the scroll rectangle's start.
    // touchRect null: the scroll rectangle. effectOpacity 255 with white: no pressed look.
    void initWithItems(const eng::RefVector<XKScrollItem>& items, const eng::Rect& scrollRect,
                       const eng::Rect* touchRect, bool lazyLoad, uint8_t effectOpacity, const eng::Rgb8& effectColor,
                       bool clickAble, bool layerItemTouchRect, bool clip, float spacing = 0, float firstOffset = 0);
    void setScrollRect(const eng::Rect& rect);
    void resetScrollRectWithBoundingBox();
    void setScrollFirstLastSpace(float first, float last);
    void setScrollContentLength(float length);
    void refreshScrollContent();
    void setLimitScroll(bool limit, float beyondMax = 0, float beyondMin = 0);
    bool isLimitScroll() const { return m_limitScroll; }
    void setBackground(XKBase* node, float x, float y);
    XKBase* getBackground() const;
    void setSpriteItemSelectedSuffix(const char* suffix, const char* extra);
    void lockLayerJsonBackground();
    void setPageMode(bool on) { m_pageMode = on; }
    bool isPageMode() const { return m_pageMode; }
    void setLazyLoad(bool on) { m_lazyLoad = on; }
    bool isLazyLoad() const { return m_lazyLoad; }
    float getContentLengthX() const { return m_contentLengthX; }
    float getContentLengthY() const { return m_contentLengthY; }
    float getItemSpacing() const { return m_itemSpacing; }

    // ---- 2. pages and positions ----------------------------------------------------------------
    void showPage(float page, bool async, bool animated);
    void showCurrPage(bool animated) { showPage(m_currentPage, true, animated); }
    void showNextPage() { showPage(m_currentPage + 1, true, true); }
    void showPrevPage() { showPage(m_currentPage - 1, true, true); }
    void loadFirstPageOnce(bool async, bool animated);
    void showPageAndHideOther(float page);
    void showLast(bool async, bool animated);
    void lazyLoadPage(float page, bool async);
    float getCurrentPage();
    // Not rounded, no lower bound; never pageCount or more.
    float getPageFromPosition(float position);
    float getPageCount() const { return m_pageCount; }
    XKScrollItem* getCurrentPageFirstItem();
    float getMinPosition();
    float getMaxPosition();
    const eng::Vec2& getFirstPagePosition() const { return m_firstPagePosition; }
    eng::Vec2 getLastPagePosition();
    const eng::Rect& getScrollRect() const { return m_scrollRect; }
    const eng::Rect& getTouchRect() const { return m_touchRect; }
    void setIsPageScrollAni(bool on);
    bool getIsPageScrollAni() const { return m_isPageScrollAni; }
    void setFirstPageLoaded(bool loaded) { m_firstPageLoaded = loaded; }
    bool isFirstPageLoaded() const { return m_firstPageLoaded; }
    void setPageChangedTrackbar(XKTrackBar* bar);
    XKTrackBar* getPageChangedTrackbar() const { return m_pageChangedTrackbar.get(); }
    // Settling: updateScrollPosition(0, 0). d: drag along the axis, ms: its duration.
    void updateScrollPosition(float d, long long ms);

    // First and last entry of a page and where the page starts, along the list's axis (first stays
    // -1 when no entry starts on it; the start is then left unchanged).
    virtual void getPageItems(float page, int* firstItem, int* lastItem, float* pageStart);
    virtual void doEventScrollStoped(eng::Node* node);
    virtual bool isHScrollbox() const = 0;
    virtual float getItemScrollPosition(int index) = 0;

    // ---- 3. entries ----------------------------------------------------------------------------
    const eng::RefVector<XKScrollItem>& getItems() const { return m_items; }
    XKScrollItem* getItem(int index) const;
    int getItemCount() const { return static_cast<int>(m_items.size()); }
    int getItemIndex(eng::Node* node) const { return node ? node->getTag() : -1; }
    XKScrollItem* getItem(eng::Node* node) const;
    eng::Vec2 insertItem(int index, XKScrollItem* item, float duration, const DoneCallback& done = nullptr,
                         float delay = 0);
    eng::Vec2 addItem(XKScrollItem* item, float duration, const DoneCallback& done = nullptr, float delay = 0);
    void removeItem(int index, float duration, bool removeNode, const DoneCallback& done = nullptr);
    void removeItem(XKScrollItem* item, float duration, bool removeNode, const DoneCallback& done = nullptr);
    void removeItem(eng::Node* node, float duration, bool removeNode, const DoneCallback& done = nullptr);
    void setSelectedItem(int index);
    int getSelectedItem() const { return m_selectedItem; }
    int getPreSelectedItem() const { return m_preSelectedItem; }

    // ---- 4. callbacks and pause ----------------------------------------------------------------
    void setOnItemClick(const ItemClickCallback& cb) { m_itemClickCallback = cb; }
    void setOnPageChange(const PageChangeCallback& cb) { m_pageChangeCallback = cb; }
    void setOnScrollStoped(const ScrollStopedCallback& cb) { m_scrollStopedCallback = cb; }
    void pauseScroll();
    void resumeScroll();
    bool isScrollPaused() const { return m_scrollPaused; }

    static bool compareNodeByPositionX(eng::Node* a, eng::Node* b);
    static bool compareNodeByPositionY(eng::Node* a, eng::Node* b);

    // ---- 5. touch and engine hooks -------------------------------------------------------------
    bool doEventTouchAble(eng::Node* node, XKTouchEvent* event) override;
    bool doEventWillMoveTo(eng::Node* node, XKTouchEvent* event) override;
    void doEventMoveEnded(eng::Node* node, XKTouchEvent* event) override;
    // The touch rectangle is in the parent's space, so the window stays put while the layer moves.
    bool containsTouchLocation(eng::Touch* touch) override;
    void onItemClick(eng::Node* node, XKTouchEvent* event);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

  protected:
    float axisPosition() const { return isHScrollbox() ? getPositionX() : getPositionY(); }
    eng::Vec2 withAxisPosition(float value) const {
        return isHScrollbox() ? eng::Vec2(value, getPositionY()) : eng::Vec2(getPositionX(), value);
    }
    eng::Vec2 touchInParent(eng::Touch* touch) const;
    // The entry's width or height along the axis, unscaled.
    float itemExtent(int index) const;
    float axisScale() const;
    // The scaled sum of the extents and spacings of the entries 0..index.
    float extentUpTo(int index) const;
    // initWithItems' steps for one entry: its place from the cursor along the axis (answers the
    // anchor's offset from the cursor; the cursor moves past the entry), its pressed look and
    // touch settings, and its own touch rectangle across the window.
    float placeItemAlongAxis(XKScrollItem* item, eng::Node* node, float spacing, float* cursor);
    void setUpItemLook(XKBase* base, bool noEffect, uint8_t effectOpacity, const eng::Rgb8& effectColor,
                       bool clickAble);
    eng::Rect itemTouchRect(XKScrollItem* item, eng::Node* node, float offset) const;
    void computePageCount();
    // Stops the running scroll move and runs a (then b) followed by the stop callback, tagged 3101.
    void runScrollSequence(eng::FiniteTimeAction* a, eng::FiniteTimeAction* b = nullptr);

    bool m_lazyLoad = false;
    eng::RefVector<XKScrollItem> m_items;
    bool m_builtFromSubNodes = false;
    float m_contentLengthX = 0;
    float m_contentLengthY = 0;
    float m_pageCount = 0;
    float m_currentPage = 0;
    float m_previousPage = 0;
    eng::Rect m_scrollRect;
    eng::Rect m_touchRect;
    int m_selectedItem = -1;
    int m_preSelectedItem = -2;
    float m_itemSpacing = 0;
    eng::RefPtr<XKTrackBar> m_pageChangedTrackbar;
    eng::RefPtr<eng::Node> m_background;
    ItemClickCallback m_itemClickCallback;
    PageChangeCallback m_pageChangeCallback;
    ScrollStopedCallback m_scrollStopedCallback;
    bool m_isPageScrollAni = true;
    bool m_firstPageLoaded = false;
    const char* m_itemSelectedSuffix = nullptr;
    const char* m_itemSelectedExtra = nullptr;
    bool m_scrollPaused = false;
    bool m_limitScroll = false;
    eng::Vec2 m_firstPagePosition;
    eng::Vec2 m_lastTouchPoint;
    float m_firstSpace = 0;
    float m_lastSpace = 0;
    bool m_pageMode = false;
};

class XKHScrollLayer : public XKScrollLayer {
  public:
    static XKHScrollLayer* create();
    XKHScrollLayer();
    bool isHScrollbox() const override { return true; }
    // -(the larger of the summed extents up to index and the minimum position).
    float getItemScrollPosition(int index) override;
};

class XKVScrollLayer : public XKScrollLayer {
  public:
    static XKVScrollLayer* create();
    XKVScrollLayer();
    bool isHScrollbox() const override { return false; }
    // The smaller of the summed extents up to index and the maximum position.
    float getItemScrollPosition(int index) override;
};
