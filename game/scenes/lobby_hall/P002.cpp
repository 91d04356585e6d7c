// Contents: 1. registration  2. building the room  3. showing the room  4. the opening show
//           5. touches and leaving  6. the note dialog  7. hints  8. the finale
#include "game/scenes/lobby_hall/P002.h"

#include "engine/actions/Actions.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "framework/services/ZPModalDialog.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/lobby_hall/HallData.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"

#include <algorithm>
#include <random>
#include <string>

using hall::numbered;

namespace {

// Rebuilds a room from the record of one visit and turns taps on its four things into a scene
// change or a dialog. init takes the record, then the load methods place sprites and skeletons
// according to its done flags; the end of the entry transition runs changeDispose, which enables
// touches and starts the animations. The record's introPending, lastTouchType and cameBack choose
// between the opening show, the return display and the plain room, so the order in which they are
// read and cleared matters. With the three games done, the dance leads through the banner to
// finishGame.
PLoader s_loader(kP002Hall, &P002::createSceneNode, &P002::asyncLoadSceneResource);

// The order follows touchType: the thing of type t sits at index t - 1, so kTouchTree (3) is
// "tree" at index 2. initData fills m_things in this order, and the touch, hint and load methods
// index by it.
const char* const kThingNames[] = {"fireplace", "musicbox", "tree", "note"};
const char* const kFireSkeleton = "game/skeleton/P002/log/fire";
const char* const kMusicBoxSkeleton = "game/skeleton/P002/musicbox/musicbox02";
const char* const kTreeSkeleton = "game/skeleton/P002/tree/tree";
const char* const kPetSkeleton = "game/skeleton/P002/pet/petbstand";
const char* const kBannerSkeleton = "game/skeleton/p005/artfont";
// A name is also part of the skeleton path: "alien" becomes game/skeleton/npc/ZM/alien01 in
// initNpc. The list must hold at least kGuestCount names, because initNpc indexes it up to
// kGuestCount - 1.
const char* const kGuestModels[] = {"alien", "dragon", "vampire", "zombie"};
// Has to be one of kGuestModels: initNpc swaps the found entry to the front without checking that
// std::find succeeded.
const char* const kFirstGuest = "vampire";
const char* const kCorrectParticle = "particles/correct01.plist";

// The note and unknown types give kGameNone, which gotoNextScene takes as the sign to stay in the
// hall.
int sceneOfThing(int type) {
    switch (type) {
    case P002::kTouchFire:
        return kP002Fire;
    case P002::kTouchMusicBox:
        return kP002Music;
    case P002::kTouchTree:
        return kP002Tree;
    default:
        return kGameNone;
    }
}

} // namespace

// ---- 1. registration ------------------------------------------------------------------------------------

eng::Node* P002::createSceneNode(void* arg) { return PBase::createSceneNodeOf<P002>(arg); }

// Preloads the same two files that init and loadDialog build from, through the same constants, so
// a renamed layout needs one change.
void P002::asyncLoadSceneResource() {
    XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {});
    XKLayerJsonPreload::getInstance()->asyncPreload(kDialogFile, nullptr, {});
}

P002::~P002() = default;

// ---- 2. building the room ----------------------------------------------------------------------------------

bool P002::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    // initData and initEvent look nodes up in m_sceneJson without testing it, so a layout that did
    // not load has to end init here.
    if (!m_sceneJson) return false;
    initData();
    initEvent();
    return true;
}

XKSprite* P002::subSprite(const char* name) const { return m_sceneJson->getSubSprite(name); }

// Takes the record before anything else, since the load methods read its flags. The things and
// floors are hidden first; the load methods then bring back what the record calls for, and during
// the opening show they leave them hidden.
void P002::initData() {
    m_holder.take(m_sceneArg, true);
    // The hall frees the visit's record whenever it is left, except towards its own sub-games.
    m_holder.own();
    for (const char* name : kThingNames) {
        XKSprite* thing = subSprite(name);
        // Saved before anything animates the sprite: the press, the hint pulse and moveInNote
        // compute from these values or return to them.
        thing->saveCurrentProperties();
        thing->setVisible(false);
        m_things.emplace_back(thing);
    }
    subSprite("gift03")->setLocalZOrder(kZRaised);
    // The floors bgs1 to bgs3 carry the numbers of touch types 1 to 3; the note has no floor of
    // its own here.
    for (int i = 1; i <= 3; ++i)
        subSprite(numbered("bgs%d", i).c_str())->setVisible(false);
    loadFireplace();
    loadMusicBox();
    loadTreeData();
    loadDialog();
    initNpc();
    loadNote();
}

