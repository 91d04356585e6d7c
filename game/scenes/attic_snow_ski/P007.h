// P007: the attic torch search (GameNumber 14, "P007Attic"). The attic is dark; the child drags the
// torch's light over it to find five firework items one after another, as the board at the top
// asks. Resting the light on an item for over half a second finds it; resting it on an animal makes
// the animal react. After the fifth find a box opens and the scene hands over to the fireworks (15);
// the torch search itself awards nothing.
//
// Life cycle: created (items placed, attic dark, board above, torch below) -> entry finished (board
// in and rolling, then the torch rises and the light flickers on) -> searching (one target at a time,
// 2 s and a new roll between items) -> done (light off, box, 3 s, the fireworks).
// Engine thread only.
#pragma once

#include "engine/base/Math.h"
#include "engine/base/RefCounted.h"
#include "game/scene_base/PBase.h"

#include <cstdint>
#include <vector>

class XKSkeletonAnimation;
class XKSprite;
class XKTouchEvent;
namespace eng {
class RenderTexture;
}

class P007 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p007_attic_01.json";
    static constexpr int kItemCount = 6, kFindCount = 5, kPlaceCount = 10;
    static constexpr float kFindRadiusSq = 4900;   // 70 points
    static constexpr float kArrowRadiusSq = 10000; // 100 points
    static constexpr int64_t kFindMs = 500, kAnimalMs = 100;
    static constexpr int kReady = 5, kBusy = 4; // animal user tags
    enum AnimalTag { kCat = 1, kSpider = 2, kRat = 3, kToby = 4 };

    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();
    // "game/p007_attic/01/firework/itemNN.png" of an id 1..6.
    static std::string itemFile(int id);

    GameNumber getGameNumber() override { return kP007Attic; }
    bool init() override;
    void onEnterTransitionDidFinish() override;

    // ---- state, for tests ------------------------------------------------------------------------
    XKSprite* getLight() const { return light.get(); }
    XKSprite* getCurrentTarget() const { return currentTarget.get(); }
    int getCurrentId() const { return currentId; }
    const std::vector<int>& getIdsLeft() const { return ids; }
    const std::vector<eng::RefPtr<XKSprite>>& getItemsLeft() const { return items; }
    const std::vector<eng::RefPtr<XKSkeletonAnimation>>& getAnimals() const { return animals; }
    XKSprite* getBoardItem() const { return boardItem.get(); }
    XKSprite* getArrow() const { return arrow.get(); }
    eng::RenderTexture* getDarkness() const { return darkness.get(); }
    bool isLightOnTarget() const { return lightOnTarget; }

    // The darkness redrawn with the light's hole (every frame once the torch is on).
    void visitNode(float dt);

  private:
    friend eng::Node* PBase::createSceneNodeOf<P007>(void*);
    P007() = default;

    void initFireworks();
    void initNpcAndTorch();
    void initAnimal(XKSkeletonAnimation* animal, int tag);
    void createRat(int n);
    void onAnimalComplete(XKSkeletonAnimation* animal);
    void onRatScared(XKSkeletonAnimation* rat);
    void showBoard();
    void playFindItemScroll();
    void showTorch();
    void playTorchTip();
    void stopTorchTip();
    void showArrowTipDelay(float delay);
    void showArrowTip();
    void hideArrowTip();
    void showBox();
    void startFind();
    void clearFind();
    void onItemArrived();
    void afterFind();

    bool onMaskTouchAble(eng::Node* node, XKTouchEvent* event);
    bool onMaskWillMoveTo(eng::Node* node, XKTouchEvent* event);
    void onMaskTouchEnd(eng::Node* node, XKTouchEvent* event);

    void updateTorchPos(float dt);
    void updateArrowTip(float dt);
    void updateFindAction(float dt);
    void updateAnimalFindAction(float dt);

    eng::Node* layoutNode(const std::string& name) const;
    eng::Vec2 targetWorld() const;

    std::vector<int> ids;
    std::vector<eng::RefPtr<XKSprite>> items;
    eng::RefPtr<eng::Node> torchLayer;
    eng::RefPtr<XKSprite> torchGlow;
    eng::RefPtr<XKSprite> torch;
    eng::RefPtr<XKSprite> light;
    eng::RefPtr<eng::RenderTexture> darkness;
    eng::RefPtr<eng::Node> blackLayer;
    eng::RefPtr<XKSprite> board;
    eng::RefPtr<XKSprite> tick;
    eng::RefPtr<XKSprite> boardItem;
    int currentId = 0;
    eng::RefPtr<XKSprite> currentTarget;
    bool lightOnTarget = false;
    int64_t targetReachedMs = 0;
    eng::RefPtr<XKSprite> arrow;
    eng::RefPtr<XKSkeletonAnimation> cat, spider, toby;
    std::vector<eng::RefPtr<XKSkeletonAnimation>> animals;
    int64_t animalReachedMs = 0;
    eng::RefPtr<XKSkeletonAnimation> currentAnimal;
    int findCounter = 0;
};
