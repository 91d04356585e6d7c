// Contents: 1. registration and look-ups  2. set-up  3. door and shelves  4. wearing  5. touches
//           6. buttons and leaving
#include "game/scenes/dining_dadroom/P0061.h"

#include "engine/actions/Actions.h"
#include "engine/core/Touch.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/P042.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scene_base/Vampire.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/tables/MessageTemplate.h"

#include <cstdlib>

namespace {

// ---- 1. registration and look-ups --------------------------------------------------------------------
PLoader s_loader(kP006Change, &P0061::createSceneNode, &P0061::asyncLoadSceneResource);

constexpr float kDesignHeight = 768;
// The order gives clothType its values 1 to 4. The words are also node names: "hat" is the shelf,
// "haticon" its icon and "hat03" an item. No word may be the beginning of another, because the
// look-ups below compare beginnings.
constexpr const char* const kSlots[] = {"hat", "head", "cloth", "item"};
constexpr int kSlotCount = 4;
constexpr int kItemsPerSlot = 5;
constexpr float kDoorOpenDelay = 0.2f;
constexpr float kFadeSeconds = 0.3f;
constexpr float kPressScale = 0.9f;
constexpr float kPressSeconds = 0.1f;
constexpr float kReleaseSeconds = 0.2f;
constexpr float kItemPressScale = 1.1f;
constexpr float kFlyBackSeconds = 0.3f;
constexpr float kFinishDelay = 1.5f;
constexpr float kBackToRoomDelay = 2.0f;
constexpr float kHintIdleSeconds = 3;
constexpr float kButtonMargin = 10;
constexpr float kRandomScale = 0.75f;

// Searching backwards from position 0 can only match at the very start, so the rest of the text is
// not scanned.
bool startsWith(const std::string& text, const std::string& word) { return text.rfind(word, 0) == 0; }

// The item number after the slot name ("hat03" gives 3); 0 when the name is not of the slot.
int itemNumber(const std::string& name, const std::string& slot) {
    return startsWith(name, slot) ? std::atoi(name.c_str() + slot.size()) : 0;
}

// Works for items and icons alike: "cloth04" and "clothicon" both give "cloth". A name of no slot
// gives an empty string, on which transitionItem gives up.
std::string slotOfName(const std::string& name) {
    for (const char* slot : kSlots)
        if (startsWith(name, slot)) return slot;
    return "";
}

// An item is a touch area with its picture as the child "object". The picture is hidden while the
// dad wears the item or while a dragged copy stands in for it, but the item node itself stays.
eng::Node* objectOf(eng::Node* item) { return item ? item->getChildByName("object") : nullptr; }

void setNodeEnabled(eng::Node* n, bool enabled) {
    if (XKBase* base = XKBase::convertToXKBase(n)) base->setEnabled(enabled, true);
}

} // namespace

eng::Node* P0061::createSceneNode(void* arg) { return PBase::createSceneNodeOf<P0061>(arg); }

void P0061::asyncLoadSceneResource() {
    XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {});
    XKLayerJsonPreload::getInstance()->asyncPreload("game/json/vampire.json", nullptr, {});
}

// Types outside 1 to 4 give "null", a word that begins with no slot name, so no shelf matches it.
const char* P0061::slotName(int type) { return type >= 1 && type <= kSlotCount ? kSlots[type - 1] : "null"; }

P0061::~P0061() = default;

eng::Node* P0061::node(const std::string& name) const { return m_sceneJson ? m_sceneJson->getSubNode(name) : nullptr; }

eng::Node* P0061::iconOf(const std::string& slot) const { return node(slot + "icon"); }

// Asking for an unknown slot adds an empty list under that name, so callers can loop over the
// result without a test.
const std::vector<eng::RefPtr<eng::Node>>& P0061::itemsOf(const std::string& slot) { return clothItems[slot]; }

// Also serves as the test whether the item is being dragged: there is an entry from the moment the
// copy is made until it is dropped on the dad or has flown back.
XKSprite* P0061::getDragCopy(eng::Node* item) const {
    auto found = dragCopies.find(item);
    return found == dragCopies.end() ? nullptr : found->second.get();
}

// ---- 2. set-up ----------------------------------------------------------------------------------------

bool P0061::init() {
    if (!PBase::init()) return false;
    initNextButton();
    initSceneJson(kLayoutFile);
    initGameData();
    // Without the layout the scene still starts, but with no dad, shelves or handlers. initEvent
    // comes after initData because it binds the lists filled there.
    if (!m_sceneJson) return true;
    initData();
    initEvent();
    return true;
}

