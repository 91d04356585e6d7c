// Cutting the cake or the ham (the second step), serving the pieces and their cut-out slices.
// Contents: 1. the dish  2. cut lines and hint arrows  3. swiping a cut  4. applying a cut
//           5. serving the pieces  6. slices and bites
#include "engine/actions/Actions.h"
#include "engine/core/Touch.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/MotionStreak.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/dining_dadroom/HNpcModle.h"
#include "game/scenes/dining_dadroom/HStencilNode.h"
#include "game/scenes/dining_dadroom/P005.h"
#include "game/shell/Common.h"

#include "skeleton/Animation.h"

#include <cmath>

namespace {

// Dish types run from 1 to 3 and are also part of the sprite names: "cake3" is the whole ham,
// "cake31" to "cake34" its pieces. Type 1 is cut along two diagonals, type 2 across and then down,
// type 3 with three downward cuts.
constexpr int kDishTypes = 3;
constexpr float kMinSwipe = 50;
constexpr float kHamLineReach = 40;
constexpr float kArrowGap = 5;
constexpr float kArrowFade = 0.2f;
constexpr float kFirstArrowWait = 0.5f;
constexpr int kArrowZOrder = 9999;
constexpr int kStreakZOrder = 100;
constexpr int kSliceZOrder = 10000;
constexpr float kPieceOnPlateLift = 10;
// Bites are numbered from 1 to kBites. The first two cut a hole into the slice, and the last one
// hides the slice altogether, see eatSliceBite.
constexpr int kBites = 3;
constexpr const char* kArrowImage = "game/p005_dining/arrow2.png";
constexpr const char* kStreakImage = "game/p005_dining/streak.png";
constexpr const char* kBiteImage = "game/p005_dining/circle.png";

} // namespace

// The name is built from type * 10 + k, so type 2 and piece 3 give "cake23". Before a dish has
// been drawn, or with a type out of range, the answer is null, and the callers test for that.
XKSprite* P005::cakePiece(int k) const {
    return cakeType >= 1 && cakeType <= kDishTypes ? sprite(XKUtils::stringAddInt("cake", cakeType * 10 + k, 1))
                                                   : nullptr;
}

// ---- 1. the dish ---------------------------------------------------------------------------------------

void P005::cakePlateMoveInScene() {
    // The dish is drawn and its pictures are switched before the plate starts to move, so the tray
    // comes in showing the chosen dish only.
    createCakeFood();
    foodPlateMoveInScene();
    setEvent(sprite("plates"));
}

// Draws the dish, hangs a hidden picture of it on each guest's "food" bone and resets the tray's
// pictures and the swipe streak. The hand pictures are numbered one above the dish type: type 3
// loads food04.png. They are made only in step 2.
void P005::createCakeFood() {
    cakeType = cakeTypeBag.getFilerRandomData();
    XKLayer* front = layer("npc1");
    const std::string handImage = "game/p005_dining/foodpiece/food0" + std::to_string(cakeType + 1) + ".png";
    for (int seat = 0; seat < kSeats && step == 2 && front; ++seat) {
        HNpcModle* guest = getGuest(seat);
        XKSprite* piece = XKSprite::create(handImage.c_str());
        if (!piece || !guest || !guest->getCloneSkeletonAnm()) {
            // An empty entry stands in for a seat whose picture or guest is not there, so that the
            // index into handFood stays the seat number.
            handFood.emplace_back();
            continue;
        }
        front->addChild(piece, kHandPieceZOrder);
        guest->getCloneSkeletonAnm()->bindNodeToBone(piece, "food", eng::Vec2(), false, 0, false, 1);
        piece->setVisible(false);
        handFood.emplace_back(piece);
    }
    for (int j = 1; j <= kDishTypes; ++j) {
        if (XKSprite* whole = sprite(XKUtils::stringAddInt("cake", j, 1))) whole->setVisible(j == cakeType);
        for (int k = 1; k <= kSeats; ++k) {
            XKSprite* piece = sprite(XKUtils::stringAddInt("cake", j * 10 + k, 1));
            if (!piece) continue;
            // Pieces of the other dishes are hidden. Those of type 1 are shown at once, while
            // those of types 2 and 3 keep the visibility they have until a cut shows them.
            if (j != cakeType)
                piece->setVisible(false);
            else if (j == 1)
                piece->setVisible(true);
            piece->setTag(k);
        }
    }
    // The user tag repeats the number already held by the tag. Guests and the hint bag work with
    // the user tag, and swapPieceOnPlate writes the tag into the plate's record, so the two must
    // stay equal.
    for (int k = 1; k <= kSeats; ++k)
        if (XKSprite* piece = cakePiece(k)) piece->setUserTag(static_cast<float>(k));
    // The streak of an earlier dish leaves the scene before its pointer is overwritten, otherwise
    // it would stay there with nobody moving or hiding it.
    if (streak) streak->removeFromParent();
    streak = eng::MotionStreak::create(0.15f, 0, 10, eng::Rgb8(255, 255, 255), kStreakImage);
    if (streak && m_sceneJson) {
        streak->setBlendFunc(eng::BlendFunc::ALPHA_PREMULTIPLIED);
        streak->setVisible(false);
        m_sceneJson->addChild(streak.get(), kStreakZOrder);
    }
}

