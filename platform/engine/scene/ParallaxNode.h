// A node whose children move by their own ratio of its movement.
//
// Each child is added with a ratio and an offset. When the node is drawn it takes its absolute
// position p (its own position plus those of all its ancestors, plus `visitPositionOffset()`),
// and when p differs from the last one used it places every child at
// (p.x * ratio.x - p.x + offset.x, p.y * ratio.y - p.y + offset.y): a child of ratio (1, 1) moves
// with the node, one of ratio (0.5, 1) moves half as far horizontally. The children are then drawn
// as a plain node draws them.
//
// While a screen capture renders, a process-wide visit offset is added to p (see below).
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

    // Engine extension for the framework's screen capture: one process-wide offset, (0, 0) unless a
    // capture is rendering, added to every parallax node's absolute position. The capture moves the
    // captured node by some amount and sets minus that amount here, so parallax children are placed
    // as they stand on screen. Engine thread only.
    static void setVisitPositionOffset(const Vec2& offset) { s_visitPosOffset = offset; }
    static const Vec2& getVisitPositionOffset() { return s_visitPosOffset; }

  protected:
    // Added to the absolute position before the children are placed: the process-wide offset above.
    virtual Vec2 visitPositionOffset() const { return s_visitPosOffset; }
    // Own position plus the positions of all ancestors.
    Vec2 absolutePosition() const;

  private:
    struct Entry {
        Node* child; // not retained: the children list holds it
        Vec2 ratio;
        Vec2 offset;
    };
    static Vec2 s_visitPosOffset;

    std::vector<Entry> m_entries;
    Vec2 m_lastPosition;
    bool m_placed = false;
};

} // namespace eng
