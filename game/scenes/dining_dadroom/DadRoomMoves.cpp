/*
 * Animates a node back to a given place and converts positions between world space and the space
 * of a node's parent.
 */
#include "game/scenes/dining_dadroom/DadRoomMoves.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Node.h"
#include "framework/core/XKSprite.h"

namespace dadroom {

namespace {
constexpr float kRestoreSeconds = 0.3f;
}

void restoreAction(eng::Node* node, const eng::Vec2& position, float rotation, float scale,
                   const std::function<void()>& fn, const std::function<void()>& end) {
    // Runs before the null check, so fn is called even without a node; end is not, because no
    // action starts.
    if (fn) fn();
    if (!node) return;
    // The sequence needs something to call as its last step, so an unset end becomes an empty
    // function.
    auto done = end ? end : [] {};
    node->runAction(
        eng::Sequence::create(eng::Spawn::create(eng::Ease::inOut(eng::MoveTo::create(kRestoreSeconds, position), 1),
                                                 eng::RotateTo::create(kRestoreSeconds, rotation),
                                                 eng::ScaleTo::create(kRestoreSeconds, scale)),
                              eng::CallFunction::create(done)));
}

eng::Vec2 pointInWorld(eng::Node* node) {
    if (!node) return eng::Vec2();
    // A position is stored in the parent's space, so the parent converts it; a node without a
    // parent gives its position unchanged.
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

eng::Vec2 pointInParent(eng::Node* node, const eng::Vec2& world) {
    return node && node->getParent() ? node->getParent()->convertToNodeSpace(world) : world;
}

// Every entry must hold a sprite, as none is checked for null.
void setAllEnabled(const std::vector<eng::RefPtr<XKSprite>>& items, bool enabled) {
    for (const auto& item : items)
        item->setEnabled(enabled, true);
}

} // namespace dadroom
