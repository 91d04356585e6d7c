// P0022: the tree, the hall's second sub-game (GameNumber 4, "P002Tree"), built from
// "game/json/p002_hall_03.json". The hall enters it with its record and gets the record back.
//
// The view zooms in on the tree, over which the lamp puzzle of one of the tile maps
// "game/p002_hall/p002_hall_03/map%d.tmx" lies (never the same map twice in a row, settings key
// "P002TreeMapID"); tapping a wire turns it a quarter, and power flows from the power tile through
// pairs of open facing sides. When every lamp is lit the tree lights up, the view zooms out and the
// board of P0022Deco.cpp lets the child choose a pot, eight decorations and a top; the record then
// takes the choices, the tree's done flag and the hearts of the puzzle time (3 up to 15 s, 2 up to
// 30 s, else 1), and the scene goes back to the hall, at most once.
//
// A start that is already solved (random directions that light every lamp) is drawn again, up to 20
// times; a map that still starts solved runs its solved sequence once the zoom-in has ended, with a
// puzzle time of 0, never while the scene is being built.
//
// Tile identity: a tile's tag is row x W + column (row 0 at the top); the tiles are the children of
// the layout's "lineLayer". Engine thread only.
#pragma once

#include "game/scene_base/PBase.h"
#include "game/scenes/lobby_hall/HallShared.h"

#include "engine/base/RefCounted.h"

#include <functional>
#include <map>
#include <vector>

class TileSprite;
class XKSkeletonAnimation;
class XKSprite;
class XKTouchEvent;
struct HallData;

class P0022 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p002_hall_03.json";
    static constexpr const char* kMapFile = "game/p002_hall/p002_hall_03/map%d.tmx";
    static constexpr const char* kMapKey = "P002TreeMapID";
    static constexpr int kMapCount = 4;
    static constexpr int kHintColumn = 15;
    static constexpr int kHintRow = 13;
    static constexpr int kRedraws = 20;
    static constexpr int kIconCount = 5;
    static constexpr int kPlaceCount = 8;
    static constexpr int kDecoDraws = 20;
    static constexpr int kZRaised = 160;
    static constexpr int kZBlur = 150;
    static constexpr int kZHand = 1000;
    enum boardPage { kPagePot = 0, kPageDeco = 1, kPageTop = 2 };

    static eng::Node* createSceneNode(void* arg);
    static void asyncLoadSceneResource();

    ~P0022() override;

    GameNumber getGameNumber() override { return kP002Tree; }
    bool init() override;
    void initSceneJson(const char* file) override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;
    void onNextButtonClick(eng::Node* node, XKTouchEvent* event) override;
    void onBackClick() override;

    // ---- own operations, in slot order -------------------------------------------------------------
    virtual void createBlurSprite();
    virtual void updateZorder();
    virtual void pullInScene(bool in, float delay, const std::function<void()>& done);
    virtual XKSprite* randomDeco(XKSprite* icon);

    // ---- the puzzle ------------------------------------------------------------------------------------
    void initWithMap();
    void checkIsLight(bool initial);
    bool isLightOn(TileSprite* tile, bool initial);
    bool isAllLightOn();
    void playLightSound(bool on, TileSprite* tile, bool initial);
    void onLineClick(eng::Node* node, XKTouchEvent* event, int flag);
    void showLineLayer();
    void hideLineLayer();
    void initTipHand();

    // ---- decorating (P0022Deco.cpp) -------------------------------------------------------------------
    void initBoard();
    void showBoard();
    float hideBoard();
    void changeIconSprite();
    void createDecoTip();
    bool onIconTouchAble(eng::Node* node, XKTouchEvent* event);
    bool onIconWillMoveTo(eng::Node* node, XKTouchEvent* event);
    void onIconClick(eng::Node* node, XKTouchEvent* event);
    void onIconTouchEnd(eng::Node* node, XKTouchEvent* event);
    void checkDecoFinish();
    void setEventEnable(const std::vector<eng::RefPtr<XKSprite>>& icons, bool enabled);
    void onFinishedGame();
    void gotoNextScene();

    // ---- state, for the scene's own checks -------------------------------------------------------------
    HallData* getRecord() const { return m_holder.get(); }
    int getMapNumber() const { return m_mapNumber; }
    eng::Size getGridSize() const { return m_gridSize; }
    const std::vector<eng::RefPtr<TileSprite>>& getTiles() const { return m_tiles; }
    const std::vector<eng::RefPtr<TileSprite>>& getLamps() const { return m_lamps; }
    TileSprite* getHintTile() const { return m_hintTile.get(); }
    float getPuzzleTime() const { return m_puzzleTime; }
    bool isSolved() const { return m_solved; }
    bool startsSolved() const { return m_startsSolved; }
    int getBoardPage() const { return m_boardPage; }
    const std::vector<eng::RefPtr<XKSprite>>& getIcons() const { return m_icons; }
    const std::vector<eng::RefPtr<XKSprite>>& getPlaces() const { return m_places; }
    XKSprite* getHand() const { return m_hand.get(); }
    XKSprite* getBlurSprite() const { return m_blur.get(); }
    bool hasLeft() const { return m_left; }

  private:
    friend eng::Node* PBase::createSceneNodeOf<P0022>(void*);
    P0022() = default;

    XKSprite* subSprite(const char* name) const;
    int chooseMap();
    void buildGrid();
    void redrawSolvedStart();
    TileSprite* tileAt(int row, int column) const;
    void onSolved();
    // Icons and items of a board page.
    static std::string iconImage(int page, int n);
    static std::string itemImage(int page, int n);
    bool dropOnTree(XKSprite* icon);
    void putPot(int n);
    void putDeco(XKSprite* place, int n);
    void putTop(int n);
    void sendIconHome(XKSprite* icon);
    void swingHook(int place);
    void flyItem(XKSprite* icon);

    hall::RecordHolder m_holder;
    eng::Size m_gridSize;
    std::vector<TileSprite*> m_visited;
    std::vector<eng::RefPtr<TileSprite>> m_tiles;
    std::vector<eng::RefPtr<TileSprite>> m_lamps;
    std::map<TileSprite*, bool> m_lampStates;
    eng::RefPtr<XKSprite> m_blur;
    std::vector<eng::RefPtr<eng::Node>> m_blurPasses;
    eng::RefPtr<XKSkeletonAnimation> m_treeSkeleton;
    eng::RefPtr<XKSkeletonAnimation> m_fireSkeleton;
    float m_puzzleTime = 0;
    eng::RefPtr<XKSprite> m_pot;
    eng::RefPtr<XKSprite> m_board;
    int m_boardPage = kPagePot;
    std::vector<eng::RefPtr<XKSprite>> m_icons;
    eng::RefPtr<XKSprite> m_hand;
    std::vector<eng::RefPtr<XKSprite>> m_places;
    eng::RefPtr<TileSprite> m_hintTile;
    eng::Vec2 m_tileSize;
    int m_mapNumber = 0;
    bool m_solved = false;
    bool m_startsSolved = false;
    bool m_left = false;
};
