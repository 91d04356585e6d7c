// Plays of the hall's three sub-games through touches, shared by their own tests and by the whole
// visit: each helper acts as a child would (drags with several moves, taps, holds) and reads the
// scene back instead of assuming random draws.
#pragma once

#include "HallFixture.h"

#include "engine/io/FileUtils.h"
#include "engine/scene/ProgressTimer.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/widgets/XKButton.h"
#include "game/scenes/lobby_hall/P0021.h"
#include "game/scenes/lobby_hall/P0022.h"
#include "game/scenes/lobby_hall/P0023.h"
#include "game/scenes/lobby_hall/TileSprite.h"
#include "support/AssetOverrides.h"

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

class HallPlays : public HallFixture {
  protected:
    using Vec2 = eng::Vec2;

    // ---- the fireplace ----------------------------------------------------------------------------------
    P0021* enterFireplace(HallData* record = nullptr) { return enter<P0021>(kP002Fire, record); }
    static eng::Node* place(P0021* fire, int n) {
        return fire->getSceneJson()->getSubLayer("hint")->getChildByName("hint" + std::to_string(n));
    }
    // Drags a log so that its anchor lands on the place (the log sits 40 px left of and 30 px above
    // the finger).
    void dropLogOn(XKSprite* log, eng::Node* target) {
        dragTo(centreOf(log), hall::nodePointInWorld(target) + Vec2(40, -30), 12);
        stepSeconds(0.3f);
    }
    void placeAllLogs(P0021* fire) {
        for (const auto& log : fire->getLogs())
            dropLogOn(log.get(), place(fire, std::stoi(log->getName().substr(3))));
    }
    // Entered with these striking times, the logs placed and waited until the hand has brought the match.
    P0021* enterFireplaceAtTheMatch(float minRiveMatchTime, float minMakeFireTime, float maxMakeFireTime) {
        P0021* fire = enterFireplace();
        if (!fire) return nullptr;
        P0021::Tuning tuning = fire->getTuning();
        tuning.minRiveMatchTime = minRiveMatchTime;
        tuning.minMakeFireTime = minMakeFireTime;
        tuning.maxMakeFireTime = maxMakeFireTime;
        fire->setTuning(tuning);
        stepSeconds(1.1f);
        placeAllLogs(fire);
        stepSeconds(2.6f);
        return fire;
    }
    // The finger point that puts the carried match's head on `world` (the copy sits at finger + (-35, 35)).
    static Vec2 fingerForHead(XKSprite* copy, const Vec2& world) {
        const Vec2 head = hall::nodePointInWorld(copy->getChildByName("particle"));
        const Vec2 finger = copy->getPositionWorld() - Vec2(-35, 35);
        return world - (head - finger);
    }
    // Moves the finger from `from` to `to` in `steps` frames.
    static void moveFinger(const Vec2& from, const Vec2& to, int steps) {
        for (int i = 1; i <= steps; ++i) {
            testtouch::move(from + (to - from) * (float(i) / steps));
            testtouch::stepFrame();
        }
    }
    // Takes the match from the hand (or the given match lying out of it), puts its head on the strip's
    // right end (coming from the right, so the stroke starts there), holds it `holdSeconds`, then rubs
    // 60 px along the strip to the left. The finger stays down (the stroke's end cancels the touch).
    Vec2 strike(P0021* fire, float holdSeconds, XKSprite* taken = nullptr) {
        XKSprite* match = taken ? taken : fire->getSceneJson()->getSubSprite("match");
        const Vec2 start = centreOf(match);
        testtouch::down(start);
        stepSeconds(0.2f);
        XKSprite* copy = fire->getNewMatch();
        if (!copy) return start;
        XKSprite* strip = fire->getSceneJson()->getSubSprite("strip1");
        const Vec2 rightEnd = centreOf(strip) + Vec2(strip->getContentSize().width / 2 - 5, 0);
        const Vec2 onStrip = fingerForHead(copy, rightEnd);
        moveFinger(start, onStrip + Vec2(30, 0), 10);
        moveFinger(onStrip + Vec2(30, 0), onStrip, 3);
        stepSeconds(holdSeconds);
        const Vec2 along = onStrip - Vec2(60, 0);
        moveFinger(onStrip, along, 6);
        return along;
    }

    // Taken at `at` and moved on by `by` in the very next frame, the node held there 0.2 s: it is
    // expected where its short move from the touch-down has taken it, `snapped` in its parent's space.
    // The finger is lifted again, and the node is left to settle 0.6 s.
    void takeAndMoveOnAtOnce(eng::Node* node, const Vec2& at, const Vec2& by, const std::function<Vec2()>& snapped) {
        testtouch::down(at);
        step(1);
        testtouch::move(at + by);
        stepSeconds(0.2f);
        const Vec2 expected = snapped();
        EXPECT_NEAR(node->getPositionX(), expected.x, 0.5f) << node->getName();
        EXPECT_NEAR(node->getPositionY(), expected.y, 0.5f) << node->getName();
        testtouch::up(at + by);
        stepSeconds(0.6f);
    }

