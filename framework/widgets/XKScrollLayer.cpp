// XKScrollLayer and its two axes.
//
// Contents: 1. construction and set-up  2. ranges and pages  3. showing pages and lazy loading
//           4. settling  5. entries  6. callbacks and pause  7. touch  8. engine hooks
#include "framework/widgets/XKScrollLayer.h"

#include "framework/core/XKTouchEvent.h"
#include "framework/widgets/XKTrackBar.h"

#include "engine/actions/Actions.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Drags, pages and settles a list of entries along one axis by moving the layer itself inside a
// fixed window. Either init method builds the entries and the content length, then counts the
// pages; entering the scene shows the first page. A touch stops the running scroll, drag events
// adjust the target position, and the end of a drag goes to updateScrollPosition, which picks a
// page or a resting position. Window, range and content length are in the parent's space, while
// entry extents are unscaled and are multiplied by axisScale when compared with them. Node tags
// must equal entry indices.
int XKScrollLayer::s_scheduleNo = 0;

namespace {
constexpr float kPageSwipe = 100.0f; // a longer swipe flips the page
// Distance alone does not make a flick: updateScrollPosition also wants the drag to have lasted
// from 1 to 299 ms.
constexpr float kFlickMinDistance = 30.0f;
constexpr float kOvershoot = 50.0f; // how far a flick past an end goes before it returns
// Distance past an end at which the layer follows the finger at half speed: 50 / (50 + 50). Nearer
// the end it follows faster, farther out slower.
constexpr float kRubberBand = 50.0f;
// The move-able rectangle of a limited list leaves the other axis free: this far either way.
constexpr float kFreeAxisReach = 10000.0f;
constexpr int kBackgroundZOrder = -1000;

eng::ActionInterval* easeMove(float duration, const eng::Vec2& to, eng::ease::Type type) {
    return eng::Ease::create(eng::MoveTo::create(duration, to), type);
}

// Meant as the last step of a sequence, after the move, so that the position saved is the final
// one. The pointer is captured raw; the callers run the action on the node of that same object.
eng::FiniteTimeAction* savePosition(XKBase* base) {
    return eng::CallFunction::create([base] { base->saveCurrentPosition(); });
}
} // namespace

// ---- 1. construction and set-up -------------------------------------------------------------------

XKScrollLayer::XKScrollLayer() {
    // The layer is itself the thing being dragged. The derived constructors then open one axis and
    // close the other.
    setMoveAble(true);
    setMoveEffect(false);
    setTouchSwallowsTouches(true);
    setClickAble(false);
    setRelativeMove(false);
}

XKScrollLayer::~XKScrollLayer() = default;

XKHScrollLayer::XKHScrollLayer() {
    setHorizontalMove(true);
    setVerticalMove(false);
}

XKVScrollLayer::XKVScrollLayer() {
    setHorizontalMove(false);
    setVerticalMove(true);
}

XKHScrollLayer* XKHScrollLayer::create() {
    return eng::createAutoreleased<XKHScrollLayer>([](XKHScrollLayer* layer) { return layer->init(); });
}

XKVScrollLayer* XKVScrollLayer::create() {
    return eng::createAutoreleased<XKVScrollLayer>([](XKVScrollLayer* layer) { return layer->init(); });
}

// Strict comparison, as std::sort requires: equal positions must compare false both ways.
bool XKScrollLayer::compareNodeByPositionX(eng::Node* a, eng::Node* b) { return a->getPositionX() < b->getPositionX(); }
bool XKScrollLayer::compareNodeByPositionY(eng::Node* a, eng::Node* b) { return a->getPositionY() < b->getPositionY(); }

