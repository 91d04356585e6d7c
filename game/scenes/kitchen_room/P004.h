// P004: Pemmy's room (GameNumber 7, "P004Pemmyroom"), built from "game/json/p004_pemmyroom_01.json".
//
// One room game in three visits, chosen by the scene argument (a small integer, not a pointer):
//   0  fresh visit from the house map: the five parts of the room are redecorated; Next walks the
//      heroine to the sock corner and opens sock knitting (8);
//   1  back from knitting: she stands up, walks to the wardrobe corner and opens the wardrobe (9);
//   2  back from the wardrobe: her new outfit is revealed and the room ends through
//      PBase::finishGame with hearts from the knitting misses ("P002MissedCount").
// The visits share only the settings store: the five decoration keys, the outfit keys and the misses.
//
// Every delay runs on the scene (actions and keyed one-shots), so nothing outlives it. Engine thread only.
#pragma once

#include "game/scene_base/PBase.h"

#include "engine/base/RefCounted.h"
#include "engine/render/RenderTexture.h"
#include "framework/widgets/XKScrollLayer.h"
#include "game/scene_base/Pemmy.h"
#include "game/scene_base/ZPModalDialogEx.h"

#include <array>
#include <string>

class XKButton;
class XKSkeletonAnimation;
class XKSprite;
class XKTouchEvent;

class P004 : public PBase {
  public:
    enum PemmyPos { kPosOutDoor = 0, kPosInCabin = 1, kPosInSock = 2 };
    enum Visit { kVisitFresh = 0, kVisitFromSock = 1, kVisitFromCloth = 2 };
    enum Part { kPartBed = 0, kPartDesk = 1, kPartWindow = 2, kPartCabin = 3, kPartFloor = 4, kPartCount = 5 };

    static constexpr const char* kLayoutFile = "game/json/p004_pemmyroom_01.json";
    static constexpr const char* kWalkerSkeleton = "game/skeleton/p004/pemmyMain";
    static constexpr const char* kPuffSkeleton = "game/skeleton/p004/yan";
    static constexpr float kWalkSpeed = 150.0f; // px per second
    static constexpr float kLeaveGap = 0.1f;
    static constexpr float kSockVoiceSeconds = 4.87f;
    static constexpr float kClothVoiceSeconds = 4.8f;
    static constexpr float kStandUpDelay = 1.0f;
    static constexpr float kRevealDelay = 0.5f;
    static constexpr float kFinishDelay = 0.5f;
    static constexpr float kStarPeriod = 1.6f;
    static constexpr int kChoiceCount = 4; // pictures 1..4; 0 is the layout's default
    static constexpr int kPuffZ = 888;
    static constexpr int kPreviewWidth = 355;
    static constexpr int kPreviewHeight = 266;

    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();
    // Hearts for the knitting misses: 3 up to 2 misses, 2 up to 6, else 1.
    static int heartsForMisses(int missed);
    // A stored picture index, or 0 (the default picture) when it lies outside 0..4.
    static int pictureIndex(int stored);

    ~P004() override;

    GameNumber getGameNumber() override { return kP004Pemmyroom; }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onNextButtonClick(eng::Node* node, XKTouchEvent* event) override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    // ---- the hub ----
    void initPemmy();
    void pemmyWalk(int from, int to);
    void initCamera();
    void playStarAni();

    // ---- decoration ----
    void initBackground();
    void initIconBoard();
    void showIconBoard();
    void hideIconBoard() {}
    void onIconClick(eng::Node* node, XKTouchEvent* event);
    bool onItemTouchAble(eng::Node* node, XKTouchEvent* event);
    void onItemClick(eng::Node* node, XKTouchEvent* event);
    void showPopup();
    void onOkClick(eng::Node* node, XKTouchEvent* event);
    void onCancelClick(eng::Node* node, XKTouchEvent* event);
    void onArrowClick(eng::Node* node, XKTouchEvent* event);
    void changeArrowStatus(int page);
    void playArrowTip();
    void changeRoom(const std::string& part, int index);
    void showNextButtonCheck();

    // ---- state, for checks ----
    int getVisit() const { return m_visit; }
    int getDecoration(int part) const { return m_decoration[part]; }
    const std::string& getCurrentPart() const { return m_currentPart; }
    XKSkeletonAnimation* getWalker() const { return m_walker.get(); }
    Pemmy* getDressed() const { return m_dressed.get(); }
    ZPModalDialogEx* getPopup() const { return m_dialog.get(); }
    XKScrollLayer* getChoiceList() const { return m_scrollView.get(); }
    XKSprite* getPreview() const { return m_preview.get(); }
    int getDoneChecks() const { return m_doneChecks; }
    bool isRevealDone() const { return m_revealDone; }

  private:
    friend eng::Node* PBase::createSceneNodeOf<P004>(void*);
    P004() = default;

    eng::Node* placeNode(int pos) const;
    void onWalkEnd(int to);
    void onWalkerComplete();
    void leaveAfterVoice(float voiceSeconds, GameNumber next);
    void initDressed();
    void revealOutfit();
    void onDressedComplete();
    void writeOutfitBack();
    void startCandlesAndCat();
    void onCatComplete(XKSkeletonAnimation* cat);
    void openPopup(eng::Node* node, int partIndex, bool fromIcon);
    void firstLookSlide();
    void loadPart(int part, int index);
    void setDeskExtras(int index);
    void renderPreview(int part);
    void bindChoiceList();
    int currentPage() const;
    eng::Node* iconOf(int part) const;

    eng::RefPtr<XKLayer> m_bgLayer;
    std::array<eng::RefPtr<XKSprite>, 4> m_furniture; // bed, desk, window, cabin
    eng::RefPtr<XKLayer> m_icon;
    eng::RefPtr<XKLayer> m_iconShow;
    eng::RefPtr<ZPModalDialogEx> m_dialog;
    eng::RefPtr<XKScrollLayer> m_scrollView;
    eng::RefPtr<eng::RenderTexture> m_previewTexture;
    eng::RefPtr<XKSprite> m_preview;
    eng::RefPtr<Pemmy> m_dressed;
    eng::RefPtr<XKSkeletonAnimation> m_puff;
    std::string m_currentPart;
    std::array<int, kPartCount> m_decoration{};
    int m_doneChecks = 0;
    eng::RefPtr<XKButton> m_ok;
    eng::RefPtr<XKSkeletonAnimation> m_walker;
    std::array<int, 4> m_outfit{}; // head, cloth, item, hat
    int m_visit = kVisitFresh;
    bool m_revealDone = false;
};
