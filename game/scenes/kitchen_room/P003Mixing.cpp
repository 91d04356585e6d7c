// Step 1 of the dough stage: lift the mixer head, drag honey, egg and flour into the bowl, lower the
// head and hold the switch until the bar is full enough; then the mixer slides away and moulding
// begins.
#include "game/scenes/kitchen_room/P003.h"

#include "engine/actions/Actions.h"
#include "engine/core/Touch.h"
#include "engine/scene/ProgressTimer.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/shell/Common.h"

#include <algorithm>

namespace {

// Both the sideways and the vertical part of a move must reach this much, so a flat or purely
// vertical drag never turns the head.
constexpr float kGestureSlop = 5;
constexpr float kHeadTurnDegrees = 40;
constexpr float kHeadTurnSeconds = 0.5f;
constexpr int kHeldIngredientZOrder = 102;
constexpr int kPouredZOrderAbove = 100;
// With 0.5 added per update, an empty bar needs 134 updates of holding to reach 67 and 200 to
// fill.
constexpr float kSuccessPercentage = 67;
constexpr float kFillPerFrame = 0.5f;
// Draining is slower than filling: ten updates held gain 5, ten updates released lose 3.
constexpr float kDrainPerFrame = 0.3f;
constexpr float kWobbleAbove = 50;
constexpr int kWobbleFramesPerPhase = 5;
// The four steps add up to zero, so the mixer shakes around one place and does not creep sideways
// over whole cycles.
constexpr float kWobbleSteps[] = {2.5f, -2.5f, 2.3f, -2.3f};
constexpr float kMixerLeaveDelay = 0.8f;
constexpr float kMixerLeaveSeconds = 0.8f;
constexpr float kMixerLeaveDistance = 1000;
constexpr const char* kMixBarImage = "game/p003_kitchen/p003_kitchen_02/ui/bar2.png";
constexpr const char* kSwitchImage = "game/p003_kitchen/p003_kitchen_02/blender/button01.png";
constexpr const char* kSwitchBlinkImage = "game/p003_kitchen/p003_kitchen_02/blender/button01_blink.png";
const eng::Vec2 kFlourParticleAt(-120, -100);

// Names checked by doughNodesPresent. The code below uses several of them, such as "moveLayer" and
// "bar3", without a null test, so a node newly used in that way belongs in this list too.
const char* const kDoughNodes[] = {"blenderLayer", "headLayer",      "blenderB",       "switch",
                                   "plate",        "conLayer",       "honeybattl",     "egg",
                                   "flourbag",     "moveLayer",      "moldpos_plate",  "blenderLayerPos",
                                   "bar3",         "progressLayer1", "bar1_pos",       "bowlFront",
                                   "blenderHead",  "bowlLayer",      "moldpos_bow",    "moldpos_pos",
                                   "moldpos_out",  "bar31",          "progressLayer2", "blenderAmn"};

} // namespace

// One row for each ingredient, holding all that differs between them, so that a single set of
// touch handlers and one pourShow serve all three.
struct P003::Ingredient {
    const char* node;
    // Matches the values in m_ingredientBag.filterList and, less one, the index into the name list
    // in ScaleBegin. The three have to stay in step.
    int bagNumber;
    eng::Vec2 pourOffset; // from "moveLayer"
    const char* skeleton; // null: the bag itself tilts and pours
    const char* animation;
    const char* sound;
};

// The rows are static, so the references that wireIngredient captures in its handlers stay valid
// for as long as the program runs. An unknown name gives null, which initMakeCake would
// dereference, so every name wired there needs a row.
const P003::Ingredient* P003::ingredientFor(const char* name) {
    static const Ingredient kinds[] = {
        {"honeybattl", 1, eng::Vec2(0, 10), "game/skeleton/p003_kitchen/honey/honey", "aniFlow", "P003:sfx_03"},
        {"egg", 2, eng::Vec2(-120, 0), "game/skeleton/p003_kitchen/egg/egg", "aniBreak", "P003:sfx_04"},
        {"flourbag", 3, eng::Vec2(0, -100), nullptr, nullptr, nullptr},
    };
    for (const Ingredient& kind : kinds)
        if (std::string(kind.node) == name) return &kind;
    return nullptr;
}