// Turns the children already in the layer into entries. They are ordered by position, and each
// border between neighbours is put halfway across the gap, so the extents include the gaps and no
// separate spacing is needed.
void XKScrollLayer::initWithSubNodes(bool clip) {
    const bool horizontal = isHScrollbox();
    m_builtFromSubNodes = true;
    m_scrollRect = getBoundingBox();
    if (clip) setClipArea(m_scrollRect, true);
    m_touchRect = m_scrollRect;
    setCustomizeTouchRect(m_touchRect, true);
    // Both values are negative, so getItem gives null for them and the first setSelectedItem has
    // no old entry to deselect.
    m_preSelectedItem = -2;
    m_selectedItem = -1;
    m_items.clear();

    // Sorting works on a copy of the pointers, which leaves the layer's own child order, and with
    // it the drawing order, as it was.
    std::vector<eng::Node*> sorted(getChildren().begin(), getChildren().end());
    if (horizontal) {
        std::sort(sorted.begin(), sorted.end(), compareNodeByPositionX);
    } else {
        // The list reads from top to bottom while y grows upwards, so the ascending order is
        // turned round to put the highest child first.
        std::sort(sorted.begin(), sorted.end(), compareNodeByPositionY);
        std::reverse(sorted.begin(), sorted.end());
    }

    const eng::Size& size = getContentSize();
    float largestRight = 0, smallestBottom = 99999;
    eng::Node* prev = nullptr;
    for (size_t i = 0; i < sorted.size(); ++i) {
        eng::Node* child = sorted[i];
        XKBase* base = convertToXKBase(child);
        if (!base) continue;
        eng::Node* next = i + 1 < sorted.size() ? sorted[i + 1] : nullptr;
        base->setTouchSwallowsTouches(false);
        // A priority of 0 counts as not set, and the child then keeps its own. Otherwise the child
        // gets the number just below the layer's.
        if (getTouchPriority() != 0) base->setTouchPriority(getTouchPriority() - 1);
        const eng::Rect box = child->getBoundingBox();
        float width, height;
        if (horizontal) {
            // Boxes at 0..100 and 120..220 meet at 110: the first entry runs from 0 to 110, the
            // second from 110 to 220. The first entry starts at the layer's edge, not at its box.
            const float begin = prev ? (prev->getBoundingBox().getMaxX() + box.getMinX()) / 2 : 0;
            const float end = next ? (box.getMaxX() + next->getBoundingBox().getMinX()) / 2 : box.getMaxX();
            width = end - begin;
            height = size.height;
            largestRight = std::max(largestRight, box.getMaxX());
        } else {
            // Same halving as for the horizontal list, measured downwards from the top edge of the
            // content. The last entry ends at its own bottom edge.
            const float top = prev ? (prev->getBoundingBox().getMinY() + box.getMaxY()) / 2 : size.height;
            const float bottom = next ? (box.getMinY() + next->getBoundingBox().getMaxY()) / 2 : box.getMinY();
            height = top - bottom;
            width = size.width;
            smallestBottom = std::min(smallestBottom, box.getMinY());
        }
        // The tag is the index in m_items, not the position in the sorted list, because skipped
        // children have no entry. getItem(node) looks entries up by this tag.
        child->setTag(static_cast<int>(m_items.size()));
        m_items.pushBack(XKScrollItem::create(base, width, height));
        prev = child;
    }

    if (horizontal) {
        // The window comes from the bounding box and is therefore in the parent's space; the edges
        // of the children are in the layer's space and need the scale before the two can be
        // compared.
        m_contentLengthX = largestRight * getScaleX();
        m_contentLengthY = m_scrollRect.size.height;
    } else {
        m_contentLengthX = m_scrollRect.size.width;
        // The content reaches from the top of the window to the lowest child. With a height of 300
        // and a lowest edge at -200, at scale 1, the length is 300 + 200 = 500.
        m_contentLengthY = m_scrollRect.size.height - smallestBottom * getScaleY();
    }
    // The place where the layer stands now becomes the origin of the scroll range: getMinPosition,
    // getMaxPosition and the page positions are all measured from it.
    m_firstPagePosition = getPosition();
    computePageCount();
    // Clearing the flag makes the next onEnter show a page again for the new content.
    m_firstPageLoaded = false;
    m_currentPage = m_previousPage = 0;
}

void XKScrollLayer::initWithItems(const eng::RefVector<XKScrollItem>& itemsIn, const eng::Rect& scrollRect,
                                  const eng::Rect* touchRect, bool lazyLoad, uint8_t effectOpacity,
                                  const eng::Rgb8& effectColor, bool clickAble, bool layerItemTouchRect, bool clip,
                                  float spacing, float firstOffset) {
    const bool horizontal = isHScrollbox();
    // The caller may hand in our own list, and entries' nodes may be our children: keep both
    // alive while the layer is cleared.
    const eng::RefVector<XKScrollItem> items = itemsIn;
    // The entries do not retain their nodes, so holding the entries is not enough:
    // removeAllChildrenWithCleanup could otherwise free a node that is added again below.
    std::vector<eng::RefPtr<eng::Node>> keepNodes;
    keepNodes.reserve(items.size());
    for (XKScrollItem* item : items)
        keepNodes.emplace_back(item->getContentNode());

    m_builtFromSubNodes = false;
    m_scrollRect = scrollRect;
    m_touchRect = touchRect ? *touchRect : scrollRect;
    m_preSelectedItem = -2;
    m_lazyLoad = lazyLoad;
    m_selectedItem = -1;
    setCustomizeTouchRect(m_touchRect, true);
    m_itemSpacing = spacing < 0 ? 0 : spacing;
    // Full opacity together with white would change nothing on a click, so this pair is taken to
    // mean that no click effect is wanted.
    const bool noEffect = effectOpacity == 255 && effectColor == eng::Rgb8::WHITE;

    m_items = items;
    removeAllChildrenWithCleanup(true);
    if (m_items.empty()) return;
    if (clip) setClipArea(m_scrollRect, true);

    // Leading edge of the next entry: it starts at the left edge of the window and moves right, or
    // starts at the top edge and moves down. With a left edge at 10 and firstOffset 5, the first
    // entry begins at 15.
    float cursor;
    if (horizontal) {
        cursor = firstOffset + scrollRect.origin.x;
        m_contentLengthX = 0;
        m_contentLengthY = scrollRect.size.height;
    } else {
        cursor = scrollRect.origin.y + scrollRect.size.height - firstOffset;
        m_contentLengthX = scrollRect.size.width;
        m_contentLengthY = 0;
    }

    for (size_t i = 0; i < m_items.size(); ++i) {
        XKScrollItem* item = m_items.at(i);
        eng::Node* node = item->getContentNode();
        XKBase* base = item->getContentBase();
        // An entry without a node stays in m_items, so the indices of the others still match, but
        // it takes no room and adds nothing to the content length.
        if (!node || !base) continue;
        node->setTag(static_cast<int>(i));
        // Placing comes before setUpItemLook, which saves the entry's properties, and before
        // itemTouchRect, which reads the position of the node.
        const float offset = placeItemAlongAxis(item, node, spacing, &cursor);
        setUpItemLook(base, noEffect, effectOpacity, effectColor, clickAble);
        if (layerItemTouchRect && base->getXKInstanceType() == kTypeLayer)
            base->setCustomizeTouchRect(itemTouchRect(item, node, offset));
        if (clickAble) base->setOnClick([this](eng::Node* n, XKTouchEvent* e) { onItemClick(n, e); });
        addChild(node);
    }

    // placeItemAlongAxis has summed unscaled extents. Scaling has to wait until the loop is done
    // and has to precede computePageCount, which divides by the window.
    m_contentLengthX *= getScaleX();
    m_contentLengthY *= getScaleY();
    computePageCount();
    m_firstPageLoaded = false;
    m_currentPage = m_previousPage = 0;
}