// The record comes in with the scene argument and goes back with gotoNextScene, so whatever is set
// on it here is what the dad's room finds.
void P0061::initGameData() { roomData = DadRoomData::fromSceneArg(m_sceneArg); }

void P0061::initData() {
    dad = Vampire::create(true, true);
    if (dad) {
        eng::Node* spot = node("vampireNode");
        if (spot)
            dad->setPosition(
                m_sceneJson->convertToNodeSpace(spot->getParent()->convertToWorldSpace(spot->getPosition())));
        dad->setScale(kDadScale);
        m_sceneJson->addChild(dad.get(), kDadZOrder);
    }
    if (eng::Node* bar = node("UI"))
        for (eng::Node* icon : bar->getChildren()) {
            if (XKBase* base = XKBase::convertToXKBase(icon)) base->saveCurrentProperties();
            clothIcons.emplace_back(icon);
        }
    for (const char* slot : kSlots) {
        std::vector<eng::RefPtr<eng::Node>>& items = clothItems[slot];
        if (eng::Node* shelf = node(slot))
            for (eng::Node* item : shelf->getChildren()) {
                // onTouchEnded gives the item this saved scale back after each touch, so it has to
                // be stored before the first press can enlarge it.
                if (XKBase* base = XKBase::convertToXKBase(item)) base->saveCurrentProperties();
                items.emplace_back(item);
            }
    }
    door = m_sceneJson->getSubSkeleton("door");
    if (door) {
        // Tag 0 means the door has not finished its first opening, 1 that it has. onBackClick uses
        // it to decide whether the door closes before the scene is left.
        door->setTag(0);
        door->completeListener = [this](int track, int loops) { onAniCompleteCallBack(track, loops); };
    }
    loadNormalAndDisabled(iconOf("hat"));
    initFrameLayer();
}

void P0061::initFrameLayer() {
    if (m_backButton) m_backButton->setVisible(false);
    // The hidden back button still gives the x position, so that the two buttons below line up
    // where it would be.
    const float x = m_backButton ? m_backButton->getPositionX() : 60;
    cameraButton = XKButton::create("button/camera.png");
    if (cameraButton) {
        cameraButton->noClickMoveEffect();
        cameraButton->setClickAniType(XKButton::kClickAniPress);
        cameraButton->setOnClick([this](eng::Node* n, XKTouchEvent* e) { onCameraClick(n, e); });
        cameraButton->setPosition(x, kDesignHeight - cameraButton->getContentSize().height / 2 - kButtonMargin);
        cameraButton->saveCurrentProperties();
        m_topUILayer->addChild(cameraButton.get());
    }
    randomButton = XKButton::create("game/p004_pemmyroom/cloth/randomNormal.png");
    if (randomButton) {
        randomButton->setSelectedFileName("game/p004_pemmyroom/cloth/randomClick.png");
        randomButton->setNormalFileName("game/p004_pemmyroom/cloth/randomNormal.png");
        randomButton->setOnClick([this](eng::Node* n, XKTouchEvent* e) { onRandomClick(n, e); });
        randomButton->setScale(kRandomScale);
        const float cameraY = cameraButton ? cameraButton->getPositionY() : kDesignHeight;
        const float cameraHalf = cameraButton ? cameraButton->getContentSize().height / 2 : 0;
        // The buttons are stacked down from the top edge with a margin of 10. With both pictures
        // 80 high the camera's centre is at 768 - 40 - 10 = 718 and the random button's at 718 -
        // 40 - 30 - 10 = 638, where 30 is half its scaled height.
        randomButton->setPosition(x, cameraY - cameraHalf - randomButton->getContentSize().height * kRandomScale / 2 -
                                         kButtonMargin);
        randomButton->saveCurrentProperties();
        m_topUILayer->addChild(randomButton.get());
    }
}