// ---- set-up ---------------------------------------------------------------------------------------

bool P003::doughNodesPresent() const {
    return stageNodesPresent(kDoughNodes, sizeof(kDoughNodes) / sizeof(kDoughNodes[0]));
}

// Looks up the nodes of this stage and arms the first gesture. The head must exist by now, as it
// is used without a test, while a missing switch is tolerated at this point.
void P003::initMakeCake() {
    m_mixerLayer = layer("blenderLayer");
    m_head = layer("headLayer");
    m_whisk = m_sceneJson->getSubSkeleton("blenderB");
    m_switch = m_sceneJson->getSubButton("switch");
    m_plate = sprite("plate");
    m_bowlOpening = layer("conLayer");
    if (m_switch) m_switch->setScale9Enabled(false);

    m_head->noClickMoveEffect();
    m_head->setOnTouchAble([](eng::Node*, XKTouchEvent*) { return true; });
    m_head->setOnWillMoveTo([this](eng::Node* n, XKTouchEvent* e) { return onHeadWillMoveTo(n, e); });
    m_head->setOnTouchEnded([](eng::Node*, XKTouchEvent*) {});
    // The tag is the state of the head: onHeadWillMoveTo goes from kHeadStart to kHeadLifted to
    // kHeadLowered and never back.
    m_head->setTag(kHeadStart);
    for (const char* name : {"honeybattl", "egg", "flourbag"})
        wireIngredient(sprite(name), *ingredientFor(name));
}

// Accepts a null sprite and leaves it unwired. The three handlers cover pick-up, drag and release
// of one ingredient.
void P003::wireIngredient(XKSprite* s, const Ingredient& kind) {
    if (!s) return;
    s->noClickMoveEffect();
    s->setOnTouchAble([this, s](eng::Node*, XKTouchEvent* e) { return onIngredientTouchAble(s, e); });
    s->setOnWillMoveTo([this, s, &kind](eng::Node*, XKTouchEvent* e) { return onIngredientWillMoveTo(s, kind, e); });
    s->setOnTouchEnded([this, s](eng::Node*, XKTouchEvent*) { onIngredientTouchEnd(s); });
}

// ---- the mixer head ---------------------------------------------------------------------------------

void P003::turnHead(float degrees, const std::function<void()>& done) {
    // The turn is relative, so lifting by -40 and later lowering by +40 brings the head back to
    // its first angle. The callback runs only when the half second is over.
    m_head->runAction(
        eng::Sequence::create(eng::RotateBy::create(kHeadTurnSeconds, degrees), eng::CallFunction::create(done)));
}