// Puts the entry's leading edge at the cursor, advances the cursor and adds to the content length.
// The result is the distance from that edge to the node's anchor. With spacing the anchor is moved
// to the edge and the distance is 0; without it a width of 100 and an anchor of 0.5 give 50.
float XKScrollLayer::placeItemAlongAxis(XKScrollItem* item, eng::Node* node, float spacing, float* cursor) {
    float offset = 0;
    if (isHScrollbox()) {
        if (spacing > 0)
            node->setAnchorPoint(eng::Vec2(0, node->getAnchorPoint().y));
        else
            offset = item->getWidth() * node->getAnchorPoint().x;
        node->setPosition(*cursor + offset, node->getPositionY());
        *cursor += item->getWidth() + spacing;
        m_contentLengthX += item->getWidth() + spacing;
    } else {
        if (spacing > 0)
            node->setAnchorPoint(eng::Vec2(node->getAnchorPoint().x, 1));
        else
            offset = item->getHeight() * (1 - node->getAnchorPoint().y);
        node->setPosition(node->getPositionX(), *cursor - offset);
        *cursor -= item->getHeight() + spacing;
        m_contentLengthY += item->getHeight() + spacing;
    }
    return offset;
}

void XKScrollLayer::setUpItemLook(XKBase* base, bool noEffect, uint8_t effectOpacity, const eng::Rgb8& effectColor,
                                  bool clickAble) {
    // Saved before the click settings below are applied, so the stored state is that of the entry
    // as placed.
    base->saveCurrentProperties();
    base->setTouchSwallowsTouches(false);
    if (getTouchPriority() != 0) base->setTouchPriority(getTouchPriority() - 1);
    base->setClickAble(clickAble);
    if (noEffect) {
        base->noClickMoveEffect();
    } else {
        base->setEffectOpacity(effectOpacity);
        base->setEffectColor(effectColor);
    }
    if (m_itemSelectedSuffix) base->setSelectedSpriteSuffix(m_itemSelectedSuffix, m_itemSelectedExtra, false);
}

// The rectangle is relative to the node's position. In a horizontal list an entry 100 wide with
// offset 50 covers x from -50 to 50, and in height the whole touch window, so touches above or
// below a small node still reach it.
eng::Rect XKScrollLayer::itemTouchRect(XKScrollItem* item, eng::Node* node, float offset) const {
    if (isHScrollbox())
        return eng::Rect(-offset, m_touchRect.origin.y - node->getPositionY(), item->getWidth(),
                         m_touchRect.size.height);
    return eng::Rect(m_touchRect.origin.x - node->getPositionX(), -offset, m_touchRect.size.width, item->getHeight());
}

void XKScrollLayer::setScrollRect(const eng::Rect& rect) {
    m_scrollRect = m_touchRect = rect;
    // Passing the present state back keeps clipping on or off as it was; only the rectangle
    // changes.
    setClipArea(rect, isClipAreaEnabled());
    setCustomizeTouchRect(m_touchRect, true);
    // A drag of length 0 and duration 0 is not a flick. The call merely brings the layer back into
    // range, or to its current page, and reports the stop.
    updateScrollPosition(0, 0);
}

void XKScrollLayer::resetScrollRectWithBoundingBox() {
    // Must be set before setScrollRect, which settles at once and computes the range from this
    // position.
    m_firstPagePosition = getPosition();
    setScrollRect(getBoundingBox());
}

void XKScrollLayer::setScrollFirstLastSpace(float first, float last) {
    // Extra room at the two ends of the range. For a horizontal list the first space raises the
    // maximum and the last one lowers the minimum; for a vertical list it is the other way round.
    m_firstSpace = first;
    m_lastSpace = last;
    updateScrollPosition(0, 0);
}

// The length is in the parent's space, that is, already scaled, as extentUpTo delivers it.
void XKScrollLayer::setScrollContentLength(float length) {
    if (isHScrollbox())
        m_contentLengthX = length;
    else
        m_contentLengthY = length;
}

void XKScrollLayer::refreshScrollContent() {
    // An empty list asks for index -1, for which extentUpTo gives 0.
    setScrollContentLength(extentUpTo(getItemCount() - 1));
    if (!m_scrollPaused) updateScrollPosition(0, 0);
}

// The rectangle is computed once from the range as it is now, so call this again after the
// content, the window or the end spaces change. With a range of -500..0, beyondMin 20 and
// beyondMax 30, the axis may go from -520 to 30.
void XKScrollLayer::setLimitScroll(bool limit, float beyondMax, float beyondMin) {
    m_limitScroll = limit;
    if (!limit) {
        setMoveAbleRect(eng::Rect(0, 0, 0, 0));
        return;
    }
    const float lo = getMinPosition(), hi = getMaxPosition();
    const float extent = hi - lo + beyondMin + beyondMax;
    if (isHScrollbox())
        setMoveAbleRect(eng::Rect(lo - beyondMin, -kFreeAxisReach, extent, 2 * kFreeAxisReach));
    else
        setMoveAbleRect(eng::Rect(-kFreeAxisReach, lo - beyondMin, 2 * kFreeAxisReach, extent));
}

