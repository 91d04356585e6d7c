/*
 * Lays out a row of dots and moves one marker over the selected dot, which is hidden meanwhile.
 * Files, scale, spacing and count are kept in fields, and the setters rebuild all children from
 * them. Selection works on children found by tag, so it takes effect only after a build.
 */
#include "framework/widgets/XKTrackBar.h"

#include "engine/base/CreateAutoreleased.h"

#include "framework/core/XKSprite.h"

namespace {
// Negative, so it cannot clash with the dots' tags, which start at 0.
constexpr int kMarkerTag = -1;
}

XKTrackBar* XKTrackBar::create() {
    return eng::createAutoreleased<XKTrackBar>([](XKTrackBar* bar) { return bar->init(); });
}

XKTrackBar::XKTrackBar() = default;
XKTrackBar::~XKTrackBar() = default;

bool XKTrackBar::init() {
    if (!XKLayer::init()) return false;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    return true;
}

void XKTrackBar::setSpriteFile(const char* normalFile, const char* selectedFile, float scale, float spacing) {
    m_hasNormalFile = normalFile != nullptr;
    m_normalFile = normalFile ? normalFile : "";
    m_selectedFile = selectedFile ? selectedFile : "";
    m_dotScale = scale;
    m_dotSpacing = spacing;
    recreateSprites();
}

void XKTrackBar::setCount(int n) {
    if (n <= 0) return;
    m_count = n;
    recreateSprites();
    setSelectIndex(1);
}

void XKTrackBar::recreateSprites() {
    removeAllChildrenWithCleanup(true);
    // Cleared before the early returns, so no pointer to the removed marker survives an empty
    // build.
    m_selectedSprite = nullptr;
    if (m_count < 1 || !m_hasNormalFile) return;

    XKSprite* marker = XKSprite::create(m_selectedFile.c_str(), true);
    // Without the marker there is no grid to lay the dots on: the bar stays empty.
    if (!marker) return;
    marker->setScale(m_dotScale);
    marker->setAnchorPoint(eng::Vec2(0, 0));
    marker->setVisible(false);
    addChild(marker, 1, kMarkerTag);
    m_selectedSprite = marker;
    // Measured after setScale, so the grid follows the scaled marker while the spacing stays
    // unscaled. With 3 dots, width 20 and spacing 5 the bar is 70 wide and the dots sit at 0, 25
    // and 50.
    const eng::Size box = marker->getBoundingBox().size;
    const float w = box.width, h = box.height;

    setContentSize(eng::Size(m_count * w + (m_count - 1) * m_dotSpacing, h));
    for (int i = 0; i < m_count; ++i) {
        XKSprite* dot = XKSprite::create(m_normalFile.c_str(), true);
        // A failed dot leaves a gap; the others keep their places and tags.
        if (!dot) continue;
        dot->setScale(m_dotScale);
        dot->setAnchorPoint(eng::Vec2(0, 0));
        dot->setPosition(i * (w + m_dotSpacing), 0);
        addChild(dot, 0, i);
    }
}

void XKTrackBar::setSelectIndex(int index) {
    if (index < 0 || index >= m_count) return;
    eng::Node* dot = getChildByTag(index);
    if (!m_selectedSprite || !dot) return;
    // -1 means no selection but is also the marker's tag, so it must not be looked up. Showing the
    // previous dot before hiding the new one keeps the dot hidden when the same index is selected
    // again.
    if (m_selectedIndex >= 0)
        if (eng::Node* previous = getChildByTag(m_selectedIndex)) previous->setVisible(true);
    m_selectedSprite->setVisible(true);
    m_selectedSprite->setPosition(dot->getPosition());
    m_selectedIndex = index;
    dot->setVisible(false);
}

XKBase* XKTrackBar::clone(bool, bool) {
    XKTrackBar* copy = XKTrackBar::create();
    if (!copy) return nullptr;
    copyProperties(this, copy, true);
    copy->m_normalFile = m_normalFile;
    copy->m_hasNormalFile = m_hasNormalFile;
    copy->m_selectedFile = m_selectedFile;
    copy->m_count = m_count;
    copy->m_dotScale = m_dotScale;
    copy->m_dotSpacing = m_dotSpacing;
    // One rebuild after the fields are set; going through setCount would select dot 1. A selection
    // of -1 is refused by setSelectIndex, so an unselected bar gives an unselected copy.
    copy->recreateSprites();
    copy->setSelectIndex(m_selectedIndex);
    return copy;
}