void P0061::initEvent() {
    auto bind = [this](eng::Node* n, touchType type) {
        XKBase* base = XKBase::convertToXKBase(n);
        if (!base) return;
        base->noClickMoveEffect();
        base->setTouchSwallowsTouches(true);
        // Icons and items start disabled; the end of the door's first opening enables the icons
        // and the hat shelf.
        base->setEnabled(false, true);
        base->setOnTouchAble([this, type](eng::Node* t, XKTouchEvent* e) { return onTouchBegan(t, e, type); });
        base->setOnWillMoveTo([this, type](eng::Node* t, XKTouchEvent* e) { return onTouchMoved(t, e, type); });
        base->setOnTouchEnded([this, type](eng::Node* t, XKTouchEvent* e) { onTouchEnded(t, e, type); });
        // Only items have a click: a tap puts them on. Icons do their work in onTouchEnded.
        if (type == kTouchItem) base->setOnClick([this](eng::Node* t, XKTouchEvent* e) { onItemClick(t, e); });
    };
    for (const auto& icon : clothIcons)
        bind(icon.get(), kTouchIcon);
    for (auto& entry : clothItems)
        for (const auto& item : entry.second)
            bind(item.get(), kTouchItem);
}

// The node passed as except gets the opposite state. With enabled = true all icons but that one
// react, so the slot already open cannot be chosen again.
void P0061::setEventEnable(const std::vector<eng::RefPtr<eng::Node>>& nodes, bool enabled, eng::Node* except) {
    for (const auto& n : nodes)
        setNodeEnabled(n.get(), enabled);
    if (except) setNodeEnabled(except, !enabled);
}

// Undoes disableAll for one slot. The other shelves are not touched here and stay disabled after a
// disableAll.
void P0061::enableBarAndShelf(const std::string& slot) {
    setEventEnable(clothIcons, true, iconOf(slot));
    setEventEnable(itemsOf(slot), true, nullptr);
}

void P0061::disableAll() {
    setEventEnable(clothIcons, false, nullptr);
    for (auto& entry : clothItems)
        setEventEnable(entry.second, false, nullptr);
}

// ---- 3. door and shelves -------------------------------------------------------------------------------

void P0061::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    scheduleOnce(
        [this](float) {
            if (door) door->playAnimation("aniOpen", false, 0);
            Common::sound.play("P006:sfx_06");
        },
        kDoorOpenDelay, "openDoorSchedule");
}

// The track number tells why the door moved: 0 is the first opening, 1 a change of slot, 3 leaving
// for the main scene. Pressing another icon closes the door on track 1, swaps the shelves, opens
// it on track 1 again and only then lets touches through.
void P0061::onAniCompleteCallBack(int track, int) {
    if (!door) return;
    const std::string name = door->getAnimationName(track);
    if (track == 0 && name == "aniOpen" && !doorOpened) {
        doorOpened = true;
        door->setTag(1);
        setEventEnable(clothIcons, true, iconOf("hat"));
        setEventEnable(itemsOf("hat"), true, nullptr);
        // Updates begin here, so the idle time for the hints is not counted while the door is
        // still opening.
        scheduleUpdate();
    } else if (track == 1 && name == "aniClose") {
        // The shelves are exchanged while the door is shut, so the change is not seen.
        for (const char* slot : kSlots)
            if (eng::Node* shelf = node(slot)) shelf->setVisible(startsWith(getClothType(), slot));
        door->playAnimation("aniOpen", false, 1);
        Common::sound.play("P006:sfx_06");
    } else if (track == 1 && name == "aniOpen") {
        enableBarAndShelf(getClothType());
    } else if (track == 3) {
        Loading::gotoScene(kP031Main, nullptr);
    }
}

void P0061::setClothType(eng::Node* icon) {
    // A null node or a name that is no icon's leaves the slot unchanged.
    if (!icon) return;
    for (int type = 1; type <= kSlotCount; ++type)
        if (icon->getName() == std::string(kSlots[type - 1]) + "icon") clothType = type;
}

std::string P0061::getClothType() const { return slotName(clothType); }

// Only starts the closing; onAniCompleteCallBack does the rest. The new slot must be set before
// that, as the callback reads it to choose the shelf.
void P0061::changeItem(eng::Node*) {
    if (door) door->playAnimation("aniClose", false, 1);
}

void P0061::loadNormalAndDisabled(eng::Node* current) {
    for (const auto& n : clothIcons) {
        auto* icon = dynamic_cast<XKSprite*>(n.get());
        if (!icon) continue;
        const std::string& file = icon->getSpriteFileName();
        // Folder and word are taken apart and joined again: the icon "haticon" with a picture
        // "x/hatNormal.png" gets "x/hatHighlight.png" when it is the current one. A path without a
        // slash gives an empty folder, because npos + 1 is 0.
        const std::string folder = file.substr(0, file.rfind('/') + 1);
        const std::string word = icon->getName().substr(0, icon->getName().find("icon"));
        const std::string picture = folder + word + (icon == current ? "Highlight.png" : "Normal.png");
        icon->loadSpriteTexture(picture.c_str(), false, true);
    }
}

