// The tree scene and its lamp puzzle: building, the map, the lighting flood, taps on wires, the zoom
// and the solved sequence. Decorating and the way back are in P0022Deco.cpp.
// Contents: 1. registration and building  2. the map and the grid  3. lighting  4. entry, zoom, solve
#include "game/scenes/lobby_hall/P0022.h"

#include "engine/actions/Actions.h"
#include "engine/io/SettingsStore.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/lobby_hall/HallData.h"
#include "game/scenes/lobby_hall/TileSprite.h"
#include "game/scenes/lobby_hall/TiledMapHelper.h"
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Builds the tree scene from its layout and a randomly picked tile map, and runs the lamp puzzle
// until the decorating board takes over. Building goes in a fixed order, since later steps use
// members that earlier ones set. During play a tap turns a wire, the whole lighting is then worked
// out afresh from the power tile, and the solved sequence starts once no lamp is dark. Timed steps
// are chained by scheduled callbacks and action sequences, and m_solved keeps the solved sequence
// from being started twice by later lighting passes.
PLoader s_loader(kP002Tree, &P0022::createSceneNode, &P0022::asyncLoadSceneResource);

const float kZoomSeconds = 0.7f;
const float kZoomScale = 1.25f;
const float kZoomLift = 80;
const float kTreeDrop = 40;
const float kTileShiftX = 7;
const float kPowerShiftX = 20;

} // namespace

// ---- 1. registration and building ------------------------------------------------------------------------

eng::Node* P0022::createSceneNode(void* arg) { return PBase::createSceneNodeOf<P0022>(arg); }

void P0022::asyncLoadSceneResource() { XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {}); }

// The header only forward-declares TileSprite and other types held in RefPtr members; defined
// here, the destructor sees their full definitions.
P0022::~P0022() = default;

bool P0022::init() {
    if (!PBase::init()) return false;
    // The record has to be taken first: initSceneJson and createBlurSprite read fireDone from it,
    // and initWithMap writes to it.
    m_holder.take(m_sceneArg, false);
    initSceneJson(kLayoutFile);
    if (!m_sceneJson) return false;
    initWithMap();
    createBlurSprite();
    // Comes after createBlurSprite, because it raises the blur sprite that was made there.
    updateZorder();
    // Comes before initTipHand, which places the hand by m_pot, and m_pot is set in initBoard.
    initBoard();
    initTipHand();
    initNextButton();
    return true;
}

XKSprite* P0022::subSprite(const char* name) const { return m_sceneJson->getSubSprite(name); }

void P0022::initSceneJson(const char* file) {
    PBase::initSceneJson(file);
    if (!m_sceneJson) return;
    // Fetched before the fireDone test, since hideLineLayer needs the tree skeleton whether or not
    // the fire is done.
    m_treeSkeleton = m_sceneJson->getSubSkeleton("treeAni");
    if (!getRecord()->fireDone) return;
    subSprite("bilu01")->setVisible(false);
    XKSprite* lit = subSprite("bilu02");
    lit->setVisible(true);
    eng::Node* place = lit->getChildByName("fire");
    m_fireSkeleton = XKSkeletonAnimation::createWithFile("game/skeleton/P002/log/fire", 1.0f);
    if (!m_fireSkeleton || !place) return;
    // The position is in the coordinates of the placeholder's parent, so the skeleton is added to
    // that same parent and lands on the same spot.
    m_fireSkeleton->setPosition(place->getPosition());
    m_fireSkeleton->setScale(0.68f);
    place->getParent()->addChild(m_fireSkeleton.get());
}

void P0022::initTipHand() {
    m_hand = XKSprite::create("game/p000_general/hand02.png", true);
    if (!m_hand) return;
    m_hand->setAnchorPoint(eng::Vec2(0, 1));
    m_hand->setPosition(m_sceneJson->convertToNodeSpace(m_pot->getPositionWorld() + eng::Vec2(-40, 30)));
    m_hand->setOpacity(0);
    m_hand->setEnabled(true);
    m_sceneJson->addChild(m_hand.get(), kZHand);
}