void XKScrollLayer::setBackground(XKBase* node, float x, float y) {
    // The old background goes first, so passing null simply removes it.
    if (m_background) {
        m_background->removeFromParentAndCleanup(true);
        m_background.reset();
    }
    eng::Node* n = node ? node->nodeInstance() : nullptr;
    if (!n) return;
    m_background = n;
    n->setPosition(x, y);
    addChild(n, kBackgroundZOrder);
}

XKBase* XKScrollLayer::getBackground() const { return convertToXKBase(m_background.get()); }

// Entries take the suffix in setUpItemLook, while initWithItems builds them, so it has to be set
// before that call to have an effect on them.
void XKScrollLayer::setSpriteItemSelectedSuffix(const char* suffix, const char* extra) {
    m_itemSelectedSuffix = suffix;
    m_itemSelectedExtra = extra;
}

void XKScrollLayer::lockLayerJsonBackground() {
    // The per-frame update is needed here just to hold the protected background in the middle of
    // the window; without a protected node there is nothing to hold.
    if (hasProtectedNode()) scheduleUpdate();
}

// ---- 2. ranges and pages --------------------------------------------------------------------------

float XKScrollLayer::getMinPosition() {
    const eng::Vec2& p = m_firstPagePosition;
    // A horizontal layer moves left to reveal its end: content 800 in a window of 500, starting at
    // 0, gives -300. Content of 300 would give +200, and the inner minimum then keeps the start
    // position, so short content does not scroll.
    if (isHScrollbox()) return std::min(p.x, p.x - (m_contentLengthX - m_scrollRect.size.width)) - m_lastSpace;
    return p.y - m_firstSpace;
}

float XKScrollLayer::getMaxPosition() {
    const eng::Vec2& p = m_firstPagePosition;
    if (isHScrollbox()) return p.x + m_firstSpace;
    // A vertical list moves up to reveal its end, so here the content length raises the maximum:
    // 800 in a window of 500 gives 300. The inner maximum keeps short content at its start.
    return std::max(p.y, p.y + (m_contentLengthY - m_scrollRect.size.height)) + m_lastSpace;
}

void XKScrollLayer::computePageCount() {
    const float window = isHScrollbox() ? m_scrollRect.size.width : m_scrollRect.size.height;
    const float length = isHScrollbox() ? m_contentLengthX : m_contentLengthY;
    // A window without extent has no pages (and must not divide).
    if (window <= 0) {
        m_pageCount = 0;
        return;
    }
    // A remainder of up to 5% of the window does not earn a page of its own: 1010 / 500 = 2.02
    // gives 2 pages, 1030 / 500 = 2.06 gives 3.
    const float pages = length / window;
    const float whole = std::floor(pages);
    m_pageCount = whole + (pages - whole > 0.05f ? 1 : 0);
}

// The result is fractional between pages: a horizontal layer 750 left of its start, with a window
// of 500, is on page 1.5. It is capped at the last page but goes below 0 while the layer is pulled
// past its start.
float XKScrollLayer::getPageFromPosition(float position) {
    const float window = isHScrollbox() ? m_scrollRect.size.width : m_scrollRect.size.height;
    if (window <= 0) return 0;
    float page =
        isHScrollbox() ? (m_firstPagePosition.x - position) / window : (position - m_firstPagePosition.y) / window;
    if (page >= m_pageCount) page = m_pageCount - 1;
    return page;
}

// In page mode the page is the one last shown, even while the layer is dragged or still moving;
// otherwise it follows from the position.
float XKScrollLayer::getCurrentPage() { return m_pageMode ? m_currentPage : getPageFromPosition(axisPosition()); }

// The index must be valid: getItem gives null outside the list, and the result is used unchecked.
float XKScrollLayer::itemExtent(int index) const {
    XKScrollItem* item = getItem(index);
    return isHScrollbox() ? item->getWidth() : item->getHeight();
}

float XKScrollLayer::axisScale() const { return isHScrollbox() ? getScaleX() : getScaleY(); }

// Finds the entries of a page and where it starts. If no entry starts there, firstItem is -1 and
// pageStart keeps the caller's value. Window 300, entries of 100 without gaps, page 1: entry 3 is
// first, since 400 - 300 exceeds 50, with a start of 300 before the offset; entry 5 is last, since
// 600 >= 599.
void XKScrollLayer::getPageItems(float page, int* firstItem, int* lastItem, float* pageStart) {
    *firstItem = -1;
    const bool horizontal = isHScrollbox();
    const float scale = axisScale();
    const float window = horizontal ? m_scrollRect.size.width : m_scrollRect.size.height;
    // Pages count from the first page's position: leftwards along x, upwards along y.
    const float startOffset = horizontal ? -m_firstPagePosition.x : m_firstPagePosition.y;
    float withGaps = 0, extentsOnly = 0;
    for (int i = 0; i < getItemCount(); ++i) {
        const float extent = itemExtent(i) * scale;
        const float before = withGaps;
        withGaps += (itemExtent(i) + m_itemSpacing) * scale;
        extentsOnly += extent;
        // An entry belongs to the page if more than half of it lies beyond the page's start. One
        // cut in the middle or later is left to the page before.
        if (*firstItem == -1 && extentsOnly - page * window > extent / 2) {
            *firstItem = i;
            *pageStart = before + startOffset;
        }
        // The allowance of 1 keeps rounding in the summed extents from pulling one more entry onto
        // the page.
        if (withGaps >= (page + 1) * window - 1) {
            *lastItem = i;
            return;
        }
    }
    *lastItem = getItemCount() - 1;
}