void P0061::update(float dt) { gameTips(dt); }

void P0061::gameTips(float dt) {
    if (!isTips) return;
    unHandleTime += dt;
    if (unHandleTime < kHintIdleSeconds) return;
    // The count starts again even when there is nothing to hint at, so a hint comes at most once
    // in three idle seconds.
    unHandleTime = 0;
    if (tipStep == kTipNext && m_nextButton)
        InteractiveAnimation::tip(m_nextButton, ZPAniTypeTip(0), 0, 0, false, 0, 1, nullptr, nullptr);
}

// ---- 4. wearing ---------------------------------------------------------------------------------------

void P0061::loadSelectedItems(eng::Node* item) {
    // The item is worn in the slot of clothType and not in the one in its name, which is why
    // onRandomClick changes clothType for each slot first.
    if (dad && item) dad->onWearMultiple(item, getClothType());
}

// Adjusts the shelf to a choice by comparing it with what the dad wears now. With 2 worn, choosing
// 4 fades 4 out and brings 2 back; choosing 2 again brings 2 back; with nothing worn, choosing 4
// only fades 4 out.
void P0061::transitionItem(eng::Node* item, bool lock) {
    const std::string slot = slotOfName(item ? item->getName() : "");
    if (slot.empty() || !dad) return;
    const int worn = dad->getItemSelect(slot);
    const int n = itemNumber(item->getName(), slot);
    if (lock) {
        setEventEnable(clothIcons, false, nullptr);
        setEventEnable(itemsOf(slot), false, nullptr);
    }
    // Touches return when the picture's fade ends. Without the lock this step does nothing, so
    // onRandomClick can run its slots side by side.
    auto unlock = eng::CallFunction::create([this, slot, lock]() {
        if (lock) enableBarAndShelf(slot);
    });
    auto reappear = [](eng::Node*) {
        // The picture is made transparent before it is shown, otherwise it would flash at full
        // strength for a moment before fading in.
        return eng::Sequence::create(eng::FadeOut::create(0), eng::Show::create(), eng::FadeIn::create(kFadeSeconds));
    };
    eng::Node* object = objectOf(item);
    if (!object) return;
    object->stopAllActions();
    if (worn == n) {
        object->runAction(eng::Sequence::create(reappear(object), unlock));
        return;
    }
    // The closing zero-length fade restores the opacity of the now hidden picture, so that making
    // it visible later is enough to see it.
    object->runAction(
        eng::Sequence::create(eng::FadeOut::create(kFadeSeconds), eng::Hide::create(), eng::FadeIn::create(0), unlock));
    if (worn == 0) return;
    eng::Node* shelf = item->getParent();
    eng::Node* old = shelf ? objectOf(shelf->getChildByName(XKUtils::stringAddInt(slot.c_str(), worn, 2))) : nullptr;
    if (old) old->runAction(reappear(old));
}

void P0061::putOn(eng::Node* item) {
    // The shelf goes first because it asks the dad what he has on; after loadSelectedItems the
    // answer could already be the new item.
    transitionItem(item, true);
    loadSelectedItems(item);
    showNextButton();
}

// ---- 5. touches ---------------------------------------------------------------------------------------

bool P0061::onTouchBegan(eng::Node* n, XKTouchEvent*, touchType type) {
    isTips = false;
    unHandleTime = 0;
    if (type == kTouchIcon) {
        // A pressed icon blocks everything until the door has closed and opened again, or until
        // the finger slides off the icon.
        disableAll();
        n->stopAllActions();
        n->runAction(eng::ScaleTo::create(kPressSeconds, kPressScale));
        Common::sound.play("Common:sfx_02");
    } else {
        n->setScale(n->getScale() * kItemPressScale);
    }
    return true;
}