// Reads the drag as a gesture instead of letting the head follow the finger, which is why it
// answers false on every path. Up and to the left lifts the head, down and to the right lowers it,
// each once.
bool P003::onHeadWillMoveTo(eng::Node*, XKTouchEvent* event) {
    // Any movement ends the arrow hint, even one too small to count as a gesture.
    if (m_arrowShown) {
        m_arrowShown = false;
        arrowEnd();
    }
    const float dx = event->worldMoveX, dy = event->worldMoveY;
    // A move of (-6, 7) lifts the head; (-6, 3) does nothing because 3 is under the slop. The tag
    // changes before the turn starts, so later events of the same drag cannot start it twice.
    if (dy >= kGestureSlop && dx <= -kGestureSlop && m_head->getTag() == kHeadStart) {
        m_head->setTag(kHeadLifted);
        // The head stays disabled while the ingredients go in; createProcessBar enables it again
        // for the lowering gesture.
        m_head->setEnabled(false, true);
        Common::sound.play("P003:sfx_01");
        m_head->cancelThisTouch(event->touch);
        turnHead(-kHeadTurnDegrees, [this] {
            Common::sound.play("Common:movein02");
            InteractiveAnimation::move(m_plate.get(), ZPAniTypeMoveSlowGlide, node("moldpos_plate")->getPosition(), 0,
                                       0, eng::Vec2(), 1, {}, [this] {
                                           // Saved only after the plate has arrived, because this
                                           // is the place to which onIngredientTouchEnd sends a
                                           // dropped ingredient back.
                                           for (const char* name : {"honeybattl", "egg", "flourbag"})
                                               sprite(name)->saveCurrentPosition();
                                           ScaleBegin(nullptr);
                                       });
        });
    } else if (dy <= -kGestureSlop && dx >= kGestureSlop && m_head->getTag() == kHeadLifted) {
        m_head->setTag(kHeadLowered);
        m_head->setEnabled(false, true);
        Common::sound.play("P003:sfx_01");
        m_head->cancelThisTouch(event->touch);
        // The switch becomes usable only once the head is fully down.
        turnHead(kHeadTurnDegrees, [this] { blenderSwitchOnOrOffBegin(); });
    }
    return false;
}

// ---- the highlight -----------------------------------------------------------------------------------

void P003::ScaleBegin(XKSprite*) {
    const int number = m_ingredientBag.getFilerRandomData();
    // Zero means there is nothing left to point at. Returning here schedules no further cycle, so
    // the chain of highlights ends.
    if (number == 0) return;
    static const char* const names[] = {"honeybattl", "egg", "flourbag"};
    // Bag numbers start at 1, so 2 gives names[1], the egg.
    XKSprite* s = sprite(names[number - 1]);
    if (!s) return;
    m_highlighted = s;
    // Based on the saved scale, not the current one: a pulse cut off by ScaleEnd can leave the
    // sprite enlarged, and starting from that would make it grow with each highlight.
    const float sx = s->getSavedScaleX(), sy = s->getSavedScaleY();
    auto* pulse =
        eng::Sequence::create(eng::ScaleTo::create(0.15f, sx * 1.1f, sy * 1.1f), eng::ScaleTo::create(0.05f, sx, sy));
    // One cycle lasts 4 + 3 x 0.2 + 4 = 8.6 seconds and then calls ScaleBegin again to draw the
    // next ingredient.
    auto* cycle = eng::Sequence::create(eng::Delay::create(4), eng::Repeat::create(pulse, 3), eng::Delay::create(4),
                                        eng::CallFunction::create([this] { ScaleBegin(nullptr); }));
    cycle->setTag(kIngredientActionTag);
    s->runAction(cycle);
}

// Stopping the actions also drops the callback at the end of the cycle, so highlighting stays off
// until something calls ScaleBegin again.
void P003::ScaleEnd(XKSprite*) {
    if (m_highlighted) m_highlighted->stopAllActions();
}

// ---- the ingredients ------------------------------------------------------------------------------------

bool P003::onIngredientTouchAble(XKSprite* s, XKTouchEvent* event) {
    // While one ingredient is on its way or pouring, no other can be picked up. This keeps pours
    // from overlapping, and pourEnd relies on it when it looks at the count.
    if (m_pourBusy) return false;
    s->setLocalZOrder(kHeldIngredientZOrder);
    ScaleEnd(nullptr);
    Common::sound.play("Common:sfx_02");
    InteractiveAnimation::move(s, ZPAniTypeMoveSnap, eng::Vec2(event->x, event->y), 0, 0, eng::Vec2(), 1);
    putDownBowlArrowTip();
    return true;
}

