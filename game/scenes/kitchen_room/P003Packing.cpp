// The packing stage: three batches (8, 6 and 9 biscuits). A tray slides in, the biscuits fly to
// resting places and become bodies the child pushes with the finger; a biscuit dropped over the
// middle of a slot of its own shape snaps in. A full tray shrinks into the gift box, the lid closes,
// the box leaves and the next batch comes; the third box ends the room with hearts by the baking
// time.
#include "game/scenes/kitchen_room/P003.h"

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/kitchen_room/BodyInfo.h"
#include "game/scenes/kitchen_room/Box2dHandlerP003.h"
#include "game/scenes/kitchen_room/SameUserObject.h"
#include "game/shell/Common.h"

namespace {

const eng::Vec2 kWallOffset(0, 120);
// Taken once from the width and once from the height of the visible area: a view 1000 wide gives
// walls 950 apart.
constexpr float kWallInset = 50;
constexpr int kBiscuitZOrder = 999;
constexpr int kTrayPackingZOrder = 1000;
constexpr float kMinTouchWidth = 70;
constexpr float kMinTouchHeight = 50;
constexpr float kBoxInY = 200;
constexpr float kLidInY = 190;
constexpr float kRestitution = 0.3f;

// Look-alikes: biscuit number -> the number whose slot it may fill as well, per batch index.
int twinOf(int batch, int number) {
    // Subtracting from the pair's sum swaps its members: 9 - 2 = 7 and 9 - 7 = 2, and below 13 - 5
    // = 8 and 13 - 8 = 5. Zero means no twin, which works because biscuit numbers start at 1.
    if (batch == 0 && (number == 2 || number == 7)) return 9 - number;
    if (batch == 2 && (number == 2 || number == 7)) return 9 - number;
    if (batch == 2 && (number == 5 || number == 8)) return 13 - number;
    return 0;
}

// The pauses differ by at most 0.1 seconds, just enough to keep the biscuits from all setting off
// together.
float flyPause() {
    switch (XKUtils::randomInt(6)) {
    case 0:
        return 0.15f;
    case 1:
        return 0.25f;
    default:
        return 0.2f;
    }
}

// Goes through world space to express the position of place in the coordinates of target's parent,
// which is what a MoveTo on target needs. Both nodes must have a parent.
eng::Vec2 inParentOf(eng::Node* target, eng::Node* place) {
    return target->getParent()->convertToNodeSpace(place->getParent()->convertToWorldSpace(place->getPosition()));
}

} // namespace

// Number 3 of the first batch with prefix "ginger" gives "ginger1_3". The result of the second
// stringAddInt is dropped, so the code relies on it appending to name in place.
std::string P003::batchName(const char* prefix, int number) const {
    std::string name = XKUtils::stringAddInt(prefix, m_batchIndex + 1, 1);
    name += "_";
    XKUtils::stringAddInt(name, number, 1);
    return name;
}

XKSprite* P003::biscuit(int number) const { return sprite(batchName("ginger", number).c_str()); }

XKSprite* P003::slot(int number) const { return sprite(batchName("gingers", number).c_str()); }

// Gives twins one common value, the lower of their numbers. In the first batch 7 has twin 2 and
// yields 2, while 2 has twin 7 and keeps 2; a biscuit without a twin keeps its own number.
// checkOutFitGoodCrash compares these values to decide whether the shapes match.
float P003::userTagOf(int number) const {
    const int twin = twinOf(m_batchIndex, number);
    return static_cast<float>(twin && twin < number ? twin : number);
}

// ---- batches ------------------------------------------------------------------------------------------

void P003::initOutfitStatus() {
    static const char* const kPackingNodes[] = {"box",      "cap",      "box_2",   "ginger_pos",
                                                "ginger_1", "ginger_2", "ginger_3"};
    // Leaves before any packing state is set, so the stage does not start with one of these nodes
    // absent.
    if (!stageNodesPresent(kPackingNodes, sizeof(kPackingNodes) / sizeof(kPackingNodes[0]))) return;
    m_batchSizes[0] = 8;
    m_batchSizes[1] = 6;
    m_batchSizes[2] = 9;
    m_batchIndex = 0;
    m_placedCount = 0;
    restoreOutFitGameStatus();
}

