/*
 * Plays the lobby room through synthetic touches, so that a test can start at a chosen step or run
 * the room to its end. The play methods go shoes, socks, cleaner, mat, and expect the lobby
 * already to be at their step; the first three end by asserting the next step. They share the
 * `lobby` pointer that enterLobby sets, so it must succeed first. Shoes and socks go through
 * grabFirst, which leaves the finger down, and moveAndLift, which carries and releases it. Fatal
 * assertions return from the helper alone, so a caller has to check for them itself.
 */
#include "LobbyFixture.h"

#include "framework/services/JavaSide.h"

#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/io/SettingsStore.h"
#include "framework/core/XKLayerJson.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/XKButton.h"
#include "framework/widgets/XKScrollLayer.h"
#include "game/scene_base/P034.h"
#include "game/scenes/map_cards_title/P031.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "support/GLFixture.h"
#include "support/RoomSceneFixture.h"
#include "support/TestEnv.h"
#include "support/TouchHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

eng::Vec2 lerp(const eng::Vec2& a, const eng::Vec2& b, float t) { return a + (b - a) * t; }

// The corners of a sweep that takes the cleaner's check area over every drop area of the rubbish,
// inside the arm's cone all the way.
const eng::Vec2 kCleanerSweep[] = {{425, 200}, {935, 200}, {935, 300}, {425, 300}};

} // namespace

void LobbyFixture::SetUp() {
    AppFixture::SetUp();
    // A room scene asks for its banner on entry: the Java side must be up.
    ASSERT_NO_FATAL_FAILURE(roomtest::startGameServices("lobby"));
    GameManager::destroy();
    // The real house map, which the reward popup leads back to: a call into it links its
    // registration into this executable.
    ASSERT_EQ(P031::gameOfRoom(1), kP001Lobby);
}

void LobbyFixture::TearDown() {
    javaside::waitForAnswers();
    // The wait mixes real sleep with stepped frames, so both other threads and the scene can move
    // a running change forward. It gives up after 600 rounds.
    for (int i = 0; i < 600 && Loading::isChangeRunning(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        step(1);
    }
    step(2);
    Common::sound.unloadAll();
    XKUtils::stopBackgroundMusic();
    GameManager::destroy();
    AppFixture::TearDown();
}

// Builds the scene through its registered loader, with a null argument, and hangs it under the
// test's scene. Returns null if there is no loader or it makes another class; `lobby` is then
// unset or null and the other helpers must not be called.
P001* LobbyFixture::enterLobby() {
    PLoader* loader = PLoader::getLoader(kP001Lobby);
    if (!loader) return nullptr;
    lobby = dynamic_cast<P001*>(loader->getCreateSceneSelector()(nullptr));
    if (lobby) scene()->addChild(lobby);
    return lobby;
}

eng::Node* LobbyFixture::node(const char* name) const { return lobby->getSceneJson()->getSubNode(name); }

// The node's position, meaning its anchor point, in world space. It equals centreOf only when the
// anchor is in the middle.
eng::Vec2 LobbyFixture::worldOf(eng::Node* n) {
    return n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition()) : n->getPosition();
}

eng::Vec2 LobbyFixture::centreOf(eng::Node* n) {
    const eng::Size s = n->getContentSize();
    return n->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
}

void LobbyFixture::dragTo(const eng::Vec2& from, const eng::Vec2& to, int moves, int holdFrames) {
    testtouch::down(from);
    step(1);
    moveAndLift(from, to, moves, holdFrames);
}

// Expects the finger to be down already. Counting from 1 makes the last move land exactly on `to`:
// with 12 moves the first covers a twelfth of the way. The hold frames pass before the lift,
// giving a body dragged by the finger time to catch up.
void LobbyFixture::moveAndLift(const eng::Vec2& from, const eng::Vec2& to, int moves, int holdFrames) {
    for (int i = 1; i <= moves; ++i) {
        testtouch::move(lerp(from, to, float(i) / moves));
        step(1);
    }
    step(holdFrames);
    testtouch::up(to);
    step(1);
}

XKSprite* LobbyFixture::shoeNamed(P001* lobby, const std::string& name) {
    for (const auto& s : lobby->getShoes())
        if (s->getName() == name) return s.get();
    return nullptr;
}

eng::Node* LobbyFixture::footprintOf(P001* lobby, XKSprite* shoe) {
    // Dropping the first four characters leaves the suffix that shoe and footprint share;
    // playShoes and playSocks pair names the same way.
    return lobby->getSceneJson()->getSubNode(("footprint_" + shoe->getName().substr(4)).c_str());
}