// ---- 2. cut lines and hint arrows ----------------------------------------------------------------------

void P005::dottedLinetipInit() {
    // Sets lineStart and lineEnd for the current cakeType and cutIndex. createArrow lays its
    // arrows along that line, and judgeIsSatifyCut compares a ham swipe with its start, so this
    // has to run after each change of cutIndex and before createArrow.
    XKLayer* centre = layer("cake_pos");
    if (!centre) return;
    const float x = centre->getPositionX(), y = centre->getPositionY();
    if (cakeType == 1) {
        if (cutIndex == 0) {
            lineStart = {x - 111, y + 65};
            lineEnd = {x + 111, y - 65};
        } else {
            lineStart = {x + 110, y + 65};
            lineEnd = {x - 110, y - 65};
        }
    } else if (cakeType == 2) {
        if (cutIndex == 0) {
            lineStart = {x - 125, y + 18};
            lineEnd = {x + 125, y + 18};
        } else {
            lineStart = {x, y + 115};
            lineEnd = {x, y - 115};
        }
    } else if (cutIndex == 0) {
        lineStart = {x, y + 100};
        lineEnd = {x, y - 100};
    } else {
        // The second and third ham lines hang on the outer pieces, 10 to the right of cake31's
        // position and 15 to the left of cake34's. They reach 20 beyond the piece at both ends: a
        // height of 160 gives half = 100 and a line of 200.
        XKSprite* piece = sprite(cutIndex == 1 ? "cake31" : "cake34");
        if (!piece) return;
        const float dx = cutIndex == 1 ? 10 : -15;
        const float half = (piece->getContentSize().height + 40) / 2;
        lineStart = {piece->getPositionX() + dx, piece->getPositionY() + half};
        lineEnd = {piece->getPositionX() + dx, piece->getPositionY() - half};
    }
    const int lastLine = cakeType == 3 ? 2 : 1;
    if (cutIndex > lastLine) cutIndex = 0;
}