// Sets up the batch named by m_batchIndex. The world must exist before the tray moves, because the
// tray's arrival callback uses it. Past the last batch the call does nothing.
void P003::restoreOutFitGameStatus() {
    if (m_batchIndex >= kBatchCount) return;
    newOutFitPeopleCreate();
    createGoodWorld();
    newOutFitePeopleMove();
}

// Gives the slots their number as tag, which snapBiscuit later replaces with kPackedTag, and hides
// them until outFitShow fades them in.
void P003::newOutFitPeopleCreate() {
    for (int i = 1; i <= m_batchSizes[m_batchIndex]; ++i)
        if (XKSprite* s = slot(i)) {
            s->setTag(i);
            s->setUserTag(userTagOf(i));
            s->setOpacity(0);
        }
}

void P003::createGoodWorld() {
    const int n = m_batchSizes[m_batchIndex];
    // Each batch gets a fresh world, so bodies and filters of the previous one don't carry over.
    m_packingWorld.reset(new Box2dHandlerP003());
    const std::string shapes = XKUtils::stringAddInt("game/box2d/p003_kitchen_04_", m_batchIndex + 1, 1) + ".plist";
    m_packingWorld->initWordByJson(m_sceneJson, true, shapes.c_str());
    // Without gravity the biscuits stay where they are pushed instead of falling down the screen.
    m_packingWorld->getB2dWorld()->SetGravity(b2Vec2(0, 0));
    m_packingWorld->createStaticThreeEdgeShapeBody(
        kWallOffset, true, eng::Size(m_visibleSize.width - kWallInset, m_visibleSize.height - kWallInset));
    m_packingWorld->setCurWJLayerJson(m_sceneJson);
    m_packingWorld->setCurPeopleCount(m_batchIndex);
    m_packingWorld->restoreFilter(n);
}

void P003::newOutFitePeopleMove() {
    m_tray = sprite(XKUtils::stringAddInt("ginger_", m_batchIndex + 1, 1).c_str());
    if (!m_tray) return;
    Common::sound.play("Common:movein02");
    // The biscuits start flying only when the tray has arrived. A missing tray sprite ends the
    // method above, and then no biscuits are sent out.
    InteractiveAnimation::move(m_tray.get(), ZPAniTypeMoveSlowGlide, node("ginger_pos")->getPosition(), 0, 0,
                               eng::Vec2(), 1, {}, [this] {
                                   newOutFiterGoodCreate();
                                   m_packingWorld->setContactListner();
                                   m_packingWorld->ScaleBegin(nullptr, false);
                               });
}

void P003::newOutFiterGoodCreate() {
    for (int i = 1; i <= m_batchSizes[m_batchIndex]; ++i) {
        XKSprite* b = biscuit(i);
        if (!b) continue;
        const eng::Size size = b->getContentSize();
        const float w = std::max(kMinTouchWidth, size.width), h = std::max(kMinTouchHeight, size.height);
        // Widens the touch area evenly on both sides of a small biscuit. One of 40 by 60 gets w =
        // 70 and h = 60, so the rectangle starts at x -15, y 0.
        b->setCustomizeTouchRect(eng::Rect(-(w - size.width) / 2, -(h - size.height) / 2, w, h), true);
        b->setLocalZOrder(kBiscuitZOrder + i);
        b->setTag(i);
        b->setUserTag(userTagOf(i));
        // Builds the resting place's name with the number straight after "_pos": biscuit 3 of the
        // first batch goes to "ginger1_pos3".
        std::string place = XKUtils::stringAddInt("ginger", m_batchIndex + 1, 1) + "_pos";
        XKUtils::stringAddInt(place, i, 1);
        const eng::Vec2 target = inParentOf(b, node(place.c_str()));
        const int index = i - 1;
        // The flag lets one biscuit play the sound for the whole batch: the first to end its pause
        // finds 1 and sets 2, and the others see 2 and stay silent. BoxMoveInScene sets it back to
        // 1.
        b->runAction(eng::Sequence::create(eng::Delay::create(flyPause()), eng::CallFunction::create([] {
                                               if (kitchenPackingMoveInFlag != 1) return;
                                               Common::sound.play("Common:movein01");
                                               kitchenPackingMoveInFlag = 2;
                                           }),
                                           eng::Ease::inOut(eng::MoveTo::create(0.35f, target), 1),
                                           eng::CallFunction::create([this, index] { setBodyTouch(index); })));
    }
}

