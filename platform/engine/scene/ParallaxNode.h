// A node whose children move by their own ratio of its movement.
//
// Each child is added with a ratio and an offset. When the node is drawn it takes its absolute
// position p (its own position plus those of all its ancestors, plus `visitPositionOffset()`),
// and when p differs from the last one used it places every child at
// (p.x * ratio.x - p.x + offset.x, p.y * ratio.y - p.y + offset.y): a child of ratio (1, 1) moves
// with the node, one of ratio (0.5, 1) moves half as far horizontally. The children are then drawn
// as a plain node draws them.
//
// Children must come with a ratio: the plain addChild forms refuse (log line, nothing added).
// Removing a child forgets its ratio and offset.
#pragma once

#include "engine/scene/Node.h"

#include <vector>

namespace eng {

class ParallaxNode : public Node {
  public:
    static ParallaxNode* create();

    using Node::addChild;
    void addChild(Node* child, int localZOrder, const Vec2& ratio, const Vec2& offset);
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // The ratio and offset a child was added with; false for a node that is not a child here.
    bool getChildParameters(const Node* child, Vec2* ratio, Vec2* offset) const;
    // Changes a child's offset (its place is recomputed at the next draw).
    bool setChildOffset(const Node* child, const Vec2& offset);

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

  protected:
    // Added to the absolute position before the children are placed. Zero here; the place for a
    // visit-offset extension (placing children as they stand on screen while a capture has moved
    // an ancestor) to supply its offset.
    virtual Vec2 visitPositionOffset() const { return Vec2::ZERO; }
    // Own position plus the positions of all ancestors.
    Vec2 absolutePosition() const;

  private:
    struct Entry {
        Node* child; // not retained: the children list holds it
        Vec2 ratio;
        Vec2 offset;
    };
    std::vector<Entry> m_entries;
    Vec2 m_lastPosition;
    bool m_placed = false;
};

} // namespace eng
