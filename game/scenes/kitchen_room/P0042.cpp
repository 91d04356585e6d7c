// Contents: 1. registration and the wheel's arithmetic  2. building  3. the wheel  4. the item list
//           5. dressing, random outfit, camera and next
#include "game/scenes/kitchen_room/P0042.h"

#include "engine/actions/Actions.h"
#include "engine/core/Touch.h"
#include "engine/scene/ClippingNode.h"
#include "framework/core/XKActions.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/XKButton.h"
#include "framework/widgets/XKGraphics.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/kitchen_room/RoomText.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"

#include <cmath>
#include <cstdint>

namespace {

// Runs a dress-up screen in which a turning wheel picks a clothing category and a side list offers
// that category's pieces, worn by tapping, dragging or a random button. Building goes model first,
// then frame, because filling the list asks the model what it is wearing. From then on
// m_currentType links the parts: the wheel sets it when it settles, and the list, the highlight
// and the dressing read it. Touch handlers hand over to timed action sequences that disable the
// wheel and list while they move. A dragged piece is a separate copy, found through its tag, so
// the list itself stays in place.
PLoader s_loader(kP004Cloth, &P0042::createSceneNode, &P0042::asyncLoadSceneResource);

constexpr float kRadToDeg = 57.29578f;
constexpr float kSnapSeconds = 0.2f;
constexpr float kSlideSeconds = 0.3f;
constexpr float kDragScale = 1.3f;
const int kRandomOrder[] = {P0042::kTypeHat, P0042::kTypeHead, P0042::kTypeCloth, P0042::kTypeItem};

// Brings an angle into one turn by adding or taking away 360. With keep360 an exact 360 stays 360,
// otherwise it becomes 0; -45 gives 315 either way.
float intoCircle(float degrees, bool keep360) {
    while (degrees < 0)
        degrees += 360;
    while (keep360 ? degrees > 360 : degrees >= 360)
        degrees -= 360;
    return degrees;
}

eng::ActionInterval* slide(const eng::Vec2& to) {
    return eng::Ease::inOut(eng::MoveTo::create(kSlideSeconds, to), 1.0f);
}

eng::ActionInterval* snapTo(float degrees) {
    return eng::Ease::create(eng::RotateTo::create(kSnapSeconds, degrees), eng::ease::Type::QuadraticOut);
}

// Retires a drag copy: it fades for the given time, hides and then removes itself from its parent,
// so callers must not hold on to the pointer afterwards.
void fadeAway(XKSprite* copy, float seconds) {
    // A leaving copy no longer counts as the drag copy, so the next drag can make its own.
    copy->setTag(-1);
    copy->runAction(
        eng::Sequence::create(eng::FadeOut::create(seconds), eng::Hide::create(), eng::RemoveSelf::create(true)));
}

} // namespace

// ---- 1. registration and the wheel's arithmetic ---------------------------------------------------

eng::Node* P0042::createSceneNode(void* arg) { return PBase::createSceneNodeOf<P0042>(arg); }

void P0042::asyncLoadSceneResource() {
    XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {});
    XKLayerJsonPreload::getInstance()->asyncPreload(kHeroineFile, nullptr, {});
}

P0042::~P0042() = default;

// Rounds to the nearest whole degree, then matches the eight wheel stops. Each category sits at
// two stops half a turn apart, so 45 and 225 both give kTypeCloth. An angle between stops, such as
// 50, gives kTypeNone.
int P0042::getClothTypeByDegree(float degrees) {
    const int a = static_cast<int>(std::floor(intoCircle(degrees, false) + 0.5f));
    switch (a) {
    case 0:
    case 180:
        return kTypeHead;
    case 45:
    case 225:
        return kTypeCloth;
    case 90:
    case 270:
        return kTypeItem;
    case 135:
    case 315:
        return kTypeHat;
    default:
        return kTypeNone;
    }
}

// Finds the nearest multiple of 45, from 0 to 315. At 70 degrees, (70 - 22.5) / 45 is about 1.06,
// which rounds up to 2 and gives 90; at exactly 67.5 it is 1 and gives 45, so a tie goes to the
// lower stop. The first test handles the sector that straddles 0, where 350 must become 0 and not
// 360.
int P0042::snapDegree(float rotation) {
    const float r = intoCircle(rotation, true);
    if (r <= 22.5f || r > 337.5f) return 0;
    return static_cast<int>(std::ceil((r - 22.5f) / 45.0f)) * 45;
}