bool P0061::onTouchMoved(eng::Node* n, XKTouchEvent* event, touchType type) {
    XKBase* base = XKBase::convertToXKBase(n);
    if (!base || !event->touch) return false;
    if (type == kTouchIcon) {
        // The bounding box is measured in the parent's space, so the finger is converted to the
        // parent and not to the icon.
        const eng::Vec2 p = n->getParent()->convertToNodeSpace(event->touch->getLocation());
        if (!n->getBoundingBox().containsPoint(p)) {
            base->cancelThisTouch(event->touch);
            n->runAction(eng::ScaleTo::create(kPressSeconds, 1.0f));
            // The press had disabled everything, and with the touch cancelled no door movement
            // follows that would enable it, so it is done here.
            enableBarAndShelf(getClothType());
        }
        return false;
    }
    eng::Node* object = objectOf(n);
    XKSprite* copy = getDragCopy(n);
    // After the first drag-out, further moves only carry the copy along; the item itself stays on
    // its shelf.
    if (copy) {
        copy->setPosition(m_sceneJson->convertToNodeSpace(event->touch->getLocation()));
        return false;
    }
    if (!object || !event->isDragOut(30, 50, 10)) return false;
    // A hidden picture means the dad is wearing the item, so there is nothing to drag and the
    // press scale is taken back.
    if (!object->isVisible()) {
        n->setScale(base->getSavedScale());
        return false;
    }
    auto* picture = dynamic_cast<XKSprite*>(object);
    auto* made = picture ? dynamic_cast<XKSprite*>(picture->clone(false, true)) : nullptr;
    if (!made) return false;
    made->setVisible(true);
    made->setPosition(m_sceneJson->convertToNodeSpace(object->getParent()->convertToWorldSpace(object->getPosition())));
    made->setScale(object->getScale() * kItemPressScale);
    m_sceneJson->addChild(made, kDadZOrder);
    // Saved after the copy is placed over its shelf picture, because flyBack sends it to this
    // position.
    made->saveCurrentProperties();
    object->setVisible(false);
    n->setScale(n->getScale() / kItemPressScale);
    dragCopies[n] = made;
    // Releasing a drag must not count as a tap as well, which would put the item on wherever it
    // was dropped. Clicks are allowed again after the drop on the dad or the flight back.
    base->setClickAble(false);
    return false;
}

void P0061::onItemClick(eng::Node* n, XKTouchEvent*) {
    n->setScale(n->getScale() / kItemPressScale);
    putOn(n);
}

void P0061::onTouchEnded(eng::Node* n, XKTouchEvent*, touchType type) {
    isTips = true;
    if (type == kTouchIcon) {
        eng::RefPtr<eng::Node> icon(n);
        n->runAction(eng::Sequence::create(eng::ScaleTo::create(kReleaseSeconds, 1.0f),
                                           eng::CallFunction::create([this, icon]() {
                                               // The slot is changed only after the icon has grown
                                               // back, and before changeItem shuts the door. The
                                               // highlight below does not wait for that.
                                               setClothType(icon.get());
                                               changeItem(icon.get());
                                           })));
        loadNormalAndDisabled(n);
        return;
    }
    XKBase* base = XKBase::convertToXKBase(n);
    // The press grew the item by its current scale: a touch that was neither a tap nor a drag-out
    // would otherwise leave it grown, and the next press would grow it further.
    if (base) n->setScale(base->getSavedScaleX(), base->getSavedScaleY());
    XKSprite* copy = getDragCopy(n);
    if (!copy) return;
    XKSkeletonAnimation* body = dad ? dad->getSkeleton() : nullptr;
    // Touching rectangles are enough for a hit, the finger itself need not be over the dad. A hit
    // ends in the same putOn as a tap.
    if (body && copy->getContentRectInWorld().intersectsRect(body->getContentRectInWorld())) {
        // Erasing the entry drops the map's reference, so this one keeps the copy valid until it
        // has left the scene.
        eng::RefPtr<XKSprite> hold(copy);
        dragCopies.erase(n);
        if (base) base->setClickAble(true);
        copy->removeFromParent();
        putOn(n);
        return;
    }
    flyBack(n, copy);
}

void P0061::flyBack(eng::Node* item, XKSprite* copy) {
    // Nothing can be touched during the flight, so no second drag of the same item can begin while
    // its copy is still in the map.
    disableAll();
    eng::RefPtr<eng::Node> keep(item);
    const std::string slot = slotOfName(item->getName());
    copy->runAction(
        eng::Sequence::create(eng::Ease::inOut(eng::MoveTo::create(kFlyBackSeconds, copy->getSavedPosition()), 1),
                              eng::CallFunction::create([this, keep, slot]() {
                                  enableBarAndShelf(slot);
                                  // The shelf picture appears in the same step in which the copy
                                  // goes, so the item is not missing in between.
                                  if (eng::Node* object = objectOf(keep.get())) object->setVisible(true);
                                  auto found = dragCopies.find(keep.get());
                                  if (found != dragCopies.end()) {
                                      eng::RefPtr<XKSprite> gone = found->second;
                                      dragCopies.erase(found);
                                      gone->removeFromParent();
                                  }
                                  if (XKBase* base = XKBase::convertToXKBase(keep.get())) base->setClickAble(true);
                              })));
}

