// The tree played through touches on the virtual clock: the lamp puzzle on each of the four maps
// (tiles turn a quarter per tap, lamps light exactly when joined to the power tile, read from the
// tiles' pictures, the screen and an independent flood), the map never repeated, the decorating
// pages and the way back with the choices and the hearts of the puzzle time; a start that is
// already solved; the back key while decorating.
#include "HallPlays.h"

#include "engine/io/FileUtils.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scenes/lobby_hall/P002.h"
#include "game/scenes/lobby_hall/P0022.h"
#include "game/scenes/lobby_hall/TileSprite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

using eng::Vec2;

namespace {

class Tree : public HallPlays {};

// The four puzzle maps, each 16 x 14 tiles of 40 px, with the tile ids of `cell(column, row)`.
std::map<std::string, std::string> mapsOf(const std::function<int(int, int)>& cell) {
    std::string rows;
    for (int r = 0; r < 14; ++r) {
        for (int c = 0; c < 16; ++c)
            rows += std::to_string(cell(c, r)) + std::string(c < 15 ? "," : "");
        rows += r < 13 ? ",\n" : "\n";
    }
    const std::string map = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"16\" "
                            "height=\"14\" tilewidth=\"40\" tileheight=\"40\" infinite=\"0\">\n"
                            " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"40\" tileheight=\"40\" tilecount=\"5\" "
                            "columns=\"5\">\n  <image source=\"" +
                            testenv::demoAssets() +
                            "/game/p002_hall/p002_hall_03/tileset.png\" width=\"200\" height=\"40\"/>\n"
                            " </tileset>\n <layer id=\"1\" name=\"tree\" width=\"16\" height=\"14\">\n"
                            "  <data encoding=\"csv\">\n" +
                            rows + "</data>\n </layer>\n</map>\n";
    std::map<std::string, std::string> files;
    for (int m = 1; m <= 4; ++m)
        files["game/p002_hall/p002_hall_03/map" + std::to_string(m) + ".tmx"] = map;
    return files;
}

// Maps whose start is solved whatever the directions: a lamp beside the power tile.
std::map<std::string, std::string> solvedMaps() {
    return mapsOf([](int c, int r) { return r == 13 && c < 2 ? (c == 0 ? 5 : 4) : 0; });
}

} // namespace

TEST_F(Tree, EveryMapTurnsTappedTilesAndLightsExactlyTheJoinedLamps) {
    drawFrames();
    std::set<int> maps;
    int previous = 0;
    for (unsigned seed = 1; seed <= 40 && maps.size() < 4; ++seed) {
        std::srand(seed);
        P0022* tree = enterTree();
        ASSERT_NE(tree, nullptr);
        const int map = tree->getMapNumber();
        EXPECT_NE(map, previous);
        EXPECT_EQ(eng::SettingsStore::getInstance()->getInt(P0022::kMapKey), map);
        EXPECT_EQ(tree->getRecord()->achievementAmount, map == 1 ? 8 : 7);
        previous = map;
        if (maps.insert(map).second && !tree->isSolved()) {
            ASSERT_FALSE(tree->getLamps().empty());
            expectLightingMatchesFlood(tree);
            // A tapped wire turns a quarter clockwise at once and the lighting follows.
            TileSprite* wire = nullptr;
            for (const auto& tile : tree->getTiles())
                if (tile->getTileType() <= TileTypeStraight && tile.get() != tree->getHintTile()) wire = tile.get();
            ASSERT_NE(wire, nullptr);
            const int before = wire->getDirection();
            tapNode(wire);
            EXPECT_EQ(wire->getDirection(), (before + 1) % 4);
            stepSeconds(0.2f);
            EXPECT_NEAR(std::fmod(wire->getRotation() + 360, 360.0f), float(((before + 1) % 4) * 90), 0.5f);
            EXPECT_TRUE(played("P002:sfx_05"));
            expectLightingMatchesFlood(tree);

            solveByTaps(tree);
            EXPECT_TRUE(tree->isSolved()) << "map " << map;
            for (const auto& lamp : tree->getLamps())
                EXPECT_TRUE(lamp->isLightUp());
            expectLightingMatchesFlood(tree);
            EXPECT_TRUE(played("P002:sfx_06"));
            if (!tree->getLamps().empty()) {
                // On screen: the lit lamp's yellow, not the unlit blue-grey.
                step(1);
                const eng::Rgba8 seen = GLFixture::readPixel(int(centreOfTile(tree->getLamps()[0].get()).x),
                                                             int(centreOfTile(tree->getLamps()[0].get()).y));
                EXPECT_GT(seen.r, 200);
                EXPECT_GT(seen.g, 200);
            }
        }
        clearStage();
    }
    EXPECT_EQ(maps.size(), 4u);
}