// Anything outside the three named cases, kTypeNone included, comes back as "hat", so callers that
// can hold kTypeNone test the type first when that matters.
const char* P0042::slotName(int type) {
    switch (type) {
    case kTypeHead:
        return "head";
    case kTypeCloth:
        return "cloth";
    case kTypeItem:
        return "item";
    default:
        return "hat";
    }
}

// ---- 2. building ----------------------------------------------------------------------------------

bool P0042::init() {
    if (!PBase::init()) return false;
    XKUtils::randomize();
    initSceneJson(kLayoutFile);
    if (!m_sceneJson) return false;
    if (ParticleSystemQuadEx* ambient = ParticleSystemQuadEx::create("particles/enviroment01.plist")) {
        ambient->setPosition(m_winSize.width / 2, m_winSize.height / 2);
        m_sceneJson->addChild(ambient, m_sceneJson->getSubNode("background")->getLocalZOrder() + 1);
    }
    // The model has to exist and wear its default clothes before initFrameLayer runs, since the
    // first loadFrameItems call there ticks the piece she is wearing.
    initPemmyModel();
    initFrameLayer();
    initNextButton();
    return true;
}

void P0042::initPemmyModel() {
    m_pemmyLayer = m_sceneJson->getSubNode("pemmyLayer");
    if (XKBase* holder = XKBase::convertToXKBase(m_pemmyLayer.get())) holder->saveCurrentPosition();
    // The "pemmy" node in the layout is a placeholder: it is hidden, and the model takes over its
    // position and z order.
    eng::Node* spot = m_sceneJson->getSubNode("pemmy");
    spot->setVisible(false);
    m_pemmy = Pemmy::create(kP004Cloth);
    // The screen carries on without a model; the later uses of m_pemmy test it for null.
    if (!m_pemmy) return;
    m_pemmy->setScale(0.9f);
    m_pemmy->setPosition(spot->getPosition());
    m_pemmyLayer->addChild(m_pemmy.get(), spot->getLocalZOrder());
    m_pemmy->loadDefaultClothes();
}

