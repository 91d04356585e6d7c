// The door-mat step: a panel of mat icons slides in; a tapped icon, or one pulled out of the list
// to the left and dropped on the shoe pad, lays its mat there. A new mat replaces the old one,
// whose icon returns to the list.
#include "game/scenes/lobby_hall/P001.h"

#include "engine/actions/Actions.h"
#include "framework/core/XKLayer.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/widgets/XKButton.h"
#include "framework/widgets/XKScrollLayer.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/shell/Common.h"

namespace {

constexpr float kPanelOutside = 10.0f;
constexpr float kPanelMargin = 5.0f;
constexpr float kPressedScale = 1.05f;
constexpr float kPickedMatScale = 0.2f;
constexpr float kHangingMatScale = 0.8f;
constexpr float kLandingMatScale = 1.1f;
constexpr float kLandingHeight = 50.0f;
constexpr float kIconFadeIn = 0.2f;

// The last character of the icon's name picks the picture: a name ending in "3" gives mat3.png.
// Only one character is read, so a name ending in "12" would give mat2.png.
std::string matImageOf(const eng::Node* icon) {
    const std::string& name = icon->getName();
    return "game/p001_lobby/mat/mat" + (name.empty() ? std::string() : name.substr(name.size() - 1)) + ".png";
}

// Works only while the icon is a direct child of the list; otherwise null, and the touch handlers
// ignore the icon.
XKScrollLayer* listOf(eng::Node* icon) { return icon ? dynamic_cast<XKScrollLayer*>(icon->getParent()) : nullptr; }

// Ends a drag for the list. A paused list makes the icons refuse new presses, so every path that
// paused it must come through here.
void settleList(XKScrollLayer* list) {
    if (!list) return;
    list->resumeScroll();
    list->updateScrollPosition(0, 0);
}

} // namespace

// Slides the panel in from beyond the right edge and opens the icons for touch only when it has
// arrived. With a window 1000 wide, no origin offset and a panel 200 wide, x goes from 1010 to
// 795.
void P001::moveInShoePadIcon() {
    auto* panel = dynamic_cast<XKLayer*>(sub("shoePadIcon"));
    if (!panel) return;
    const float y = getNodePointInWorld(panel).y;
    panel->setPosition(getNodePointInNode(panel, eng::Vec2(m_winSize.width - m_visibleOrigin.x + kPanelOutside, y)));
    // Saved while outside: moveOutShoePadIcon uses this position as its target.
    panel->saveCurrentProperties();
    if (XKScrollLayer* list = matList()) list->showLast(true, true);
    const float x = m_winSize.width - m_visibleOrigin.x - panel->getContentSize().width - kPanelMargin;
    InteractiveAnimation::move(panel, ZPAniTypeMoveSlowGlide, getNodePointInNode(panel, eng::Vec2(x, y)), 0, 0,
                               eng::Vec2(), 1.0f, nullptr, [this] {
                                   setShoePadEnable(true);
                                   if (XKScrollLayer* list = matList()) list->showCurrPage(true);
                                   setIsTips(true);
                                   setTipStep(kTipMat);
                               });
    Common::sound.play("Common:sfx_03");
}

float P001::moveOutShoePadIcon() {
    auto* panel = dynamic_cast<XKLayer*>(sub("shoePadIcon"));
    if (!panel) return 0;
    return InteractiveAnimation::move(panel, ZPAniTypeMoveSlowGlide, panel->getSavedPosition(), 0, 0, eng::Vec2(),
                                      1.0f);
}

void P001::setShoePadEnable(bool enabled) {
    if (XKScrollLayer* list = matList())
        for (XKScrollItem* item : list->getItems())
            if (XKBase* icon = XKBase::convertToXKBase(item->getContentNode())) icon->setEnabled(enabled, true);
}

bool P001::disposeShoePadIconTouchAble(eng::Node* icon, eng::Touch* touch) {
    XKScrollLayer* list = listOf(icon);
    XKBase* base = XKBase::convertToXKBase(icon);
    // A paused list means another icon is being dragged or is still on its way back, so only one
    // can be picked up at a time.
    if (!list || !base || list->isScrollPaused() || !touch) return false;
    if (!list->containsTouchLocation(touch)) return false;
    // Computed from the saved scale, so repeated presses do not add up.
    icon->setScale(base->getSavedScaleX() * kPressedScale, base->getSavedScaleY() * kPressedScale);
    return true;
}