TEST_F(Tree, PlayedFromNoRecordDecoratedAndBackToTheHallWithThreeHearts) {
    const int live = hall::RecordHolder::liveRecords();
    std::srand(7);
    P0022* tree = enterTree();
    ASSERT_NE(tree, nullptr);
    HallData* record = tree->getRecord();
    EXPECT_FALSE(record->introPending);
    ASSERT_FALSE(tree->isSolved());
    solveByTaps(tree);
    ASSERT_TRUE(tree->isSolved());
    stepSeconds(0.3f);
    EXPECT_FALSE(tree->getBackButton()->isVisible() && tree->getBackButton()->isEnabled());
    for (const auto& tile : tree->getTiles())
        EXPECT_FALSE(tile->isEnabled()) << tile->getTag();
    const float puzzle = tree->getPuzzleTime();
    EXPECT_LE(puzzle, 15.0f);
    stepSeconds(0.5f);
    EXPECT_FLOAT_EQ(tree->getPuzzleTime(), puzzle);
    // The hint hand no longer blinks, whichever tile solved the puzzle.
    EXPECT_FALSE(tree->getHand()->isVisible());
    EXPECT_EQ(tree->getHand()->getActionByTag(InteractiveAnimation::kTagTipBlinkFromHidden), nullptr);

    stepSeconds(5.0f);
    EXPECT_EQ(tree->getSceneJson()->getSubSkeleton("treeAni")->getPlayingAnimationName(0), "aniLight");
    decorate(tree);
    EXPECT_EQ(tree->getPlaces().size(), 8u);
    EXPECT_TRUE(record->isDecorationComplete());
    EXPECT_EQ(record->topIndex, 3);
    EXPECT_EQ(record->potIndex, 1);
    stepSeconds(2.1f);
    EXPECT_TRUE(record->treeDone);
    EXPECT_TRUE(record->cameBack);
    EXPECT_EQ(record->hearts, 3);

    P002* hall = waitForScene<P002>(kP002Hall);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->getRecord(), record);
    EXPECT_TRUE(hall->getSceneJson()->getSubLayer("treeData")->isVisible());
    ASSERT_NE(hall->getTreeSkeleton(), nullptr);
    EXPECT_EQ(hall->getTreeSkeleton()->getPlayingAnimationName(0), "aniLight");
    EXPECT_FALSE(hall->getThing(P002::kTouchTree)->isVisible());
    EXPECT_TRUE(hall->getThing(P002::kTouchNote)->getChildByName("correct03")->isVisible());
    clearStage();
    EXPECT_EQ(hall::RecordHolder::liveRecords(), live);
}

TEST_F(Tree, HeartsFollowThePuzzleTime) {
    const struct {
        float wait;
        int hearts;
    } cases[] = {{0, 3}, {16, 2}, {31, 1}};
    for (const auto& c : cases) {
        std::srand(11);
        HallData* record = new HallData();
        P0022* tree = enterTree(record);
        ASSERT_NE(tree, nullptr);
        stepSeconds(c.wait);
        solveByTaps(tree);
        ASSERT_TRUE(tree->isSolved());
        stepSeconds(5.0f);
        decorate(tree);
        stepSeconds(0.1f);
        EXPECT_EQ(record->hearts, c.hearts) << "puzzle time " << tree->getPuzzleTime();
        EXPECT_EQ(record->hearts, HallData::heartsForPuzzleTime(tree->getPuzzleTime()));
        clearStage();
        delete record;
    }
}

TEST_F(Tree, AStartThatIsAlreadySolvedIsSolvedAfterTheZoomWithNoPuzzleTime) {
    overrideAssets(solvedMaps());

    HallData* record = new HallData();
    P0022* tree = enter<P0022>(kP002Tree, record);
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->startsSolved());
    EXPECT_FALSE(tree->isSolved()); // not while building
    EXPECT_TRUE(tree->getBackButton()->isVisible());
    stepSeconds(1.0f);
    EXPECT_TRUE(tree->isSolved());
    EXPECT_FLOAT_EQ(tree->getPuzzleTime(), 0.0f);
    stepSeconds(2.0f);
    EXPECT_FLOAT_EQ(tree->getPuzzleTime(), 0.0f);

    // The back key while decorating goes back to the hall once, without the tree's done flag.
    stepSeconds(3.0f);
    tapNode(tree->getIcons()[1].get());
    stepSeconds(0.6f);
    EXPECT_EQ(record->potIndex, 2);
    testtouch::backKey();
    EXPECT_TRUE(tree->hasLeft());
    P002* hall = waitForScene<P002>(kP002Hall);
    ASSERT_NE(hall, nullptr);
    EXPECT_FALSE(record->treeDone);
    EXPECT_EQ(record->potIndex, 2);
    clearStage();
}

