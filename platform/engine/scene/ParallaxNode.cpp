/*
 * Keeps a list of entries beside the node's own child list and turns them into child positions at
 * draw time. Adding and removing edit both lists, so that an entry's raw pointer does not outlive
 * the child list's hold on it. visit() sums the positions up the parent chain, rewrites the child
 * positions if that sum moved or m_placed was cleared, then hands over to Node::visit.
 */
#include "engine/scene/ParallaxNode.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"

#include <algorithm>

namespace eng {

Vec2 ParallaxNode::s_visitPosOffset;

ParallaxNode* ParallaxNode::create() {
    return createAutoreleased<ParallaxNode>([](ParallaxNode* n) { return n->init(); });
}

void ParallaxNode::addChild(Node* child, int localZOrder, const Vec2& ratio, const Vec2& offset) {
    // Read before Node::addChild changes the parent: a child already under this node would
    // otherwise pass the parent test below and get a second entry.
    const bool free = child && !child->getParent();
    Node::addChild(child, localZOrder, child ? child->getTag() : INVALID_TAG); // logs a refusal
    if (!free || child->getParent() != this) return;
    m_entries.push_back({child, ratio, offset});
    child->setPosition(offset);
    m_placed = false; // place the new child at the next draw
}

// The plain forms (Node's addChild(child) and addChild(child, z) end here too) carry no ratio.
void ParallaxNode::addChild(Node*, int, int) {
    logPrint(LogPriority::Warn, "engine", "ParallaxNode: children need a ratio and an offset; not added");
}

void ParallaxNode::addChild(Node*, int, const std::string&) {
    logPrint(LogPriority::Warn, "engine", "ParallaxNode: children need a ratio and an offset; not added");
}

void ParallaxNode::removeChild(Node* child, bool cleanup) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [child](const Entry& e) { return e.child == child; });
    // The entry goes first, since Node::removeChild may drop the last reference to the child.
    if (it != m_entries.end()) m_entries.erase(it);
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    m_entries.clear();
    Node::removeAllChildrenWithCleanup(cleanup);
}

bool ParallaxNode::getChildParameters(const Node* child, Vec2* ratio, Vec2* offset) const {
    for (const Entry& e : m_entries)
        if (e.child == child) {
            if (ratio) *ratio = e.ratio;
            if (offset) *offset = e.offset;
            return true;
        }
    return false;
}

bool ParallaxNode::setChildOffset(const Node* child, const Vec2& offset) {
    for (Entry& e : m_entries)
        if (e.child == child) {
            e.offset = offset;
            m_placed = false;
            return true;
        }
    return false;
}

Vec2 ParallaxNode::absolutePosition() const {
    // Plain sum of positions: the scale and rotation of ancestors do not enter it.
    Vec2 p = getPosition();
    for (const Node* n = getParent(); n; n = n->getParent())
        p += n->getPosition();
    return p;
}

void ParallaxNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    const Vec2 p = absolutePosition() + visitPositionOffset();
    if (!m_placed || p != m_lastPosition) {
        // Subtracting p cancels the node's own movement: with p.x = 100, ratio 0.5 and offset 10
        // the child gets -40, which shows at 60 = 100 * 0.5 + 10.
        for (const Entry& e : m_entries)
            e.child->setPosition(Vec2(p.x * e.ratio.x - p.x + e.offset.x, p.y * e.ratio.y - p.y + e.offset.y));
        m_lastPosition = p;
        m_placed = true;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

} // namespace eng
