// The room's decoration: five parts (bed, desk, window, wardrobe, floor), each chosen from four
// pictures in a popup list over a picture of that corner of the room, stored in the settings store.
// Contents: 1. the parts  2. building the room  3. the icon board  4. the popup  5. paging
//           6. applying a choice
#include "game/scenes/kitchen_room/P004.h"
#include "game/scenes/kitchen_room/RoomText.h"

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ClippingNode.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/XKButton.h"
#include "framework/widgets/XKScrollLayer.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scene_base/ZPModalDialogEx.h"
#include "game/shell/Common.h"

#include <algorithm>
#include <cstdio>

namespace {

// ---- 1. the parts ---------------------------------------------------------------------------------

struct PartRow {
    const char* name;
    const char* icon;
    // Settings store key under which the part's picture number is kept.
    const char* key;
    const char* picture; // format of the index; the floor has its own four quarters and door
    // Where initBackground's layer is placed, together with previewScale, while renderPreview
    // draws this part's corner; the floor row's values go unused because that part gets no
    // preview.
    eng::Vec2 previewAt;
    float previewScale;
    bool keepPosition;
};

// Rows are indexed by the P004 part constants, and partOfName returns a row index as the part, so
// the row order and the constants must stay in step.
const PartRow kParts[P004::kPartCount] = {
    {"bed", "bedicon", "P004Bed", "game/p004_pemmyroom/room/bed/bed%02d.png", {-330, -70}, 0.5f, false},
    {"desk", "deskicon", "P004Desk", "game/p004_pemmyroom/room/desk/desk%02d.png", {-340, -205}, 0.667f, false},
    {"window", "windowicon", "P004Window", "game/p004_pemmyroom/room/window/window%02d.png", {-270, -200}, 0.6f, false},
    {"cabin", "cabinicon", "P004Cabin", "game/p004_pemmyroom/room/cabin/cabin%02d.png", {-90, -185}, 0.625f, false},
    {"floor", "flooricon", "P004Bg", nullptr, {0, 0}, 1.0f, true},
};
// Pairs of layout node name and picture format. One floor choice replaces all five pictures
// together, so index 2 loads bg02_00, bg02_01, bg02_10, bg02_11 and door02.
const char* const kFloorQuarters[][2] = {{"bg00", "game/p004_pemmyroom/room/bg/bg%02d_00.png"},
                                         {"bg01", "game/p004_pemmyroom/room/bg/bg%02d_01.png"},
                                         {"bg10", "game/p004_pemmyroom/room/bg/bg%02d_10.png"},
                                         {"bg11", "game/p004_pemmyroom/room/bg/bg%02d_11.png"},
                                         {"doorup", "game/p004_pemmyroom/room/bg/door%02d.png"}};
// The order the done check walks the icons in.
const int kCheckOrder[] = {P004::kPartBed, P004::kPartCabin, P004::kPartWindow, P004::kPartDesk, P004::kPartFloor};
// The order the icons pop in, 0.2 s apart.
const int kPopOrder[] = {P004::kPartCabin, P004::kPartWindow, P004::kPartDesk, P004::kPartBed, P004::kPartFloor};
// List pages count from 0 while choices count from 1, so page 2 shows choice 3 and the last page
// is one less than the number of choices.
constexpr int kLastPage = P004::kChoiceCount - 1;
constexpr float kWindowItemRaise = 42;
constexpr float kBedItemShift = 65;
constexpr float kArrowNudge = 5;
const char* const kArrow = "game/p004_pemmyroom/UI/arrow.png";
const char* const kArrowGrey = "game/p004_pemmyroom/UI/arrowB.png";

// The format must take two strings and then an int, in that order. A result longer than 199
// characters is cut off by snprintf.
std::string formatted2(const char* format, const char* a, const char* b, int n) {
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, format, a, b, n);
    return buffer;
}

// Accepts both the furniture name and the icon name, so one lookup serves taps in the room, taps
// on the board and the stored m_currentPart. An unknown name gives -1, which must not be used as
// an index.
int partOfName(const std::string& name) {
    for (int i = 0; i < P004::kPartCount; ++i)
        if (name == kParts[i].name || name == kParts[i].icon) return i;
    return -1;
}

// A null sprite is skipped, so a node absent from the layout does not stop the other pictures from
// loading.
void loadInto(XKSprite* sprite, const std::string& file) {
    if (sprite) sprite->loadSpriteTexture(file.c_str(), false, true);
}