namespace {

class TreeBoard : public HallPlays {
  protected:
    // Entered on a start that is already solved and waited until the pot board has slid in.
    P0022* enterBoard(HallData* record) {
        overrideAssets(solvedMaps());
        P0022* tree = enter<P0022>(kP002Tree, record);
        if (!tree) return nullptr;
        // The board waits out of sight, taking no touch, until the view has zoomed out again.
        XKSprite* board = tree->getSceneJson()->getSubSprite("ui");
        stepSeconds(0.6f);
        EXPECT_FALSE(board->isEnabled());
        EXPECT_NEAR(board->getPositionX(), board->getSavedPosition().x + 300, 0.5f);
        stepSeconds(5.9f);
        return tree;
    }
    void tapIcon(P0022* tree, int n) {
        tapNode(tree->getIcons()[n - 1].get());
        stepSeconds(0.6f);
    }
    static int showing(P0022* tree, int deco) {
        int n = 0;
        for (const auto& place : tree->getPlaces())
            n += place->getSpriteFileName().find(hall::numbered("deco%02d.png", deco)) != std::string::npos;
        return n;
    }
};

} // namespace

TEST_F(TreeBoard, AnItemWithoutItsPictureGivesTheWholeBoardBackAtOnce) {
    overrideAssets({{"game/p002_hall/p002_hall_03/pot/pot02.png", "not a picture"},
                    {"game/p002_hall/p002_hall_03/deco/deco02.png", "not a picture"},
                    {"game/p002_hall/p002_hall_03/top/top02.png", "not a picture"}});
    HallData* record = new HallData();
    P0022* tree = enterBoard(record);
    ASSERT_NE(tree, nullptr);
    for (int page = P0022::kPagePot; page <= P0022::kPageTop; ++page) {
        ASSERT_EQ(tree->getBoardPage(), page);
        tapNode(tree->getIcons()[1].get());
        step(2);
        for (int n : {1, 3, 4, 5})
            EXPECT_TRUE(tree->getIcons()[n - 1]->isEnabled()) << "page " << page << ", icon " << n;
        stepSeconds(0.3f);
        EXPECT_TRUE(tree->getIcons()[1]->isEnabled()) << "page " << page;
        // The board still works: the next item comes (a pot dropped anywhere on the tree counts).
        if (page == P0022::kPageDeco) {
            for (int i = 0; i < HallData::kHookCount; ++i)
                tapIcon(tree, 3);
        } else if (page == P0022::kPagePot) {
            XKSprite* treeFront = tree->getSceneJson()->getSubSprite("treeFront");
            dragTo(centreOf(tree->getIcons()[0].get()), centreOf(treeFront) + Vec2(0, 100), 12);
            stepSeconds(0.6f);
        } else {
            tapIcon(tree, 1);
        }
        tapNext(tree);
        stepSeconds(1.1f);
    }
    EXPECT_EQ(record->potIndex, 1);
    EXPECT_EQ(record->getDeco(1), 3);
    EXPECT_EQ(record->topIndex, 1);
    clearStage();
    delete record;
}

