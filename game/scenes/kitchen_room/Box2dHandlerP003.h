// Box2dHandlerP003: the physics world of the kitchen's packing stage.
//
// Biscuits are pushed around a walled area (gravity off) and dropped into the slots of a tray. A
// grabbed biscuit grows a little and glides after the finger; its target slot blinks; on release it
// settles back and "MSG_CHECK_OUTFITCRASH_GOOD" is posted so that the stage tests the drop against
// the current touch and current touch node at once. Between drags a hint makes one random biscuit
// still to be packed pulse every 5.6 s; the bag of biscuit numbers records which are packed.
//
// Biscuit i of batch index k is the layout sprite "ginger" + (k + 1) + "_" + i. Tag 100 marks a
// packed biscuit and a filled slot.
#pragma once

#include "framework/core/XKSprite.h"
#include "game/scene_base/P004Filter.h"
#include "game/scenes/kitchen_room/Box2dHandlerHelper.h"

class XKSprite;
class XKLayerJson;

class Box2dHandlerP003 : public Box2dHandlerHelper {
  public:
    static constexpr const char* kDropMessage = "MSG_CHECK_OUTFITCRASH_GOOD";
    static constexpr int kPackedTag = 100;
    // Tag of the hint's pulse sequence on the highlighted biscuit (its other actions stay alone).
    static constexpr int kHintActionTag = 31070;

    Box2dHandlerP003(); // the bag holds 1 to 6, all free
    ~Box2dHandlerP003() override;

    // One world step (the paused flag is not consulted) and node synchronisation with the damping
    // rule: 80 for the current touch node, 10 for every other body with a node.
    virtual void update(float dt);
    virtual void setNodeEvent(XKSprite* biscuit);
    virtual bool onBodyTouchAbe(eng::Node* node, XKTouchEvent* event);
    virtual bool onBodyWillMoveTo(eng::Node* node, XKTouchEvent* event);
    virtual void onBodyTouchEnded(eng::Node* node, XKTouchEvent* event);

    void outFitTipBegin(XKSprite* slot);
    void outFitTipEnd(XKSprite* slot);
    // The sprite argument is only handed on to the next cycle; consume false keeps drawn numbers free.
    void ScaleBegin(XKSprite* sprite, bool consume);
    void ScaleEnd(XKSprite* sprite);

    void setFilter(int number);
    void restoreFilter(int count);
    void setCurWJLayerJson(XKLayerJson* layoutJson) { wjLayout = layoutJson; }
    void setCurPeopleCount(int batchIndex) { batch = batchIndex; }

    PemmyUnits::P004Filter& getFilter() { return bag; }
    XKSprite* getHighlightedSprite() const { return highlighted.get(); }

  private:
    // The slot that blinks for a biscuit: its own, or its twin's when its own is filled; null
    // without a user object.
    static XKSprite* targetSlot(eng::Node* biscuit);
    void freeFirstUsed(int number);

    PemmyUnits::P004Filter bag;
    int batch = 0;
    // Held: a packed biscuit leaves the layout with its tray while it may still be recorded here.
    eng::RefPtr<XKSprite> highlighted;
    XKLayerJson* wjLayout = nullptr;
};