void P0022::createBlurSprite() {
    std::vector<eng::Node*> room;
    for (const char* name : {"bg00", "bg01", "bg10", "bg11"})
        room.push_back(subSprite(name));
    // Only the picture that initSceneJson left showing for this fireDone state goes into the
    // blurred copy, so the blur matches the room behind it.
    room.push_back(subSprite(getRecord()->fireDone ? "bilu02" : "bilu01"));
    hall::BlurredRoom blurred = hall::blurRoom(room, m_winSize, m_visibleOrigin);
    if (!blurred.sprite) return;
    // A second call replaces the old sprite instead of stacking another blur on the scene.
    if (m_blur) m_blur->removeFromParent();
    m_blur = blurred.sprite;
    m_blurPasses = std::move(blurred.passes);
    m_sceneJson->addChild(m_blur.get(), kZBlur);
}

// Puts the background layer at 150 and both the blur and the tree at 160, so the blur covers the
// room but not the interface drawn higher up, such as the hand at 1000.
void P0022::updateZorder() {
    m_sceneJson->getSubLayer("bg")->setLocalZOrder(kZBlur);
    if (m_blur) m_blur->setLocalZOrder(kZRaised);
    XKLayer* tree = m_sceneJson->getSubLayer("tree");
    tree->setLocalZOrder(kZRaised);
    tree->saveCurrentProperties();
}

// ---- 2. the map and the grid ---------------------------------------------------------------------------------

int P0022::chooseMap() {
    // Draws from a list that leaves out the stored number, so one draw is enough. With 3 stored
    // the list is 1, 2, 4 and index 2 gives map 4; with nothing stored the default 0 matches no
    // map and all four take part. The choice is saved at once, even if the puzzle is never
    // finished.
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    const int stored = store->getInt(kMapKey, 0);
    std::vector<int> candidates;
    for (int m = 1; m <= kMapCount; ++m)
        if (m != stored) candidates.push_back(m);
    const int chosen = candidates[XKUtils::randomInt(static_cast<int>(candidates.size()))];
    store->setInt(kMapKey, chosen);
    return chosen;
}

void P0022::initWithMap() {
    m_mapNumber = chooseMap();
    getRecord()->achievementAmount = m_mapNumber == 1 ? 8 : 7;
    TiledMapHelper::getInstance()->initTmxData(hall::numbered(kMapFile, m_mapNumber));
    buildGrid();
    // The first lighting pass must precede redrawSolvedStart, which decides by the lamps' lit
    // state. Passing true keeps it silent and keeps it from starting the solved sequence.
    checkIsLight(true);
    redrawSolvedStart();
    m_sceneJson->getSubLayer("lineLayer")->setVisible(false);
    subSprite("lighton")->setVisible(false);
    subSprite("lightoff")->setVisible(false);
    m_sceneJson->getSubLayer("hook")->setVisible(false);
}