// Runs when a biscuit has finished its flight, so the physics does not act on it while MoveTo is
// steering it. The index counts from 0, and index + 1 gives back the biscuit number.
void P003::setBodyTouch(int index) {
    Box2dHandlerP003* world = m_packingWorld.get();
    world->setPreFixString(XKUtils::stringAddInt("ginger", m_batchIndex + 1, 1) + "_");
    world->createBodyByShapeListId(index + 1, 0, false, b2_dynamicBody, false, 0, 1, kRestitution);
    // The number of dynamic bodies serves as the tag of the one just made, so it has to be read
    // after the create call.
    const int newest = static_cast<int>(world->getDynamicBodyBodyList().size());
    if (b2Body* body = world->getdynamicBodyByTag(newest))
        if (auto* s = dynamic_cast<XKSprite*>(b2compat::userData<eng::Node>(body))) world->setNodeEvent(s);
}

// ---- the box -------------------------------------------------------------------------------------------

void P003::BoxMoveInScene() {
    kitchenPackingMoveInFlag = 1;
    XKSprite* box = sprite("box");
    XKSprite* cap = sprite("cap");
    if (!box || !cap) return;
    box->restoreSavedPosition(0);
    cap->restoreSavedPosition(0);
    // gameOutFitWillOver turned the lid to match the box, so the angle has to be undone for the
    // next batch.
    cap->restoreSavedRotation(0);
    box->runAction(eng::Sequence::create(eng::Delay::create(0.7f),
                                         eng::MoveTo::create(0.3f, eng::Vec2(box->getSavedPosition().x, kBoxInY))));
    cap->runAction(eng::Sequence::create(
        eng::Delay::create(0.7f),
        eng::Ease::inOut(eng::MoveTo::create(0.3f, eng::Vec2(cap->getSavedPosition().x, kLidInY)), 1),
        eng::CallFunction::create([this] {
            Common::sound.play("P003:pemmy_intro02");
            outFitShow();
        })));
}

void P003::outFitShow() {
    if (m_batchIndex >= kBatchCount) return;
    const int n = m_batchSizes[m_batchIndex];
    for (int i = 1; i <= n; ++i) {
        const int twin = twinOf(m_batchIndex, i);
        // Links a biscuit to its own slot and, for a look-alike, to the twin's slot too. In the
        // third batch biscuit 5 gets slots 5 and 8.
        if (XKSprite* b = biscuit(i)) b->setUserObject(SameUserObject::create(slot(i), twin ? slot(twin) : nullptr));
    }
    for (int i = 1; i <= n; ++i)
        if (XKSprite* s = slot(i)) s->runAction(eng::FadeIn::create(0.5f));
}

// ---- drops ------------------------------------------------------------------------------------------------

void P003::checkOutFitGoodCrash(eng::RefCounted*) {
    // The index can already be past the last batch while the final box is being closed, when there
    // are no slots to compare.
    if (!m_packingWorld || m_batchIndex >= kBatchCount) return;
    auto* b = dynamic_cast<XKSprite*>(m_packingWorld->getCurTouchNode());
    if (!b) return;
    for (int i = 1; i <= m_batchSizes[m_batchIndex]; ++i) {
        XKSprite* s = slot(i);
        // The biscuit must lie over the middle of a free slot with the same user tag, must not be
        // packed yet and must still have a current touch. Equal user tags let biscuit 2 of the
        // first batch drop into slot 7. The first slot that passes wins.
        if (s && PemmyUtils::isNodeInOtherNode(m_sceneJson, b, s, 0.5f, 0.5f, 1) && b->getTag() != kPackedTag &&
            b->getUserTag() == s->getUserTag() && m_packingWorld->getCurTouch() && s->getTag() != kPackedTag) {
            snapBiscuit(b, s, i);
            return;
        }
    }
    m_packingWorld->ScaleBegin(nullptr, false);
}