// The pour starts as soon as the ingredient's rectangle touches the bowl opening, without waiting
// for the finger to lift. Until then the drag simply goes on.
bool P003::onIngredientWillMoveTo(XKSprite* s, const Ingredient& kind, XKTouchEvent* event) {
    if (!m_bowlOpening->getContentRectInWorld().intersectsRect(s->getContentRectInWorld())) return true;
    arrowEnd();
    // Counted when the pour begins, so that pourEnd of the third ingredient already sees 3.
    ++m_pouredCount;
    m_pourBusy = true;
    s->cancelThisTouch(event->touch);
    s->setEnabled(false, true);
    // Marked by hand because the child is free to pour an ingredient other than the one being
    // highlighted. The loop stops at the first unused match, so one pour uses up one entry.
    for (PemmyUnits::FilterEntry& entry : m_ingredientBag.filterList)
        if (entry.value == kind.bagNumber && !entry.used) {
            entry.used = true;
            break;
        }
    eng::Node* moveLayer = node("moveLayer");
    PemmyUtils::layerChange(s, m_mixerLayer.get(), moveLayer->getLocalZOrder() + kPouredZOrderAbove);
    InteractiveAnimation::move(s, ZPAniTypeMoveSlowGlide, moveLayer->getPosition() + kind.pourOffset, 0, 0, eng::Vec2(),
                               1, {}, [this, s, &kind] { pourShow(s, kind); });
    return true;
}

// The raised z-order is kept until the glide home has ended, so the ingredient passes in front of
// the others, and only then does highlighting resume.
void P003::onIngredientTouchEnd(XKSprite* s) {
    arrowEnd();
    InteractiveAnimation::move(s, ZPAniTypeMoveGlide, s->getSavedPosition(), 0, 0, eng::Vec2(), 1, {}, [this, s] {
        s->restoreSavedZOrder();
        ScaleBegin(nullptr);
    });
}

// Shows the pour either with the bag itself or with a skeleton in its place. Each way out has to
// reach pourEnd, since nothing else clears m_pourBusy and the remaining ingredients would stay
// locked.
void P003::pourShow(XKSprite* s, const Ingredient& kind) {
    const eng::Vec2 at = node("moveLayer")->getPosition() + kind.pourOffset;
    if (!kind.skeleton) {
        // The tilt ends at 0.65 seconds, when the flour falls; the bag then waits 0.8, fades for
        // 0.5, and pourEnd follows at 1.95 seconds.
        s->runAction(eng::Sequence::create(
            eng::Delay::create(0.15f), eng::RotateTo::create(0.5f, -45), eng::CallFunction::create([this] {
                Common::sound.play("P003:sfx_02");
                PemmyUtils::playParticleInNode(node("moveLayer"), "particles/salt.plist", kFlourParticleAt);
            }),
            eng::Delay::create(0.8f), eng::FadeOut::create(0.5f), eng::CallFunction::create([this] { pourEnd(); })));
        return;
    }
    s->setVisible(false);
    XKSkeletonAnimation* show = XKSkeletonAnimation::createWithFile(kind.skeleton, 1.0f);
    // Without the skeleton the ingredient still counts as poured, so the stage can go on.
    if (!show) {
        pourEnd();
        return;
    }
    m_mixerLayer->addChild(show, node("moveLayer")->getLocalZOrder());
    show->setPosition(at);
    show->playAnimation(kind.animation, false, 0);
    Common::sound.play(kind.sound);
    // The listener belongs to the skeleton, which is alive whenever it is called.
    show->completeListener = [this, show](int, int) {
        show->completeListener = nullptr;
        show->runAction(eng::Sequence::create(eng::FadeOut::create(0.5f),
                                              eng::CallFunction::create([this] { pourEnd(); }),
                                              eng::Delay::create(0.1f), eng::RemoveSelf::create()));
    };
}

// After the third pour the plate leaves first and the mixer moves when it is gone; before that,
// the next ingredient is highlighted.
void P003::pourEnd() {
    if (m_pouredCount == 3) {
        arrowEnd();
        InteractiveAnimation::move(m_plate.get(), ZPAniTypeMoveGlide, m_plate->getSavedPosition(), 0, 0, eng::Vec2(), 1,
                                   {}, [this] { blenderMoveInMiddle(); });
    } else {
        ScaleBegin(nullptr);
    }
    m_pourBusy = false;
}