void P0042::initFrameLayer() {
    const eng::Vec2 o = m_visibleOrigin;
    XKButton* camera = m_sceneJson->getSubButton("camera");
    camera->noClickMoveEffect();
    camera->setClickAniType(XKButton::kClickAniPress);
    // Shifts the button by the visible origin and stores the result as its new saved position, so
    // later reads of the saved position include the shift.
    camera->setPosition(camera->getSavedPosition() + o);
    camera->saveCurrentProperties();
    camera->setOnClick([this](eng::Node* n, XKTouchEvent* e) { onCameraClick(n, e); });
    // Both buttons move to m_topUILayer, which lets the snapshot handlers hide them together by
    // hiding that layer.
    PemmyUtils::layerChange(camera, m_topUILayer, 0);
    XKButton* random = m_sceneJson->getSubButton("random");
    random->setPosition(random->getSavedPosition() + o);
    random->saveCurrentProperties();
    random->setOnClick([this](eng::Node* n, XKTouchEvent* e) { onRandomClick(n, e); });
    PemmyUtils::layerChange(random, m_topUILayer, 0);

    m_frameLeft = m_sceneJson->getSubLayer("frameLeft");
    // The resting place must be saved before the next line pushes the list off the right edge,
    // because the slides bring it back to getSavedPosition().
    m_frameLeft->saveCurrentProperties();
    m_frameLeft->setPosition(m_winSize.width, 0);
    // The mask and indicator get the same shift as the wheel below, which keeps the three lined
    // up.
    for (const char* name : {"mask", "indicator"}) {
        XKSprite* sprite = m_sceneJson->getSubSprite(name);
        sprite->setPosition(sprite->getSavedPosition() - o);
        sprite->saveCurrentProperties();
    }
    m_scrollView = m_sceneJson->getSubScrollLayer("ScrollView");
    m_scrollView->setScrollFirstLastSpace(0, o.x + 30);

    XKSprite* mask = m_sceneJson->getSubSprite("mask");
    // Holds a reference while the mask has no parent; without it, removal could destroy the sprite
    // before the clipping node takes it as its stencil.
    eng::RefPtr<XKSprite> keep(mask);
    mask->removeFromParentAndCleanup(false);
    eng::ClippingNode* panel = eng::ClippingNode::create(mask);
    // Inverted clipping draws the list outside the mask's shape and cuts it away inside.
    panel->setInverted(true);
    panel->setAlphaThreshold(0);
    // The panel takes the list's z order before the list moves into it, so the stacking against
    // the other nodes stays the same.
    m_sceneJson->addChild(panel, m_frameLeft->getLocalZOrder());
    PemmyUtils::layerChange(m_frameLeft.get(), panel, 0);

    m_frameRight = m_sceneJson->getSubSprite("frameRight");
    XKSprite* wheel = m_frameRight.get();
    wheel->noClickMoveEffect();
    wheel->setOnTouchAble([this](eng::Node* n, XKTouchEvent* e) { return onFrameRightTouchAble(n, e); });
    wheel->setOnWillMoveTo([this](eng::Node* n, XKTouchEvent* e) { return onFrameRightWillMoveTo(n, e); });
    wheel->setOnTouchEnded([this](eng::Node* n, XKTouchEvent* e) { onFrameRightTouchEnd(n, e); });
    wheel->setPosition(wheel->getSavedPosition() - o);
    wheel->saveCurrentProperties();
    // Read once: every touch asks this copy for the pixel under the finger.
    auto* image = new eng::Image();
    // The member takes its own reference, then release() drops the one from new, leaving
    // m_wheelImage as the owner. The raw pointer stays valid for the load on the next line because
    // of that reference.
    m_wheelImage = image;
    image->release();
    // With no image, isWheelPixelOpaque answers false for every point and the wheel takes no
    // touches.
    if (!image->initWithImageFile(wheel->getSpriteFileName())) m_wheelImage = nullptr;

    // The starting category comes from the wheel's rotation in the layout, so that rotation has to
    // be one of the 45-degree stops for a category to be open.
    m_currentType = getClothTypeByDegree(wheel->getRotation());
    setFrameButtonHighlight(m_currentType);
    loadFrameItems();
    m_scrollView->showPage(0, false, false);
}

void P0042::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    Common::sound.play("Pemmy:cloth");
    // The wheel stays disabled until the list has arrived, about 0.8 seconds later (0.5 of delay
    // and 0.3 of slide), so a turn can't start a second slide on the list during the entrance.
    m_frameRight->setEnabled(false, true);
    XKSprite* wheel = m_frameRight.get();
    m_frameLeft->runAction(eng::Sequence::create(
        XKActionSetEnabled::create(false, true), eng::Delay::create(0.5f),
        eng::CallFunction::create([] { Common::sound.play("P004:sfx_06"); }), slide(m_frameLeft->getSavedPosition()),
        XKActionSetEnabled::create(true, true), eng::CallFunction::create([wheel] { wheel->setEnabled(true, true); })));
}

// ---- 3. the wheel ---------------------------------------------------------------------------------

bool P0042::isWheelPixelOpaque(const eng::Vec2& world) const {
    if (!m_wheelImage) return false;
    const eng::Vec2 p = m_frameRight->convertToNodeSpace(world);
    const int w = m_wheelImage->getWidth(), h = m_wheelImage->getHeight();
    const int x = static_cast<int>(std::floor(p.x));
    // Node space counts y upwards and image rows count down from the top. With a height of 400, a
    // y of 399.5 lands in row 0 and a y of 0.5 in row 399.
    const int row = static_cast<int>(std::floor(h - p.y));
    if (x < 0 || x >= w || row < 0 || row >= h) return false;
    const eng::Rgba8 c = XKGraphics::getImagePointColor(m_wheelImage.get(), x, row);
    // A pixel counts as hit if any channel is non-zero, colour as well as alpha.
    return c.r || c.g || c.b || c.a;
}

bool P0042::onFrameRightTouchAble(eng::Node*, XKTouchEvent* event) {
    // Stores the rotation at touch down, which the move handler adds its angle to and the end
    // handler compares with. It has to happen here, before the first move changes the rotation.
    m_frameRight->saveCurrentRotation();
    return event && event->touch && isWheelPixelOpaque(event->touch->getLocation());
}