// With four choices, -1 becomes 0 and 4 becomes 3.
int clampPage(int page) { return std::max(0, std::min(kLastPage, page)); }

} // namespace

// ---- 2. building the room -------------------------------------------------------------------------

void P004::initBackground() {
    // On a fresh visit the stored choices are zeroed before the loop below reads them back, so the
    // room starts from pictureIndex(0) whatever was chosen earlier. Other visits show the stored
    // choices.
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    if (m_visit == kVisitFresh) {
        for (const PartRow& row : kParts)
            store->setInt(row.key, 0);
        store->flush();
    }
    for (int part = 0; part < kPartCount; ++part)
        loadPart(part, pictureIndex(store->getInt(kParts[part].key, 0)));
    // The floor has no furniture sprite of its own, so just the first four parts get touch
    // handlers; its popup is reached through the icon.
    for (int i = 0; i < 4; ++i) {
        m_furniture[i]->setOnClick([this](eng::Node* n, XKTouchEvent* e) { onItemClick(n, e); });
        m_furniture[i]->setOnTouchAble([this](eng::Node* n, XKTouchEvent* e) { return onItemTouchAble(n, e); });
    }
    m_furniture[kPartDesk]->noClickMoveEffect();
    setDeskExtras(m_decoration[kPartDesk]);
    // On later visits the room is for looking at: the furniture is disabled, and the desk gets an
    // additional picture where the layout has a spot for it. Desk 3 looks for the node "desk03s"
    // and the file desk03s.png.
    if (m_visit != kVisitFresh) {
        const int desk = m_decoration[kPartDesk];
        eng::Node* spot = m_sceneJson->getSubNode(pemmyroom::numbered("desk%02ds", desk));
        XKSprite* extra =
            spot ? XKSprite::create(pemmyroom::numbered("game/p004_pemmyroom/room/desk/desk%02ds.png", desk).c_str())
                 : nullptr;
        if (extra) {
            // Taking the spot's parent, position and z-order puts the picture exactly where the
            // layout reserved room for it.
            extra->setPosition(spot->getPosition());
            spot->getParent()->addChild(extra, spot->getLocalZOrder());
        }
        for (int i : {kPartWindow, kPartDesk, kPartCabin, kPartBed})
            m_furniture[i]->setEnabled(false, true);
    }
    startCandlesAndCat();
    playStarAni();
}

// Records the index in m_decoration and swaps the pictures, but does not write the settings store;
// changeRoom does that. The index should already have passed through pictureIndex.
void P004::loadPart(int part, int index) {
    m_decoration[part] = index;
    if (part != kPartFloor) {
        loadInto(m_furniture[part].get(), pemmyroom::numbered(kParts[part].picture, index));
        return;
    }
    for (const auto& quarter : kFloorQuarters)
        loadInto(m_sceneJson->getSubSprite(quarter[0]), pemmyroom::numbered(quarter[1], index));
}

// Each extra belongs to one desk, so desks other than 2 and 4 hide both. Call it after every desk
// change, or the previous desk's extra stays on screen.
void P004::setDeskExtras(int index) {
    if (eng::Node* four = m_sceneJson->getSubNode("desk04ss")) four->setVisible(index == 4);
    if (eng::Node* two = m_sceneJson->getSubNode("desk02ss")) two->setVisible(index == 2);
}

// Looks among the direct children of m_icon. Callers use the result at once, so the layout must
// hold an icon for each row of kParts.
eng::Node* P004::iconOf(int part) const { return m_icon->getChildByName(kParts[part].icon); }

// ---- 3. the icon board ----------------------------------------------------------------------------