// Turns a press into a drag once the finger has pulled out to the left. The paused list is the
// marker of a running drag: later moves return true at once, and the release handler reads the
// same state.
bool P001::disposeShoePadIconTouchMove(eng::Node* icon, XKTouchEvent* event) {
    XKScrollLayer* list = listOf(icon);
    auto* sprite = dynamic_cast<XKSprite*>(icon);
    if (!list || !sprite || !event) return false;
    if (list->isScrollPaused()) return true;
    if (!event->isDragOutLeft(20, 50, 10)) return false;

    list->pauseScroll();
    icon->stopAllActions();
    // The icon's position is relative to the list, so the finger is converted into the list's
    // space.
    if (event->touch) icon->runAction(eng::MoveTo::create(0.1f, list->convertToNodeSpace(event->touch->getLocation())));
    Common::sound.play("Common:sfx_02");
    XKSprite* mat = XKSprite::create(matImageOf(icon).c_str(), true);
    if (mat) {
        mat->setScale(kPickedMatScale);
        // The mat hangs on the icon, which goes on being dragged although it is hidden below.
        mat->followNode(icon, eng::Vec2(), false, true);
        mat->setUserObject(icon);
        // Saved at scale 0.2, before it grows to 0.8; a mat dropped beside the pad shrinks back to
        // this value.
        mat->saveCurrentProperties();
        m_sceneJson->addChild(mat, kMatZ);
        mat->runAction(eng::ScaleTo::create(0.2f, kHangingMatScale));
    }
    icon->setUserObject(mat);
    icon->setVisible(false);
    // Keeps the release of a drag from also counting as a click, which would lay a second mat. The
    // release handler turns clicks on again.
    sprite->setClickAble(false);
    return false;
}

void P001::disposeShoePadIconTouchEnd(eng::Node* icon) {
    XKScrollLayer* list = listOf(icon);
    auto* sprite = dynamic_cast<XKSprite*>(icon);
    if (!list || !sprite) return;
    // No drag took place: only the pressed look is undone, and laying the mat is left to the click
    // handler.
    if (!list->isScrollPaused()) {
        icon->setScale(sprite->getSavedScaleX(), sprite->getSavedScaleY());
        return;
    }
    auto* mat = dynamic_cast<XKSprite*>(icon->getUserObject());
    auto* pad = dynamic_cast<XKLayer*>(sub("shoePadRect"));
    // The icon's own position decides, not the finger's. Without a mat picture the icon simply
    // goes back to the list.
    if (mat && pad && pad->getContentRectInWorld().containsPoint(getNodePointInWorld(icon)))
        disposeInsideShoePadRect(sprite, mat, list, pad);
    else
        disposeOutsideShoePadRect(sprite, mat, list);
    sprite->setClickAble(true);
}

void P001::disposeOutsideShoePadRect(XKSprite* icon, XKSprite* mat, XKScrollLayer* list) {
    icon->stopAllActions();
    icon->setScale(icon->getSavedScaleX(), icon->getSavedScaleY());
    // These references keep the nodes alive until the flight back is over, whatever happens to
    // their parents meanwhile.
    eng::RefPtr<XKSprite> keepIcon(icon), keepMat(mat);
    eng::RefPtr<XKScrollLayer> keepList(list);
    restoreAction(
        icon, icon->getSavedPosition(), icon->getSavedRotation(),
        [keepIcon, keepMat] {
            if (keepMat) keepMat->runAction(eng::ScaleTo::create(0.3f, keepMat->getSavedScale()));
            keepIcon->setEnabled(false, false);
            keepIcon->stopAllActions();
            keepIcon->runAction(eng::ScaleTo::create(0.3f, keepIcon->getSavedScale()));
        },
        [keepIcon, keepMat, keepList] {
            if (keepMat) {
                // The link to the icon is cut before removal, since mat and icon hold each other.
                keepMat->setUserObject(nullptr);
                keepMat->removeFromParent();
            }
            keepIcon->setUserObject(nullptr);
            keepIcon->setVisible(true);
            keepIcon->setEnabled(true, false);
            // The list stays paused until the icon is back, so no other icon can be picked up
            // during the flight.
            settleList(keepList.get());
        });
}

// Lowers the mat onto `rest`, a world point, with a small bounce. Callers disable the icons first;
// they are enabled again at the end, 0.7 s later (0.2 + 0.2 + 3 * 0.1).
void P001::settleMat(XKSprite* mat, const eng::Vec2& rest) {
    PemmyUtils::playParticle(mat, "particles/correct02.plist", eng::Vec2());
    mat->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::ScaleTo::create(0.2f, 1.0f),
                           eng::Ease::inOut(eng::MoveTo::create(0.2f, getNodePointInNode(mat, rest)), 1.0f)),
        eng::ScaleTo::create(0.2f, 1.05f), eng::ScaleTo::create(0.1f, 1.01f), eng::ScaleTo::create(0.1f, 1.02f),
        eng::ScaleTo::create(0.1f, 1.0f), eng::CallFunction::create([this] { setShoePadEnable(true); })));
}