void P0022::buildGrid() {
    eng::TMXTiledMap* map = TiledMapHelper::getInstance()->getTmxMap();
    eng::TMXLayer* layer = map ? map->getLayer("tree") : nullptr;
    // Without a map or a "tree" layer no tiles are made. The lamp list is then empty, isAllLightOn
    // answers true, and the scene takes the path of a start that is already solved.
    if (!layer) return;
    m_gridSize = map->getMapSize();
    const eng::Size tile = map->getTileSize();
    m_tileSize = eng::Vec2(tile.width, tile.height);
    const int columns = static_cast<int>(m_gridSize.width), rows = static_cast<int>(m_gridSize.height);
    XKLayer* lineLayer = m_sceneJson->getSubLayer("lineLayer");
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const uint32_t gid = layer->getTileGIDAt(eng::Vec2(float(c), float(r)));
            // Gids 1 to 3 are wires that react to taps, 4 is a lamp and 5 is the power tile; the
            // tile type is the gid less one. Other cells stay empty.
            if (gid < 1 || gid > 5) continue;
            TileSprite* made = TileSprite::create(static_cast<TileType>(gid - 1));
            if (!made) continue;
            const bool wire = gid <= 3;
            const bool hint = c == kHintColumn && r == kHintRow;
            if (wire) {
                made->noClickMoveEffect();
                const int flag = hint ? 1 : 0;
                made->setOnClick([this, flag](eng::Node* n, XKTouchEvent* e) { onLineClick(n, e, flag); });
            }
            // The tag is the tile's address in the grid: tileAt finds neighbours by it and
            // isLightOn turns it back into row and column.
            made->setTag(r * columns + c);
            const eng::Size size = made->getContentSize();
            // Map rows count downwards while y grows upwards, hence rows - r. With 10 rows and
            // tiles 60 high, row 0 is centred at y 570 and row 9 at y 30.
            made->setPosition(c * tile.width + size.width * 0.5f - kTileShiftX,
                              (rows - r) * tile.height - size.height * 0.5f);
            if (gid == 5) {
                // checkIsLight finds the start of the flood by this name, and redrawSolvedStart
                // uses it to leave the tile unturned.
                made->setName("power");
                made->setPositionX(made->getPositionX() - kPowerShiftX);
            } else {
                made->changeToRandomDirection();
            }
            if (gid == 4) m_lamps.emplace_back(made);
            lineLayer->addChild(made);
            m_tiles.emplace_back(made);
            if (hint) {
                // Overrides the random direction given above, so the hint tile starts the same way
                // in every game; redrawSolvedStart skips it for the same reason.
                made->setNormalDirection(1);
                m_hintTile = made;
            }
        }
    }
}

void P0022::redrawSolvedStart() {
    // The lamps are tested before each draw, so an unsolved start is left untouched. Each new draw
    // needs its own lighting pass, or the next test would see the old state.
    for (int draw = 0; draw < kRedraws && isAllLightOn(); ++draw) {
        for (const auto& tile : m_tiles)
            if (tile->getName() != "power" && tile != m_hintTile.get()) tile->changeToRandomDirection();
        checkIsLight(true);
    }
    m_startsSolved = isAllLightOn();
}

// ---- 3. lighting -----------------------------------------------------------------------------------------------

void P0022::checkIsLight(bool initial) {
    // The lamps' state is noted before everything is switched off, because playLightSound compares
    // against it to tell a newly lit lamp from one that was lit already.
    m_lampStates.clear();
    for (const auto& lamp : m_lamps)
        m_lampStates[lamp.get()] = lamp->isLightUp();
    // Lighting is rebuilt from nothing, so a tile cut off by the last turn goes dark simply by not
    // being reached. The power tile is left out, as the flood starts from it and would not light
    // it again.
    for (const auto& tile : m_tiles)
        if (tile->getTileType() != TileTypePower) tile->setLightUp(false);
    m_visited.clear();
    auto* power = dynamic_cast<TileSprite*>(m_sceneJson->getSubLayer("lineLayer")->getChildByName("power"));
    if (power) isLightOn(power, initial);
    // A start that is already solved is dealt with after building (redrawSolvedStart, the entry).
    if (!initial && !m_solved && isAllLightOn()) onSolved();
}

TileSprite* P0022::tileAt(int row, int column) const {
    const int columns = static_cast<int>(m_gridSize.width), rows = static_cast<int>(m_gridSize.height);
    // The column needs its own check because tags run on from row to row: with 20 columns, row 2
    // and column 20 would give tag 60, which is row 3, column 0.
    if (row < 0 || row >= rows || column < 0 || column >= columns) return nullptr;
    return dynamic_cast<TileSprite*>(m_sceneJson->getSubLayer("lineLayer")->getChildByTag(row * columns + column));
}