// Hands the biscuit over from the physics world to a 0.3 second glide into the slot. The body is
// destroyed here, so from now on the actions alone move the sprite.
void P003::snapBiscuit(XKSprite* b, XKSprite* s, int slotNumber) {
    Box2dHandlerP003* world = m_packingWorld.get();
    const eng::Vec2 target = inParentOf(b, s);
    b->setEnabled(false, true);
    // Must come before the tag is overwritten with kPackedTag below, since the filter is chosen by
    // the biscuit's number.
    world->setFilter(b->getTag());
    world->ScaleBegin(nullptr, false);
    auto* body = static_cast<b2Body*>(b->getUserData());
    if (body) {
        body->SetEnabled(false);
        // Cuts the link from body to sprite before the body is destroyed; setUserData(nullptr)
        // below cuts the other direction, so the sprite keeps no pointer to a destroyed body.
        body->GetUserData().pointer = 0;
    }
    // The size comes from the biscuit that belongs to the slot, not from the one dropped. Biscuit
    // 2 in slot 7 therefore grows or shrinks to biscuit 7's saved scale.
    XKSprite* owner = biscuit(slotNumber);
    const float sx = owner ? owner->getSavedScaleX() : b->getSavedScaleX();
    const float sy = owner ? owner->getSavedScaleY() : b->getSavedScaleY();
    b->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::ScaleTo::create(0.3f, sx, sy),
                           eng::Ease::create(eng::MoveTo::create(0.3f, target), eng::ease::Type::SineIn)),
        eng::CallFunction::create([this, b] { settleBiscuit(b); })));
    b->cancelThisTouch(world->getCurTouch());
    world->destroyBody(body);
    b->setUserData(nullptr);
    // Both tags change at once, not when the glide ends, so a second biscuit cannot claim the slot
    // in the meantime.
    b->setTag(kPackedTag);
    s->setTag(kPackedTag);
}

// Counts the biscuit after its glide has ended, so the tray does not start packing while the last
// one is still on its way.
void P003::settleBiscuit(XKSprite* b) {
    PemmyUtils::layerChange(b, m_tray.get(), kBiscuitZOrder);
    ++m_placedCount;
    Common::sound.play("P003:sfx_13");
    oneOutFitPeoplePutOk();
}

// Ends the batch when the count matches its size, for example on the eighth biscuit of the first
// batch. m_batchIndex rises as soon as the tray's packing is started, so during the whole closing
// animation it already names the next batch, while m_tray is still the old tray.
bool P003::oneOutFitPeoplePutOk() {
    if (m_placedCount != m_batchSizes[m_batchIndex]) return false;
    m_placedCount = 0;
    putOutFitPeopleToBox();
    ++m_batchIndex;
    return true;
}

// ---- packing the tray --------------------------------------------------------------------------------------

