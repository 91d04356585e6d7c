#include "DadRoomFixture.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/JavaSide.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/P034.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scenes/dining_dadroom/P0061.h"
#include "game/scenes/dining_dadroom/P0062.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "support/GLFixture.h"
#include "support/TouchHelpers.h"

#include <algorithm>
#include <cmath>
#include <string>

using eng::Vec2;

GameNumber DadRoomFixture::s_lastGame = kGameNone;
void* DadRoomFixture::s_lastArg = nullptr;

namespace {

// The number is a template argument because the call passes only `arg`, so each instance has to
// carry its own number to record.
template <GameNumber kNumber> eng::Node* makeStandIn(void* arg) {
    DadRoomFixture::s_lastGame = kNumber;
    DadRoomFixture::s_lastArg = arg;
    return XKLayer::create();
}

} // namespace

void DadRoomFixture::SetUp() {
    // Recording stand-ins for the scenes this executable does not link, before the shared set-up
    // stands in for the map with one that records nothing.
    static bool standIns = [] {
        if (!PLoader::getLoader(kP031Main)) new PLoader(kP031Main, &makeStandIn<kP031Main>, nullptr);
        if (!PLoader::getLoader(kP006Change)) new PLoader(kP006Change, &makeStandIn<kP006Change>, nullptr);
        if (!PLoader::getLoader(kP006Packaging)) new PLoader(kP006Packaging, &makeStandIn<kP006Packaging>, nullptr);
        return true;
    }();
    (void)standIns;
    RoomSceneFixture::SetUp();
    // Cleared last, because a number left by an earlier test would make untilLeftFor() succeed on
    // its first check.
    s_lastGame = kGameNone;
    s_lastArg = nullptr;
}

void DadRoomFixture::TearDown() {
    javaside::waitForAnswers();
    // Let a change of scene under way finish so the next test may change scene again.
    stepSeconds(Loading::kFadeSeconds * 2 + 0.5f);
    RoomSceneFixture::TearDown();
}

// `room` is a plain pointer and does not keep the room alive. After a change of scene it has to be
// set again, as from running<P006>(). It is null when the number has no loader or the loader makes
// another class.
P006* DadRoomFixture::enterRoom(DadRoomData* record) {
    room = enterWith<P006>(kP006Dadroom, record);
    return room;
}

eng::Node* DadRoomFixture::node(const char* name) const {
    return room && room->getSceneJson() ? room->getSceneJson()->getSubNode(name) : nullptr;
}

// Being enabled is not enough: an item still running an action may move, and a centre read from it
// would no longer be under the finger.
bool DadRoomFixture::untilDropped() {
    return until([&]() {
        for (const auto& item : room->getSundries())
            if (!item->isEnabled() || item->getNumberOfRunningActions() > 0) return false;
        for (const auto& item : room->getRubbish())
            if (!item->isEnabled() || item->getNumberOfRunningActions() > 0) return false;
        return true;
    });
}

void DadRoomFixture::dragItemTo(XKSprite* item, const Vec2& target, int holdFrames, int steps) {
    const Vec2 from = centre(item);
    // The picked copy stands off from the finger by the item's offset, so the finger aims short by
    // that much. With a target of (500, 300) and an offset of (0, 40) the finger ends at (500,
    // 260).
    const Vec2 to = target - room->getOffsetPoint(item);
    testtouch::down(from);
    testtouch::stepFrame(kSettleFrames);
    for (int i = 1; i <= steps; ++i) {
        testtouch::move(from + (to - from) * (static_cast<float>(i) / steps));
        testtouch::stepFrame();
    }
    for (int i = 0; i < holdFrames; ++i) {
        // The finger swings one point to either side so that each held frame still brings a move
        // event with a new position; the lift then happens exactly at `to`.
        testtouch::move(to + Vec2(i % 2 ? 1.0f : -1.0f, 0));
        testtouch::stepFrame();
    }
    testtouch::up(to);
    testtouch::stepFrame();
}