bool P0042::onFrameRightWillMoveTo(eng::Node*, XKTouchEvent* event) {
    const eng::Size half = m_frameRight->getContentScaleSize() * 0.5f;
    const eng::Vec2 m(half.width, half.height);
    const eng::Vec2 a = m_frameRight->convertToNodeSpace(event->touch->getLocation()) - m;
    const eng::Vec2 b = m_frameRight->convertToNodeSpace(event->touch->getStartLocation()) - m;
    // The signed angle between finger and start point, from their cross and dot products around
    // the wheel's centre. A start at (0, 100) and a finger now at (100, 0) give a cross product of
    // 10000 and a dot product of 0, so +90 degrees. Both points go through the same current
    // rotation, which therefore cancels out.
    const float angle = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
    // The angle is measured from the start of the touch, so it is added to the saved rotation;
    // adding it to the current one would count earlier moves again.
    m_frameRight->setRotation(m_frameRight->getSavedRotation() + kWheelFollow * angle * kRadToDeg);
    return false;
}

void P0042::onFrameRightTouchEnd(eng::Node*, XKTouchEvent*) {
    const int target = snapDegree(m_frameRight->getRotation());
    Common::sound.play("P004:sfx_09");
    const int from = static_cast<int>(intoCircle(m_frameRight->getSavedRotation(), true));
    // The wheel came back to the stop it left, for example dragged from 45 to 60 and snapped to
    // 45. The list stays where it is and is just disabled for the length of the snap.
    if (from == target) {
        m_frameLeft->runAction(eng::Sequence::create(XKActionSetEnabled::create(false, true),
                                                     eng::Delay::create(kSnapSeconds),
                                                     XKActionSetEnabled::create(true, true)));
        m_frameRight->runAction(eng::Sequence::create(XKActionSetEnabled::create(false, true), snapTo(target),
                                                      XKActionSetEnabled::create(true, true)));
        return;
    }
    // The wheel is out of use for 0.7 seconds and the list needs 0.6 for its two slides, so the
    // next turn can't begin before the list is back.
    m_frameRight->runAction(eng::Sequence::create(XKActionSetEnabled::create(false, true), snapTo(target),
                                                  eng::Delay::create(0.5f), XKActionSetEnabled::create(true, true)));
    m_frameLeft->runAction(eng::Sequence::create(
        XKActionSetEnabled::create(false, true), slide(eng::Vec2(m_winSize.width, 0)),
        eng::CallFunction::create([this, target] { switchType(getClothTypeByDegree(static_cast<float>(target))); }),
        slide(m_frameLeft->getSavedPosition()), XKActionSetEnabled::create(true, true)));
}

void P0042::switchType(int type) {
    Common::sound.play("P004:sfx_06");
    // Must be set before loadFrameItems, which reads it to choose the pictures and the tick.
    m_currentType = type;
    setFrameButtonHighlight(type);
    loadFrameItems();
    m_scrollView->showPage(0, false, false);
}

void P0042::setFrameButtonHighlight(int type) {
    for (eng::Node* child : m_frameRight->getChildren())
        if (XKBase* base = XKBase::convertToXKBase(child)) {
            base->noClickMoveEffect();
            base->setIsSelected(false);
        }
    // Without this test kTypeNone would light up "hat", the fallback of slotName; here it leaves
    // the whole wheel unlit.
    if (type < kTypeHat || type > kTypeItem) return;
    const std::string slot = slotName(type);
    // Two sprites are selected per category, matching its two stops on the wheel.
    for (const std::string& name : {slot, slot + "_0"})
        if (XKSprite* sprite = m_sceneJson->getSubSprite(name)) sprite->setIsSelected(true);
}

// ---- 4. the item list -----------------------------------------------------------------------------

std::string P0042::itemFile(int type, int n) const {
    const std::string slot = slotName(type);
    return "game/p004_pemmyroom/cloth/" + slot + "/icon/" + XKUtils::stringAddInt(slot.c_str(), n, 2) + ".png";
}

XKSprite* P0042::item(int n) const { return m_sceneJson->getSubSprite(XKUtils::stringAddInt("item", n, 2)); }

