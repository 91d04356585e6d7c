// PBase: the base of every scene. A scene is a full-screen framework layer made by its class's
// creation function (which stores the scene argument before initialisation) and put on stage by
// the loading screen. PBase gives every scene the same frame, decided by its GameNumber:
//
//   z 0     the scene's layout (initSceneJson), centred in the window
//   z 1000  the top UI layer (back button, back-key toolbar, popup menu, next button), then the
//           bottom UI layer (free for the scene's own buttons)
//   z 8000  the banner placeholder, which follows the platform's banner and pushes a UI layer away
//   z 9000  the snapshot layer (every scene but the title screen)
//
// Life cycle: creation (init) builds the frame; entering the stage adds the listeners of
// "myPauseGame" / "myResumeGame" (forwarded to onRealGamePause / onRealGameResume); the end of
// the entry transition requests the banner, starts the group's music, counts an entered room game
// in "gameCount" and 0.1 s later releases what no one holds any more; leaving the stage removes
// the listeners and hides the banner.
//
// Engine thread only.
#pragma once

#include "engine/base/CreateAutoreleased.h"
#include "engine/core/EventDispatcher.h"
#include "framework/core/XKLayer.h"
#include "game/shell/GameNumber.h"

#include <string>

namespace eng {
class EventListenerCustom;
class LayerColor;
} // namespace eng

class XKButton;
class XKLayerJson;
class XKTouchEvent;
class ZPPopupMenu;
class ZPSnapshotLayer;

class PBase : public XKLayer {
  public:
    // Tags the base's click handler answers.
    enum MenuTag {
        kTagCamera = 109,
        kTagInfo = 111,
        kTagMenu = 3101,
        kTagMusic = 3102,
        kTagBack = 3103,
        kTagClose = 3104,
        kTagHome = 3105,
    };
    // Snapshot layer buttons.
    enum SnapshotTag { kTagSnapshotMail = 102, kTagSnapshotShare = 104, kTagSnapshotAlbum = 110 };
    // The social network's application identifier that pictures are shared under (build configuration).
    static constexpr const char* kSocialAppId = "100000000000001";

    static constexpr int kZLayout = 0;
    static constexpr int kZUILayer = 1000;
    static constexpr int kZBanner = 8000;
    static constexpr int kZSnapshot = 9000;
    static constexpr int kZBackButton = 1000;
    static constexpr int kZNextButton = 6;
    static constexpr float kBannerRefreshSeconds = 0.2f;
    static constexpr float kPurgeDelaySeconds = 0.1f;
    static constexpr float kFinishPopupDelaySeconds = 2.0f;
    static constexpr const char* kPauseEvent = "myPauseGame";
    static constexpr const char* kResumeEvent = "myResumeGame";

    ~PBase() override;

    // ---- virtual operations, in slot order --------------------------------------------------------
    virtual GameNumber getGameNumber() = 0;
    // Builds the layout layer once; a file that cannot be read leaves m_sceneJson null.
    virtual void initSceneJson(const char* file);
    virtual void initPopupMenu();
    virtual void initSnapshot();
    virtual void initAdsBanner();
    virtual void initAdsBannerBottom();
    virtual void showGameAds();
    virtual void onPopupMenuClick(eng::Node* node, XKTouchEvent* event);
    virtual void showSnapshot(const char* overlay);
    virtual void onSnapshotClick(eng::Node* node, XKTouchEvent* event);
    virtual void onSnapshotBefore();
    virtual void onSnapshotAfter() {}
    virtual void onSnapshotClosed();
    virtual void playGameBgMusic();
    virtual void showInfoDialog();
    virtual void onNextButtonClick(eng::Node* node, XKTouchEvent* event) {}
    virtual void onBackClick();
    virtual void onGamePause() {}
    virtual void onGameResume() {}
    virtual void onRealGamePause() {}
    virtual void onRealGameResume() {}

    // ---- engine hooks ---------------------------------------------------------------------------
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // ---- non-virtual operations -------------------------------------------------------------------
    std::string getGameName();
    void initBackButton();
    void initNextButton();
    void showNextButton();
    void hideNextButton();
    void hideBackButton();
    void refreshAdBanner(float duration);
    void refreshAdBannerBottom(float duration);
    // The end of a room game: cheers at once and over the next second, the finish music, the
    // layout (and every framework node below it) stops taking touches, the banner hides, and 2 s
    // later the reward popup opens with the hearts, the achievement amount and getGameNumber(),
    // one z-level above the top UI layer. Keeps no state: a second call does it all again.
    void finishGame(int hearts, int amount);
    // The node and every node below it, depth first.
    static void pauseGame(eng::Node* node);
    static void resumeGame(eng::Node* node);

    // The creation function every scene class registers, for a scene class whose constructor PBase
    // may call: allocates the scene, stores the argument, hands it to reference counting, runs its
    // initialisation without looking at the result and answers the layer.
    template <class SceneClass> static eng::Node* createSceneNodeOf(void* arg) {
        return eng::autoreleaseWhenReady(new SceneClass(), [arg](SceneClass* scene) {
            scene->setSceneArg(arg);
            scene->init();
            return true;
        });
    }

    // The same for a scene whose creation must fail with its set-up: null when init answers false.
    template <class SceneClass> static eng::Node* createSceneNodeOrNull(void* arg) {
        return eng::autoreleaseWhenReady(new SceneClass(), [arg](SceneClass* scene) {
            scene->setSceneArg(arg);
            return scene->init();
        });
    }

    // The creation function stores the argument after construction and before init.
    void setSceneArg(void* arg) { m_sceneArg = arg; }
    void* getSceneArg() const { return m_sceneArg; }

    XKLayer* getTopUILayer() const { return m_topUILayer; }
    XKLayer* getBottomUILayer() const { return m_bottomUILayer; }
    XKLayerJson* getSceneJson() const { return m_sceneJson; }
    ZPPopupMenu* getPopupMenu() const { return m_popupMenu; }
    ZPSnapshotLayer* getSnapshotLayer() const { return m_snapshotLayer; }
    eng::LayerColor* getAdBanner() const { return m_adBanner; }
    bool isAdBannerShown() const { return m_adBannerShown; }
    XKButton* getNextButton() const { return m_nextButton; }
    XKButton* getBackButton() const { return m_backButton; }

  protected:
    PBase() = default;

    // The music key of the scene's group; "" where the music stops or the number is unknown.
    static const char* musicKeyFor(int number);

    void* m_sceneArg = nullptr;
    eng::Size m_winSize;
    eng::Size m_visibleSize;
    eng::Rect m_visibleRect;
    eng::Vec2 m_visibleOrigin;
    XKLayer* m_topUILayer = nullptr;
    XKLayer* m_bottomUILayer = nullptr;
    XKLayerJson* m_sceneJson = nullptr;
    ZPPopupMenu* m_popupMenu = nullptr;
    ZPSnapshotLayer* m_snapshotLayer = nullptr;
    eng::LayerColor* m_adBanner = nullptr;
    bool m_adBannerShown = false;
    eng::ListenerRegistration m_pauseListener;
    eng::ListenerRegistration m_resumeListener;
    XKButton* m_nextButton = nullptr;
    XKButton* m_backButton = nullptr;

  private:
    void removeLifeCycleListeners();
    void showFinishPopup(int hearts, int amount);
    void placeBannerAway(bool top);
};
