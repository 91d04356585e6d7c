// The tree's decorating board: three pages (pots, decorations on eight places, tops), icons tapped
// (the item jumps onto the tree) or dragged onto it, the next button, the end and the way back.
// Contents: 1. the board  2. icon touches  3. items on the tree  4. next, end and back
#include "game/scenes/lobby_hall/P0022.h"

#include "engine/actions/Actions.h"
#include "engine/core/Touch.h"
#include "framework/core/XKActions.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/lobby_hall/HallData.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"

#include <cstdio>
#include <string>

using hall::numbered;

namespace {

const char* const kFolder = "game/p002_hall/p002_hall_03/";
// Both arrays are indexed by boardPage, so their order must stay pot, decoration, top. An icon and
// its item share one number: page 1 with n = 3 gives "deco/decoicon03.png" here and
// "deco/deco03.png" from kItemFormats.
const char* const kIconFormats[] = {"pot/poticon%02d.png", "deco/decoicon%02d.png", "top/topicon%02d.png"};
const char* const kItemFormats[] = {"pot/pot%02d.png", "deco/deco%02d.png", "top/top%02d.png"};
const eng::Vec2 kIconFingerOffset(-30, 30);
// Added once when a drag starts, so the icon passes over its neighbours; both ways home put the
// saved z order back.
const int kDragZRaise = 100;

// The digit after `marker` in an image name; 0 when there is none.
int digitAfter(const std::string& name, const char* marker) {
    // The last occurrence counts, so a folder with a similar name does no harm:
    // "deco/decoicon03.png" with "decoicon0" gives 3, "tip.png" with "deco0" gives 0. Only one
    // digit is read, which is enough for numbers up to 9.
    const size_t at = name.rfind(marker);
    if (at == std::string::npos) return 0;
    const size_t digit = at + std::string(marker).size();
    return digit < name.size() && name[digit] >= '0' && name[digit] <= '9' ? name[digit] - '0' : 0;
}

} // namespace

std::string P0022::iconImage(int page, int n) { return kFolder + numbered(kIconFormats[page], n); }
std::string P0022::itemImage(int page, int n) { return kFolder + numbered(kItemFormats[page], n); }

// ---- 1. the board ----------------------------------------------------------------------------------------------

void P0022::initBoard() {
    m_board = subSprite("ui");
    // The shifted position is saved as the board's home. showBoard and hideBoard both work from
    // that saved value, so the shift has to come before the save.
    m_board->setPositionX(m_board->getSavedPosition().x - m_visibleOrigin.x);
    m_board->saveCurrentProperties();
    m_board->setLocalZOrder(kZRaised);
    for (int n = 1; n <= kIconCount; ++n) {
        XKSprite* icon = subSprite(numbered("icon%02d", n).c_str());
        icon->setOnTouchAble([this](eng::Node* node, XKTouchEvent* e) { return onIconTouchAble(node, e); });
        icon->setOnWillMoveTo([this](eng::Node* node, XKTouchEvent* e) { return onIconWillMoveTo(node, e); });
        icon->setOnClick([this](eng::Node* node, XKTouchEvent* e) { onIconClick(node, e); });
        icon->setOnTouchEnded([this](eng::Node* node, XKTouchEvent* e) { onIconTouchEnd(node, e); });
        icon->noClickMoveEffect();
        // The tag is the item number on all three pages. Page changes swap only the texture, so
        // the touch handlers can keep reading n from here.
        icon->setTag(n);
        // Position, scale and z order saved here are what every drag, tap and return of the icon
        // goes back to.
        icon->saveCurrentProperties();
        m_icons.emplace_back(icon);
    }
    m_boardPage = kPagePot;
    m_pot = subSprite("pot");
    hideBoard();
}