// Replaces the arrows by a new row that fills the line from lineStart to lineEnd evenly. The
// arrows begin fully transparent, and ArrowTipsBegin fades them in one after the other.
void P005::createArrow() {
    ArrowTipsStop();
    for (auto& arrow : arrows)
        arrow->removeFromParent();
    arrows.clear();
    XKSprite* tray = sprite("plates");
    XKSprite* model = XKSprite::create(kArrowImage);
    if (!tray || !model) return;
    const eng::Vec2 along = lineEnd - lineStart;
    const float length = along.length();
    const float w = model->getContentSize().width;
    // As many arrows as fit with at least kArrowGap between them. With a line of 200 and arrows 35
    // wide, n = 200 / 40 = 5. A line shorter than one arrow and its gap gets none, which also
    // keeps a zero length away from the divisions below.
    const int n = static_cast<int>(length / (w + kArrowGap));
    if (n > 0) {
        const float angle = std::atan2(along.y / length, along.x / length);
        // The space left over is shared out, so spacing comes to length / n. In the example it is
        // 35 + (200 - 175) / 5 = 40, and the arrow centres lie at 17.5, 57.5 and so on up to
        // 177.5, equally far from both ends.
        const float spacing = w + (length - n * w) / n;
        for (int i = 0; i < n; ++i) {
            auto* arrow = dynamic_cast<XKSprite*>(model->clone(false, false));
            if (!arrow) continue;
            const float d = w / 2 + i * spacing;
            arrow->setPosition(lineStart + eng::Vec2(std::cos(angle), std::sin(angle)) * d);
            // The angle from atan2 is negated because the node's rotation turns the opposite way.
            // A line straight down has the angle -90 and gives the arrow a rotation of 90.
            arrow->setRotation(-XKUtils::radianToDegree(angle));
            arrow->setTag(i);
            arrow->setOpacity(0);
            arrow->setUserTag(0);
            tray->addChild(arrow, kArrowZOrder);
            arrows.emplace_back(arrow);
        }
    }
    ArrowTipsBegin(0, 1);
}

// Plays the hint as a chain in which each step starts the next from a callback: arrow i fades in
// and calls i + 1, and i == n fades them all out and starts over. Five arrows with a delay of 1
// take 1 + 5 * 0.2 + 0.2 = 2.2 seconds a round.
void P005::ArrowTipsBegin(int i, float delay) {
    const int n = static_cast<int>(arrows.size());
    if (n == 0) return;
    if (i == 0) {
        // Only the very first run uses the shorter wait. The flag is cleared here, so later rounds
        // and later lines wait for the delay passed in.
        const float wait = firstArrowRun ? kFirstArrowWait : delay;
        firstArrowRun = false;
        arrows[0]->runAction(eng::Sequence::create(eng::Delay::create(wait), eng::FadeIn::create(kArrowFade),
                                                   eng::CallFunction::create([this]() { ArrowTipsBegin(1, 1); })));
    } else if (i < n) {
        arrows[i]->runAction(eng::Sequence::create(
            eng::FadeIn::create(kArrowFade), eng::CallFunction::create([this, i]() { ArrowTipsBegin(i + 1, 1); })));
    } else {
        for (int k = 0; k < n; ++k) {
            // Just the last arrow carries the restart. If each one had it, n chains would run at
            // the same time after the first round.
            if (k < n - 1)
                arrows[k]->runAction(eng::FadeOut::create(kArrowFade));
            else
                arrows[k]->runAction(eng::Sequence::create(
                    eng::FadeOut::create(kArrowFade), eng::CallFunction::create([this]() { ArrowTipsBegin(0, 1); })));
        }
    }
}

// The next step of the chain exists only as a callback inside an arrow's action, so stopping the
// actions ends the whole chain. ArrowTipsBegin(0, 1) is needed to start it again.
void P005::ArrowTipsStop() {
    for (auto& arrow : arrows) {
        arrow->stopAllActions();
        arrow->setOpacity(0);
    }
}

// ---- 3. swiping a cut ----------------------------------------------------------------------------------

bool P005::onCakeTouchAbe(eng::Node*, XKTouchEvent* event) {
    if (!event->touch) return false;
    // The start is kept in the touch's own coordinates and converted when the swipe ends, since
    // both the minimum length and the judging need it.
    cutStart = event->touch->getLocation();
    if (isCuttingFinished()) return false;
    if (streak) {
        // The reset comes before the streak is shown and moved, so that no trail is drawn from the
        // end of the previous swipe to the new finger position.
        streak->reset();
        streak->setVisible(true);
        streak->setPosition(m_sceneJson->convertToNodeSpace(cutStart));
    }
    ArrowTipsStop();
    return true;
}