// The list is the icon's parent; the pad bookkeeping finds it there once the mat has landed.
void P001::disposeInsideShoePadRect(XKSprite* icon, XKSprite* mat, XKScrollLayer*, XKLayer* pad) {
    icon->stopAllActions();
    mat->stopAllActions();
    icon->setScale(icon->getSavedScaleX(), icon->getSavedScaleY());
    // The icon is still hidden, so it can jump back to its place in the list without being seen.
    icon->setPosition(icon->getSavedPosition());
    const eng::Vec2 rest = getNodePointInWorld(pad);
    setShoePadEnable(false);
    // The mat must let go of the icon, or it would follow it back to the list instead of landing.
    mat->followNode(nullptr);
    eng::RefPtr<XKSprite> keepIcon(icon), keepMat(mat);
    mat->runAction(eng::ScaleTo::create(0.2f, kLandingMatScale));
    InteractiveAnimation::move(mat, ZPAniTypeMoveMediumGlide,
                               getNodePointInNode(mat, rest + eng::Vec2(0, kLandingHeight)), 0, 0, eng::Vec2(), 1.0f,
                               nullptr, [this, keepIcon, keepMat, rest] {
                                   Common::sound.play("P001:sfx_04");
                                   settleMat(keepMat.get(), rest);
                                   // Runs only when the mat is above the pad, so the list stays
                                   // paused and the old mat stays visible until then.
                                   padBookkeeping(keepIcon.get(), true);
                               });
}

// Makes `icon` the owner of the mat on the pad and gives the previous icon back to the list.
// `dropped` tells a drag, which has a paused list to resume, from a click, which has not.
void P001::padBookkeeping(XKSprite* icon, bool dropped) {
    XKScrollLayer* list = listOf(icon);
    // The first mat has nothing to replace; it is what makes the next button appear.
    if (!currentMatIcon) {
        if (dropped) settleList(list);
        currentMatIcon = icon;
        showNextButton();
        setTipStep(kTipNext);
        return;
    }
    eng::RefPtr<eng::Node> old = currentMatIcon;
    // The old icon and its mat point at each other: both links go, or neither would ever be freed.
    if (eng::Node* oldMat = dynamic_cast<eng::Node*>(old->getUserObject())) {
        oldMat->setUserObject(nullptr);
        oldMat->removeFromParent();
    }
    old->setUserObject(nullptr);
    // Made transparent before it becomes visible, so the icon fades in instead of flashing up.
    old->setOpacity(0);
    old->setVisible(true);
    if (!dropped) {
        old->runAction(eng::FadeIn::create(kIconFadeIn));
        currentMatIcon = icon;
        return;
    }
    eng::RefPtr<eng::Node> next(icon);
    eng::RefPtr<XKScrollLayer> keepList(list);
    // After a drop the owner changes only when the fade ends, at 0.2 s. That must stay shorter
    // than the 0.7 s settleMat keeps the icons disabled, or a further choice would still see the
    // old owner.
    old->runAction(
        eng::Sequence::create(eng::FadeIn::create(kIconFadeIn), eng::CallFunction::create([this, next, keepList] {
                                  settleList(keepList.get());
                                  currentMatIcon = next;
                              })));
}

// Lays the mat of a tapped icon without the hanging stage: it appears 50 above the pad and settles
// at once.
void P001::onCLickEvent(eng::Node* node, XKTouchEvent*, gameStep step) {
    auto* icon = dynamic_cast<XKSprite*>(node);
    auto* pad = dynamic_cast<XKLayer*>(sub("shoePadRect"));
    if (step != kStepMat || !icon || !pad) return;
    icon->setScale(icon->getSavedScaleX(), icon->getSavedScaleY());
    icon->setPosition(icon->getSavedPosition());
    const eng::Vec2 rest = getNodePointInWorld(pad);
    setShoePadEnable(false);
    icon->setVisible(false);
    XKSprite* mat = XKSprite::create(matImageOf(icon).c_str(), true);
    if (!mat) return;
    mat->setScale(kLandingMatScale);
    // The mat has no parent yet, so the point is converted through the scene node it is about to
    // join.
    mat->setPosition(m_sceneJson->convertToNodeSpace(rest + eng::Vec2(0, kLandingHeight)));
    mat->setUserObject(icon);
    mat->saveCurrentProperties();
    // Added before settleMat, which converts the resting point for the mat's place in the tree.
    m_sceneJson->addChild(mat, kMatZ);
    // Linked before the bookkeeping, because a later replacement finds this mat only through its
    // icon.
    icon->setUserObject(mat);
    Common::sound.play("P001:sfx_04");
    settleMat(mat, rest);
    padBookkeeping(icon, false);
}