// The sum includes the entry at index itself and the gap behind it, so it is where the next entry
// begins, not where this one does.
float XKScrollLayer::extentUpTo(int index) const {
    float s = 0;
    for (int i = 0; i <= index && i < getItemCount(); ++i)
        s += itemExtent(i) + m_itemSpacing;
    return s * axisScale();
}

float XKHScrollLayer::getItemScrollPosition(int index) { return -std::max(extentUpTo(index), getMinPosition()); }

float XKVScrollLayer::getItemScrollPosition(int index) { return std::min(extentUpTo(index), getMaxPosition()); }

XKScrollItem* XKScrollLayer::getCurrentPageFirstItem() {
    int first = -1, last = -1;
    float start = 0;
    // If no entry starts on the page, first stays -1 and the result is null.
    getPageItems(getCurrentPage(), &first, &last, &start);
    return getItem(first);
}

eng::Vec2 XKScrollLayer::getLastPagePosition() {
    if (isHScrollbox()) return eng::Vec2(getMinPosition(), getPositionY());
    return eng::Vec2(getPositionX(), getMaxPosition());
}

// More than the animation hangs on this flag. Switched off, the layer cannot be dragged,
// updateScrollPosition does nothing, and showPage wraps round at the ends instead of stopping
// there.
void XKScrollLayer::setIsPageScrollAni(bool on) {
    m_isPageScrollAni = on;
    setMoveAble(on);
}

void XKScrollLayer::setPageChangedTrackbar(XKTrackBar* bar) {
    m_pageChangedTrackbar = bar;
    if (!bar) return;
    // The count is handed over just here, while showPage updates the selection alone. Attach the
    // bar once the content is set up, and again when the number of pages changes.
    bar->setCount(static_cast<int>(m_pageCount));
    bar->setSelectIndex(static_cast<int>(getCurrentPage()));
    bar->setVisible(m_pageCount > 1);
}

// ---- 3. showing pages and lazy loading ------------------------------------------------------------

void XKScrollLayer::showPage(float page, bool async, bool animated) {
    // With 3 pages, asking for page 3 stays on page 2 if page scrolling is on and wraps to page 0
    // if it is off; page -1 gives 0 or 2.
    if (m_isPageScrollAni) {
        if (page < 0) page = 0;
        if (page >= m_pageCount) page = m_pageCount - 1;
    } else {
        if (page < 0) page = m_pageCount - 1;
        if (page >= m_pageCount) page = 0;
    }
    m_currentPage = page;
    int first = -1, last = -1;
    // No entry starts on the page: stay where the layer is and load nothing.
    float pageStart = isHScrollbox() ? -getPositionX() : getPositionY();
    getPageItems(page, &first, &last, &pageStart);
    // Loading is started before the layer moves, so the entries can be on their way while the page
    // slides in.
    if (m_lazyLoad && first >= 0) lazyLoadPage(page, async);

    // pageStart grows along the content, but a horizontal layer has to move left to show later
    // pages, hence the sign.
    const eng::Vec2 target = withAxisPosition(isHScrollbox() ? -pageStart : pageStart);
    if (animated && m_isPageScrollAni) {
        runScrollSequence(easeMove(0.3f, target, eng::ease::Type::SineOut));
    } else {
        setPosition(target);
        // Without an action nothing else would report the stop; in the animated case
        // runScrollSequence does so at its end.
        doEventScrollStoped(this);
    }

    // Reported as soon as the page is chosen, which in the animated case is before the movement
    // has finished. m_previousPage is updated afterwards, so the callback gets both numbers.
    if (m_currentPage != m_previousPage) {
        if (m_pageChangedTrackbar) m_pageChangedTrackbar->setSelectIndex(static_cast<int>(m_currentPage));
        if (m_pageChangeCallback)
            m_pageChangeCallback(this, static_cast<int>(m_currentPage), static_cast<int>(m_previousPage));
    }
    m_firstPageLoaded = true;
    m_previousPage = m_currentPage;
}

void XKScrollLayer::loadFirstPageOnce(bool async, bool animated) {
    if (!m_firstPageLoaded) showPage(m_currentPage, async, animated);
}

void XKScrollLayer::showPageAndHideOther(float page) {
    showPage(page, m_lazyLoad, false);
    int first = -1, last = -1;
    float start = 0;
    // m_currentPage is used instead of the argument because showPage may have clamped or wrapped
    // it.
    getPageItems(m_currentPage, &first, &last, &start);
    for (int i = 0; i < getItemCount(); ++i)
        if (i < first || i > last)
            if (eng::Node* n = getItem(i)->getContentNode()) n->setVisible(false);
}

void XKScrollLayer::showLast(bool async, bool animated) {
    if (m_pageMode) {
        showPage(m_pageCount - 1, async, animated);
        return;
    }
    if (isHScrollbox())
        setPositionX(getMinPosition());
    else
        setPositionY(getMaxPosition());
    // The jump itself reports nothing; this call loads the entries around the new position when
    // loading lazily, and reports the stop.
    updateScrollPosition(0, 0);
}

void XKScrollLayer::lazyLoadPage(float page, bool async) {
    // The neighbouring pages are loaded too, so that a drag does not uncover empty entries: page 2
    // of 5 loads pages 1 to 3. At either end there is no neighbour and the range stops at the page
    // itself.
    const float from = page == 0 ? page : page - 1;
    const float to = page >= m_pageCount - 1 ? page : page + 1;
    int first = -1, last = -1, unused = -1;
    float start = 0;
    getPageItems(from, &first, &unused, &start);
    getPageItems(to, &unused, &last, &start);
    // Without a first entry the range is unknown, and going on would change the visibility of
    // entries on no basis.
    if (first < 0) return;
    for (int i = 0; i < getItemCount(); ++i) {
        XKScrollItem* item = getItem(i);
        eng::Node* node = item->getContentNode();
        if (!node) continue;
        if (i >= first && i <= last) {
            item->getContentBase()->loadSpriteTexture(async);
            node->setVisible(true);
        } else {
            node->setVisible(false);
        }
    }
}