// ---- the mixer ---------------------------------------------------------------------------------------

void P003::blenderMoveInMiddle() {
    // The bar and the arrow wait for the mixer to arrive, so the head cannot be lowered while the
    // layer is still moving.
    InteractiveAnimation::move(
        m_mixerLayer.get(), ZPAniTypeMoveSlowGlide, node("blenderLayerPos")->getPosition(), 0.5f, 0.5f, eng::Vec2(), 1,
        [] { Common::sound.play("Common:movein02"); },
        [this] {
            createProcessBar();
            putDownArrowTip();
        });
}

void P003::createProcessBar() {
    eng::Node* frame = node("bar3");
    XKSprite* fill = XKSprite::create(kMixBarImage);
    eng::ProgressTimer* bar = fill ? eng::ProgressTimer::create(fill) : nullptr;
    if (bar) {
        bar->setPosition(frame->getPosition());
        bar->setType(eng::ProgressTimer::Type::BAR);
        bar->setMidpoint(eng::Vec2(0, 0));
        bar->setBarChangeRate(eng::Vec2(1, 0));
        bar->setPercentage(0);
        // Five below the frame, so that the frame is drawn over the fill.
        node("progressLayer1")->addChild(bar, frame->getLocalZOrder() - 5);
        m_mixBar = bar;
    }
    // The tag is still kHeadLifted, so from here only the lowering gesture has an effect.
    m_head->setEnabled(true, true);
}

// m_barShown is set at once, so a second press during the slide does not start it again;
// m_barArrived is set on landing and lets blenderUpdate begin to count.
void P003::progressBarMove() {
    m_barShown = true;
    InteractiveAnimation::move(node("progressLayer1"), ZPAniTypeMoveGlide, node("bar1_pos")->getPosition(), 0, 0,
                               eng::Vec2(), 1, {}, [this] { m_barArrived = true; });
}

void P003::blenderSwitchOnOrOffBegin() {
    startBlinking(m_switch.get(), kSwitchImage, kSwitchBlinkImage);
    setSwitchTouch(m_switch.get(), true);
}

// Ends only the blinking. The touch handlers stay, so the child can press again after letting go
// too soon.
void P003::blenderSwitchOnOrOffEnd() { stopBlinking(m_switch.get(), kSwitchImage); }

void P003::setSwitchTouch(eng::Node* n, bool on) {
    if (on)
        wireSwitch(
            n, [this](eng::Node* s, XKTouchEvent* e) { return onSwitchOnAble(s, e); },
            [this](eng::Node* s, XKTouchEvent* e) { onSwitchOnTouchEnd(s, e); });
    else
        wireSwitch(n, {}, {});
}

// A new press turns draining back into filling from wherever the bar stands, because
// m_mixPercentage is not reset here.
bool P003::onSwitchOnAble(eng::Node*, XKTouchEvent* event) {
    m_releasedEarly = false;
    m_mixerRunning = true;
    blenderSwitchOnOrOffEnd();
    Common::sound.play("P003:sfx_05");
    if (!m_barShown) progressBarMove();
    Common::sound.play("P003:sfx_06");
    m_whisk->playAnimation("aniWhipstart", true, 0);
    m_whisk->addAnimation("aniWhipunifrom", true, 0);
    // Kept so that blenderUpdate can end this touch itself when the bar is full.
    m_switchTouch = event->touch;
    return true;
}