// Valid for types 1 to 3. The type minus one indexes m_things and the type itself numbers the
// floor, so kTouchMusicBox (2) shows m_things[1] and bgs2.
void P002::showWithFloor(int type) {
    m_things[type - 1]->setVisible(true);
    subSprite(numbered("bgs%d", type).c_str())->setVisible(true);
}

// Places a new, not yet animated fire at the fireAni node and stores it in m_fireSkeleton. An
// earlier fire is not taken out of the scene, so a caller replacing one must remove it first.
// Returns null and leaves m_fireSkeleton as it was if the skeleton cannot be created.
XKSkeletonAnimation* P002::createFireSkeleton(float scale, int z) {
    eng::Node* place = m_sceneJson->getSubNode("fireAni");
    XKSkeletonAnimation* fire = XKSkeletonAnimation::createWithFile(kFireSkeleton, 1);
    if (!fire) return nullptr;
    fire->setPosition(place->getPosition());
    fire->setScale(scale);
    // As a sibling of the placeholder, the fire can use the copied position without conversion.
    place->getParent()->addChild(fire, z);
    m_fireSkeleton = fire;
    return fire;
}

void P002::loadFireplace() {
    HallData* record = getRecord();
    // With the opening show pending, the fireplace stays hidden for playSmokeAni to pop in.
    if (!record->introPending) showWithFloor(kTouchFire);
    // On the return from the fire game itself the room is first built unlit, so that
    // playFirepalceAni can light it in view. With fireDone set and any other last touch, the lit
    // parts are placed at once.
    if (!record->fireDone || record->lastTouchType == kTouchFire) return;
    m_things[0]->setVisible(false);
    for (const char* name : {"fireplaceB01", "fireplaceB02", "bg00s"})
        subSprite(name)->setVisible(true);
    // The fire that grows in playFirepalceAni ends at this same 0.5, so both paths give the same
    // size.
    createFireSkeleton(0.5f, kZSkeleton);
}

// Once its game is done, the music box sprite gives way to a skeleton at the musicboxAni node. The
// idle loop and the music wait for playMusicBoxAni.
void P002::loadMusicBox() {
    HallData* record = getRecord();
    if (!record->introPending) showWithFloor(kTouchMusicBox);
    if (!record->musicBoxDone) return;
    // showWithFloor has just shown the plain sprite along with its floor; the sprite goes again
    // and the floor bgs2 stays.
    m_things[1]->setVisible(false);
    eng::Node* place = m_sceneJson->getSubNode("musicboxAni");
    m_musicBoxSkeleton = XKSkeletonAnimation::createWithFile(kMusicBoxSkeleton, 1);
    if (!m_musicBoxSkeleton) return;
    m_musicBoxSkeleton->setPosition(place->getPosition());
    place->getParent()->addChild(m_musicBoxSkeleton.get(), kZSkeleton);
}