void P004::initIconBoard() {
    for (eng::Node* child : m_icon->getChildren()) {
        if (child->getName() == "board") continue;
        if (auto* icon = XKBase::convertToXKBase(child))
            icon->setOnClick([this](eng::Node* n, XKTouchEvent* e) { onIconClick(n, e); });
        // The mark carries two states: visible means a choice was confirmed for the part, and tag
        // 1 means its popup has already been opened and the introductory slide played.
        if (eng::Node* mark = child->getChildByName("correct")) {
            mark->setVisible(false);
            mark->setTag(0);
        }
    }
    m_ok = m_sceneJson->getSubButton("ok");
    m_ok->setOnClick([this](eng::Node* n, XKTouchEvent* e) { onOkClick(n, e); });
    for (const char* name : {"arrowLeft", "arrowRight"}) {
        XKBase* arrow = m_sceneJson->getSubBase(name);
        arrow->setOnClick([this](eng::Node* n, XKTouchEvent* e) { onArrowClick(n, e); });
        arrow->setMoveAble(true);
        arrow->setHorizontalMove(false);
        arrow->setVerticalMove(false);
        // An arrow greyed by changeArrowStatus is not clickable, so its touch is cancelled here,
        // although the handler still returns true.
        arrow->setOnTouchAble([arrow](eng::Node*, XKTouchEvent* e) {
            if (!arrow->isClickAble()) arrow->cancelThisTouch(e->touch);
            return true;
        });
        arrow->noClickMoveEffect();
    }
    playArrowTip();
    m_scrollView = m_sceneJson->getSubScrollLayer("scrollView");
    // The callbacks are bound to m_scrollView, so it has to be fetched first.
    bindChoiceList();
    m_preview = m_sceneJson->getSubSprite("bgSprite");
    m_puff = XKSkeletonAnimation::createWithFile(kPuffSkeleton, 1);
    if (m_puff) {
        m_sceneJson->addChild(m_puff.get(), kPuffZ);
        m_puff->setVisible(false);
        XKSkeletonAnimation* puff = m_puff.get();
        // Captures the plain pointer: a counted reference held by the skeleton's own listener
        // would keep the skeleton alive forever. The puff hides itself here and changeRoom shows
        // it again.
        m_puff->completeListener = [puff](int, int) { puff->setVisible(false); };
    }
}

void P004::bindChoiceList() {
    XKScrollLayer* list = m_scrollView.get();
    list->setOnTouchAble([list](eng::Node*, XKTouchEvent*) {
        // The tag remembers the page where the touch began. Swipes count from it because the list
        // follows the finger and its current page may change during the drag.
        list->setTag(static_cast<int>(list->getCurrentPage()));
        return true;
    });
    list->setOnWillMoveTo([this, list](eng::Node*, XKTouchEvent* e) {
        int page = 0;
        if (e->isDragOutLeft(20, 50, 10))
            page = list->getTag() + 1;
        else if (e->isDragOutRight(20, 50, 10))
            page = list->getTag() - 1;
        else
            return true; // any other drag: the list follows the finger
        // A swipe past either end stays on that end: from page 3 a left swipe asks for 4 and gets
        // 3.
        page = clampPage(page);
        list->showPage(page, false, true);
        changeArrowStatus(page);
        // Cancelling the touch ends the gesture, so one swipe turns a single page however far the
        // finger goes on.
        list->cancelThisTouch(e->touch);
        Common::sound.play("P004:sfx_01");
        return false;
    });
    // A drag that never counted as a swipe leaves the list between pages; this settles it on the
    // page the list reports.
    list->setOnTouchEnded([this, list](eng::Node*, XKTouchEvent*) {
        const int page = clampPage(currentPage());
        list->showPage(page, false, true);
        changeArrowStatus(page);
    });
}

void P004::showIconBoard() {
    m_icon->setVisible(true);
    // Everything directly on the board is hidden first, so the icons can pop in one by one, the
    // last starting after 0.8 s. The marks sit inside the icons and keep their own visibility.
    for (eng::Node* child : m_icon->getChildren())
        child->setVisible(false);
    float delay = 0;
    for (int part : kPopOrder) {
        InteractiveAnimation::show(iconOf(part), ZPAniTypeShowPopIn, delay, 1.0f, 0.3f, nullptr, nullptr);
        delay += 0.2f;
    }
}

// ---- 4. the popup ---------------------------------------------------------------------------------

void P004::onIconClick(eng::Node* node, XKTouchEvent*) {
    // Uses the same key as onItemTouchAble, so icon taps and furniture touches share one limit and
    // cannot open two popups in quick succession.
    if (!XKUtils::canClick("iconClick", 500)) return;
    const int part = partOfName(node->getName());
    if (part >= 0) openPopup(node, part, true);
}

bool P004::onItemTouchAble(eng::Node* node, XKTouchEvent* event) {
    if (!XKUtils::canClick("iconClick", 500)) return false;
    auto* sprite = dynamic_cast<XKSprite*>(node);
    if (!sprite || !PemmyUtils::isClickSpriteHaveColor(sprite, event)) return false;
    // The bounce starts when the touch is accepted, before the click opens the popup.
    InteractiveAnimation::change(node, ZPAniTypeChangeBounce, 0, 1.0f);
    return true;
}

void P004::onItemClick(eng::Node* node, XKTouchEvent*) {
    const int part = partOfName(node->getName());
    // The icon is passed instead of the furniture because openPopup reads the part's mark from it.
    if (part >= 0) openPopup(iconOf(part), part, false);
}