bool DadRoomFixture::putAway(XKSprite* item) {
    const bool sundry =
        std::find(room->getSundries().begin(), room->getSundries().end(), item) != room->getSundries().end();
    // Membership in the sundries decides the kind: a sundry has a place of its own, while
    // everything else goes to the bin, with a hold of only 2 frames.
    eng::Node* target = sundry ? room->getMoveToPointLayer(item) : node("trash");
    if (!target) return false;
    if (sundry)
        dragItemTo(item, worldOf(target));
    else
        dragItemTo(item, centre(target), 2);
    // Success is read from the item itself, which must be fully transparent right after the lift.
    // The pause follows only then, so a failed drop returns at once.
    if (item->getOpacity() != 0) return false;
    step(sundry ? 40 : 30);
    return true;
}

bool DadRoomFixture::tidyUp() {
    // The order matters: the finished check is read only after every item is away, and only then
    // does the dad get up to 120 frames to move in.
    return tidyUpAllBut({}) && room->checkIsFinished() && until([&]() { return room->isDadMovedIn(); }, 120);
}

bool DadRoomFixture::tidyUpAllBut(std::initializer_list<XKSprite*> kept) {
    // Pointers let one loop serve both containers without copying them. Frames run inside
    // putAway() while the loop holds its iterators, so this relies on the room keeping items in
    // these containers after they are put away.
    for (const auto* items : {&room->getSundries(), &room->getRubbish()})
        for (const auto& item : *items)
            if (std::find(kept.begin(), kept.end(), item.get()) == kept.end() && !putAway(item.get())) return false;
    return true;
}

XKSprite* DadRoomFixture::sundryOf(const char* kind) const {
    for (const auto& item : room->getSundries())
        if (P006::kindOf(item->getName()) == kind) return item.get();
    return nullptr;
}

namespace {

// Draws the scene directly instead of stepping a frame, so no scene time passes and two calls
// differ only by what was changed between them. The visit queues the drawing, render() carries it
// out, and only then can the pixels be read.
std::vector<uint8_t> drawnFrame(eng::Scene* scene) {
    GLFixture::clearScreen();
    eng::Renderer& renderer = eng::Renderer::instance();
    renderer.clear();
    scene->visit(&renderer, eng::Mat4::IDENTITY, eng::FLAGS_TRANSFORM_DIRTY);
    renderer.render();
    return GLFixture::readFrame(eng::RowOrder::BottomRowFirst);
}

} // namespace