bool P0022::isLightOn(TileSprite* tile, bool initial) {
    // Each tile is expanded once per pass; without this list a closed loop of wires would recurse
    // without end.
    if (std::find(m_visited.begin(), m_visited.end(), tile) != m_visited.end()) return false;
    m_visited.push_back(tile);
    const int columns = static_cast<int>(m_gridSize.width);
    // Undoes the tag: with 20 columns, tag 64 is row 3, column 4.
    const int row = tile->getTag() / columns, column = tile->getTag() % columns;
    struct Side {
        TileSprite* neighbour;
        bool connected;
    };
    TileSprite* above = tileAt(row - 1, column);
    TileSprite* below = tileAt(row + 1, column);
    TileSprite* left = tileAt(row, column - 1);
    TileSprite* right = tileAt(row, column + 1);
    // Power crosses an edge only if both tiles are open towards it. A wire open to the right does
    // not feed a right neighbour that is closed on its left. Missing neighbours count as not
    // connected.
    const Side sides[] = {
        {above, above && above->isLinkedDown() && tile->isLinkedUp()},
        {below, below && below->isLinkedUp() && tile->isLinkedDown()},
        {left, left && left->isLinkedRight() && tile->isLinkedLeft()},
        {right, right && right->isLinkedLeft() && tile->isLinkedRight()},
    };
    // All connected neighbours are lit first and only then followed, each going on from its own
    // sides.
    std::vector<TileSprite*> reached;
    for (const Side& side : sides) {
        if (!side.connected) continue;
        if (std::find(m_visited.begin(), m_visited.end(), side.neighbour) != m_visited.end()) continue;
        playLightSound(true, side.neighbour, initial);
        side.neighbour->setLightUp(true);
        reached.push_back(side.neighbour);
    }
    for (TileSprite* next : reached)
        isLightOn(next, initial);
    return true;
}

// An empty lamp list counts as all lit.
bool P0022::isAllLightOn() {
    for (const auto& lamp : m_lamps)
        if (!lamp->isLightUp()) return false;
    return true;
}

void P0022::playLightSound(bool, TileSprite* tile, bool initial) {
    // The sound is for lamps that a tap has just lit: building is silent, wires are silent, and a
    // lamp whose noted state was already lit stays silent too.
    if (initial || tile->getTileType() != TileTypeLamp) return;
    auto before = m_lampStates.find(tile);
    if (before != m_lampStates.end() && !before->second) Common::sound.play("P002:sfx_06");
}

void P0022::onLineClick(eng::Node* node, XKTouchEvent*, int flag) {
    auto* tile = dynamic_cast<TileSprite*>(node);
    if (!tile) return;
    tile->changeToNextDirection();
    // This call may solve the puzzle and run onSolved, which disables the tiles and hides the
    // hand; the steps below then only repeat that.
    checkIsLight(false);
    // The hint tile can be turned just once: the first tap locks it and ends the blinking hand.
    if (flag == 1) {
        tile->setEnabled(false, true);
        if (m_hand) {
            InteractiveAnimation::stopTip(m_hand.get());
            m_hand->setVisible(false);
        }
    }
    Common::sound.play("P002:sfx_05");
}

// ---- 4. entry, zoom, solve ------------------------------------------------------------------------------------

void P0022::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (getRecord()->fireDone && m_fireSkeleton) m_fireSkeleton->playAnimation("animation", true, 0);
    pullInScene(true, 0.1f, [this] {
        // Such a start skips the puzzle: the wires are never shown and the clock is never started,
        // so the time stays 0.
        if (m_startsSolved) {
            m_puzzleTime = 0;
            onSolved();
            return;
        }
        // The clock starts only now, so the transition and the zoom do not count towards the
        // puzzle time.
        scheduleUpdate();
        showLineLayer();
    });
    Common::sound.play("P002:pemmy_intro06");
}

void P0022::update(float dt) { m_puzzleTime += dt; }

// Runs the zoom in either direction and calls done after 0.7 s plus the delay. The moves are
// relative, 80 up for the scene and 40 down for the tree, so each zoom-in must be paired with one
// zoom-out to return to the starting place; the scale is absolute.
void P0022::pullInScene(bool in, float delay, const std::function<void()>& done) {
    const float lift = in ? kZoomLift : -kZoomLift;
    m_sceneJson->runAction(
        eng::Spawn::create(eng::Ease::inOut(eng::MoveBy::create(kZoomSeconds, eng::Vec2(0, lift)), 1),
                           eng::ScaleTo::create(kZoomSeconds, in ? kZoomScale : 1.0f)));
    if (m_blur)
        m_blur->runAction(in ? static_cast<eng::Action*>(eng::FadeIn::create(kZoomSeconds))
                             : static_cast<eng::Action*>(eng::FadeOut::create(kZoomSeconds)));
    const float drop = in ? -kTreeDrop : kTreeDrop;
    m_sceneJson->getSubLayer("tree")->runAction(
        eng::Ease::inOut(eng::MoveBy::create(kZoomSeconds, eng::Vec2(0, drop)), 1));
    scheduleOnce(
        [done](float) {
            if (done) done();
        },
        kZoomSeconds + delay, "pullInSceneSchedule");
}