void P003::putOutFitPeopleToBox() {
    XKSprite* tray = m_tray.get();
    Common::sound.play("Pemmy:tone");
    Common::sound.play("Effect:correct01");
    PemmyUtils::playParticle(tray, "particles/correct01.plist", eng::Vec2());
    tray->setLocalZOrder(kTrayPackingZOrder);
    eng::Node* box = node("box");
    const eng::Vec2 into = inParentOf(tray, node("box_2"));
    // The lid starts to close 2.5 seconds after the last biscuit settles: 1.5 of waiting, 0.7 of
    // shrinking into the box and 0.3 of pause.
    tray->runAction(eng::Sequence::create(
        eng::Delay::create(1.5f),
        eng::Spawn::create(eng::RotateTo::create(0.7f, box->getRotation()),
                           eng::Ease::create(eng::ScaleTo::create(0.7f, 0.3f), eng::ease::Type::BackIn),
                           eng::Ease::inOut(eng::MoveTo::create(0.7f, into), 1)),
        eng::CallFunction::create([] { Common::sound.play("P003:sfx_14"); }), eng::Delay::create(0.3f),
        eng::CallFunction::create([this, tray] {
            // The tray gives up its raised drawing order before the lid comes over it.
            tray->restoreSavedZOrder();
            gameOutFitWillOver();
        })));
}

void P003::gameOutFitWillOver() {
    XKSprite* cap = sprite("cap");
    eng::Node* box = node("box");
    XKSprite* tray = m_tray.get();
    const float sx = cap->getSavedScaleX(), sy = cap->getSavedScaleY();
    // The spawn lasts as long as its longest part, the 0.5 second move, and the lid then shrinks
    // from 1.2 times back to its saved scale in 0.2, so it is shut after 0.7 seconds.
    cap->runAction(eng::Sequence::create(
        eng::Spawn::create(
            eng::Ease::create(eng::RotateTo::create(0.3f, box->getRotation()), eng::ease::Type::SineOut),
            eng::Ease::create(eng::ScaleTo::create(0.3f, sx * 1.2f, sy * 1.2f), eng::ease::Type::SineOut),
            eng::Ease::inOut(eng::MoveTo::create(0.5f, box->getPosition()), 1)),
        eng::ScaleTo::create(0.2f, sx, sy), eng::CallFunction::create([this, tray] {
            Common::sound.play("P003:sfx_15");
            tray->setVisible(false);
            // The index was raised before this callback, so reaching kBatchCount means that the
            // box just closed was the last one. The finish effect follows after 1 second and
            // gameWillOver 2 seconds later.
            if (m_batchIndex >= kBatchCount) {
                runActionDelay(1, [this] {
                    PemmyUtils::playParticle(m_sceneJson, "particles/finish.plist", eng::Vec2());
                    Common::sound.play("Effect:finish");
                    runActionDelay(2, [this] { gameWillOver(); });
                });
                return;
            }
            runActionDelay(0.5f, [this, tray] {
                PemmyUtils::playParticle(tray, "particles/correct02.plist", eng::Vec2());
                Common::sound.play("Effect:correct02");
                runActionDelay(1, [this, tray] {
                    // The old tray can go because restoreOutFitGameStatus, reached through
                    // BoxOutScene, looks up the next batch's tray sprite.
                    tray->removeFromParent();
                    BoxOutScene();
                });
            });
        })));
}

void P003::BoxOutScene() {
    XKSprite* box = sprite("box");
    XKSprite* cap = sprite("cap");
    // The lid is tied to the box so that one move takes both away.
    cap->followNode(box, eng::Vec2(), true, true);
    box->runAction(eng::Ease::inOut(eng::MoveTo::create(0.2f, box->getSavedPosition()), 1));
    runActionDelay(0.5f, [this, cap] {
        // The lid has to be released before BoxMoveInScene gives it a move of its own, or
        // following the box would compete with that move.
        cap->followNode(nullptr);
        // Runs before BoxMoveInScene so that the new slots are tagged and hidden by the time the
        // lid's callback fades them in.
        restoreOutFitGameStatus();
        BoxMoveInScene();
    });
}

void P003::gameWillOver() { finishGame(heartsForBakingTime(kitchenElapsedSeconds), kAchievementAmount); }

// Steps the physics for the current batch. After the last biscuit settles the index reaches
// kBatchCount and the update removes itself; the string must match the key it was scheduled under.
void P003::outFiterGoodUpdate(float dt) {
    if (m_batchIndex >= kBatchCount) {
        unschedule("outFiterGoodUpdate");
        return;
    }
    if (m_packingWorld) m_packingWorld->update(dt);
}