// ---- 4. settling ----------------------------------------------------------------------------------

void XKScrollLayer::runScrollSequence(eng::FiniteTimeAction* a, eng::FiniteTimeAction* b) {
    // Only one scroll runs at a time; two moves would pull the layer to different places. The stop
    // report is the last step of the sequence, so a scroll cancelled by its tag does not report.
    stopActionByTag(kScrollActionTag);
    eng::FiniteTimeAction* stopped = eng::CallFunction::create([this] { doEventScrollStoped(this); });
    eng::Action* seq = b ? static_cast<eng::Action*>(eng::Sequence::create(a, b, stopped))
                         : static_cast<eng::Action*>(eng::Sequence::create(a, stopped));
    seq->setTag(kScrollActionTag);
    runAction(seq);
}

void XKScrollLayer::updateScrollPosition(float d, long long ms) {
    if (!m_isPageScrollAni) return;
    if (m_pageMode) {
        // In page mode the duration does not matter. A swipe of 100 or less returns to the current
        // page; a longer one to the right, or down in a vertical list, goes to the previous page.
        if (std::fabs(d) <= kPageSwipe) {
            showCurrPage(true);
        } else if (isHScrollbox()) {
            if (d > kPageSwipe)
                showPrevPage();
            else
                showNextPage();
        } else {
            if (d < -kPageSwipe)
                showPrevPage();
            else
                showNextPage();
        }
        return;
    }

    const float pos = axisPosition();
    const float lo = getMinPosition(), hi = getMaxPosition();
    float final = pos;
    // The lower bound of 1 ms also protects the division below.
    const bool flick = ms >= 1 && ms <= 299 && std::fabs(d) > kFlickMinDistance;
    if (!flick) {
        if (pos < lo || pos > hi) {
            final = pos < lo ? lo : hi;
            runScrollSequence(easeMove(0.2f, withAxisPosition(final), eng::ease::Type::SineOut));
        } else {
            doEventScrollStoped(this);
        }
    } else {
        // Integer division gives the throw in whole steps: 60 ms gives 3, so a drag of -80
        // released at -100 aims at -340. Above 200 ms the factor is 0 and the layer rests where it
        // was let go, if that is in range.
        const long long factor = 200 / ms;
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        const float reach = isHScrollbox() ? win.width : win.height;
        const float target = eng::clampf(pos + static_cast<float>(factor) * d, lo - reach, hi + reach);
        if (target >= lo && target <= hi) {
            final = target;
            runScrollSequence(easeMove(0.3f, withAxisPosition(target), eng::ease::Type::SineOut));
        } else {
            final = target < lo ? lo : hi;
            const float past = target < lo ? lo - kOvershoot : hi + kOvershoot;
            // A limited list must not leave its rectangle, so the overshoot is replaced by an
            // empty delay and the layer goes straight to the end.
            eng::FiniteTimeAction* out = m_limitScroll
                                             ? static_cast<eng::FiniteTimeAction*>(eng::Delay::create(0))
                                             : easeMove(0.1f, withAxisPosition(past), eng::ease::Type::SineIn);
            runScrollSequence(out, easeMove(0.3f, withAxisPosition(final), eng::ease::Type::SineOut));
        }
    }
    // The page is taken from where the layer will come to rest, not from where it is now, so
    // loading starts during the movement.
    if (m_lazyLoad) lazyLoadPage(getPageFromPosition(final), true);
}

void XKScrollLayer::doEventScrollStoped(eng::Node*) {
    if (m_scrollStopedCallback) m_scrollStopedCallback(this);
}

// ---- 5. entries -----------------------------------------------------------------------------------

XKScrollItem* XKScrollLayer::getItem(int index) const {
    // Index lookups accept any number, and callers use the null result for "no such entry", for
    // instance to clear the selection.
    if (index < 0 || index >= getItemCount()) return nullptr;
    return m_items.at(static_cast<size_t>(index));
}

XKScrollItem* XKScrollLayer::getItem(eng::Node* node) const {
    XKScrollItem* item = node ? getItem(node->getTag()) : nullptr;
    // A tag that happens to be an index of another entry names no entry of this node.
    return item && item->getContentNode() == node ? item : nullptr;
}

