// The protected node of framework layers and sprites: a plain engine node that belongs to its
// owner without being one of the owner's children.
//
// The owner holds one reference to it and is set as its parent (so its subtree measures world
// positions through the owner), but it never appears in the owner's child list: adding, removing,
// searching and sorting children never see it. The owner therefore forwards the life-cycle hooks,
// opacity and colour propagation and the camera mask itself, and draws it with the procedure
// below.
//
// Drawing order with a protected node: the owner's children of z-order below 0, the owner's own
// content, the protected node (in the owner's node space), then the other children.
#pragma once

#include <cstdint>

namespace eng {
class Node;
class Renderer;
struct Mat4;
} // namespace eng

namespace xkprotected {

// A new plain node with cascading colour and opacity on, retained once for `owner`, which becomes
// its parent. The caller stores it and hands it to `release` when the owner goes away.
eng::Node* create(eng::Node* owner);
// Drops the owner's reference; the node's parent link is cut first (it may outlive the owner).
void release(eng::Node* protectedNode);

// The owner's visit when it has a protected node (see the top of this file). Invisible owners and
// owners the visiting camera does not see draw nothing, not even their children.
void visit(eng::Node* owner, eng::Node* protectedNode, eng::Renderer* renderer, const eng::Mat4& parentTransform,
           uint32_t parentFlags);

} // namespace xkprotected