bool P005::onCakeWillMoveTo(eng::Node*, XKTouchEvent* event) {
    // Only the streak follows the finger here. The answer is false, whereas the handler of the
    // loose pieces answers true.
    if (streak && event->touch) streak->setPosition(m_sceneJson->convertToNodeSpace(event->touch->getLocation()));
    return false;
}

// Judges mainly the direction, from s to t, both in the space of the dish's parent. A ham swipe
// must also start less than 40 beside the line: with lineStart.x at 300, a start at 335 counts and
// one at 340 does not. For the cakes the distance from the line plays no part, but the right line
// swiped backwards is refused.
bool P005::judgeIsSatifyCut(eng::Vec2& s, eng::Vec2& t) {
    if (cakeType == 3) return std::fabs(s.x - lineStart.x) < kHamLineReach && t.y < s.y;
    if (cakeType == 2) {
        if (cutIndex == 0) return s.x < t.x;
        if (cutIndex == 1) return t.y < s.y;
        return false;
    }
    if (cutIndex == 0) return s.x < t.x && t.y < s.y;
    if (cutIndex == 1) return s.x > t.x && t.y < s.y;
    return false;
}

void P005::onCakeTouchEnded(eng::Node*, XKTouchEvent* event) {
    if (!event->touch) return;
    const eng::Vec2 e = event->touch->getLocation();
    // The length is the straight distance between the first and the last point, so a long curve
    // that returns to its start is too short to be judged.
    if (cutStart.distance(e) < kMinSwipe) return;
    XKSprite* whole = sprite(XKUtils::stringAddInt("cake", cakeType, 1));
    if (!whole || !whole->getParent()) return;
    eng::Vec2 s = whole->getParent()->convertToNodeSpace(cutStart);
    eng::Vec2 t = whole->getParent()->convertToNodeSpace(e);
    if (judgeIsSatifyCut(s, t)) {
        acceptCut();
    } else {
        // A count of 0 matches no branch in handHamCutType or handCakeCutType, so a refused swipe
        // changes no picture. cutIndex stays as it is, and the child tries the same line again.
        // The arrows restart because the touch had stopped them.
        cutCount = 0;
        ArrowTipsBegin(0, 1);
    }
    if (cakeType == 3)
        handHamCutType();
    else
        handCakeCutType();
    if (streak) {
        streak->reset();
        streak->setVisible(false);
    }
    // Asked after the cut has been applied, because applying it also saves the positions to which
    // a dragged piece returns.
    if (isCuttingFinished()) {
        CakeTipsBegin();
        makePiecesDraggable();
    }
}

// The cut judged right: its number, and the next line or the end of the cutting.
void P005::acceptCut() {
    // cutIndex is the line to be cut next, cutCount the number of the cut just made, which the
    // hand...CutType methods read right afterwards. A cake goes through counts 1 and 2, the ham
    // through 1, 2 and 3. After the last cut cutIndex is back at 0.
    if (cutIndex == 0) {
        cutCount = 1;
        cutIndex = 1;
        dottedLinetipInit();
        createArrow();
        return;
    }
    if (cutIndex == 1 && cakeType == 3) {
        cutCount = 2;
        cutIndex = 2;
        // This line is worked out before handHamCutType moves cake31 for the same swipe. That does
        // no harm, as the third line depends on cake34, which stays put until the third cut.
        dottedLinetipInit();
        createArrow();
        return;
    }
    if (cutIndex == 1) {
        cutCount = 2;
        PemmyUtils::playParticle(sprite("plates"), "particles/correct01.plist", eng::Vec2());
    } else {
        cutCount = 3;
    }
    cutIndex = 0;
    ArrowTipsStop();
    CakeTipsBegin();
    // The bag holds the numbers of the pieces still to be served. A landing marks a number as
    // used, and a piece that goes back to the tray puts its number back.
    fillBag(cakeHintBag, kSeats);
}