eng::Vec2 XKScrollLayer::insertItem(int index, XKScrollItem* item, float duration, const DoneCallback& done,
                                    float delay) {
    eng::Node* node = item ? item->getContentNode() : nullptr;
    XKBase* base = item ? item->getContentBase() : nullptr;
    if (!node || !base) return eng::Vec2();
    const bool horizontal = isHScrollbox();
    // Out-of-range indices are moved to the nearest end; an index equal to the count appends.
    index = std::max(0, std::min(index, getItemCount()));
    m_items.insert(static_cast<size_t>(index), item);
    const bool last = index == getItemCount() - 1;

    eng::Vec2 origin;
    if (horizontal)
        origin = m_builtFromSubNodes ? eng::Vec2(0, 0) : eng::Vec2(m_scrollRect.origin.x, 0);
    else
        origin = m_builtFromSubNodes ? eng::Vec2(0, getContentSize().height) : eng::Vec2(0, m_scrollRect.getMaxY());

    float sumW = 0, sumH = 0;
    for (int i = 0; i < index; ++i) {
        sumW += getItem(i)->getWidth();
        sumH += getItem(i)->getHeight();
    }
    const eng::Size c = base->getContentScaleSize();
    const float w = item->getWidth(), h = item->getHeight();
    eng::Vec2 position;
    // The positions are for the centre of the node. The first entry is aligned with the start of
    // the list, the last with the end of its own extent, and others are centred: after one entry
    // of 100, a width of 60 inserted in the middle goes to 100 + 30 = 130.
    if (index == 0)
        position = eng::Vec2(origin.x + c.width / 2, origin.y - c.height / 2);
    else if (last)
        position = eng::Vec2(origin.x + sumW + w - c.width / 2, origin.y - sumH - h + c.height / 2);
    else
        position = eng::Vec2(origin.x + sumW + w / 2, origin.y - sumH - h / 2);
    // Only the scrolling axis is computed; across it the node keeps its own coordinate.
    if (horizontal)
        position.y = node->getPositionY();
    else
        position.x = node->getPositionX();

    // Tags change at once, together with m_items, although the nodes are still to move. Lookups by
    // node therefore stay right during the animation.
    node->setTag(index);
    if (!last) {
        const eng::Vec2 shift = horizontal ? eng::Vec2(w, 0) : eng::Vec2(0, -h);
        for (int j = index + 1; j < getItemCount(); ++j) {
            XKScrollItem* later = getItem(j);
            eng::Node* n = later->getContentNode();
            if (!n) continue;
            n->setTag(n->getTag() + 1);
            n->runAction(eng::Sequence::create(eng::Delay::create(delay), eng::MoveBy::create(duration, shift),
                                               savePosition(later->getContentBase())));
        }
    }

    // The running number gives every insertion its own timer, so overlapping insertions do not
    // share a key.
    const std::string key = "scrollInsertItemKey" + std::to_string(++s_scheduleNo);
    eng::RefPtr<eng::Node> keep(node); // until the timer has run
    // The timer waits for the later entries to finish moving. The new node is then attached and
    // placed in the opened gap, and the content length is recomputed.
    scheduleOnce(
        [this, keep, base, position, horizontal, done](float) {
            eng::Node* n = keep.get();
            if (n->getParent() != this) {
                // Removing a node from its old parent may drop that parent's reference, so it is
                // held until addChild has taken over. No cleanup is asked for, as the node goes on
                // living here.
                eng::RefPtr<eng::Node> hold(n);
                n->removeFromParentAndCleanup(false);
                addChild(n);
            }
            n->setPosition(horizontal ? eng::Vec2(position.x, n->getPositionY())
                                      : eng::Vec2(n->getPositionX(), position.y));
            base->saveCurrentPosition();
            refreshScrollContent();
            if (done) done(this);
        },
        delay + duration, key);
    // Returned at once, before the node is placed, so the caller can use the final position while
    // the gap opens.
    return position;
}

eng::Vec2 XKScrollLayer::addItem(XKScrollItem* item, float duration, const DoneCallback& done, float delay) {
    return insertItem(getItemCount(), item, duration, done, delay);
}

void XKScrollLayer::removeItem(int index, float duration, bool removeNode, const DoneCallback& done) {
    if (index < 0 || index >= getItemCount()) return;
    // Holds the entry beyond the erase below, which drops the list's reference.
    eng::RefPtr<XKScrollItem> removed(getItem(index));
    // The gap behind the entry closes with it: a width of 100 and a spacing of 10 move the later
    // entries left by 110.
    const eng::Vec2 shift = isHScrollbox() ? eng::Vec2(-(removed->getWidth() + m_itemSpacing), 0)
                                           : eng::Vec2(0, removed->getHeight() + m_itemSpacing);
    for (int j = index + 1; j < getItemCount(); ++j) {
        XKScrollItem* later = getItem(j);
        eng::Node* n = later->getContentNode();
        if (!n) continue;
        n->setTag(n->getTag() - 1);
        n->runAction(
            eng::Sequence::create(eng::MoveBy::create(duration, shift), savePosition(later->getContentBase())));
    }
    if (removeNode)
        if (eng::Node* n = removed->getContentNode()) n->removeFromParentAndCleanup(true);
    // Erased after the loop, which still counts with the old indices while lowering the tags to
    // the new ones.
    m_items.erase(static_cast<size_t>(index));

    const std::string key = "scrollRemoveItemKey" + std::to_string(++s_scheduleNo);
    scheduleOnce(
        [this, done](float) {
            refreshScrollContent();
            if (done) done(this);
        },
        duration, key);
}

void XKScrollLayer::removeItem(XKScrollItem* item, float duration, bool removeNode, const DoneCallback& done) {
    removeItem(static_cast<int>(m_items.indexOf(item)), duration, removeNode, done);
}

void XKScrollLayer::removeItem(eng::Node* node, float duration, bool removeNode, const DoneCallback& done) {
    // The tag alone could be the index of a different entry; this lookup confirms that the node is
    // really the one at that index.
    if (!getItem(node)) return;
    removeItem(node->getTag(), duration, removeNode, done);
}

// An index outside the list, such as -1, clears the selection. The old entry is deselected before
// the new one is selected, so choosing the same entry again leaves it selected.
void XKScrollLayer::setSelectedItem(int index) {
    m_preSelectedItem = m_selectedItem;
    if (XKScrollItem* old = getItem(m_selectedItem))
        if (XKBase* b = old->getContentBase()) b->setIsSelected(false);
    m_selectedItem = index;
    if (XKScrollItem* now = getItem(index))
        if (XKBase* b = now->getContentBase()) b->setIsSelected(true);
}