// Rebuilds the decorated tree from the choices in the record: the pot is a texture swapped into
// the skeleton, the decorations are new sprites, and the top is a new texture on an existing
// sprite. Until treeDone is set the decorated layer stays hidden and the plain tree stands in its
// place.
void P002::loadTreeData() {
    HallData* record = getRecord();
    if (!record->introPending) showWithFloor(kTouchTree);
    XKLayer* treeData = m_sceneJson->getSubLayer("treeData");
    if (!record->treeDone) {
        treeData->setVisible(false);
        return;
    }
    treeData->setLocalZOrder(kZRaised);
    treeData->setVisible(true);
    eng::Node* treePlace = treeData->getChildByName("treeAni");
    m_treeSkeleton = XKSkeletonAnimation::createWithFile(kTreeSkeleton, 1);
    if (m_treeSkeleton) {
        m_treeSkeleton->setPosition(treePlace->getPosition());
        treeData->addChild(m_treeSkeleton.get(), kZRaised);
        // The file number is padded to two digits: potIndex 3 loads pot03.png into slot "d".
        m_treeSkeleton->setSlotTexture("d", numbered("game/p002_hall/p002_hall_03/pot/pot%02d.png", record->potIndex),
                                       "RGBA8888", false);
    }
    eng::Node* decopos = treeData->getChildByName("decopos");
    // Hooks count from 1, and hook n joins node pos n with getDeco(n). If getDeco(2) is 5,
    // deco05.png hangs at pos2. A sprite that cannot be created leaves its hook bare, and the loop
    // goes on.
    for (int n = 1; n <= HallData::kHookCount; ++n) {
        eng::Node* pos = decopos->getChildByName(numbered("pos%d", n));
        const std::string file = numbered("game/p002_hall/p002_hall_03/deco/deco%02d.png", record->getDeco(n));
        if (XKSprite* deco = XKSprite::create(file.c_str(), true)) {
            deco->setPosition(pos->getPosition());
            // The copied position is in the coordinates of the parent of pos, so the decoration
            // has to be added there.
            pos->getParent()->addChild(deco);
        }
    }
    treeData->getChildByName("hook")->setLocalZOrder(kZRaised);
    decopos->setLocalZOrder(kZRaised);
    if (auto* top = dynamic_cast<XKSprite*>(treeData->getChildByName("top"))) {
        top->loadSpriteTexture(numbered("game/p002_hall/p002_hall_03/top/top%02d.png", record->topIndex).c_str(), false,
                               true);
        top->setLocalZOrder(kZRaised);
    }
    m_things[2]->setVisible(false);
}

// Shows the note and sets its ticks by touch type, so correct02 belongs to the music box. A tick
// appears here as soon as the game is done, while the dialog holds it back until its pop-in.
void P002::loadNote() {
    XKSprite* note = m_things[3].get();
    if (!getRecord()->introPending) note->setVisible(true);
    note->setLocalZOrder(kZRaised);
    const bool done[] = {getRecord()->fireDone, getRecord()->musicBoxDone, getRecord()->treeDone};
    for (int i = 1; i <= 3; ++i) {
        if (eng::Node* tick = note->getChildByName(numbered("correct%02d", i))) tick->setVisible(done[i - 1]);
    }
}

void P002::initEvent() {
    // The bound type is the number that the touch callbacks and sceneOfThing branch on. The loop
    // relies on the four types being consecutive.
    for (int type = kTouchFire; type <= kTouchNote; ++type)
        hall::bindTouches(this, m_things[type - 1].get(), type);
}

// A missing record counts as unfinished, so the finale cannot start without one.
bool P002::isFinishedSmallGame() { return getRecord() && getRecord()->allDone(); }

eng::Vec2 P002::getNodePointInWorld(eng::Node* node) { return hall::nodePointInWorld(node); }

// The other node gets the opposite state: playNpcAni passes false with the note, which turns the
// three things off and the note on in one call. Callers with no such node pass null.
void P002::setEventEnable(const std::vector<eng::RefPtr<XKSprite>>& things, bool enabled, eng::Node* other) {
    for (const auto& thing : things)
        thing->setEnabled(enabled, true);
    if (XKBase* base = XKBase::convertToXKBase(other)) base->setEnabled(!enabled, true);
}

// Enables the things whose game is still open, plus the note, and starts the hint count. While the
// opening show is pending it does nothing; moveInNote does this work when the show ends.
void P002::setEventEnable() {
    HallData* record = getRecord();
    if (!record || record->introPending) return;
    m_things[0]->setEnabled(!record->fireDone, true);
    m_things[1]->setEnabled(!record->musicBoxDone, true);
    m_things[2]->setEnabled(!record->treeDone, true);
    m_things[3]->setEnabled(true, true);
    setIsTips(true);
    setTipStep(kTipsThings);
}

// ---- 3. showing the room ------------------------------------------------------------------------------------

void P002::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    changeDispose(1);
    scheduleUpdate();
}

