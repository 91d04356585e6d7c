// Moves the dad's room chain shares between its scenes.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"

#include <functional>
#include <vector>

namespace eng {
class Node;
}
class XKSprite;

namespace dadroom {

// The drop of things onto the floor as a scene of the chain opens: after a random wait, a fall, a
// small bounce up and back, landing a little scattered around the thing's home.
constexpr float kDropWaitMin = 0.1f;
constexpr float kDropWaitMax = 0.4f;
constexpr float kDropSeconds = 0.3f;
constexpr float kBounceSeconds = 0.1f;
constexpr float kBounceHeight = 20;
constexpr float kDropEndMargin = 0.2f;
constexpr int kDropScatterX = 10;
constexpr int kDropScatterY = 20;

// Runs `fn` (when set) at once, then flies the node home: together an ease-in-out move to the
// position, a turn to the rotation and a scale to the scale, all in 0.3 s; then `end` (when set).
void restoreAction(eng::Node* node, const eng::Vec2& position, float rotation, float scale,
                   const std::function<void()>& fn, const std::function<void()>& end);

// The node's position in world space, through its parent.
eng::Vec2 pointInWorld(eng::Node* node);
// A world point in the space of the node's parent (where the node's position lives).
eng::Vec2 pointInParent(eng::Node* node, const eng::Vec2& world);
// setEnabled(enabled, recursive) on every sprite.
void setAllEnabled(const std::vector<eng::RefPtr<XKSprite>>& items, bool enabled);

} // namespace dadroom