void P005::makePiecesDraggable() {
    using namespace std::placeholders;
    for (int k = 1; k <= kSeats; ++k) {
        XKSprite* piece = cakePiece(k);
        if (!piece) continue;
        piece->noClickMoveEffect();
        piece->setTouchSwallowsTouches(true);
        // The old listener is dropped before the handlers are bound, so the piece is not left with
        // two. Swallowing the touch keeps it from the nodes below the piece.
        piece->removeTouchEventListener();
        piece->setOnTouchAble(std::bind(&P005::onCakeItemTouchAbe, this, _1, _2));
        piece->setOnWillMoveTo(std::bind(&P005::onCakeItemWillMoveTo, this, _1, _2));
        piece->setOnTouchEnded(std::bind(&P005::onCakeItemTouchEnded, this, _1, _2));
    }
}

// ---- 4. applying a cut ---------------------------------------------------------------------------------

namespace {

// The saved position is the piece's home on the tray, where a missed drop or a swap sends it, so
// each shift has to be saved along with it. A zero shift simply saves the present place.
void moveAndSave(XKSprite* piece, const eng::Vec2& by) {
    if (!piece) return;
    piece->setPosition(piece->getPosition() + by);
    piece->saveCurrentPosition();
}

} // namespace

void P005::handCakeCutType() {
    const bool round = cakeType == 1;
    // The cutApplied flags let each cut work once, although this method is called after every
    // judged swipe.
    if (cutCount == 1 && !cutApplied[0]) {
        Common::sound.play("P005:sfx_05");
        if (round) {
            if (XKSprite* whole = sprite("cake1")) whole->setVisible(false);
            for (int k = 1; k <= kSeats; ++k)
                if (XKSprite* piece = cakePiece(k)) piece->setVisible(true);
        }
        cutApplied[0] = true;
        // The shifts of the two cuts add up. For the round cake piece 1 ends at (5, 5) + (-5, 5) =
        // (0, 10), piece 2 at (10, 0), piece 3 at (-10, 0) and piece 4 at (0, -10) from where they
        // began, which opens a gap on both diagonals.
        const eng::Vec2 apart = round ? eng::Vec2(5, 5) : eng::Vec2(0, 5);
        moveAndSave(cakePiece(1), apart);
        moveAndSave(cakePiece(2), apart);
        if (!round)
            if (XKSprite* between = sprite("food20")) between->setVisible(true);
        moveAndSave(cakePiece(3), -apart);
        moveAndSave(cakePiece(4), -apart);
    } else if (cutCount == 2 && !cutApplied[1]) {
        // The picture "food20" belongs to the time between the two cuts of type 2. For the round
        // cake, which does not show it, hiding it has no effect.
        if (XKSprite* between = sprite("food20")) between->setVisible(false);
        Common::sound.play("P005:sfx_05");
        if (XKSprite* whole = sprite(XKUtils::stringAddInt("cake", cakeType, 1))) whole->setVisible(false);
        for (int k = 1; k <= kSeats; ++k)
            if (XKSprite* piece = cakePiece(k)) piece->setVisible(true);
        cutApplied[1] = true;
        if (round) {
            moveAndSave(cakePiece(1), eng::Vec2(-5, 5));
            moveAndSave(cakePiece(3), eng::Vec2(-5, 5));
            moveAndSave(cakePiece(2), eng::Vec2(5, -5));
            moveAndSave(cakePiece(4), eng::Vec2(5, -5));
        } else {
            for (int k = 1; k <= kSeats; ++k)
                moveAndSave(cakePiece(k), eng::Vec2());
        }
    }
}