// Slides the board 300 to the right of its saved position and returns the value that move() gives,
// which onNextButtonClick uses as the delay before the page changes. The saved position itself is
// not touched, so repeated calls do not push the board further out.
float P0022::hideBoard() {
    m_board->setEnabled(false, true);
    return InteractiveAnimation::move(m_board.get(), ZPAniTypeMoveSlowGlide,
                                      m_board->getSavedPosition() + eng::Vec2(300, 0), 0, 0, eng::Vec2(), 1);
}

void P0022::showBoard() {
    Common::sound.play("Common:sfx_03");
    m_board->setEnabled(true, true);
    InteractiveAnimation::move(m_board.get(), ZPAniTypeMoveSlowGlide, m_board->getSavedPosition(), 0, 0, eng::Vec2(),
                               1);
}

void P0022::changeIconSprite() {
    for (const auto& icon : m_icons)
        icon->loadSpriteTexture(iconImage(m_boardPage, icon->getTag()).c_str(), false, true);
}

// Puts a marker on each decoration position. A marker's tag is 0 while it is free and 1 once
// putDeco has filled it; its name carries the place number.
void P0022::createDecoTip() {
    for (int n = 1; n <= kPlaceCount; ++n) {
        eng::Node* pos = m_sceneJson->getSubNode(numbered("pos%01d", n));
        XKSprite* place = XKSprite::create("game/p000_general/tip.png", true);
        // A position without a node or image is skipped, so m_places can be shorter than
        // kPlaceCount and an index in it is not a place number. That is why putDeco reads the
        // number from the name.
        if (!place || !pos) continue;
        place->setName(numbered("tip%02d", n));
        place->setPosition(pos->getPosition());
        place->setTag(0);
        place->setVisible(false);
        // The marker becomes a sibling of the position node, so the copied position is valid as it
        // stands and the z order fits the same branch of the tree.
        pos->getParent()->addChild(place, pos->getLocalZOrder());
        m_places.emplace_back(place);
        InteractiveAnimation::show(place, ZPAniTypeShowFadeIn, 0, 1.0f, 0.3f, nullptr, nullptr);
    }
}

void P0022::setEventEnable(const std::vector<eng::RefPtr<XKSprite>>& icons, bool enabled) {
    for (const auto& icon : icons)
        icon->setEnabled(enabled, true);
}

// ---- 2. icon touches ----------------------------------------------------------------------------------------------

bool P0022::onIconTouchAble(eng::Node* node, XKTouchEvent*) {
    auto* icon = dynamic_cast<XKSprite*>(node);
    // Scaled from the saved scale, not the current one, so touching an icon repeatedly cannot make
    // it grow step by step.
    icon->setScale(icon->getSavedScaleX() * 1.1f, icon->getSavedScaleY() * 1.1f);
    Common::sound.play("Common:sfx_02");
    return true;
}

// Moves the dragged icon itself. The enabled flag tells the first move of a drag from the later
// ones: the first disables and raises the icon and lets it glide to the finger in 0.1 s, the later
// ones set the position directly.
bool P0022::onIconWillMoveTo(eng::Node* node, XKTouchEvent* event) {
    auto* icon = dynamic_cast<XKSprite*>(node);
    const eng::Vec2 target = hall::worldPointInParent(icon, event->touch->getLocation()) + kIconFingerOffset;
    if (icon->isEnabled()) {
        icon->setClickAble(false);
        icon->setEnabled(false, true);
        icon->setLocalZOrder(icon->getLocalZOrder() + kDragZRaise);
        icon->runAction(eng::MoveTo::create(0.1f, target));
    } else {
        // The opening glide may still be running and would pull the icon back towards the first
        // touch point.
        icon->stopAllActions();
        icon->setPosition(target);
    }
    return false;
}