// `tookIt` is read one frame after the press, before any movement. The drag is carried out even
// when the shoe was not taken, so the caller has to look at the flag.
void LobbyFixture::dragShoe(P001* lobby, XKSprite* shoe, const eng::Vec2& to, bool* tookIt) {
    const eng::Vec2 from = worldOf(shoe);
    testtouch::down(from);
    testtouch::stepFrame(1);
    *tookIt = lobby->getHeldShoe() == shoe;
    for (int i = 1; i <= 12; ++i) {
        testtouch::move(from + (to - from) * (i / 12.0f));
        testtouch::stepFrame(1);
    }
    testtouch::stepFrame(30);
    testtouch::up(to);
    testtouch::stepFrame(25);
}

// Finds a shoe with user tag 1 whose press point no later shoe in the list covers. Later entries
// count as lying on top: with A, B, C, shoe B is checked against C but not A. A non-empty
// `notKind` skips shoes whose first five characters match it.
XKSprite* LobbyFixture::takeableShoe(P001* lobby, const std::string& notKind) {
    for (const auto& s : lobby->getShoes()) {
        if (s->getUserTag() != 1 || (!notKind.empty() && s->getName().substr(0, 5) == notKind)) continue;
        bool covered = false;
        bool above = false;
        for (const auto& o : lobby->getShoes()) {
            if (o.get() == s.get()) {
                above = true;
                continue;
            }
            if (above && o->getContentRectInWorld().containsPoint(worldOf(s.get()))) covered = true;
        }
        if (!covered) return s.get();
    }
    return nullptr;
}

void LobbyFixture::placeShoes(P001* lobby, int count) {
    for (int attempt = 0; attempt < 30 && count > 0; ++attempt) {
        XKSprite* shoe = takeableShoe(lobby);
        ASSERT_NE(shoe, nullptr);
        bool took = false;
        dragShoe(lobby, shoe, worldOf(footprintOf(lobby, shoe)), &took);
        // Counts a shoe only once its user tag has become 2, so a failed drag costs one of the 30
        // attempts and a shoe is chosen afresh.
        if (shoe->getUserTag() == 2) --count;
    }
    ASSERT_EQ(count, 0);
}

namespace {
// A footprint holding a shoe of another kind than `kind`: a drop there is always wrong.
eng::Node* otherKindsFootprint(P001* lobby, int kind) {
    for (auto& r : lobby->getMatchList())
        if (r.type != P001::kGoodsNone && r.type != kind && r.goods) return r.place.get();
    return nullptr;
}
} // namespace

// Presses the first ready piece and returns the one the scene really took, which may differ from
// the one pressed. On success the finger stays down at `from` and the caller must lift it; on null
// no finger is down and ten frames have passed.
XKSprite* LobbyFixture::grabFirst(const std::vector<eng::RefPtr<XKSprite>>& pieces,
                                  const std::function<bool(XKSprite*)>& ready,
                                  const std::function<XKSprite*(XKSprite*)>& taken, eng::Vec2* from) {
    // Each attempt starts one piece further on, so a piece that cannot be taken where it lies
    // (under another one) does not hold the play up.
    static size_t attempt = 0;
    // The counter is shared by shoes and socks and lives on between tests. With 5 pieces and
    // attempt 7 the search runs 2, 3, 4, 0, 1.
    ++attempt;
    XKSprite* first = nullptr;
    for (size_t i = 0; i < pieces.size() && !first; ++i) {
        XKSprite* piece = pieces[(attempt + i) % pieces.size()].get();
        if (ready(piece)) first = piece;
    }
    if (!first) {
        step(10);
        return nullptr;
    }
    *from = worldOf(first);
    testtouch::down(*from);
    step(1);
    XKSprite* held = taken(first);
    if (!held) {
        testtouch::up(*from);
        step(10);
    }
    return held;
}

// Wrong drops use up rounds from the same limit of 40, since the shoe still has to be placed
// afterwards. One is spent only when another kind's footprint is available; otherwise the shoe
// goes to its own.
void LobbyFixture::playShoes(int wrongShoeDrops) {
    ASSERT_TRUE(stepUntil([&] { return lobby->getWorld()->GetBodyCount() > 6; }, 3)) << "the shoes got no bodies";
    for (int round = 0; round < 40 && lobby->getCurStep() == P001::kStepShoes; ++round) {
        eng::Vec2 from;
        XKSprite* held = grabFirst(
            lobby->getShoes(), [](XKSprite* s) { return s->getUserTag() == 1 && s->isEnabled(); },
            [this](XKSprite*) { return static_cast<XKSprite*>(lobby->getHeldShoe()); }, &from);
        if (!held) continue;
        eng::Node* target = nullptr;
        if (wrongShoeDrops > 0) target = otherKindsFootprint(lobby, held->getTag());
        if (target)
            --wrongShoeDrops;
        else
            target = node(("footprint_" + held->getName().substr(4)).c_str());
        moveAndLift(from, worldOf(target));
        stepSeconds(0.4f);
    }
    ASSERT_EQ(lobby->getCurStep(), P001::kStepSocks);
}

