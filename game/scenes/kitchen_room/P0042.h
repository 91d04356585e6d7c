// P0042: the wardrobe (GameNumber 9, "P004Cloth"), opened by Pemmy's room, built from
// "game/json/p004_pemmyroom_02.json" with the heroine of "game/json/pemmy.json".
//
// The heroine stands undressed; the wheel ("frameRight") picks a slot (hat, head, cloth, item) and
// the sliding panel ("frameLeft") lists its nine pieces. A piece goes on by a tap, by dragging it up
// out of the list onto her, or by the random button; the next button (shown after the first
// dressing action) leads back to the room with argument 2. No back button and no back key.
//
// The wheel takes a touch only on an opaque pixel of its picture, read from one copy of the image
// loaded when the scene is built. Engine thread only.
#pragma once

#include "game/scene_base/PBase.h"

#include "engine/base/RefCounted.h"
#include "engine/render/Image.h"
#include "framework/widgets/XKScrollLayer.h"
#include "game/scene_base/Pemmy.h"

class XKSprite;
class XKTouchEvent;

class P0042 : public PBase {
  public:
    enum ClothType { kTypeNone = -1, kTypeHat = 1, kTypeHead = 2, kTypeCloth = 3, kTypeItem = 4 };

    static constexpr const char* kLayoutFile = "game/json/p004_pemmyroom_02.json";
    static constexpr const char* kHeroineFile = "game/json/pemmy.json";
    static constexpr int kItemCount = 9;
    static constexpr int kDragTag = 999;
    static constexpr int kDragZ = 10000;
    static constexpr float kWheelFollow = 0.8f;

    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();
    // Degrees to the slot the wheel points at: 0/180 head, 45/225 cloth, 90/270 item, 135/315 hat,
    // anything else -1 (after bringing the angle into 0..360 and rounding to a whole degree).
    static int getClothTypeByDegree(float degrees);
    // The sector angle a wheel released at `rotation` snaps to (0, 45, ..., 315).
    static int snapDegree(float rotation);
    static const char* slotName(int type);

    ~P0042() override;

    GameNumber getGameNumber() override { return kP004Cloth; }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onNextButtonClick(eng::Node* node, XKTouchEvent* event) override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    void initPemmyModel();
    void initFrameLayer();
    void setFrameButtonHighlight(int type);
    void loadFrameItems();
    void loadSelectedItems(eng::Node* node);
    bool onFrameRightTouchAble(eng::Node* node, XKTouchEvent* event);
    bool onFrameRightWillMoveTo(eng::Node* node, XKTouchEvent* event);
    void onFrameRightTouchEnd(eng::Node* node, XKTouchEvent* event);
    bool onItemTouchAble(eng::Node* node, XKTouchEvent* event);
    bool onItemWillMoveTo(eng::Node* node, XKTouchEvent* event);
    void onItemClick(eng::Node* node, XKTouchEvent* event);
    void onItemMoveEnded(eng::Node* node, XKTouchEvent* event);
    void onRandomClick(eng::Node* node, XKTouchEvent* event);
    void onCameraClick(eng::Node* node, XKTouchEvent* event);

    // ---- state, for checks ----
    int getCurrentType() const { return m_currentType; }
    Pemmy* getHeroine() const { return m_pemmy.get(); }
    XKSprite* getWheel() const { return m_frameRight.get(); }
    XKScrollLayer* getItemList() const { return m_scrollView.get(); }
    XKSprite* getDragCopy() const;
    // Whether the wheel's pixel under a world point is opaque (false outside the picture).
    bool isWheelPixelOpaque(const eng::Vec2& world) const;

  private:
    friend eng::Node* PBase::createSceneNodeOf<P0042>(void*);
    P0042() = default;

    void switchType(int type);
    void stopClothVoice();
    void playChangeVoice();
    std::string itemFile(int type, int n) const;
    XKSprite* item(int n) const;

    eng::RefPtr<XKLayer> m_frameLeft;
    eng::RefPtr<eng::Node> m_pemmyLayer;
    int m_currentType = kTypeNone;
    eng::RefPtr<XKSprite> m_frameRight;
    eng::RefPtr<XKScrollLayer> m_scrollView;
    eng::RefPtr<Pemmy> m_pemmy;
    eng::RefPtr<eng::Image> m_wheelImage;
};