void P002::update(float dt) { gameTips(dt); }

// Step 1 is the one step with an effect, and its order matters. playFirepalceAni must read
// lastTouchType before playNoteAni resets it, and playNpcAni must follow setEventEnable, whose
// touch states it overrides in the finale.
void P002::changeDispose(int step) {
    if (step != 1 || !m_sceneJson) return;
    setEventEnable();
    playMusicBoxAni();
    playFirepalceAni();
    playTreeAni();
    playNpcAni();
    playNoteAni();
    // First link of the opening show; on later entries introPending is false and the call returns
    // at once.
    playSmokeAni(kTouchFire, "fireplace", 0.5f, nullptr);
}

// The tune goes with the skeleton: if that could not be created, the current background music is
// left alone.
void P002::playMusicBoxAni() {
    if (!getRecord()->musicBoxDone || !m_musicBoxSkeleton) return;
    m_musicBoxSkeleton->playAnimation("aniIdle", true, 0);
    playMusic();
}

void P002::playMusic() {
    XKUtils::stopBackgroundMusic();
    Common::sound.playBackgroundMusic("BGM:music", -1);
}

// If the fire game was the last one visited, the fireplace lights up in view: the lit parts fade
// in over 0.5 s and the fire grows from scale 0 to 0.5 in 0.8 s. Otherwise loadFireplace has
// already placed them and just the loop is started.
void P002::playFirepalceAni() {
    HallData* record = getRecord();
    if (!record->fireDone) return;
    if (record->lastTouchType == kTouchFire) {
        for (const char* name : {"fireplaceB01", "fireplaceB02", "bg00s"}) {
            XKSprite* lit = subSprite(name);
            // Made visible at opacity 0, because a hidden sprite would not show its fade.
            lit->setVisible(true);
            lit->setOpacity(0);
            lit->runAction(eng::FadeIn::create(0.5f));
        }
        // createFireSkeleton overwrites the pointer, so an existing fire has to leave the scene
        // before that.
        if (m_fireSkeleton) m_fireSkeleton->removeFromParent();
        if (XKSkeletonAnimation* fire = createFireSkeleton(0, kZRaised))
            fire->runAction(eng::ScaleTo::create(0.8f, 0.5f));
    }
    if (m_fireSkeleton) m_fireSkeleton->playAnimation("animation", true, 0);
}

void P002::playTreeAni() {
    if (getRecord()->treeDone && m_treeSkeleton) m_treeSkeleton->playAnimation("aniLight", true, 0);
}

// Display after a return: the note makes one full turn with particles. Both fields are cleared at
// the end so that it plays once per return. gotoNextScene also clears cameBack, so the display
// depends on that flag being set again before the hall is entered.
void P002::playNoteAni() {
    HallData* record = getRecord();
    if (record->lastTouchType == HallData::kTouchNone || !record->cameBack) return;
    XKSprite* note = m_things[3].get();
    note->runAction(eng::Sequence::create(eng::RotateBy::create(0.5f, 360), eng::CallFunction::create([this, note] {
                                              // Asked when the turn ends: with a game still open
                                              // the note stays, otherwise it slides down to y =
                                              // -300.
                                              if (!isFinishedSmallGame()) return;
                                              InteractiveAnimation::move(note, ZPAniTypeMoveBackOut,
                                                                         eng::Vec2(note->getPositionX(), -300), 0.5f, 0,
                                                                         eng::Vec2(), 1);
                                          })));
    PemmyUtils::playParticle(note, kCorrectParticle, eng::Vec2());
    record->cameBack = false;
    record->lastTouchType = HallData::kTouchNone;
}

// ---- 4. the opening show ------------------------------------------------------------------------------------