int P004::currentPage() const { return static_cast<int>(m_scrollView->getCurrentPage()); }

// Refills the shared list for one part, puts it on the chosen page, then shows the dialog. The
// board and the next button are hidden meanwhile; closing the dialog runs showNextButtonCheck,
// which can bring the button back.
void P004::openPopup(eng::Node* icon, int part, bool fromIcon) {
    m_currentPart = kParts[part].name;
    const int index = m_decoration[part];
    for (int n = 1; n <= kChoiceCount; ++n) {
        XKSprite* item = m_sceneJson->getSubSprite(pemmyroom::numbered("cabinshow%02d", n));
        // The same four items serve all five parts, so scale and position go back to the saved
        // values first; otherwise the bed's sideways shift would still be there when the desk is
        // opened.
        item->restoreSavedScale(0);
        item->restoreSavedPosition(0);
        if (part == kPartFloor) {
            loadInto(item, pemmyroom::numbered("game/p004_pemmyroom/room/bg/bgicon%02d.png", n));
            item->setScale(1.0f);
            continue;
        }
        const char* name = kParts[part].name;
        loadInto(item, formatted2("game/p004_pemmyroom/room/%s/%sicon%02d.png", name, name, n));
        // Offsets are added to the saved position, not the current one, so opening the window
        // twice still raises its items by 42 and not 84.
        const eng::Vec2 saved = item->getSavedPosition();
        if (part == kPartWindow) item->setPositionY(saved.y + kWindowItemRaise);
        if (part == kPartBed) item->setPositionX(saved.x + kBedItemShift);
    }
    // renderPreview draws nothing for the floor, so without hiding the sprite the corner from an
    // earlier popup would remain visible.
    m_preview->setVisible(part != kPartFloor);
    // The previous popup may have been closed in the middle of firstLookSlide. Stopping the
    // actions also drops that slide's final callback, so scrolling and the ok button are restored
    // here.
    m_scrollView->stopAllActions();
    m_scrollView->resumeScroll();
    m_scrollView->updateScrollPosition(0, 0);
    m_ok->setVisible(true);
    // Choice 3 opens on page 2; an index of 0 would give -1 and is raised to the first page.
    m_scrollView->showPage(std::max(0, index - 1), false, false);
    if (fromIcon) changeArrowStatus(index - 1);
    eng::Node* mark = icon->getChildByName("correct");
    // Plays the slide on the first opening of a part that has no confirmed choice yet. The tag is
    // set at once, so cancelling the popup does not bring the slide back.
    if (mark && !mark->isVisible() && mark->getTag() == 0) {
        mark->setTag(1);
        firstLookSlide();
    }
    if (!fromIcon) changeArrowStatus(0);
    showPopup();
    hideIconBoard();
    hideNextButton();
}

// Runs through the choices from the last page to the first. It overrides the page set by
// openPopup, so it ends on the first page whichever choice is stored. Scrolling is paused and ok
// hidden so that nothing can be confirmed on the way.
void P004::firstLookSlide() {
    m_ok->setVisible(false);
    m_scrollView->showLast(false, false);
    m_scrollView->pauseScroll();
    XKScrollLayer* list = m_scrollView.get();
    XKButton* ok = m_ok.get();
    list->runAction(
        eng::Sequence::create(eng::Delay::create(0.3f), eng::MoveTo::create(1.0f, list->getFirstPagePosition()),
                              eng::CallFunction::create([list, ok] {
                                  list->resumeScroll();
                                  list->updateScrollPosition(0, 0);
                                  InteractiveAnimation::show(ok, ZPAniTypeShowPopIn, 0, 1.0f, 0.3f, nullptr, nullptr);
                              })));
}