// The ham uses the flags in the order 2, 0, 1. The first cut exchanges the whole ham for its
// pieces without moving them, the second pushes cake31 10 to the left and the third cake34 10 to
// the right. The two middle pieces keep the place saved at the first cut.
void P005::handHamCutType() {
    if (cutCount == 1 && !cutApplied[2]) {
        Common::sound.play("P005:sfx_05");
        if (XKSprite* whole = sprite("cake3")) whole->setVisible(false);
        for (int k = 1; k <= kSeats; ++k)
            if (XKSprite* piece = cakePiece(k)) {
                piece->setVisible(true);
                piece->saveCurrentPosition();
            }
        cutApplied[2] = true;
    } else if (cutCount == 2 && !cutApplied[0]) {
        Common::sound.play("P005:sfx_05");
        moveAndSave(sprite("cake31"), eng::Vec2(-10, 0));
        cutApplied[0] = true;
    } else if (cutCount == 3 && !cutApplied[1]) {
        Common::sound.play("P005:sfx_05");
        moveAndSave(sprite("cake34"), eng::Vec2(10, 0));
        cutApplied[1] = true;
    }
}

// ---- 5. serving the pieces -----------------------------------------------------------------------------

void P005::CakeTipsBegin() {
    CakeTipsStop();
    tipsScale(nullptr);
}

// This ends any action on the pieces, a glide or a drop as well as a hint. onCakeItemTouchAbe
// therefore calls it before it starts its own glide and scaling.
void P005::CakeTipsStop() {
    for (int k = 1; k <= kSeats; ++k)
        if (XKSprite* piece = cakePiece(k)) piece->stopAllActions();
}

bool P005::onCakeItemTouchAbe(eng::Node* node, XKTouchEvent* event) {
    auto* piece = dynamic_cast<XKSprite*>(node);
    if (!canTouch || !piece || !PemmyUtils::isClickSpriteHaveColor(piece, event)) return false;
    CakeTipsStop();
    Common::sound.play("Common:sfx_02");
    InteractiveAnimation::move(piece, ZPAniTypeMoveGlide, eng::Vec2(event->x, event->y), 0, 0, eng::Vec2(), 1);
    piece->runAction(eng::ScaleTo::create(kPickScaleSeconds, piece->getSavedScaleX() * kPickScale,
                                          piece->getSavedScaleY() * kPickScale));
    piece->setLocalZOrder(kDraggedZOrder);
    // One piece is handled at a time. The lock is given back by the callbacks that end the flight
    // home, the landing or the exchange, not by lifting the finger.
    canTouch = false;
    return true;
}

bool P005::onCakeItemWillMoveTo(eng::Node*, XKTouchEvent*) { return true; }

void P005::onCakeItemTouchEnded(eng::Node* node, XKTouchEvent*) {
    auto* piece = dynamic_cast<XKSprite*>(node);
    if (!piece) return;
    // Plates are tried in number order and the first one touched wins: a piece lying over plates 2
    // and 3 goes to plate 2. A plate with a user object already carries a piece.
    for (int c = 1; c <= kSeats; ++c) {
        XKSprite* plate = sprite(XKUtils::stringAddInt("plate0", c, 1));
        if (!plate || !checkNodeCrashNode(piece, plate)) continue;
        if (plate->getUserObject())
            swapPieceOnPlate(piece, c);
        else
            landPieceOnFreePlate(piece, c);
        return;
    }
    piece->runAction(eng::ScaleTo::create(kPickScaleSeconds, piece->getSavedScaleX(), piece->getSavedScaleY()));
    XKSprite* held = piece;
    // No plate was hit, so the piece glides home. It keeps its raised z-order until it arrives and
    // does not slip under its neighbours on the way.
    InteractiveAnimation::move(piece, ZPAniTypeMoveGlide, piece->getSavedPosition(), 0, 0, eng::Vec2(), 1, {},
                               [this, held]() {
                                   putBack(cakeHintBag, static_cast<int>(held->getUserTag()));
                                   CakeTipsBegin();
                                   canTouch = true;
                                   held->setLocalZOrder(held->getSavedZOrder());
                               });
}

