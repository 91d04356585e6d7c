// XKTrackBar: a row of page dots, one of which is covered by a marker image for the selected page.
//
// Children: the marker (z-order 1, tag -1) and one dot per index i (z-order 0, tag i), all
// XKSprites scaled by the dot scale and anchored at (0, 0). The grid is set by the marker's size:
// dot i sits at x = i * (marker width + spacing), and the bar is count * width + (count - 1) *
// spacing wide. The bar is placed by its centre (anchor (0.5, 0.5), not ignored).
//
// A rebuild keeps the selected index but shows nothing as selected until the next setSelectIndex.
// setCount(n) selects dot 1 (the second one), so a one-dot bar selects nothing. The file names
// are copied.
#pragma once

#include "framework/core/XKLayer.h"

#include <string>

class XKSprite;

class XKTrackBar : public XKLayer {
  public:
    static XKTrackBar* create();
    XKTrackBar();
    ~XKTrackBar() override;
    bool init() override;

    void setSpriteFile(const char* normalFile, const char* selectedFile, float scale, float spacing);
    // n <= 0 changes nothing.
    void setCount(int n);
    int getCount() const { return m_count; }
    // Out-of-range indexes, and a bar whose dots or marker are missing, change nothing.
    void setSelectIndex(int index);
    int getSelectedIndex() const { return m_selectedIndex; }
    void recreateSprites();

    float getDotScale() const { return m_dotScale; }
    float getDotSpacing() const { return m_dotSpacing; }
    XKSprite* getSelectedSprite() const { return m_selectedSprite; }

    // A new bar with the same files, count, scale, spacing and selection; both flags are ignored.
    XKBase* clone(bool withTouch, bool withPlainChildren) override;

  private:
    int m_selectedIndex = -1;
    int m_count = 0;
    std::string m_normalFile;
    std::string m_selectedFile;
    bool m_hasNormalFile = false;
    float m_dotScale = 1.0f;
    float m_dotSpacing = 0;
    XKSprite* m_selectedSprite = nullptr; // a child of the bar
};