// ---- 6. callbacks and pause -----------------------------------------------------------------------

void XKScrollLayer::pauseScroll() {
    // The flag makes doEventMoveEnded and refreshScrollContent leave the position alone while
    // scrolling is paused.
    m_scrollPaused = true;
    setHorizontalMove(false);
    setVerticalMove(false);
    setEnabled(false, false);
}

void XKScrollLayer::resumeScroll() {
    // Scrolling comes back 0.1 s later, not within this call. The axis to reopen is taken from the
    // kind of list, because pauseScroll has closed both.
    scheduleOnce(
        [this](float) {
            m_scrollPaused = false;
            setHorizontalMove(isHScrollbox());
            setVerticalMove(!isHScrollbox());
            setEnabled(true, false);
        },
        0.1f, "scrollResumeKey");
}

// ---- 7. touch -------------------------------------------------------------------------------------

eng::Vec2 XKScrollLayer::touchInParent(eng::Touch* touch) const {
    // Without a touch the last point is returned, which makes the drag distance 0. The parent's
    // space is used because the layer's own space moves along with the drag.
    if (!touch) return m_lastTouchPoint;
    const eng::Vec2 world = touch->getLocation();
    eng::Node* parent = getParent();
    return parent ? parent->convertToNodeSpace(world) : world;
}

bool XKScrollLayer::containsTouchLocation(eng::Touch* touch) {
    if (!touch) return false;
    if (hasCustomizeTouchRect()) {
        // A node-space rectangle is kept in the parent's space, so the window stays while the layer moves.
        const eng::Vec2 p = isCustomizeTouchRectInNodeSpace() ? touchInParent(touch) : touch->getLocation();
        return getCustomizeTouchRect().containsPoint(p);
    }
    return getContentRectInNode().containsPoint(convertToNodeSpace(touch->getLocation()));
}

bool XKScrollLayer::doEventTouchAble(eng::Node* node, XKTouchEvent* event) {
    // A touch catches a list that is still sliding. The point stored next is the start from which
    // doEventWillMoveTo measures its first step.
    stopActionByTag(kScrollActionTag);
    if (event) m_lastTouchPoint = touchInParent(event->touch);
    return XKLayer::doEventTouchAble(node, event);
}

bool XKScrollLayer::doEventWillMoveTo(eng::Node* node, XKTouchEvent* event) {
    if (!m_limitScroll && event) {
        const eng::Vec2 p = touchInParent(event->touch);
        const float d = isHScrollbox() ? p.x - m_lastTouchPoint.x : p.y - m_lastTouchPoint.y;
        // Stored after the difference is taken, so each event contributes just its own step.
        m_lastTouchPoint = p;
        const float pos = axisPosition();
        const float lo = getMinPosition(), hi = getMaxPosition();
        // Inside the range the event keeps its target. Outside, it is replaced before the base
        // class handles the event: 50 past the end, a finger step of 10 moves the layer by 5.
        float* target = isHScrollbox() ? &event->x : &event->y;
        // The farther out, the slower the layer follows the finger.
        if (pos < lo)
            *target = pos + d * kRubberBand / (std::fabs(pos - lo) + kRubberBand);
        else if (pos > hi)
            *target = pos + d * kRubberBand / (std::fabs(pos - hi) + kRubberBand);
    }
    return XKLayer::doEventWillMoveTo(node, event);
}

void XKScrollLayer::doEventMoveEnded(eng::Node* node, XKTouchEvent* event) {
    // The base class finishes the drag first; only then may the layer start a movement of its own.
    XKLayer::doEventMoveEnded(node, event);
    if (!event || !isEnabled() || m_scrollPaused) return;
    updateScrollPosition(isHScrollbox() ? event->worldMoveX : event->worldMoveY, event->duration);
}

void XKScrollLayer::onItemClick(eng::Node* node, XKTouchEvent* event) {
    if (!event || !event->touch) return;
    // Both sides are in the parent's space. This drops clicks on parts of entries that have been
    // scrolled out of the touch window.
    if (!m_touchRect.containsPoint(touchInParent(event->touch))) return;
    if (m_itemClickCallback) m_itemClickCallback(node, event);
}

// ---- 8. engine hooks ------------------------------------------------------------------------------

void XKScrollLayer::onEnter() {
    XKLayer::onEnter();
    // Runs on every entry, but after the first page has been shown it does nothing, so a layer
    // that comes back keeps its scroll position.
    loadFirstPageOnce(true, false);
}

void XKScrollLayer::onExit() { XKLayer::onExit(); }

void XKScrollLayer::update(float dt) {
    XKLayer::update(dt);
    // Work is done just in frames where the layer's transform has changed, as the background needs
    // correcting only then.
    if (!(m_transformUpdated || isTransformDirty()) || !hasProtectedNode()) return;
    eng::Node* parent = getParent();
    // The middle of the window is fixed in the parent's space. Taking it through world space into
    // the layer's own space gives the point that cancels the layer's movement, so the tagged
    // background appears to stand still.
    const eng::Vec2 middle(m_scrollRect.getMidX(), m_scrollRect.getMidY());
    const eng::Vec2 world = parent ? parent->convertToWorldSpace(middle) : middle;
    const eng::Vec2 local = convertToNodeSpace(world);
    const auto& children = getProtectedNode()->getChildren();
    for (size_t i = 0; i < children.size(); ++i)
        if (children.at(i)->getTag() == kCentredBackgroundTag) children.at(i)->setPosition(local);
}
