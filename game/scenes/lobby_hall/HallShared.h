// HallShared: what the hall and its three sub-games share: node geometry through a parent, keyed
// sounds stopped by key, the blurred room drawn once into a texture, and who holds the hall record.
// Engine thread only.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"
#include "engine/base/Value.h"
#include "framework/core/XKBase.h"

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace eng {
class Node;
class RenderTexture;
} // namespace eng

class XKSprite;
class XKTouchEvent;
struct HallData;

namespace hall {

// The node's position converted to world space through its parent (the position when it has none).
eng::Vec2 nodePointInWorld(eng::Node* node);
// A world point in the space of the node's parent (the point itself when it has none).
eng::Vec2 worldPointInParent(eng::Node* node, const eng::Vec2& world);

// A printf format with one integer, filled in ("pos%d", 3 -> "pos3").
std::string numbered(const char* format, int n);

// The scene's three touch handlers bound on a node with its touch type: touch-able to
// scene->onTouchBegan(node, event, type), will-move-to to onTouchMoved, touch-ended to onTouchEnded.
template <class Scene> void bindTouches(Scene* scene, XKBase* node, int type) {
    node->setOnTouchAble([scene, type](eng::Node* n, XKTouchEvent* e) { return scene->onTouchBegan(n, e, type); });
    node->setOnWillMoveTo([scene, type](eng::Node* n, XKTouchEvent* e) { return scene->onTouchMoved(n, e, type); });
    node->setOnTouchEnded([scene, type](eng::Node* n, XKTouchEvent* e) { scene->onTouchEnded(n, e, type); });
}
// A node the scene moves itself: no pressed look, no touch until the scene enables it, and its
// touches withheld from the nodes below; then bindTouches.
template <class Scene> void bindPlacedNode(Scene* scene, XKBase* node, int type) {
    node->noClickMoveEffect();
    node->setEnabled(false, true);
    node->setTouchSwallowsTouches(true);
    bindTouches(scene, node, type);
}

// The float of a tuning list's key; 0 when the key is missing.
float tuningValue(const eng::ValueMap& tuning, const char* key);

// Each key with a play record: its state becomes done and its effect stops; others are left alone.
void stopKeyedSounds(std::initializer_list<const char*> keys);

// The room picture blurred once: the nodes are drawn with their current transforms into a design-size
// texture, that texture is drawn through the blur shader (radius 6) into a texture of the visible
// width, and a plain sprite of the result is answered (anchor (0, 0), opacity 0, not added
// anywhere). The render textures and the blur sprite must live until the next frame has been drawn:
// the caller keeps `passes`.
struct BlurredRoom {
    static constexpr float kBlurRadius = 6.0f;
    static constexpr int kDesignWidth = 1363;
    static constexpr int kDesignHeight = 768;
    XKSprite* sprite = nullptr;
    std::vector<eng::RefPtr<eng::Node>> passes;
};
BlurredRoom blurRoom(const std::vector<eng::Node*>& nodes, const eng::Size& winSize, const eng::Vec2& visibleOrigin);

// The hall record as a scene holds it: the scene argument, or one the scene made itself. A record a
// scene made and never handed on is freed with the holder; handing it to the next scene (the
// sub-game's way back, or the hall's way into a sub-game) passes the duty on.
class RecordHolder {
  public:
    RecordHolder() = default;
    RecordHolder(const RecordHolder&) = delete;
    RecordHolder& operator=(const RecordHolder&) = delete;
    ~RecordHolder();

    // The scene argument, or a fresh record (introPending as given) that this holder owns.
    HallData* take(void* sceneArg, bool introPending);
    // The record goes to the next scene: this holder no longer frees it.
    HallData* handOver();
    // The holder owns the record (again), e.g. the hall leaving for a scene outside the hall.
    void own() { m_owned = true; }
    // Frees the record now, whoever made it, and forgets it.
    void free();
    HallData* get() const { return m_record; }
    bool owns() const { return m_owned; }

    // Records alive now (made through a holder and not yet freed): the visits' leak check.
    static int liveRecords();

  private:
    HallData* m_record = nullptr;
    bool m_owned = false;
};

} // namespace hall