void P005::landPieceOnFreePlate(XKSprite* piece, int c) {
    XKSprite* plate = sprite(XKUtils::stringAddInt("plate0", c, 1));
    piece->setEnabled(false, true);
    // Plate c belongs to seat c - 1. The guest remembers the piece's number, and eatSliceBite
    // later finds the slice by it.
    if (HNpcModle* guest = getGuest(c - 1)) guest->setUserTag(piece->getUserTag());
    // The piece changes its parent before the move is made, since the target is the plate's
    // position, which counts in the plate's parent.
    PemmyUtils::layerChange(piece, plate->getParent(), kOnPlateZOrder);
    Common::sound.play("P005:sfx_07");
    piece->stopAllActions();
    XKSprite* held = piece;
    piece->runAction(eng::Sequence::create(
        eng::Spawn::create(
            eng::Ease::inOut(eng::MoveTo::create(kDropSeconds, plate->getPosition() + eng::Vec2(0, kPieceOnPlateLift)),
                             1),
            eng::ScaleTo::create(kDropSeconds, kOnPlateScale)),
        eng::CallFunction::create([this, held, c]() {
            const int number = static_cast<int>(held->getUserTag());
            markUsed(cakeHintBag, number);
            canTouch = true;
            CakeTipsBegin();
            eng::RefPtr<CrashStatus> record(CrashStatus::create());
            record->trayIndex = number;
            if (XKSprite* p = sprite(XKUtils::stringAddInt("plate0", c, 1))) p->setUserObject(record.get());
            // Only landings on a free plate are counted. An exchange leaves the number of filled
            // plates as it was, so the meal starts exactly when the count reaches kSeats.
            ++placedCount;
            HNpcModle* guest = getGuest(c - 1);
            if (guest) guest->playAnimationHappy(0, 1);
            if (placedCount != kSeats) return;
            foodPlateMoveOutScene();
            cakeMask();
            const skel::Animation* happy = guest ? guest->getAnimation("aniHappy01") : nullptr;
            // Eating waits for the last guest's happy animation to run its length; without that
            // animation it is due after a delay of 0.
            runActionDelay(happy ? happy->duration() : 0, [this]() { AllNpcEat(); });
        })));
}

void P005::swapPieceOnPlate(XKSprite* piece, int c) {
    XKSprite* plate = sprite(XKUtils::stringAddInt("plate0", c, 1));
    auto* record = dynamic_cast<CrashStatus*>(plate->getUserObject());
    XKSprite* tray = sprite("plates");
    // The old piece is looked up before the record is overwritten further down. If plate 2 holds
    // piece 1 and piece 3 is dropped on it, piece 1 goes home, the record changes from 1 to 3 and
    // the guest of seat 1 gets number 3.
    XKSprite* old = record ? cakePiece(record->trayIndex) : nullptr;
    if (old && tray && old != piece) {
        old->setEnabled(false, true);
        old->stopAllActions();
        PemmyUtils::layerChange(old, tray, kBackOnTrayZOrder);
        old->setLocalZOrder(old->getSavedZOrder());
        XKSprite* heldOld = old;
        eng::RefPtr<XKSprite> heldNew(piece);
        old->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::Ease::inOut(eng::MoveTo::create(kDropSeconds, old->getSavedPosition()), 1),
                               eng::ScaleTo::create(kDropSeconds, old->getSavedScaleX())),
            eng::CallFunction::create([this, heldOld, heldNew]() {
                // The old piece can be picked up again only once it is home. Its number returns to
                // the hint bag in the same step in which the new piece's number is taken out.
                heldOld->setEnabled(true, true);
                putBack(cakeHintBag, static_cast<int>(heldOld->getUserTag()));
                markUsed(cakeHintBag, static_cast<int>(heldNew->getUserTag()));
                canTouch = true;
                CakeTipsBegin();
            })));
    }
    piece->setEnabled(false, true);
    if (HNpcModle* guest = getGuest(c - 1)) guest->setUserTag(piece->getUserTag());
    if (record) record->trayIndex = piece->getTag();
    PemmyUtils::layerChange(piece, plate->getParent(), kOnPlateZOrder);
    piece->stopAllActions();
    Common::sound.play("P005:sfx_07");
    piece->runAction(
        eng::Spawn::create(eng::MoveTo::create(kDropSeconds, plate->getPosition() + eng::Vec2(0, kPieceOnPlateLift)),
                           eng::ScaleTo::create(kDropSeconds, piece->getSavedScaleX() * kOnPlateScale,
                                                piece->getSavedScaleY() * kOnPlateScale)));
}