void P002::playSmokeAni(int type, const char* name, float delay, const std::function<void()>&) {
    HallData* record = getRecord();
    // The opening show is a chain through this method: fireplace, music box, tree, then the note.
    // The flag is tested at every link.
    if (!record->introPending) return;
    XKSprite* thing = subSprite(name);
    // Picks the following link by type: 1 leads to 2, 2 to 3, and 3 to moveInNote.
    auto next = [this, type] {
        if (type == kTouchFire)
            playSmokeAni(kTouchMusicBox, "musicbox", 0.5f, nullptr);
        else if (type == kTouchMusicBox)
            playSmokeAni(kTouchTree, "tree", 0.5f, nullptr);
        else
            moveInNote();
    };
    // The floor fades in for 0.3 s while the thing waits 0.5 s, so the next link starts 0.2 s
    // after the fade has ended.
    InteractiveAnimation::show(thing, ZPAniTypeShowPopIn, 0.2f, 1.0f, 0.3f, nullptr, [this, type, thing, next] {
        XKSprite* floor = subSprite(numbered("bgs%d", type).c_str());
        floor->setVisible(true);
        floor->setOpacity(0);
        floor->runAction(eng::FadeIn::create(0.3f));
        thing->runAction(eng::Sequence::create(eng::Delay::create(0.5f), eng::CallFunction::create(next)));
    });
    Common::sound.play("Common:jelly");
    // Cleared with the last thing and not the first: the test at the top would otherwise break the
    // chain before the tree.
    if (type == kTouchTree) record->introPending = false;
}

// Slides the note up to its saved place from 200 below it; a saved y of 500 starts at 300. The
// callback then turns on the hints and touches that setEventEnable skipped while introPending was
// set.
void P002::moveInNote() {
    XKSprite* note = m_things[3].get();
    const eng::Vec2 place = note->getSavedPosition();
    note->setPosition(place.x, place.y - 200);
    note->setVisible(true);
    InteractiveAnimation::move(note, ZPAniTypeMoveBackOut, place, 0, 0, eng::Vec2(), 1, nullptr, [this] {
        setIsTips(true);
        setTipStep(kTipsThings);
        setEventEnable(m_things, true, nullptr);
        Common::sound.play("P002:pemmy_intro01");
    });
    Common::sound.play("Common:sfx_03");
}

// ---- 5. touches and leaving -------------------------------------------------------------------------------

bool P002::onTouchBegan(eng::Node* node, XKTouchEvent*, int type) {
    // A press stops the idle count and sets it to zero, so no hint comes due under the finger;
    // onTouchEnded lets it run again.
    setIsTips(false);
    resetUnHandleTime();
    auto* thing = dynamic_cast<XKSprite*>(node);
    InteractiveAnimation::stopTip(node);
    eng::Action* press = nullptr;
    if (type == kTouchNote) {
        // playNoteAni turns the note, so a press brings it back to its saved angle.
        thing->restoreSavedRotation(0.2f);
        // Based on the saved scale, not the current one, so repeated presses do not add up: a
        // saved 1.0 gives 0.95 for the note and 1.04 for the others.
        press = eng::ScaleTo::create(0.1f, thing->getSavedScaleX() * 0.95f, thing->getSavedScaleY() * 0.95f);
    } else {
        Common::sound.play("Common:sfx_02");
        press = eng::ScaleTo::create(0.1f, thing->getSavedScaleX() * 1.04f, thing->getSavedScaleY() * 1.04f);
    }
    // The tag lets onTouchEnded stop the press on the note without ending its other actions.
    press->setTag(kPressTag);
    node->runAction(press);
    return true;
}

bool P002::onTouchMoved(eng::Node*, XKTouchEvent*, int) { return false; }

// Turns the four things off before acting, so a second tap does not compete with the first. After
// the note, the dialog's close callback turns them on again; after the others the hall is left.
void P002::onTouchEnded(eng::Node* node, XKTouchEvent*, int type) {
    setIsTips(true);
    setEventEnable(m_things, false, nullptr);
    auto* thing = dynamic_cast<XKSprite*>(node);
    if (type == kTouchNote) {
        node->stopActionByTag(kPressTag);
        thing->restoreSavedScale(0);
        showDialog();
        return;
    }
    // Stopped before the scale is restored, since a running ScaleTo would overwrite it.
    node->stopAllActions();
    thing->restoreSavedScale(0);
    gotoNextScene(type);
}