TEST_F(TreeBoard, DecorationsReplaceOneAnotherWhenDroppedAndWhenTapped) {
    HallData* record = new HallData();
    P0022* tree = enterBoard(record);
    ASSERT_NE(tree, nullptr);
    tapIcon(tree, 1);
    // The flown pot lands in the tree's own pot slot; the plain pot picture goes.
    EXPECT_FALSE(tree->getSceneJson()->getSubSprite("pot")->isVisible());
    tapNext(tree);
    stepSeconds(1.1f);
    ASSERT_EQ(tree->getBoardPage(), P0022::kPageDeco);
    ASSERT_EQ(tree->getPlaces().size(), 8u);
    XKButton* next = tree->getNextButton();
    for (int i = 0; i < HallData::kHookCount; ++i) {
        EXPECT_FALSE(next->isVisible() && next->isEnabled()) << i << " decorated";
        tapIcon(tree, 1);
    }
    ASSERT_EQ(showing(tree, 1), 8);
    EXPECT_TRUE(next->isVisible() && next->isEnabled());
    // Every place decorated: a tapped decoration goes to a place that shows another one.
    for (int i = 1; i <= HallData::kHookCount; ++i) {
        tapIcon(tree, 2);
        EXPECT_EQ(showing(tree, 2), i);
    }
    // All eight show it: any place takes it again.
    tapIcon(tree, 2);
    EXPECT_EQ(showing(tree, 2), 8);

    // Dropped: the first place, in order, under the icon takes it.
    XKSprite* icon = tree->getIcons()[2].get();
    XKSprite* target = tree->getPlaces()[4].get();
    const Vec2 from = centreOf(icon), to = target->getPositionWorld() + Vec2(30, -30);
    testtouch::down(from);
    step(1);
    for (int i = 1; i <= 12; ++i) {
        testtouch::move(from + (to - from) * (i / 12.0f));
        step(1);
    }
    const eng::Rect under = icon->getContentRectInWorld();
    XKSprite* hit = nullptr;
    for (const auto& place : tree->getPlaces())
        if (!hit && under.containsPoint(place->getPositionWorld())) hit = place.get();
    ASSERT_NE(hit, nullptr);
    const int number = std::stoi(hit->getName().substr(3));
    eng::Node* hook = tree->getSceneJson()->getSubNode(hall::numbered("hook%02d", number));
    ASSERT_NE(hook, nullptr);
    const float hung = hook->getRotation();
    testtouch::up(to);
    stepSeconds(0.8f);
    EXPECT_NE(hit->getSpriteFileName().find("deco03.png"), std::string::npos);
    EXPECT_EQ(record->getDeco(number), 3);
    EXPECT_EQ(showing(tree, 3), 1);
    EXPECT_EQ(showing(tree, 2), 7);
    EXPECT_NEAR(hook->getRotation() - hung, 10 - 8 - 5 + 6, 0.01f); // it swung
    EXPECT_TRUE(icon->isEnabled());                                 // back on the board
    // Dropped beside every place, it slides back and can be tapped again at once.
    dragTo(centreOf(icon), Vec2(100, 100), 12);
    stepSeconds(0.3f);
    EXPECT_TRUE(icon->isEnabled());
    EXPECT_EQ(icon->getPosition(), icon->getSavedPosition());
    tapIcon(tree, 3);
    EXPECT_EQ(showing(tree, 3), 2);
    clearStage();
    delete record;
}

TEST_F(Tree, PowerPassesOnlyBetweenOpenFacingSidesAndOnlyNewlyLitLampsSound) {
    // Column 0 from the top: the power, a corner wire, a lamp; a lamp right of the power is lit always.
    overrideAssets(mapsOf([](int c, int r) {
        if (c == 0) return r == 0 ? 5 : r == 1 ? 1 : r == 2 ? 4 : 0;
        return c == 1 && r == 0 ? 4 : 0;
    }));
    P0022* tree = enterTree(new HallData());
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->getTiles().size(), 4u);
    TileSprite* corner = nullptr;
    for (const auto& tile : tree->getTiles())
        if (tile->getTileType() == TileTypeCorner) corner = tile.get();
    ASSERT_NE(corner, nullptr);
    // Every direction of the corner: up and right, right and down, down and left, left and up. It
    // never opens up and down at once, so the lamp below it stays dark.
    for (int d = 0; d < 4; ++d) {
        corner->setNormalDirection(d);
        tree->checkIsLight(false);
        expectLightingMatchesFlood(tree);
        EXPECT_EQ(corner->isLightUp(), d == 0 || d == 3) << d;
    }
    EXPECT_FALSE(tree->isSolved());
    // A tap that leaves the lit lamp lit plays no lamp sound.
    Common::sound.conParams.erase("P002:sfx_06");
    tapNode(corner);
    stepSeconds(0.2f);
    EXPECT_TRUE(played("P002:sfx_05"));
    EXPECT_FALSE(played("P002:sfx_06"));
    HallData* record = tree->getRecord();
    clearStage();
    delete record;
}

TEST_F(Tree, TheHintTileTurnsAtItsFirstTapAndStaysThereBesideTheLitFireplace) {
    std::srand(3);
    HallData* record = new HallData();
    record->fireDone = true;
    P0022* tree = enterTree(record);
    ASSERT_NE(tree, nullptr);
    // The fireplace in the room behind the tree burns, since the child lit it.
    EXPECT_FALSE(tree->getSceneJson()->getSubSprite("bilu01")->isVisible());
    XKSprite* lit = tree->getSceneJson()->getSubSprite("bilu02");
    EXPECT_TRUE(lit->isVisible());
    auto* fire = findBelow<XKSkeletonAnimation>(lit->getParent());
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->getPlayingAnimationName(0), "animation");
    TileSprite* hint = tree->getHintTile();
    ASSERT_NE(hint, nullptr);
    ASSERT_EQ(hint->getDirection(), 1);
    stepSeconds(0.5f);
    EXPECT_TRUE(tree->getHand()->isVisible());
    tapNode(hint);
    stepSeconds(0.2f);
    EXPECT_EQ(hint->getDirection(), 2);
    EXPECT_FALSE(tree->getHand()->isVisible());
    tapNode(hint);
    stepSeconds(0.2f);
    EXPECT_EQ(hint->getDirection(), 2);
    stepSeconds(6.0f);
    EXPECT_FALSE(tree->getHand()->isVisible());
    clearStage();
    delete record;
}