void P0042::loadFrameItems() {
    // -1 matches no piece, as numbering starts at 1, so all ticks stay hidden when there is no
    // category or no model.
    const int worn = m_currentType == kTypeNone || !m_pemmy ? -1 : m_pemmy->getItemSelect(slotName(m_currentType));
    for (int n = 1; n <= kItemCount; ++n) {
        XKSprite* piece = item(n);
        piece->setVisible(true);
        // The tag carries the piece number; onItemMoveEnded uses it to find the matching "correct"
        // tick.
        piece->setTag(n);
        piece->loadSpriteTexture(itemFile(m_currentType, n).c_str(), false, true);
        piece->setMoveAble(true);
        piece->noClickMoveEffect();
        piece->setOnClick([this](eng::Node* node, XKTouchEvent* e) { onItemClick(node, e); });
        piece->setOnTouchAble([this](eng::Node* node, XKTouchEvent* e) { return onItemTouchAble(node, e); });
        piece->setOnWillMoveTo([this](eng::Node* node, XKTouchEvent* e) { return onItemWillMoveTo(node, e); });
        piece->setOnTouchEnded([this](eng::Node* node, XKTouchEvent* e) { onItemMoveEnded(node, e); });
        if (eng::Node* done = m_sceneJson->getSubNode(XKUtils::stringAddInt("correct", n, 2)))
            done->setVisible(n == worn);
    }
}

// Gives null when nothing is being dragged, and also once a copy has been retired, since that
// changes its tag.
XKSprite* P0042::getDragCopy() const { return dynamic_cast<XKSprite*>(getChildByTag(kDragTag)); }

bool P0042::onItemTouchAble(eng::Node*, XKTouchEvent* event) {
    // Scrolling is paused for the length of a drag, so this also refuses a second piece while one
    // is in hand.
    if (m_scrollView->isScrollPaused() || !event) return false;
    return m_scrollView->containsTouchLocation(event->touch);
}

// Until the gesture counts as a drag out of the list there is no copy, and the handler does
// nothing. Once it does, the scroll is paused, which keeps this branch from running again, and
// later moves just carry the copy along.
bool P0042::onItemWillMoveTo(eng::Node* node, XKTouchEvent* event) {
    auto* piece = dynamic_cast<XKSprite*>(node);
    XKSprite* copy = getDragCopy();
    if (!m_scrollView->isScrollPaused() && event->isDragOutUp(30, 50, 10)) {
        // A piece pulled out of the list must not also count as tapped when the finger lifts.
        piece->setIsClick(false);
        m_scrollView->pauseScroll();
        if (!copy) {
            copy = XKSprite::create(piece->getSpriteFileName().c_str());
            if (!copy) return false;
            copy->setMoveAble(true);
            copy->setClickAble(false);
            copy->setVisible(false);
            copy->noClickMoveEffect();
            // The piece lives inside the scroll view and the copy is a child of this scene, so its
            // position goes through world space. It is saved as the place to fly back to after a
            // failed drop.
            copy->setPosition(convertToNodeSpace(piece->getParent()->convertToWorldSpace(piece->getPosition())));
            copy->saveCurrentPosition();
            copy->setScale(piece->getScale());
            addChild(copy, kDragZ, kDragTag);
        }
    } else if (!copy) {
        return false;
    }
    // The copy starts hidden, so the growing action runs once, on the first move, and not on every
    // one.
    if (!copy->isVisible()) {
        copy->setVisible(true);
        copy->runAction(eng::ScaleTo::create(0.2f, kDragScale));
    }
    copy->setPosition(convertToNodeSpace(event->touch->getLocation()));
    return false;
}

void P0042::onItemMoveEnded(eng::Node* node, XKTouchEvent*) {
    auto* piece = dynamic_cast<XKSprite*>(node);
    m_scrollView->resumeScroll();
    piece->setColor(eng::Rgb8(255, 255, 255));
    piece->setOpacity(255);
    XKSprite* copy = getDragCopy();
    if (!copy) return;
    eng::Node* done = m_sceneJson->getSubNode(XKUtils::stringAddInt("correct", piece->getTag(), 2));
    const bool onHer = m_pemmy && m_pemmy->getSkeleton() &&
                       copy->getContentRectInWorld().intersectsRect(m_pemmy->getSkeleton()->getContentRectInWorld());
    // A visible tick means she already wears this piece, so dropping it on her again sends the
    // copy back as a miss would.
    if (onHer && done && !done->isVisible()) {
        loadSelectedItems(piece);
        fadeAway(copy, 0.2f);
        return;
    }
    // The tag is cleared before the flight back, not just in fadeAway 0.2 seconds later, so a new
    // drag in that time makes its own copy.
    copy->setTag(-1);
    copy->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(0.2f, copy->getSavedPosition()), eng::ScaleTo::create(0.2f, 1.0f)),
        eng::CallFunction::create([copy] { fadeAway(copy, 0.01f); })));
}