void P0022::onIconTouchEnd(eng::Node* node, XKTouchEvent*) {
    auto* icon = dynamic_cast<XKSprite*>(node);
    icon->restoreSavedScale(0);
    if (dropOnTree(icon)) return;
    icon->stopAllActions();
    // The icon is enabled again only on arrival, so it cannot be grabbed on its way, and the next
    // drag again finds the enabled flag that marks its first move.
    InteractiveAnimation::moveWithEndFunc(icon, ZPAniTypeMoveGlide, icon->getSavedPosition(), [icon] {
        icon->restoreSavedZOrder();
        icon->setEnabled(true, true);
        icon->setClickAble(true);
    });
}

// Tries to place the dragged icon's item according to the open page. True means the item is placed
// and the icon is already on its way home; false leaves the return to onIconTouchEnd.
bool P0022::dropOnTree(XKSprite* icon) {
    const eng::Rect rect = icon->getContentRectInWorld();
    const int n = icon->getTag();
    auto meets = [&rect](const char* name, XKLayerJson* layout) {
        XKSprite* target = layout->getSubSprite(name);
        return target && target->getContentRectInWorld().intersectsRect(rect);
    };
    switch (m_boardPage) {
    case kPagePot:
        // A pot counts as dropped when the icon touches either the pot or the tree, so the child
        // need not aim exactly.
        if (!m_pot->getContentRectInWorld().intersectsRect(rect) && !meets("treeFront", m_sceneJson)) return false;
        putPot(n);
        sendIconHome(icon);
        showNextButton();
        return true;
    case kPageDeco:
        for (const auto& place : m_places) {
            // Here the centre of the place must lie inside the icon, not merely overlap it. The
            // first match in list order wins, and filled places match too, so a decoration can be
            // replaced.
            if (!rect.containsPoint(place->getPositionWorld())) continue;
            // The next button is not shown here as on the other pages, since putDeco checks
            // whether all places are filled.
            putDeco(place.get(), n);
            sendIconHome(icon);
            return true;
        }
        return false;
    case kPageTop:
        if (!meets("treeFront", m_sceneJson)) return false;
        putTop(n);
        sendIconHome(icon);
        showNextButton();
        return true;
    default:
        return false;
    }
}

// Fades the icon out where it was dropped, moves it home while it is invisible and fades it in
// again. It takes touches again only after both fades, 0.4 s in all.
void P0022::sendIconHome(XKSprite* icon) {
    icon->stopAllActions();
    icon->runAction(eng::Sequence::create(XKActionSetEnabled::create(false, false), eng::FadeOut::create(0.2f),
                                          eng::Place::create(icon->getSavedPosition()), eng::FadeIn::create(0.2f),
                                          XKActionSetEnabled::create(true, false),
                                          XKActionSetZOrder::create(icon->getSavedZOrder())));
    icon->setClickAble(true);
}

// ---- 3. items on the tree ------------------------------------------------------------------------------------------

void P0022::putPot(int n) {
    const std::string image = itemImage(kPagePot, n);
    m_pot->loadSpriteTexture(image.c_str(), false, true);
    m_pot->setTag(n);
    // The tree's skeleton draws its own pot in slot "d", so it needs the same image as the pot
    // sprite.
    if (m_treeSkeleton) m_treeSkeleton->setSlotTexture("d", image, "RGBA8888", false);
    getRecord()->potIndex = n;
    PemmyUtils::playParticle(m_pot.get(), "particles/vary01.plist", eng::Vec2());
}

void P0022::putDeco(XKSprite* place, int n) {
    place->loadSpriteTexture(itemImage(kPageDeco, n).c_str(), false, true);
    // Only a flag for "filled", not the item number. It must be set before checkDecoFinish, or the
    // last place would still count as free.
    place->setTag(1);
    // Drops the three letters of the marker's name: "tip05" leaves "05", which is place 5 for the
    // record and for the hook.
    const int number = std::stoi(place->getName().substr(3));
    getRecord()->setDeco(number, n);
    PemmyUtils::playParticle(place->getParent(), "particles/correct2.plist", eng::Vec2());
    checkDecoFinish();
    swingHook(number);
}