void P0022::showLineLayer() {
    const eng::Vec2 inPlace(-9999, -9999);
    float longest = 0;
    for (const char* name : {"treeFront", "pot"})
        longest = std::max(longest, InteractiveAnimation::hide(subSprite(name), ZPAniTypeHideFadeOut, 0.5f, 1.0f,
                                                               inPlace, false, nullptr, nullptr));
    longest = std::max(longest, InteractiveAnimation::show(subSprite("pots"), ZPAniTypeShowFadeIn, 0.5f, 1.0f, 0.3f,
                                                           nullptr, nullptr));
    longest = std::max(longest, InteractiveAnimation::show(m_sceneJson->getSubLayer("lineLayer"), ZPAniTypeShowFadeIn,
                                                           0.5f, 1.0f, 0.3f, nullptr, nullptr));
    // The hand waits for the longest time reported by the hide and show calls above.
    scheduleOnce(
        [this](float) {
            if (m_hand && !m_solved)
                InteractiveAnimation::tip(m_hand.get(), ZPAniTypeTipBlinkFromHidden, 0, 1000, true, 5.0f, 1.0f, nullptr,
                                          nullptr);
        },
        longest, "showLineSchedule");
}

void P0022::onSolved() {
    // Set before anything else, so that neither a further lighting pass nor the pending hand
    // callback acts on a solved puzzle.
    m_solved = true;
    hideBackButton();
    for (const auto& tile : m_tiles)
        tile->setEnabled(false, true);
    PemmyUtils::playParticle(subSprite("treeshadow"), "particles/correct01.plist", eng::Vec2());
    // The hint hand blinks only while the puzzle runs, whichever tile solved it.
    unschedule("showLineSchedule");
    if (m_hand) {
        InteractiveAnimation::stopTip(m_hand.get());
        m_hand->setVisible(false);
    }
    hideLineLayer();
    // Freezes m_puzzleTime, which onFinishedGame later passes to the record; time spent decorating
    // is not counted.
    unscheduleUpdate();
    Common::sound.play("Pemmy:tone");
}

void P0022::hideLineLayer() {
    const eng::Vec2 inPlace(-9999, -9999);
    for (const char* name : {"treeFront", "pot"})
        InteractiveAnimation::show(subSprite(name), ZPAniTypeShowFadeIn, 1.5f, 1.0f, 0.3f, nullptr, nullptr);
    InteractiveAnimation::hide(m_sceneJson->getSubLayer("lineLayer"), ZPAniTypeHideFadeOut, 1.5f, 1.0f, inPlace, true,
                               nullptr, nullptr);
    InteractiveAnimation::hide(subSprite("pots"), ZPAniTypeHideFadeOut, 1.5f, 1.0f, inPlace, true, nullptr, nullptr);
    if (!m_treeSkeleton) return;
    // The skeleton is made transparent before it is made visible, so it does not flash up ahead of
    // its fade-in.
    m_treeSkeleton->runActionFadeOut(0, 0, false);
    m_treeSkeleton->setVisible(true);
    // From here it takes 1.5 s of waiting, 0.5 s of fade-in, 1.5 s of the lit animation and 0.9 s
    // of zoom-out, about 4.4 s, until the board slides in.
    m_treeSkeleton->runAction(eng::Sequence::create(
        eng::Delay::create(1.5f), eng::FadeIn::create(0.5f), eng::CallFunction::create([this] {
            m_sceneJson->getSubLayer("hook")->setVisible(true);
            m_treeSkeleton->playAnimation("aniLight", true, 0);
        }),
        eng::Delay::create(1.5f),
        eng::CallFunction::create([this] { pullInScene(false, 0.2f, [this] { showBoard(); }); })));
}