// Leaves for the sub-game of the touched thing and hands the record over. kTouchNone frees the
// record and changes no scene; a type without a sub-game leaves the record untouched.
void P002::gotoNextScene(int type) {
    hall::stopKeyedSounds({"P002:sfx_04", "P002:pemmy_intro01"});
    HallData* record = getRecord();
    if (type == kTouchNone) {
        m_holder.free();
        return;
    }
    const int next = sceneOfThing(type);
    if (next == kGameNone) return;
    // Travels with the record and tells the hall on its return which thing was visited.
    record->lastTouchType = type;
    record->cameBack = false;
    Loading::gotoScene(static_cast<GameNumber>(next), m_holder.handOver());
}

// Also called by the banner's completion with null arguments, which are not used. While the finish
// delay is running, a repeated call is ignored and does not start it over.
void P002::onNextButtonClick(eng::Node*, XKTouchEvent*) {
    if (!isFinishedSmallGame() || isScheduled("onFinishedGameSchedule")) return;
    scheduleOnce([this](float) { onFinishedGame(); }, kFinishDelay, "onFinishedGameSchedule");
}

void P002::onFinishedGame() {
    hall::stopKeyedSounds({"P002:sfx_04"});
    // Idle counting ends first, so that no hint starts while the hall is closing.
    unscheduleUpdate();
    finishGame(getRecord()->hearts, getRecord()->achievementAmount);
}

// ---- 6. the note dialog ---------------------------------------------------------------------------------------

void P002::loadDialog() {
    XKLayerJson* layout = XKLayerJson::create(kDialogFile);
    // A failure here or below leaves m_dialog null, which showDialog tests.
    if (!layout) return;
    // With a centred anchor that counts for positioning, half the window size centres the layout:
    // a 1000 by 600 window gives (500, 300).
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    layout->setPosition(m_winSize.width / 2, m_winSize.height / 2);
    m_dialog = ZPModalDialog::create(layout, false);
    if (!m_dialog) return;
    m_dialog->setClickOutsideClose(true);
    addChild(m_dialog.get(), kZRaised);
    if (XKButton* close = layout->getSubButton("close")) {
        close->noClickMoveEffect();
        close->setOnClick([this](eng::Node*, XKTouchEvent*) { m_dialog->close(-1); });
    }
    HallData* record = getRecord();
    const bool done[] = {record->fireDone, record->musicBoxDone, record->treeDone};
    const bool pending[] = {record->fireTickPending, record->musicBoxTickPending, record->treeTickPending};
    // A game that is done but still pending gets no tick yet; the shown callback pops it in. One
    // that is done and no longer pending shows its tick from the start.
    for (int i = 1; i <= 3; ++i)
        layout->getSubSprite(numbered("correct%d", i))->setVisible(done[i - 1] && !pending[i - 1]);
    m_dialog->setOnDialogShown([this, layout](ZPModalDialog*) {
        for (int type = kTouchFire; type <= kTouchTree; ++type) {
            // The result of clearTick decides: false leaves the tick alone, true hides it and pops
            // it in now that the dialog can be seen.
            if (!getRecord()->clearTick(type)) continue;
            XKSprite* tick = layout->getSubSprite(numbered("correct%d", type));
            tick->setVisible(false);
            InteractiveAnimation::show(tick, ZPAniTypeShowPopIn, 0, 1.0f, 0.3f, nullptr, nullptr);
        }
    });
    // Undoes the switch-off made in onTouchEnded when the note was tapped.
    m_dialog->setOnDialogClose([this](ZPModalDialog*) {
        setEventEnable(m_things, true, nullptr);
        Common::sound.play("Common:close");
    });
}

void P002::showDialog() {
    if (!m_dialog) return;
    m_dialog->show(ZPModalDialogAnimationTypeSpring);
    Common::sound.play("Common:popup");
}

// ---- 7. hints ----------------------------------------------------------------------------------------------------

void P002::setIsTips(bool on) { m_tipsOn = on; }
void P002::setTipStep(tipsStep step) { m_tipStep = step; }
void P002::resetUnHandleTime() { m_idleTime = 0; }