// The dialog is built on the first opening and reused afterwards; later calls just redraw the
// preview, show the dialog and update the arrows.
void P004::showPopup() {
    if (!m_dialog) {
        m_sceneJson->getSubSprite("boardPop")->setEnabled(false, true);
        m_iconShow = m_sceneJson->getSubLayer("iconshow");
        // Removal from the old parent drops a reference, so this one keeps the layer alive until
        // the dialog has been created with it. The release below balances it.
        m_iconShow->retain();
        m_iconShow->removeFromParentAndCleanup(false);
        m_iconShow->setIgnoreAnchorPointForPosition(false);
        XKUtils::setNodeAnchorPoint(m_iconShow.get(), eng::Vec2(0.5f, 0.5f));
        m_iconShow->saveCurrentProperties();
        m_dialog = ZPModalDialogEx::create(m_iconShow.get(), false);
        m_iconShow->release();
        if (!m_dialog) return;
        m_dialog->setClickOutsideClose(true);
        m_dialog->setOnClickOutside([this](eng::Node* n, XKTouchEvent* e) { onCancelClick(n, e); });
        addChild(m_dialog.get(), 9999);
        XKSprite* shadow = m_sceneJson->getSubSprite("shadow");
        shadow->setVisible(true);
        shadow->retain();
        shadow->removeFromParentAndCleanup(false);
        // The shadow picture serves as a stencil: the list and the preview, moved under this node,
        // show only where its alpha exceeds 0.1.
        eng::ClippingNode* clip = eng::ClippingNode::create(shadow);
        shadow->release();
        clip->setAlphaThreshold(0.1f);
        clip->setInverted(false);
        m_iconShow->addChild(clip, m_preview->getLocalZOrder());
        PemmyUtils::layerChange(m_scrollView.get(), clip, 0);
        PemmyUtils::layerChange(m_preview.get(), clip, 0);
        // Both now share a parent, so the list must be one step higher to be drawn over the
        // preview.
        m_scrollView->setLocalZOrder(m_preview->getLocalZOrder() + 1);
        m_scrollView->setEnabled(true, true);
        m_scrollView->setTouchSwallowsTouches(false);
        m_scrollView->setTouchPriority(-1);
        // Arrow updates made while the list is still moving may be based on a page it has not
        // reached; this repeats the update once it has stopped.
        m_scrollView->setOnScrollStoped([this](XKScrollLayer*) { changeArrowStatus(0); });
    }
    renderPreview(partOfName(m_currentPart));
    m_dialog->show(4);
    // While the introductory slide holds the list paused, its current page is only a passing one,
    // so the arrows are left alone.
    if (!m_scrollView->isScrollPaused()) changeArrowStatus(0);
}

void P004::renderPreview(int part) {
    if (part < 0 || part == kPartFloor) return;
    // One texture for the scene's life: each opening draws the corner again into it.
    if (!m_previewTexture) m_previewTexture = eng::RenderTexture::create(kPreviewWidth, kPreviewHeight);
    if (!m_previewTexture) return;
    // The live background layer itself is moved and scaled for the drawing, then put back before
    // the function returns. Keep early returns out of this stretch, or the room would stay shifted
    // and shrunk on screen.
    const eng::Vec2 savedAt = m_bgLayer->getPosition();
    const float savedScale = m_bgLayer->getScale();
    m_previewTexture->beginWithClear(0, 0, 0, 0);
    m_bgLayer->setPosition(kParts[part].previewAt);
    m_bgLayer->setScale(kParts[part].previewScale);
    m_previewTexture->visitNode(m_bgLayer.get());
    m_bgLayer->setPosition(savedAt);
    m_bgLayer->setScale(savedScale);
    m_previewTexture->end();
    eng::Texture2D* texture = m_previewTexture->getTexture();
    m_preview->setTexture(texture);
    m_preview->setTextureRect(eng::Rect(0, 0, kPreviewWidth, kPreviewHeight));
    // A render texture's rows run bottom to top, so the sprite is flipped upright. The scale is
    // set, not multiplied, so repeated openings do not turn it over again.
    m_preview->setScaleY(-1);
}

void P004::onOkClick(eng::Node*, XKTouchEvent*) {
    m_dialog->close(-1);
    // Converts the page to a choice number: page 0 confirms choice 1.
    changeRoom(m_currentPart, currentPage() + 1);
    showNextButtonCheck();
    hideIconBoard();
}

void P004::onCancelClick(eng::Node*, XKTouchEvent*) {
    m_dialog->close(-1);
    // Nothing was changed, but openPopup hid the next button, so it has to return if all parts
    // were already done.
    showNextButtonCheck();
}

// ---- 5. paging ------------------------------------------------------------------------------------

void P004::onArrowClick(eng::Node* node, XKTouchEvent*) {
    Common::sound.play("P004:sfx_01");
    // The target page is worked out from the page before the scroll starts, since the list may not
    // report the new one until it has moved.
    int page = currentPage();
    if (node->getName() == "arrowLeft") {
        m_scrollView->showPrevPage();
        --page;
    } else {
        m_scrollView->showNextPage();
        ++page;
    }
    changeArrowStatus(page);
}