void P0022::putTop(int n) {
    XKSprite* top = subSprite("top");
    top->loadSpriteTexture(itemImage(kPageTop, n).c_str(), false, true);
    top->setTag(n);
    getRecord()->topIndex = n;
    PemmyUtils::playParticle(top, "particles/vary01.plist", eng::Vec2());
}

void P0022::swingHook(int place) {
    eng::Node* hook = m_sceneJson->getSubNode(numbered("hook%02d", place));
    if (!hook) return;
    hook->runAction(eng::Sequence::create(eng::RotateBy::create(0.2f, 10), eng::RotateBy::create(0.2f, -8),
                                          eng::RotateBy::create(0.1f, -5), eng::RotateBy::create(0.1f, 6),
                                          eng::RotateBy::create(0.05f, 0)));
}

void P0022::checkDecoFinish() {
    for (const auto& place : m_places)
        if (place->getTag() == 0) return;
    if (!m_places.empty()) showNextButton();
}

// Picks the place for a tapped decoration in three stages: a free place, then one that shows a
// different decoration, then any. It returns null only when there are no places.
XKSprite* P0022::randomDeco(XKSprite* icon) {
    if (m_places.empty()) return nullptr;
    // Drawn until a place fits, a bounded number of times; then among the fitting places.
    auto draw = [this](const std::function<bool(XKSprite*)>& fits) -> XKSprite* {
        const int count = static_cast<int>(m_places.size());
        // Random tries are cheap but can miss: with one free place out of eight, all 20 fail about
        // 7 times in 100. The list of fitting places built afterwards makes sure such a place is
        // still found.
        for (int i = 0; i < kDecoDraws; ++i) {
            XKSprite* place = m_places[XKUtils::randomInt(count)].get();
            if (fits(place)) return place;
        }
        std::vector<XKSprite*> fitting;
        for (const auto& place : m_places)
            if (fits(place.get())) fitting.push_back(place.get());
        return fitting.empty() ? nullptr : fitting[XKUtils::randomInt(static_cast<int>(fitting.size()))];
    };
    if (XKSprite* free = draw([](XKSprite* place) { return place->getTag() == 0; })) return free;
    // The icon's digit is compared with the digit in each place's image, so tapping decoration 3
    // on a full tree replaces something other than another 3 where possible.
    const int mine = digitAfter(icon->getSpriteFileName(), "decoicon0");
    auto showsOther = [mine](XKSprite* place) { return digitAfter(place->getSpriteFileName(), "deco0") != mine; };
    if (XKSprite* other = draw(showsOther)) return other;
    return m_places[XKUtils::randomInt(static_cast<int>(m_places.size()))].get();
}

void P0022::onIconClick(eng::Node* node, XKTouchEvent*) {
    auto* icon = dynamic_cast<XKSprite*>(node);
    icon->restoreSavedScale(0);
    // Taps are locked while an item flies. flyItem unlocks them on both of its paths, at the
    // landing or at once when nothing can fly.
    setEventEnable(m_icons, false);
    flyItem(icon);
    if (m_boardPage != kPageDeco) showNextButton();
}