// Adds idle time while hints are on; with them off the count keeps its value. At 5 s the count
// restarts, so an untouched room gives a hint about every 5 s.
void P002::gameTips(float dt) {
    if (m_tipsOn) m_idleTime += dt;
    if (m_idleTime < kHintSeconds) return;
    resetUnHandleTime();
    // With no open game left the pick is null, and tipAni returns on it.
    if (m_tipStep == kTipsThings) tipAni(randomHintThing());
}

eng::Node* P002::randomHintThing() {
    HallData* record = getRecord();
    const bool done[] = {record->fireDone, record->musicBoxDone, record->treeDone};
    std::vector<int> open;
    for (int i = 0; i < 3; ++i)
        if (!done[i]) open.push_back(i);
    // Returned before the draws, because the fallback needs at least one entry to choose from.
    if (open.empty()) return nullptr;
    // Drawn again while the drawn game is done, a bounded number of times; then among the open ones.
    for (int draw = 0; draw < kHintDraws; ++draw) {
        const int pick = XKUtils::randomInt(3);
        if (!done[pick]) return m_things[pick].get();
    }
    // Reached after 20 draws that hit finished games. With one open game and an even draw that has
    // a chance of (2/3)^20, about 0.03 %.
    return m_things[open[XKUtils::randomInt(static_cast<int>(open.size()))]].get();
}

void P002::tipAni(eng::Node* node) {
    auto* thing = dynamic_cast<XKSprite*>(node);
    if (!thing) return;
    const float sx = thing->getSavedScaleX(), sy = thing->getSavedScaleY();
    // Three pulses of 0.15 s up and 0.15 s down, 0.9 s in all. They end on the saved scale, so
    // repeated hints leave no trace.
    eng::Action* pulse = eng::Repeat::create(
        eng::Sequence::create(eng::ScaleTo::create(0.15f, sx * 1.03f, sy * 1.03f), eng::ScaleTo::create(0.15f, sx, sy)),
        3);
    pulse->setTag(kHintTag);
    // Removes a pulse still running before the new one starts, so two do not drive the same scale.
    node->stopActionByTag(kHintTag);
    node->runAction(pulse);
}

// ---- 8. the finale -----------------------------------------------------------------------------------------------

void P002::initNpc() {
    // Before the finale no guest is built, and m_guests stays empty.
    if (!isFinishedSmallGame()) return;
    std::vector<std::string> models(std::begin(kGuestModels), std::end(kGuestModels));
    std::mt19937 generator{std::random_device{}()};
    std::shuffle(models.begin(), models.end(), generator);
    // Puts the vampire first and leaves the rest in random order: alien, zombie, vampire, dragon
    // becomes vampire, zombie, alien, dragon. The first guest gets tag 1 and sets off without
    // delay in playNpcAni.
    std::iter_swap(models.begin(), std::find(models.begin(), models.end(), kFirstGuest));
    for (int k = 1; k <= kGuestCount; ++k) {
        XKSkeletonAnimation* guest =
            XKSkeletonAnimation::createWithFile("game/skeleton/npc/ZM/" + models[k - 1] + "01", 1);
        // A guest that cannot be created is skipped, and the others keep their own numbers and
        // places.
        if (!guest) continue;
        guest->setName(models[k - 1]);
        // The start node can have another parent, so its place goes through world coordinates into
        // those of m_sceneJson, which the guest is added to.
        guest->setPosition(m_sceneJson->convertToNodeSpace(
            getNodePointInWorld(m_sceneJson->getSubNode(numbered("dance_start%d", k)))));
        guest->setToSetupPose();
        // The number picks the dance_end node in playNpcAni and is replaced by kArrivedTag on
        // arrival, so guest numbers must stay clear of 10.
        guest->setTag(k);
        guest->setScale(0.45f);
        // Captures a plain pointer: a counted reference held inside the skeleton's own listener
        // would keep the skeleton alive for good.
        guest->completeListener = [this, guest](int track, int) { onAniComplateCallback(guest, track); };
        m_sceneJson->addChild(guest, kZRaised);
        m_guests.emplace_back(guest);
    }
    m_pet = XKSkeletonAnimation::createWithFile(kPetSkeleton, 1);
    if (!m_pet) return;
    m_pet->setName("tob");
    m_pet->setSkin("skin01");
    m_pet->setPosition(m_sceneJson->convertToNodeSpace(getNodePointInWorld(m_sceneJson->getSubNode("dance_start5"))));
    // The pet is number 5, after the four guests, which matches dance_start5 here and dance_end5
    // in playNpcAni.
    m_pet->setTag(kGuestCount + 1);
    m_pet->setToSetupPose();
    m_pet->setScale(0.5f);
    XKSkeletonAnimation* pet = m_pet.get();
    m_pet->completeListener = [this, pet](int track, int) { onAniComplateCallback(pet, track); };
    m_sceneJson->addChild(m_pet.get(), kZSkeleton);
    m_guests.push_back(m_pet);
}

