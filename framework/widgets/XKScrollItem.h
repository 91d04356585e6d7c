// XKScrollItem: one entry of a scroll list, a framework node and the extent it occupies along
// the two axes (in the list's unscaled coordinates). The item does not retain its node: the node
// is a child of the list (or on its way there).
#pragma once

#include "engine/base/RefCounted.h"

#include <string>
#include <vector>

namespace eng {
class Node;
}
class XKBase;

class XKScrollItem : public eng::RefCounted {
  public:
    static XKScrollItem* create(XKBase* content, float width, float height);
    // One XKSprite per file (tag i, position (x, y), uniform scale), each wrapped in an entry as
    // large as the sprite's content scale size. Files that cannot be loaded give no entry.
    static eng::RefVector<XKScrollItem> create(const std::vector<std::string>& files, float x, float y, float scale);

    XKScrollItem(XKBase* content, float width, float height) : m_content(content), m_width(width), m_height(height) {}
    ~XKScrollItem() override;

    XKBase* getContentBase() const { return m_content; }
    eng::Node* getContentNode() const;
    float getWidth() const { return m_width; }
    float getHeight() const { return m_height; }
    void setWidth(float w) { m_width = w; }
    void setHeight(float h) { m_height = h; }

  private:
    XKBase* m_content;
    float m_width;
    float m_height;
};