// ---- 6. slices and bites -------------------------------------------------------------------------------

void P005::cakeMask() {
    // Replaces each served piece by a stencil node with the same picture, scale and position, so
    // that bites can be cut out of it.
    for (int k = 1; k <= kSeats; ++k) {
        XKSprite* piece = cakePiece(k);
        if (!piece || !piece->getParent() || !piece->getParent()->getParent()) continue;
        eng::Sprite* background = eng::Sprite::create(piece->getSpriteFileName());
        eng::Sprite* stencil = eng::Sprite::create(kBiteImage);
        if (!background || !stencil) continue;
        // The stencil is parked far outside the picture and makes no bite until eatSliceBite gives
        // it a position.
        stencil->setPosition(9999, 9999);
        // The whole picture at its own size: the slice takes the piece's scale below, and a texture
        // sized by the scaled box would scale it twice and cut off its border.
        const eng::Size size = piece->getContentSize();
        HStencilNode* slice = HStencilNode::createStencil(size.width, size.height, background, stencil);
        if (!slice) continue;
        piece->getParent()->getParent()->addChild(slice, kSliceZOrder);
        piece->setVisible(false);
        slice->setScaleX(piece->getScaleX());
        slice->setScaleY(piece->getScaleY());
        slice->setPosition(piece->getPosition());
        // The two lists grow together, and getStencilByiD uses an index found in one to read the
        // other.
        sliceNodeList.emplace_back(slice);
        sliceIds.push_back(static_cast<int>(piece->getUserTag()));
        if (bitePositions.empty()) {
            const eng::Size bite = stencil->getContentSize();
            const float w = size.width, h = size.height;
            // The bite positions come from the first slice and serve them all. For a picture of
            // 200 by 160 and a bite of 80 by 80 they are (120, 90) and (80, 100). The third entry
            // only fills the place of the last bite, which hides the slice.
            bitePositions = {{w / 2 + bite.width / 2 - 20, h / 2 + bite.height / 2 - 30},
                             {w / 2 - bite.width / 2 + 20, h / 2 + bite.height / 2 - 20},
                             {0, 0}};
            for (auto& bag : biteBags)
                fillBag(bag, kBites);
        }
    }
}

HStencilNode* P005::getStencilByiD(int id) {
    for (size_t i = 0; i < sliceIds.size(); ++i)
        if (sliceIds[i] == id) return sliceNodeList[i].get();
    return nullptr;
}

void P005::eatSliceBite(int seat) {
    ++cakeBites[seat];
    HNpcModle* guest = getGuest(seat);
    HStencilNode* slice = guest ? getStencilByiD(static_cast<int>(guest->getUserTag())) : nullptr;
    // Each guest draws bite numbers from a bag of its own without repeats, and 0 means that the
    // bag is empty.
    int bite = biteBags[seat].getFilerRandomData();
    if (bite == kBites) {
        const int other = biteBags[seat].getFilerRandomData();
        if (other != 0) {
            // Number 3 has to come last because it hides the slice. If it is drawn while another
            // number is left, that one is used and 3 goes back: 3 then 1 bites at position 1, and
            // the slice disappears only when 3 is drawn from an otherwise empty bag.
            putBack(biteBags[seat], kBites);
            bite = other;
        } else if (slice) {
            slice->setVisible(false);
        }
    }
    if ((bite == 1 || bite == 2) && slice && bite - 1 < static_cast<int>(bitePositions.size()))
        slice->setStencil(nullptr, bitePositions[bite - 1]);
}