void P002::playNpcAni() {
    if (!isFinishedSmallGame()) return;
    setEventEnable({m_things[0], m_things[1], m_things[2]}, false, m_things[3].get());
    InteractiveAnimation::stopTip(m_things[3].get());
    for (const auto& guest : m_guests) {
        const eng::Vec2 target = getNodePointInWorld(m_sceneJson->getSubNode(numbered("dance_end%d", guest->getTag())));
        const float distance = getNodePointInWorld(guest.get()).distance(target);
        const bool isPet = guest == m_pet.get();
        // Guests move at 100 units a second, so 350 units take 3.5 s; the pet takes a fixed 5 s
        // whatever the distance.
        float seconds = distance / 100.0f;
        if (isPet) {
            guest->playAnimation("aniTeaspecial02", false, 0);
            seconds = 5.0f;
        } else {
            guest->playAnimation("aniDance", false, 0);
        }
        // The distance was measured in world coordinates, but MoveTo needs the target in those of
        // the parent.
        const eng::Vec2 local = guest->getParent()->convertToNodeSpace(target);
        XKSkeletonAnimation* node = guest.get();
        // Guest 1 leaves at once, the others and the pet after 3 s. Moving and shrinking run
        // together, a guest going from 0.45 to 0.36. The arrival tag comes last, as
        // onAniComplateCallback changes its choice on it.
        guest->runAction(
            eng::Sequence::create(eng::Delay::create(guest->getTag() == 1 ? 0.0f : 3.0f),
                                  eng::Spawn::create(eng::Ease::inOut(eng::MoveTo::create(seconds, local), 1),
                                                     eng::ScaleTo::create(seconds, guest->getScaleX() * 0.8f)),
                                  eng::CallFunction::create([node] { node->setTag(kArrivedTag); })));
    }
    // Waits a fixed 10 s, not for the arrivals. The pet is there after 3 + 5 = 8 s, and a delayed
    // guest makes it in time over up to 700 units.
    scheduleOnce([this](float) { showBanner(); }, kBannerDelay, "playNpcAniSchedule");
}

// The animations are played without looping, and this callback keeps them going by choosing the
// next one. On the way a guest repeats aniDance and the pet aniTeaspecial01; after arrival a draw
// between two values can pick the other animation instead.
void P002::onAniComplateCallback(XKSkeletonAnimation* guest, int track) {
    const bool arrived = guest->getTag() == kArrivedTag;
    if (guest == m_pet.get()) {
        const bool special = arrived && XKUtils::randomInt(2) == 1;
        guest->playAnimation(special ? "aniTeaspecial02" : "aniTeaspecial01", false, track);
        return;
    }
    const bool celebrate = arrived && XKUtils::randomInt(2) == 1;
    guest->playAnimation(celebrate ? "aniCelebrate" : "aniDance", false, track);
}

void P002::showBanner() {
    m_banner = XKSkeletonAnimation::createWithFile(kBannerSkeleton, 1);
    if (!m_banner) return;
    m_banner->setPosition(m_winSize.width / 2, m_winSize.height / 2 + 150);
    m_sceneJson->addChild(m_banner.get(), kZBanner);
    // The end of the banner starts the finish delay without a tap. The listener is set before
    // playback begins, so the completion is not missed.
    m_banner->completeListener = [this](int, int) { onNextButtonClick(nullptr, nullptr); };
    m_banner->playAnimation("animation", false, 0);
    Common::sound.play("P002:pemmy_intro07");
}