void LobbyFixture::playSocks() {
    ASSERT_TRUE(stepUntil([&] { return !lobby->getSocks().empty() && lobby->getSocks().front()->isEnabled(); }, 4));
    stepSeconds(0.4f); // the drawers have finished sliding open
    for (int round = 0; round < 40 && lobby->getCurStep() == P001::kStepSocks; ++round) {
        eng::Vec2 from;
        XKSprite* held = grabFirst(
            lobby->getSocks(), [](XKSprite* s) { return s->isVisible() && s->isEnabled(); },
            [this](XKSprite*) -> XKSprite* {
                // The held sock is recognised by its raised z order, as the one in the hand need
                // not be the one pressed.
                for (const auto& sock : lobby->getSocks())
                    if (sock->getLocalZOrder() == P001::kHeldZ && sock->isEnabled()) return sock.get();
                return nullptr;
            },
            &from);
        if (!held) continue;
        moveAndLift(from, worldOf(node(("drawer_" + held->getName().substr(4)).c_str())), 12, 0);
        stepSeconds(0.8f);
    }
    ASSERT_EQ(lobby->getCurStep(), P001::kStepRubbish);
}

void LobbyFixture::playCleaner() {
    auto* cleaner = dynamic_cast<XKBase*>(lobby->getSceneJson()->getSubBase("cleaner"));
    ASSERT_NE(cleaner, nullptr);
    ASSERT_TRUE(stepUntil([&] { return cleaner->isEnabled(); }, 5)) << "the cleaner never became ready";
    auto floorClean = [&] {
        for (const auto& piece : lobby->getRubbish())
            if (piece->isVisible()) return false;
        return true;
    };
    const eng::Vec2 grab = centreOf(node("touchLayer"));
    testtouch::down(grab);
    step(1);
    const eng::Vec2 finger = sweepCleaner(grab, floorClean);
    // Not a fatal check, so the finger is still lifted when rubbish remains.
    EXPECT_TRUE(stepUntil(floorClean, 1)) << "rubbish left on the floor";
    testtouch::up(finger);
    ASSERT_TRUE(stepUntil([&] { return lobby->getCurStep() == P001::kStepMat; }, 4));
}

// Moves about 3 units a frame so that the cleaner passes over the rubbish instead of jumping it:
// the 510 wide front row takes 170 moves. Once `done` holds, the remaining legs make no moves, and
// the returned point is where the finger still rests.
eng::Vec2 LobbyFixture::sweepCleaner(eng::Vec2 finger, const std::function<bool()>& done) {
    // As a child sweeps the floor: along the front rows, then back along the rear ones.
    for (const eng::Vec2& to : kCleanerSweep) {
        const int moves = std::max(1, int(finger.distance(to) / 3));
        // A fixed start for the leg, because `finger` changes inside the loop.
        const eng::Vec2 from = finger;
        for (int i = 1; i <= moves && !done(); ++i) {
            finger = lerp(from, to, float(i) / moves);
            testtouch::move(finger);
            step(1);
        }
    }
    return finger;
}

void LobbyFixture::playMatAndNext() {
    stepSeconds(0.7f); // the panel slides in
    eng::Node* icon = node("matIcon2");
    testtouch::tap(worldOf(icon));
    stepSeconds(0.8f);
    XKButton* next = lobby->getNextButton();
    ASSERT_TRUE(next->isVisible());
    stepSeconds(1.0f); // its drop-in
    testtouch::tap(worldOf(next));
    stepSeconds(1.2f);
}

namespace {
// Searches depth first and lists a popup before those nested in it, so popup() returns the
// outermost of a nested pair.
void collectPopups(eng::Node* node, std::vector<P034*>& out) {
    for (eng::Node* child : node->getChildren()) {
        if (auto* p = dynamic_cast<P034*>(child)) out.push_back(p);
        collectPopups(child, out);
    }
}
} // namespace

int LobbyFixture::popupCount() const {
    std::vector<P034*> found;
    collectPopups(scene(), found);
    return static_cast<int>(found.size());
}

P034* LobbyFixture::popup() const {
    std::vector<P034*> found;
    collectPopups(scene(), found);
    return found.empty() ? nullptr : found.front();
}

// Plays up to the rubbish step and stops when the cleaner is enabled, with no finger down and
// nothing swept yet.
void LobbyCleaner::SetUp() {
    LobbyFixture::SetUp();
    ASSERT_NE(enterLobby(), nullptr);
    ASSERT_NO_FATAL_FAILURE(playShoes());
    ASSERT_NO_FATAL_FAILURE(playSocks());
    auto* head = lobby->getSceneJson()->getSubBase("cleaner");
    ASSERT_TRUE(stepUntil([&] { return head->isEnabled(); }, 5));
}

int LobbyCleaner::visibleRubbish() const {
    int n = 0;
    for (const auto& piece : lobby->getRubbish())
        n += piece->isVisible() ? 1 : 0;
    return n;
}