    // ---- the tree ------------------------------------------------------------------------------------------
    void TearDown() override {
        m_assets.restore();
        HallFixture::TearDown();
    }

    // Entered, zoomed in and the puzzle faded in.
    P0022* enterTree(HallData* record = nullptr) {
        P0022* tree = enter<P0022>(kP002Tree, record);
        if (tree) stepSeconds(2.0f);
        return tree;
    }
    static Vec2 centreOfTile(TileSprite* tile) { return centreOf(tile); }

    // Which tiles an independent flood from the power tile reaches through pairs of open sides.
    static std::set<TileSprite*> reachable(P0022* tree) {
        std::map<int, TileSprite*> byTag;
        TileSprite* power = nullptr;
        for (const auto& tile : tree->getTiles()) {
            byTag[tile->getTag()] = tile.get();
            if (tile->getTileType() == TileTypePower) power = tile.get();
        }
        const int w = int(tree->getGridSize().width), h = int(tree->getGridSize().height);
        std::set<TileSprite*> seen{power};
        std::vector<TileSprite*> open{power};
        while (!open.empty()) {
            TileSprite* t = open.back();
            open.pop_back();
            const int r = t->getTag() / w, c = t->getTag() % w;
            const struct {
                int r, c;
                bool mine;
                bool (TileSprite::*theirs)() const;
            } sides[] = {{r - 1, c, t->isLinkedUp(), &TileSprite::isLinkedDown},
                         {r + 1, c, t->isLinkedDown(), &TileSprite::isLinkedUp},
                         {r, c - 1, t->isLinkedLeft(), &TileSprite::isLinkedRight},
                         {r, c + 1, t->isLinkedRight(), &TileSprite::isLinkedLeft}};
            for (const auto& s : sides) {
                if (s.r < 0 || s.r >= h || s.c < 0 || s.c >= w || !s.mine) continue;
                auto it = byTag.find(s.r * w + s.c);
                if (it == byTag.end() || !(it->second->*s.theirs)() || seen.count(it->second)) continue;
                seen.insert(it->second);
                open.push_back(it->second);
            }
        }
        return seen;
    }
    static bool pictureLit(TileSprite* tile) {
        const std::string& file = tile->getSpriteFileName();
        if (tile->getTileType() == TileTypeLamp) return file.find("lighton.png") != std::string::npos;
        return file.find("_light") != std::string::npos;
    }
    // Every tile lit exactly when the flood reaches it, in the model and in its picture.
    static void expectLightingMatchesFlood(P0022* tree) {
        const std::set<TileSprite*> lit = reachable(tree);
        for (const auto& tile : tree->getTiles()) {
            const bool on = lit.count(tile.get()) > 0;
            EXPECT_EQ(tile->isLightUp(), on) << "tag " << tile->getTag();
            if (tile->getTileType() != TileTypePower) {
                EXPECT_EQ(pictureLit(tile.get()), on) << "tag " << tile->getTag();
            }
        }
    }

    // The direction that opens a wire towards the grid cells that hold tiles and away from empty ones.
    static int wantedDirection(P0022* tree, TileSprite* tile, const std::set<int>& tags) {
        const int w = int(tree->getGridSize().width), h = int(tree->getGridSize().height);
        const int r = tile->getTag() / w, c = tile->getTag() % w;
        auto filled = [&](int rr, int cc) { return rr >= 0 && rr < h && cc >= 0 && cc < w && tags.count(rr * w + cc); };
        const int start = tile->getDirection();
        int best = start, bestScore = -100;
        for (int k = 0; k < 4; ++k) {
            const int d = (start + k) % 4;
            tile->setNormalDirection(d);
            const bool open[] = {tile->isLinkedUp(), tile->isLinkedDown(), tile->isLinkedLeft(), tile->isLinkedRight()};
            const bool there[] = {filled(r - 1, c), filled(r + 1, c), filled(r, c - 1), filled(r, c + 1)};
            int score = 0;
            for (int i = 0; i < 4; ++i)
                score += open[i] ? (there[i] ? 2 : -1) : 0;
            if (score > bestScore) bestScore = score, best = d;
        }
        tile->setNormalDirection(start);
        return best;
    }
    // Taps every wire (never the hint tile) into its wanted direction, as a child would.
    void solveByTaps(P0022* tree) {
        std::set<int> tags;
        for (const auto& tile : tree->getTiles())
            tags.insert(tile->getTag());
        for (const auto& tile : tree->getTiles()) {
            if (tile->getTileType() > TileTypeStraight || tile.get() == tree->getHintTile()) continue;
            const int taps = (wantedDirection(tree, tile.get(), tags) - tile->getDirection() + 4) % 4;
            for (int i = 0; i < taps && !tree->isSolved(); ++i) {
                tapNode(tile.get());
                stepSeconds(0.12f);
            }
        }
    }