// ---- 5. dressing, random outfit, camera and next --------------------------------------------------

void P0042::stopClothVoice() { Common::sound.stop("Pemmy:cloth"); }

void P0042::playChangeVoice() {
    // Quick changes one after another let the running voice finish instead of restarting it.
    if (!Common::sound.isPlaying("Pemmy:change")) Common::sound.play("Pemmy:change");
}

void P0042::onItemClick(eng::Node* node, XKTouchEvent*) {
    if (!XKUtils::canClick("item", 500)) return;
    playChangeVoice();
    stopClothVoice();
    loadSelectedItems(node);
    if (XKSprite* copy = getDragCopy()) fadeAway(copy, 0.01f);
}

// Dresses her with the node's piece in the category of m_currentType, which the caller must have
// set. The list refresh comes 0.1 seconds later and reads m_currentType again at that moment.
void P0042::loadSelectedItems(eng::Node* node) {
    if (m_currentType >= kTypeHat && m_currentType <= kTypeItem && m_pemmy)
        m_pemmy->onWearMultiple(node, slotName(m_currentType));
    m_sceneJson->runAction(
        eng::Sequence::create(eng::Delay::create(0.1f), eng::CallFunction::create([this] { loadFrameItems(); })));
    showNextButton();
}

void P0042::onRandomClick(eng::Node*, XKTouchEvent*) {
    if (!XKUtils::canClick("random", 500)) return;
    GameManager::getInstance()->lastRandomDressTime = XKUtils::millisecond();
    stopClothVoice();
    playChangeVoice();
    for (int type : kRandomOrder) {
        const int c = XKUtils::randomInt(kItemCount) + 1;
        const std::string slot = slotName(type);
        // A hidden temporary sprite plays the part of a list piece, with the same icon file and
        // number tag. For a hat and c = 3 the file is "hat03.png". If it can't be created, that
        // category keeps its present piece.
        XKSprite* piece = XKSprite::create(
            ("game/p004_pemmyroom/cloth/" + slot + "/icon/" + slot + "0" + std::to_string(c) + ".png").c_str());
        if (!piece) continue;
        piece->setVisible(false);
        piece->setTag(c);
        m_sceneJson->addChild(piece);
        // loadSelectedItems takes the category from m_currentType, so it is swapped for the call
        // and put back at once; the refreshes that follow then show the category the wheel points
        // at.
        const int current = m_currentType;
        m_currentType = type;
        loadSelectedItems(piece);
        m_currentType = current;
        if (m_pemmy && m_pemmy->getItemSelect(slot) == c) {
            m_pemmy->onPlayChangeParticle();
            loadFrameItems();
        }
        piece->removeFromParent();
    }
}

void P0042::onCameraClick(eng::Node*, XKTouchEvent*) {
    if (XKUtils::canClick("camera", 2000)) showSnapshot(nullptr);
}

void P0042::onNextButtonClick(eng::Node*, XKTouchEvent*) {
    if (!XKUtils::canClick("next", 500)) return;
    Common::sound.play("Common:button");
    // The argument is the plain number 2 carried in a pointer, so the receiver must convert it
    // back and never dereference it.
    Loading::gotoScene(kP004Pemmyroom, reinterpret_cast<void*>(static_cast<intptr_t>(2)));
}

// Hides the wheel, list and indicator along with the top layer's buttons for the picture.
// onSnapshotClosed must name the same nodes, or one of them would stay hidden afterwards.
void P0042::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    for (const char* name : {"frameLeft", "frameRight", "indicator"})
        m_sceneJson->getSubNode(name)->setVisible(false);
    m_topUILayer->setVisible(false);
}

void P0042::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    for (const char* name : {"frameLeft", "frameRight", "indicator"})
        m_sceneJson->getSubNode(name)->setVisible(true);
    m_topUILayer->setVisible(true);
}