// The bar moves only while the mixer runs after the bar has arrived; the "full" and "empty" stops
// belong to that running state too, or the first press would stop the mixer before the bar moved.
void P003::blenderUpdate() {
    blenderMoveLeftRight();
    if (m_barArrived && m_mixerRunning) {
        // Twenty updates held and then ten released give 10 - 3 = 7.
        m_mixPercentage += m_releasedEarly ? -kDrainPerFrame : kFillPerFrame;
        // Clamping makes the exact comparisons with 100 and 0 below reliable despite the
        // fractional steps.
        m_mixPercentage = std::clamp(m_mixPercentage, 0.0f, 100.0f);
        if (m_mixPercentage == 100) {
            if (m_switchTouch) m_switch->endThisTouch(m_switchTouch);
            m_mixerRunning = false;
        }
        // Tested after the step, so a first press already stands at 0.5 and is not mistaken for a
        // bar that has drained.
        if (m_mixPercentage == 0) m_mixerRunning = false;
    }
    if (m_mixBar) m_mixBar->setPercentage(m_mixPercentage);
}

void P003::blenderMoveLeftRight() {
    // Shakes only in the upper half of the bar and not while it drains.
    if (m_releasedEarly || m_mixPercentage <= kWobbleAbove || !m_mixerLayer) return;
    // The counter runs from 0 to 5, so a full phase covers six updates: 15 units one way at 2.5
    // each, then 15 back, then 13.8 each way.
    if (++m_wobbleSteps > kWobbleFramesPerPhase) {
        m_wobbleSteps = 0;
        m_wobblePhase = (m_wobblePhase + 1) % 4;
    }
    m_mixerLayer->setPositionX(m_mixerLayer->getPositionX() + kWobbleSteps[m_wobblePhase]);
}

// Judges the release by the bar as last drawn: 66.5 starts the drain, 67 finishes the mix.
void P003::onSwitchOnTouchEnd(eng::Node*, XKTouchEvent*) {
    if (m_mixBar && m_mixBar->getPercentage() >= kSuccessPercentage) {
        // The reset also takes the value below kWobbleAbove, so blenderMoveLeftRight no longer
        // shifts the layer that blenderMoveLeft is about to slide.
        m_mixPercentage = 0;
        InteractiveAnimation::hide(node("progressLayer1"), ZPAniTypeHideFadeOut, 0, 1, eng::Vec2(-9999, -9999), true,
                                   {}, {});
        setSwitchTouch(m_switch.get(), false);
        blenderMoveLeft();
        plateMoveRight();
        Common::sound.play("Effect:correct03");
        PemmyUtils::playParticle(node("bowlFront"), "particles/correct03.plist", eng::Vec2());
        m_mixerRunning = false;
        Common::sound.play("Pemmy:tone");
    } else {
        // m_mixerRunning is left as it is, because blenderUpdate drains the bar only while it is
        // set.
        m_releasedEarly = true;
    }
    Common::sound.stop("P003:sfx_06");
    m_whisk->addAnimation("aniWhipstop", false, 0);
    m_switchTouch = nullptr;
}

// Shares its delay and duration with plateMoveRight, so both end about 1.6 seconds after the
// release. Moulding starts only when the mixer has been taken off the scene.
void P003::blenderMoveLeft() {
    XKLayer* mixer = m_mixerLayer.get();
    InteractiveAnimation::move(mixer, ZPAniTypeMoveGlide, mixer->getPosition() - eng::Vec2(kMixerLeaveDistance, 0),
                               kMixerLeaveDelay, kMixerLeaveSeconds, eng::Vec2(), 1, {}, [this, mixer] {
                                   mixer->removeFromParent();
                                   goInMoldStatus();
                               });
}

void P003::plateMoveRight() {
    XKSprite* plate = m_plate.get();
    InteractiveAnimation::move(plate, ZPAniTypeMoveGlide, plate->getSavedPosition(), kMixerLeaveDelay,
                               kMixerLeaveSeconds, eng::Vec2(), 1, {}, [this, plate] {
                                   plate->removeFromParent();
                                   createProcessPlayteBar();
                                   moldInScene();
                                   plateInScene();
                               });
}