    void tapNext(P0022* tree) {
        tapNode(tree->getNextButton());
        stepSeconds(0.1f);
    }
    // The three pages: a pot tapped, eight decorations tapped, a top dragged onto the tree.
    void decorate(P0022* tree) {
        tapNode(tree->getIcons()[0].get());
        stepSeconds(0.6f);
        tapNext(tree);
        stepSeconds(1.1f);
        for (int i = 0; i < 8; ++i) {
            tapNode(tree->getIcons()[i % 5].get());
            stepSeconds(0.6f);
        }
        tapNext(tree);
        stepSeconds(1.1f);
        XKSprite* icon = tree->getIcons()[2].get();
        dragTo(centreOf(icon), centreOf(tree->getSceneJson()->getSubSprite("treeFront")), 12);
        stepSeconds(0.6f);
        tapNext(tree);
    }

    // Puts these files (relative name -> text) in front of the demo pack until the test ends.
    void overrideAssets(const std::map<std::string, std::string>& files) { m_assets.put(files); }
    testenv::AssetOverrides m_assets;

    // ---- the music box -----------------------------------------------------------------------------------
    P0023* enterMusicBox(HallData* record = nullptr) { return enter<P0023>(kP002Music, record); }
    static eng::Node* axle(P0023* box, int n) {
        return box->getSceneJson()->getSubLayer("axi")->getChildByName("shadow" + std::to_string(n));
    }
    static XKSprite* lamp(P0023* box, int n) {
        return box->getSceneJson()->getSubSprite("lighton" + std::to_string(n));
    }
    // Drags a gear so that its anchor (30 px left of and 25 px above the finger) lands on the axle.
    void dropGearOn(XKSprite* gear, eng::Node* target) {
        dragTo(centreOf(gear), centreOf(target) + Vec2(30, -25), 12);
        stepSeconds(0.6f);
    }
    void seatAllGears(P0023* box) {
        for (const auto& gear : box->getGears())
            dropGearOn(gear.get(), axle(box, std::stoi(gear->getName().substr(4))));
    }
    // Entered, the gears seated and waited until the crank takes touches (null when it never does).
    P0023* enterMusicBoxAtTheCrank() {
        P0023* box = enterMusicBox();
        if (!box) return nullptr;
        stepSeconds(3.5f);
        seatAllGears(box);
        return waitFor([&] { return box->getTipStep() == P0023::kTipsCrank; }, 60 * 8) ? box : nullptr;
    }
    static Vec2 crankCentre(P0023* box) { return hall::nodePointInWorld(box->getSceneJson()->getSubSprite("handle")); }
    static Vec2 around(const Vec2& centre, float radius, float angle) {
        return centre + Vec2(std::cos(angle), std::sin(angle)) * radius;
    }
    // Finger down just below the crank's centre and `steps` moves clockwise of 0.2 rad each; the
    // finger stays down. Answers the last angle.
    float crank(P0023* box, int steps) {
        const Vec2 centre = crankCentre(box);
        float angle = -1.5708f;
        testtouch::down(around(centre, 60, angle));
        step(1);
        for (int i = 0; i < steps; ++i) {
            angle -= 0.2f;
            testtouch::move(around(centre, 60, angle));
            step(1);
        }
        return angle;
    }
    int notesPlayed() {
        int n = 0;
        for (int number : {13, 14, 15, 16, 17, 18, 19, 20, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34})
            n += played(hall::numbered("P002:sfx_%02d", number)) &&
                 stateOf(hall::numbered("P002:sfx_%02d", number)) != 0;
        return n;
    }
    // ---- whole sub-games, from their entry to the record handed back ------------------------------------
    // Logs placed, the match struck and carried into the fireplace; true when the fire was lit.
    bool playFireplace(P0021* fire) {
        stepSeconds(1.1f);
        placeAllLogs(fire);
        stepSeconds(2.6f);
        testtouch::up(strike(fire, 1.2f));
        stepSeconds(3.6f);
        XKSprite* match = fire->getSceneJson()->getSubSprite("match");
        const Vec2 take = centreOf(match);
        testtouch::down(take);
        stepSeconds(0.2f);
        XKSprite* burning = fire->getNewMatch();
        if (!burning) return false;
        const Vec2 inside =
            fingerForHead(burning, hall::nodePointInWorld(fire->getSceneJson()->getSubLayer("fireplaceBox")));
        moveFinger(take, inside, 10);
        testtouch::up(inside);
        stepSeconds(0.3f);
        return fire->getSceneJson()->getChildByName("fire") != nullptr;
    }
    // Gears seated, the crank turned and held until the bar is full.
    bool playMusicBox(P0023* box) {
        stepSeconds(3.5f);
        seatAllGears(box);
        stepSeconds(5.0f);
        crank(box, 10);
        const bool full = waitFor([&] { return box->getStep() == 4; }, 60 * 10);
        testtouch::up(crankCentre(box));
        return full;
    }
    // The puzzle solved by taps, then pot, decorations and top.
    bool playTree(P0022* tree) {
        stepSeconds(2.0f);
        solveByTaps(tree);
        if (!tree->isSolved()) return false;
        stepSeconds(5.0f);
        decorate(tree);
        return true;
    }
};
