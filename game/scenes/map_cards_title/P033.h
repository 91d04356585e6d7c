// P033: the achievements desk (GameNumber 21, "P033Achieve"), reached from the house map's HUD
// and its level-up popup; the base's back button leads back to the map.
//
// What it shows: the layout "game/json/p033_achieve.json" with a background ("bg") and a wide desk
// ("desk") that the child drags sideways (a parallax node carries both: the background at 0.6 of
// the desk's movement). The desk holds 39 places "box<nn><d>", one per achievement (01 to 13) and
// level (1 to 3); a place's tag is 10 nn + d, and every node made for it carries that tag.
//
// A place is locked (its threshold not reached: the desk's own picture, a tap tells what is
// needed), closed (a gift box at half size with the medal inside), new (closed and reached since
// the last visit: it drops in from above) or open (the medal standing on its bottom). A box tapped
// open flies to the middle over a dark mask, bursts, and jumps back as an open medal; the opened
// flag "<counter key><d>" is stored at the tap and is final. A medal's tap tells what was done.
//
// Touches: the places, boxes and medals never swallow, so the layout sees every touch and drags
// the desk; one of them holds the touch at a time ("touch busy").
// Engine thread only.
#pragma once

#include "game/scene_base/PBase.h"

#include <string>
#include <vector>

namespace eng {
class ParallaxNode;
}
class XKLayerJson;
class XKSkeletonAnimation;
class XKTouchEvent;

class P033 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p033_achieve.json";
    static constexpr const char* kBoxSkeleton = "game/skeleton/p033/box";
    static constexpr int kAchievements = 13;
    static constexpr int kLevels = 3;
    static constexpr int kMaskZOrder = 998;
    static constexpr int kOpeningZOrder = 999;
    static constexpr int kMaskOpacity = 150;
    static constexpr float kBoxDropDelay = 0.5f;
    static constexpr float kBoxDropStep = 0.3f;
    static constexpr float kRiseAboveDrop = 600.0f;
    static constexpr int kMaxIdle2 = 3;

    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();

    // The level's threshold (0 for a level outside 1 to 3 or an unknown achievement).
    static int threshold(int achievement, int level);
    // "p033:achieve<nn>" or "p033:done<nn>" with the level's threshold in place of its one "%d".
    static std::string placeText(const char* prefix, int placeTag);
    // The medal's offset below its saved place when open: 15, 10 and 8 px by level.
    static float medalOffset(int level);
    // The opened flag of a place: the achievement's counter key and the level digit.
    static std::string openedKey(int achievement, int level);

    ~P033() override = default;

    GameNumber getGameNumber() override { return kP033Achieve; }
    void initSceneJson(const char* file) override;
    bool init() override;
    void onEnterTransitionDidFinish() override;

    void initParallaxNode();
    void changeToParallaxLayer(eng::Node* node, const eng::Vec2& ratio);
    void initAchieveInfo();
    // n: achievement 1 to 13; d: level; closed and isNew as the place's state.
    void createBox(int n, int d, bool closed, bool isNew);
    void initMaskLayer();
    void playNewBoxInAni();

    bool onScreenTouchAble(eng::Node* node, XKTouchEvent* event);
    bool onScreenWillMoveTo(eng::Node* node, XKTouchEvent* event);
    void onScreenTouchEnd(eng::Node* node, XKTouchEvent* event);
    bool onBoxTouchable(eng::Node* node, XKTouchEvent* event);
    void onBoxClick(eng::Node* node, XKTouchEvent* event);
    bool onLockedBoxTouchAble(eng::Node* node, XKTouchEvent* event);
    bool onLockedBoxWillMoveTo(eng::Node* node, XKTouchEvent* event);
    void onLockedBoxTouchEnd(eng::Node* node, XKTouchEvent* event);
    void onLockedBoxClick(eng::Node* node, XKTouchEvent* event);
    bool onMetalSpriteTouchAble(eng::Node* node, XKTouchEvent* event);
    bool onMetalSpriteWillMoveTo(eng::Node* node, XKTouchEvent* event);
    void onMetalSpriteTouchEnd(eng::Node* node, XKTouchEvent* event);
    void onMetalSpriteClick(eng::Node* node, XKTouchEvent* event);

    eng::ParallaxNode* getParallax() const { return m_parallax.get(); }
    XKLayer* getMaskLayer() const { return m_maskLayer.get(); }
    const std::vector<eng::RefPtr<XKLayer>>& getNewBoxes() const { return m_newBoxes; }
    // The drag range of the parallax x.
    float minParallaxX() const;
    float maxParallaxX() const;
    bool isTouchBusy() const { return m_touchBusy; }

  private:
    friend eng::Node* PBase::createSceneNodeOrNull<P033>(void*);
    P033() = default;
    float clampX(float x) const;
    void onBoxComplete(XKSkeletonAnimation* top);
    void finishOpening(XKSkeletonAnimation* top);
    void showMessage(const char* prefix, int placeTag);
    void pressHolder(eng::Node* holder, bool pressed);

    eng::RefPtr<eng::ParallaxNode> m_parallax; // a child of the layout
    eng::RefPtr<XKLayer> m_maskLayer;          // a child of the layout
    std::vector<eng::RefPtr<XKLayer>> m_newBoxes;
    int m_idle2Count = 0;
    bool m_touchBusy = false;
    float m_deskWidth = 0;
};