void P0022::flyItem(XKSprite* icon) {
    const int n = icon->getTag();
    // The page is kept in a local because the next button may already be showing and can change
    // m_boardPage before the item lands.
    const int page = m_boardPage;
    XKSprite* place = page == kPageDeco ? randomDeco(icon) : nullptr;
    XKSprite* item = page == kPageDeco && !place ? nullptr : XKSprite::create(itemImage(page, n).c_str(), true);
    if (!item) {
        // Nothing flies, so no landing will give the board back: it is given back now.
        setEventEnable(m_icons, true);
        return;
    }
    eng::Vec2 target;
    float from = 0.8f, to = 1.0f;
    if (page == kPagePot) {
        target = m_pot->getPositionWorld() - eng::Vec2(5, 0);
        from = 0.3f;
        to = 0.9f;
    } else {
        target = page == kPageDeco ? place->getPositionWorld() : subSprite("top")->getPositionWorld();
    }
    // The item is added to the layout, which has its own position and scale, so the icon's world
    // position has to be converted into that space. The target is converted the same way below.
    item->setPosition(m_sceneJson->convertToNodeSpace(icon->getPositionWorld()));
    item->setScale(from);
    m_sceneJson->addChild(item, kZRaised);
    ParticleSystemQuadEx* trail = ParticleSystemQuadEx::create("particles/itemtail.plist");
    if (trail) {
        trail->setPosition(item->getContentSize().width / 2, item->getContentSize().height / 2);
        item->addChild(trail);
    }
    // Runs when the jump ends. The item and its trail still exist then, because the item removes
    // itself only as the last action of the sequence.
    auto land = [this, page, n, place, trail] {
        if (page == kPagePot) {
            putPot(n);
            m_pot->setVisible(false);
        } else if (page == kPageDeco) {
            putDeco(place, n);
        } else {
            putTop(n);
        }
        setEventEnable(m_icons, true);
        if (trail) trail->stopSystem();
    };
    // The flown pot disappears at once, while decorations and tops fade out over 0.2 s above the
    // item that has just been placed.
    eng::FiniteTimeAction* vanish = page == kPagePot ? static_cast<eng::FiniteTimeAction*>(eng::Hide::create())
                                                     : static_cast<eng::FiniteTimeAction*>(eng::FadeOut::create(0.2f));
    item->runAction(eng::Sequence::create(
        eng::Spawn::create(
            eng::Ease::inOut(eng::JumpTo::create(0.5f, m_sceneJson->convertToNodeSpace(target), 100, 1), 1),
            eng::ScaleTo::create(0.5f, to)),
        eng::CallFunction::create(land), vanish, eng::RemoveSelf::create()));
}

// ---- 4. next, end and back
// --------------------------------------------------------------------------------------------

void P0022::onNextButtonClick(eng::Node*, XKTouchEvent*) {
    // Hidden first, so a second tap during the slide cannot skip a page.
    hideNextButton();
    Common::sound.play("Common:button");
    if (m_boardPage == kPageTop) {
        hideBoard();
        onFinishedGame();
        Common::sound.play("Pemmy:tone");
        return;
    }
    const bool toDecorations = m_boardPage == kPagePot;
    m_boardPage = toDecorations ? kPageDeco : kPageTop;
    // The page number has already changed, but the icons get their new images only after the board
    // has slid out, so the child does not see them switch.
    const float slide = hideBoard();
    scheduleOnce(
        [this, toDecorations](float) {
            changeIconSprite();
            showBoard();
            // Pages only go forward, so the markers are created once, on the way from pots to
            // decorations.
            if (toDecorations) createDecoTip();
        },
        slide, "changeBoardSchedule");
}

void P0022::onFinishedGame() {
    // A pending timer means the end is already running; a second call must not restart the wait or
    // finish the record again.
    if (isScheduled("gotoNextSceneSchedule")) return;
    PemmyUtils::playParticle(m_sceneJson, "particles/finish.plist", eng::Vec2());
    scheduleOnce([this](float) { gotoNextScene(); }, 2.0f, "gotoNextSceneSchedule");
    // The record is completed now, not when the timer fires, so going back during the two seconds
    // still hands over a finished tree.
    getRecord()->finishTree(m_puzzleTime);
}

void P0022::gotoNextScene() {
    // The end timer and the back button can both arrive here. The first one wins, since the record
    // may be handed over only once.
    if (m_left) return;
    m_left = true;
    hall::stopKeyedSounds({"P002:pemmy_intro06"});
    Loading::gotoScene(kP002Hall, m_holder.handOver());
}

void P0022::onBackClick() {
    Common::sound.play("Common:button");
    gotoNextScene();
}