void P004::changeArrowStatus(int page) {
    // Zero doubles as a request to ask the list for its page. A caller that means the first page
    // therefore also gets whatever the list reports at that moment.
    if (page == 0) page = currentPage();
    XKSprite* left = m_sceneJson->getSubSprite("arrowLeft");
    XKSprite* right = m_sceneJson->getSubSprite("arrowRight");
    // Both arrows are made active first, then at most one is greyed: page 0 greys the left, page 3
    // the right, pages 1 and 2 neither.
    for (XKSprite* arrow : {left, right}) {
        loadInto(arrow, kArrow);
        arrow->setClickAble(true);
    }
    XKSprite* grey = page <= 0 ? left : page >= kLastPage ? right : nullptr;
    if (!grey) return;
    loadInto(grey, kArrowGrey);
    grey->setClickAble(false);
    // The arrow may be halfway through its nudge, so the movement is stopped and the arrow glides
    // back to its saved place.
    grey->stopAllActions();
    grey->restoreSavedPosition(0.1f);
}

// Nudges the clickable arrows outward and back, 0.5 s each way, then schedules itself again after
// 1.0 s. Start it once; a second call would run a second endless loop.
void P004::playArrowTip() {
    XKSprite* left = m_sceneJson->getSubSprite("arrowLeft");
    XKSprite* right = m_sceneJson->getSubSprite("arrowRight");
    if (right->isClickAble())
        right->runAction(eng::Sequence::create(eng::MoveBy::create(0.5f, eng::Vec2(kArrowNudge, 0)),
                                               eng::MoveBy::create(0.5f, eng::Vec2(-kArrowNudge, 0))));
    if (left->isClickAble())
        left->runAction(eng::Sequence::create(eng::MoveBy::create(0.5f, eng::Vec2(-kArrowNudge, 0)),
                                              eng::MoveBy::create(0.5f, eng::Vec2(kArrowNudge, 0))));
    runActionDelay(1.0f, [this] { playArrowTip(); });
}

// ---- 6. applying a choice -------------------------------------------------------------------------

void P004::changeRoom(const std::string& name, int index) {
    const int part = partOfName(name);
    if (part < 0) return;
    // The same normalisation as at loading, so the picture shown and the number stored agree.
    index = pictureIndex(index);
    eng::Node* mark = iconOf(part)->getChildByName("correct");
    // The check is repeated when the mark has finished popping in, because onOkClick's own check
    // may run before the mark counts as visible. A part that is already marked skips this.
    if (mark && !mark->isVisible())
        InteractiveAnimation::showWithEndFunc(mark, ZPAniTypeShowPopIn, [this] { showNextButtonCheck(); });
    XKSprite* furniture = part == kPartFloor ? nullptr : m_furniture[part].get();
    if (furniture) InteractiveAnimation::change(furniture, ZPAniTypeChangeBounce, 0, 1.0f);
    loadPart(part, index);
    eng::SettingsStore::getInstance()->setInt(kParts[part].key, index);
    // Flushed right away so the choice is written out without waiting for the scene to end.
    eng::SettingsStore::getInstance()->flush();
    if (part == kPartDesk) setDeskExtras(index);
    if (!furniture) {
        PemmyUtils::playParticle(m_sceneJson, "particles/correct03.plist", eng::Vec2(0, -0.25f * m_winSize.height));
        return;
    }
    Common::sound.play("P004:sfx_02");
    if (!m_puff) return;
    const eng::Size size = furniture->getContentSize();
    // The puff is a child of m_sceneJson, so the furniture's position is converted to that node's
    // space.
    eng::Vec2 at = furniture->getPositionInNode(m_sceneJson);
    // The bed and the window need the puff moved by half their size: a bed 300 wide shifts it 150
    // to the left.
    if (part == kPartBed) at.x -= size.width / 2;
    if (part == kPartWindow) at.y -= size.height / 2;
    m_puff->setPosition(at);
    m_puff->setVisible(true);
    m_puff->playAnimation("animation", false, 0);
}

void P004::showNextButtonCheck() {
    // The first part without a visible mark ends the check, so the next button appears only when
    // all five are marked.
    for (int part : kCheckOrder) {
        eng::Node* mark = iconOf(part)->getChildByName("correct");
        if (!mark || !mark->isVisible()) return;
    }
    showNextButton();
    // The check can succeed repeatedly, after each later ok or cancel; the counter keeps the tone
    // to the pass that finds it at zero.
    if (m_doneChecks++ == 0) Common::sound.play("Pemmy:tone");
}
