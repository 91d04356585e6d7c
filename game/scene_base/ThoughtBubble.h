// ThoughtBubble: an animated cloud beside a character with a picture of what the character wants.
//
// A framework layer holding the layout "game/json/bubble.json": its skeleton node "bubble" plays the
// cloud's appear, idle and vanish animations (track 0, each replacing the one playing; the flipped
// variants end in "F"), and the icon, an image node of the bubble's own, follows the skeleton's bone
// "icon" with the bone's scale times the icon scale. A tap inside the polygon of the slot "clickBox"
// calls the tap callback.
//
// States: hidden (after creation) -> appearing (show) -> idle (the appear animation completed) ->
// vanishing (hide) -> hidden (the vanish animation completed). showDirect goes straight to idle;
// show and hide restart their animation from any state. The flipped flag is read only when an
// animation starts.
//
// Placement: the layout nodes "bubble_right" / "bubble_left" give the skeleton's position and
// scale for a direction (changeDirection, create with four arguments), "bubble_<model>_right" /
// "_left" its position for a model (changeModel). The icon is mirrored whenever the bubble faces
// left. A missing placement node leaves the skeleton where it is.
//
// Creation fails (null, with a log line) when the layout or its skeleton "bubble" cannot be made;
// placement and tap refusals log nothing.
//
// Taps: every bubble shares the debounce key "thoughtClick" (500 ms); a touch that reaches the
// check uses the window up even when the polygon refuses it.
#pragma once

#include "framework/core/XKLayer.h"

#include "engine/base/CreateAutoreleased.h"

#include <functional>
#include <string>

class XKLayerJson;
class XKSkeletonAnimation;
class XKSprite;
class XKTouchEvent;

class ThoughtBubble : public XKLayer {
  public:
    using TapCallback = std::function<void(eng::Node*, XKTouchEvent*)>;

    // Icon scale 1, or the given one; the layout's own placement of the skeleton. Null when the
    // layer, the layout or its skeleton "bubble" cannot be made.
    static ThoughtBubble* create();
    static ThoughtBubble* create(float iconScale);
    // Placed after "bubble_right" / "bubble_left"; `flag` has no effect.
    static ThoughtBubble* create(const std::string& model, float iconScale, bool right, bool flag);

    ~ThoughtBubble() override;
    bool init() override;
    // init with the skeleton placed by direction.
    virtual bool initEx(bool flag);

    void show();
    void showDirect();
    void hide();

    // The icon's picture (loaded at once), mirrored unless the bubble faces right.
    void setToughtContent(const std::string& path);
    // Holds only until the next skeleton update re-applies the bone's scale.
    void scaleThoughtThing(float scale);

    void setFlipX(bool flipped) { m_flipped = flipped; }
    bool isFlipX() const { return m_flipped; }

    XKSkeletonAnimation* getThoughtSkeleton() const { return m_skeleton; }
    XKLayerJson* getBuubleJson() const { return m_layout; }
    XKSprite* getThoughtIcon() const { return m_icon; }
    const std::string& getModelName() const { return m_modelName; }
    bool isFacingRight() const { return m_facingRight; }

    void setOnPromptTouchAble(const TapCallback& callback) { m_onTap = callback; }

    void changeModel(const std::string& model, bool right);
    void changeDirection(bool right);

    // Bound to the skeleton at initialisation.
    bool onThoughtTouchable(eng::Node* node, XKTouchEvent* event);
    void onThoughtClick(eng::Node* node, XKTouchEvent* event);
    void onSkeletonCompleted(int track, int loopCount);

  private:
    template <class T, class Init> friend T* eng::createAutoreleased(Init&& init);
    ThoughtBubble() = default;
    // Both initialisations; `placed` takes the direction's placement node.
    bool build(bool placed);
    // Position (and, with scale, the scale) of the named layout node; false when there is none.
    bool placeSkeleton(const std::string& nodeName, bool withScale);
    std::string animationName(const char* base) const;

    float m_iconScale = 1;
    bool m_flipped = false;
    std::string m_modelName;
    bool m_facingRight = false;
    TapCallback m_onTap;
    XKSkeletonAnimation* m_skeleton = nullptr; // owned by the layout
    XKLayerJson* m_layout = nullptr;           // a child of the bubble
    XKSprite* m_icon = nullptr;                // a child of the layout
};