// ---- 6. buttons and leaving ----------------------------------------------------------------------------

void P0061::onRandomClick(eng::Node*, XKTouchEvent*) {
    if (!XKUtils::canClick("random", 500)) return;
    // The loop borrows clothType for each slot in turn. The old value is put back because the
    // shelf in view has not changed.
    const int kept = clothType;
    for (const char* slot : kSlots) {
        // Item numbers begin at 1, since 0 stands for nothing worn. Drawing the number already
        // worn makes transitionItem show that picture on the shelf again.
        const int n = XKUtils::randomInt(kItemsPerSlot) + 1;
        setClothType(iconOf(slot));
        eng::Node* item = node(XKUtils::stringAddInt(slot, n, 2));
        transitionItem(item, false);
        loadSelectedItems(item);
    }
    clothType = kept;
    showNextButton();
}

void P0061::onCameraClick(eng::Node*, XKTouchEvent*) {
    if (!XKUtils::canClick("camera", 2000)) return;
    showSnapshot(nullptr);
}

void P0061::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    // Keeps the buttons out of the picture. onSnapshotClosed shows the layer again, so the two
    // methods have to be changed together.
    m_topUILayer->setVisible(false);
}

void P0061::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    m_topUILayer->setVisible(true);
}

void P0061::onNextButtonClick(eng::Node*, XKTouchEvent*) {
    hideNextButton();
    // Nothing is enabled again after this. The dad's happy animation has 1.5 seconds before
    // onFinishedGame, and the room follows 2 seconds later, 3.5 seconds after the press.
    disableAll();
    scheduleOnce([this](float) { onFinishedGame(); }, kFinishDelay, "onFinishedGameSchedule");
    m_topUILayer->setEnabled(false, true);
    for (auto& entry : Common::sound.conParams)
        entry.second.state = ConParam::Settled;
    XKUtils::stopAllEffect();
    if (dad) dad->onPlayHapplyAni();
}

void P0061::onFinishedGame() {
    // Set before the record travels back to the dad's room in gotoNextScene.
    roomData->changeDone = true;
    PemmyUtils::playParticle(m_sceneJson, "particles/finish.plist", eng::Vec2());
    scheduleOnce([this](float) { gotoNextScene(); }, kBackToRoomDelay, "gotoNextSceneSchedule");
}

void P0061::gotoNextScene() { Loading::gotoScene(kP006Dadroom, roomData.get()); }

void P0061::onBackClick() {
    // A second back key while the question is open changes nothing (no second pause to undo).
    if (getChildByTag(P042::kDialogTag)) return;
    onRealGamePause();
    pauseGame(this);
    for (auto& entry : Common::sound.conParams)
        entry.second.halted = true;
    XKUtils::pauseAllEffect();
    // Takes back the halted flags and the paused effects. Each way on from the question that keeps
    // this scene running has to call it.
    auto resumeSounds = []() {
        for (auto& entry : Common::sound.conParams)
            entry.second.halted = false;
        XKUtils::resumeAllEffect();
    };
    P042* popup = P042::create();
    if (!popup) {
        // With no popup there is no button that could end the pause, so it is lifted at once.
        resumeGame(this);
        resumeSounds();
        return;
    }
    popup->setPopupType(kPopupTypeYesNo);
    const MessageTemplate* row = ConfigDataTemplate<MessageTemplate>::getRow("pemmy:back");
    popup->setText(row ? row->text.c_str() : "");
    Common::sound.play("Pemmy:return");
    popup->setOnYesClick([this, resumeSounds](eng::Node*, XKTouchEvent*) {
        Common::sound.stop("Pemmy:return");
        if (door && door->getTag() == 1) {
            resumeSounds();
            // The game must run again before the door is told to close, as its end on track 3 is
            // what leads to the main scene. A door that has not opened yet is skipped, and the
            // scene changes directly.
            resumeGame(this);
            door->playAnimation("aniClose", false, 3);
            return;
        }
        Common::sound.stopAll();
        XKUtils::stopAllEffect();
        Loading::gotoScene(kP031Main, nullptr);
    });
    popup->setOnNoClick([this, resumeSounds](eng::Node*, XKTouchEvent*) {
        Common::sound.stop("Pemmy:return");
        resumeGame(this);
        onRealGameResume();
        resumeSounds();
    });
    popup->show(this, kPopupZOrder);
}