eng::Rect DadRoomFixture::drawnBoxOf(eng::Scene* scene, eng::Node* n) {
    const bool shown = n->isVisible();
    n->setVisible(true);
    const std::vector<uint8_t> with = drawnFrame(scene);
    n->setVisible(false);
    const std::vector<uint8_t> without = drawnFrame(scene);
    n->setVisible(shown);
    // The limits start inside out, so the first differing pixel sets all four, and a `right` still
    // at -1 means that nothing differed.
    int left = GLFixture::kWidth, right = -1, bottom = GLFixture::kHeight, top = -1;
    for (int y = 0; y < GLFixture::kHeight; ++y)
        for (int x = 0; x < GLFixture::kWidth; ++x) {
            // Four bytes per pixel, rows from the bottom up, so y grows upwards in the box too.
            // Pixel x = 3 of the bottom row starts at byte 12.
            const size_t at = (static_cast<size_t>(y) * GLFixture::kWidth + x) * 4;
            if (std::equal(with.begin() + at, with.begin() + at + 4, without.begin() + at)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::min(bottom, y);
            top = std::max(top, y);
        }
    if (right < 0) return eng::Rect();
    // Both edges are inclusive, hence the + 1: columns 10 to 19 give a width of 10.
    return eng::Rect(left, bottom, right - left + 1, top - bottom + 1);
}

int DadRoomFixture::particlesIn(eng::Node* parent) {
    int count = 0;
    for (eng::Node* child : parent->getChildren())
        count += dynamic_cast<ParticleSystemQuadEx*>(child) != nullptr;
    return count;
}

bool DadRoomFixture::untilLeftFor(GameNumber game, int limit) {
    return until(
        [&]() {
            if (s_lastGame == game) return true;
            // The packing answers the room's number, so the two are told apart by their classes.
            if (game == kP006Packaging) return running<P0062>() != nullptr;
            if (game == kP006Dadroom) return running<P006>() != nullptr;
            eng::Scene* running = eng::Director::getInstance()->getRunningScene();
            if (!running) return false;
            for (eng::Node* child : running->getChildren())
                if (auto* next = dynamic_cast<PBase*>(child); next && next->getGameNumber() == game) return true;
            return false;
        },
        limit);
}

bool DadRoomFixture::tapRewardOk() {
    P034* popup = nullptr;
    if (!until([&]() { return (popup = roomtest::findBelow<P034>(room)) != nullptr; }, 600)) return false;
    eng::Node* ok = popup->getFinishJson() ? popup->getFinishJson()->getSubNode("ok") : nullptr;
    // The button must be at rest before its centre is read. The true returned below says that the
    // tap was sent, not what it led to.
    if (!ok || !until([&]() { return ok->isVisible() && ok->getNumberOfRunningActions() == 0; }, 600)) return false;
    testtouch::tap(centre(ok));
    step(2);
    return true;
}

bool DadRoomFixture::untilShelfOpen(P0061* dressUp, const char* slot) {
    return until([&]() {
        for (const auto& icon : dressUp->getClothIcons()) {
            auto* base = XKBase::convertToXKBase(icon.get());
            // Each icon's state must match what its name calls for. For "hat", "haticon" must be
            // disabled and "headicon" enabled; while the whole bar is shut, "headicon" fails the
            // test and the wait goes on.
            if (base->isEnabled() != (icon->getName() != std::string(slot) + "icon")) return false;
        }
        return true;
    });
}

// ---- the present packing ---------------------------------------------------------------------------

namespace {

eng::Node* part(P0062* packing, const char* name) {
    return packing->getSceneJson() ? packing->getSceneJson()->getSubNode(name) : nullptr;
}

XKSprite* iconOf(P0062* packing, int index) {
    eng::Node* clamp = part(packing, "clamp");
    if (!clamp || index < 0 || index >= static_cast<int>(clamp->getChildrenCount())) return nullptr;
    return dynamic_cast<XKSprite*>(clamp->getChildren().at(index)->getChildByName("icon"));
}

bool settled(eng::Node* n) {
    XKBase* base = XKBase::convertToXKBase(n);
    return n && base && base->isEnabled() && n->isVisible() && n->getNumberOfRunningActions() == 0;
}

} // namespace

P0062* DadRoomFixture::enterPacking(DadRoomData* record) { return enterWith<P0062>(kP006Packaging, record); }

void DadRoomFixture::swipe(const Vec2& from, float degrees, float length, int steps) {
    const float radians = degrees * 3.14159265f / 180;
    // An angle of 0 runs along +x and 90 along +y: 150 degrees over 120 points gives about (-104,
    // 60).
    const Vec2 along(std::cos(radians) * length, std::sin(radians) * length);
    testtouch::down(from);
    testtouch::stepFrame();
    for (int i = 1; i <= steps; ++i) {
        testtouch::move(from + along * (static_cast<float>(i) / steps));
        testtouch::stepFrame();
    }
    testtouch::up(from + along);
    testtouch::stepFrame();
}

void DadRoomFixture::dragFinger(const Vec2& from, const Vec2& to, int steps) {
    testtouch::down(from);
    testtouch::stepFrame(2);
    for (int i = 1; i <= steps; ++i) {
        testtouch::move(from + (to - from) * (static_cast<float>(i) / steps));
        testtouch::stepFrame();
    }
    // One more move, a point past the end, lets the scene see the finger at its goal for two
    // frames before the lift.
    testtouch::move(to + Vec2(1, 0));
    testtouch::stepFrame(2);
    testtouch::up(to);
    testtouch::stepFrame();
}

bool DadRoomFixture::untilGiftsReady(P0062* packing) {
    return until([&]() {
        if (packing->getGameStep() != P0062::kStepGift) return false;
        for (const auto& gift : packing->getGifts())
            if (!settled(gift.get())) return false;
        return true;
    });
}

int DadRoomFixture::ownGift(P0062* packing) {
    const std::string own = packing->getGiftNameByConfig();
    const auto& gifts = packing->getGifts();
    // The guest's gift is known by name only, so each gift's picture file is turned into a name
    // and the first match gives the index.
    for (size_t i = 0; i < gifts.size(); ++i)
        if (P0062::getGiftNameBySpriteName(gifts[i]->getSpriteFileName()) == own) return static_cast<int>(i);
    return -1;
}

bool DadRoomFixture::closeLid(P0062* packing) {
    eng::Node* box = part(packing, "boxLayer");
    // This order runs in step with kFlapAngles, so the two must change together: the second swipe
    // closes kFlap4 at 150 degrees.
    const P0062::boxStep order[] = {P0062::kFlap1, P0062::kFlap4, P0062::kFlap3, P0062::kFlap2};
    for (int i = 0; i < 4; ++i) {
        if (!until([&]() { return packing->getBoxStep() == order[i] && settled(box); }, 300)) return false;
        const float radians = kFlapAngles[i] * 3.14159265f / 180;
        // Starting 60 points before the centre with the default length of 120, the swipe crosses
        // the centre halfway and ends 60 points beyond it.
        swipe(centre(box) - Vec2(std::cos(radians), std::sin(radians)) * 60, kFlapAngles[i]);
        if (packing->getBoxStep() == order[i]) return false;
    }
    return true;
}

bool DadRoomFixture::wrapWith(P0062* packing, int index) {
    const auto ready = [&]() {
        // The icon is looked up afresh on each frame, since the bar's contents may change during
        // the wait. Its holder must also hang straight and still, or the centre read below would
        // be off.
        XKSprite* icon = iconOf(packing, index);
        return icon && settled(icon) && icon->getParent()->getNumberOfRunningActions() == 0 &&
               icon->getParent()->getRotation() == 0 && packing->getGameStep() == P0062::kStepWrapping;
    };
    if (!until(ready, 400)) return false;
    XKSprite* icon = iconOf(packing, index);
    dragFinger(centre(icon), centre(part(packing, "boxLayer")));
    return packing->getAppliedIcon() == icon;
}

bool DadRoomFixture::tapNext(PBase* scene) {
    XKButton* next = scene->getNextButton();
    if (!next ||
        !until([&]() { return next->isVisible() && next->isEnabled() && next->getNumberOfRunningActions() == 0; }, 300))
        return false;
    testtouch::tap(centre(next));
    step(2);
    return true;
}

bool DadRoomFixture::packPresent(P0062* packing, int gift, int paper, int ribbon) {
    if (!untilGiftsReady(packing)) return false;
    // A new box: nothing of the last one's wrapping, the guest picture on its lid.
    eng::Node* box = part(packing, "boxLayer");
    for (eng::Node* child : box->getChildren())
        EXPECT_TRUE(child->getName() != "ornamentPaper" && child->getName() != "ornamentBlet");
    EXPECT_EQ(packing->getLidSkeleton()->getSlotOpacity("paper"), 255);
    // Read before the gift is dragged, so the last line can check that this present raised the
    // count by exactly one. `gift` must be a valid index into the gifts, as it is not checked
    // here.
    const int before = packing->getPackedCount();
    dragFinger(centre(packing->getGifts()[gift].get()), centre(part(packing, "contactBox")));
    if (!closeLid(packing)) return false;
    if (!until([&]() { return packing->getOrnamentStep() == P0062::kOrnamentPaper; }, 300)) return false;
    if (!wrapWith(packing, paper) || !showsWrapping(packing, "ornamentPaper", "/paperA0") || !tapNext(packing))
        return false;
    // wrapWith() takes its icon by index from whatever the bar holds, so the ribbon step must have
    // begun before `ribbon` can mean a ribbon.
    if (!until([&]() { return packing->getOrnamentStep() == P0062::kOrnamentRibbon; }, 300)) return false;
    if (!wrapWith(packing, ribbon) || !showsWrapping(packing, "ornamentBlet", "/ribbonA0") || !tapNext(packing))
        return false;
    return packing->getPackedCount() == before + 1;
}

bool DadRoomFixture::showsWrapping(P0062* packing, const char* name, const char* picture) {
    auto* applied = dynamic_cast<XKSprite*>(part(packing, "boxLayer")->getChildByName(name));
    // A match anywhere in the file name is enough; which icon was chosen plays no part here, as
    // wrapWith() has already compared that.
    return applied && applied->getSpriteFileName().find(picture) != std::string::npos;
}
