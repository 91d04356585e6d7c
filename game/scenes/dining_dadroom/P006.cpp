// Contents: 1. registration and creation  2. look-ups  3. set-up  4. the drop-in and idle hints
//           5. scoring  6. visits, walks and the end of the game
#include "game/scenes/dining_dadroom/P006.h"

#include "audio/AudioEngine.h"
#include "engine/actions/Actions.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKLayerJsonPreload.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scene_base/TipArrowSprite.h"
#include "game/scene_base/Vampire.h"
#include "game/scenes/dining_dadroom/DadRoomMoves.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/ShellLog.h"

#include <algorithm>
#include <random>

namespace {

// ---- 1. registration and creation --------------------------------------------------------------------
PLoader s_loader(kP006Dadroom, &P006::createSceneNode, &P006::asyncLoadSceneResource);

constexpr float kDesignWidth = 1363;
constexpr float kDesignHeight = 768;
// Gap between the top edge of the design area and the lower edge of an item waiting to fall, for
// items anchored at their centre.
constexpr float kDropStartAbove = 50;
constexpr float kDadStartY = -350;
constexpr float kDadStartScale = 1.6f;
constexpr float kArrivalWait = 0.5f;
constexpr float kNextSceneWait = 0.5f;
constexpr float kChangeWalkDelay = 0.8f;
constexpr float kRevealDelay = 0.5f;
constexpr float kFinishDelay = 3;
// Equal to the end scale of the "pack" walk in kWalks. Change both together, or the dad jumps in
// size between the end of that walk and the room rebuilt by clearDesk.
constexpr float kTidyDeskScale = 1.12f;
constexpr float kDressedDadScale = 0.36f;
constexpr float kRevealParticleX = 170;
constexpr const char* kTidyDesk = "game/p006_dadroom/dadroom01/furniture/desk02.png";
constexpr const char* kRubbishFolder = "game/p006_dadroom/dadroom01/rubbish/";
const char* const kRubbishPictures[] = {"apple.png", "coke1.png", "coke2.png", "paper1.png", "paper2.png"};
// Must stay at or below both the number of pictures (5) and kRubbishPlaces (7), because
// initRubbish indexes both shuffled lists up to this count without a check.
constexpr int kRubbishPieces = 4;
constexpr int kRubbishPlaces = 7;
// loadDadCloth walks these four slots with an array of the same length, so a new slot needs that
// array and both loops there enlarged.
const char* const kOutfitSlots[] = {"hat", "head", "cloth", "item"};

// One walk of the dad: the layout node he goes to, how long he takes, his size on arrival, and the
// scene that opens afterwards.
struct Walk {
    const char* kind;
    const char* target;
    float seconds;
    float endScale;
    GameNumber next;
};
const Walk kWalks[] = {{"pack", "vampirePos_1", 4.0f, 1.12f, kP006Packaging},
                       {"change", "vampirePos_2", 0.8f, 1.28f, kP006Change}};

// Returns a pointer into the static table, so it stays valid for the whole run; an unknown kind
// gives null and callers test for it.
const Walk* walkOf(const std::string& kind) {
    for (const Walk& walk : kWalks)
        if (kind == walk.kind) return &walk;
    return nullptr;
}

// Searching backwards from position 0 lets rfind match at the very start only, so the rest of the
// text is not scanned.
bool startsWith(const std::string& text, const char* word) { return text.rfind(word, 0) == 0; }

} // namespace

eng::Node* P006::createSceneNode(void* arg) { return PBase::createSceneNodeOf<P006>(arg); }

void P006::asyncLoadSceneResource() { XKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {}); }

// Both limits belong to the better side: exactly kThreeHeartsUpTo still gives 3, and exactly
// kOneHeartAbove still gives 2.
int P006::heartsForSeconds(float seconds) {
    if (seconds <= kThreeHeartsUpTo) return 3;
    if (seconds > kOneHeartAbove) return 1;
    return 2;
}

// "sock_1" gives "sock". Without an underscore find returns npos and the whole name comes back.
std::string P006::kindOf(const std::string& name) { return name.substr(0, name.find('_')); }

// Picks between the two pictures of a fixture by rewriting the end of the path: "room/book01.png"
// with kind "book" and swapped true becomes "room/book02.png". Everything after the kind is
// replaced, including the extension. A path whose file name lacks the kind is returned unchanged.
std::string P006::swappedPicture(const std::string& path, const std::string& kind, bool swapped) {
    const size_t slash = path.rfind('/');
    // The search starts after the last slash, so a folder that happens to contain the kind is not
    // mistaken for the file name.
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t at = path.find(kind, nameStart);
    if (kind.empty() || at == std::string::npos) return path;
    return path.substr(0, at) + kind + (swapped ? "02.png" : "01.png");
}

P006::~P006() { clearVoiceWait(); }

// ---- 2. look-ups ---------------------------------------------------------------------------------------

eng::Node* P006::node(const std::string& name) const { return m_sceneJson ? m_sceneJson->getSubNode(name) : nullptr; }

XKSprite* P006::sprite(const std::string& name) const {
    return m_sceneJson ? m_sceneJson->getSubSprite(name) : nullptr;
}

// Null when the group or the child is absent from the layout, so callers can check one result for
// both cases.
eng::Node* P006::fixedChild(const std::string& name) const {
    eng::Node* fixed = node("fixedSundries");
    return fixed ? fixed->getChildByName(name) : nullptr;
}

eng::Vec2 P006::getNodePointInWorld(eng::Node* n) const { return dadroom::pointInWorld(n); }

eng::Vec2 P006::getNodePointInNode(eng::Node* n, const eng::Vec2& world) const {
    return dadroom::pointInParent(n, world);
}

void P006::setSpriteEnable(const std::vector<eng::RefPtr<XKSprite>>& items, bool enabled) {
    dadroom::setAllEnabled(items, enabled);
}

// The map is keyed by the item's address; an item without a copy gives null.
XKSprite* P006::getCopyOf(XKSprite* item) const {
    auto found = copies.find(item);
    return found == copies.end() ? nullptr : found->second.get();
}

// ---- 3. set-up ----------------------------------------------------------------------------------------

bool P006::init() {
    // The order matters: roomData must exist before initData reads its flags, and initEvent binds
    // the lists that initData fills. roomData is also made before the layout check, because
    // onEnterTransitionDidFinish reads it even when the layout failed to load.
    if (!PBase::init()) return false;
    initNextButton();
    initSceneJson(kLayoutFile);
    initGameData();
    if (!m_sceneJson) return true;
    initData();
    initEvent();
    initOther();
    return true;
}

void P006::initGameData() { roomData = DadRoomData::fromSceneArg(m_sceneArg); }

// Keeps the item's horizontal place and lifts it above the screen. An item 100 high starts at
// world height 768 + 50 + 50 = 868. The item must already have its parent, since the world point
// is converted back into the parent's coordinates.
eng::Vec2 P006::dropStart(XKSprite* item) const {
    const eng::Vec2 world = getNodePointInWorld(item);
    return getNodePointInNode(item,
                              eng::Vec2(world.x, kDesignHeight + item->getContentSize().height / 2 + kDropStartAbove));
}

void P006::initData() {
    if (eng::Node* layer = node("disposeSundries")) {
        // Carried through the whole loop so that a sock knows which place the sock before it took.
        int sockMemory = 0;
        for (eng::Node* child : layer->getChildren()) {
            auto* item = dynamic_cast<XKSprite*>(child);
            if (!item) continue;
            initSundriesPosition(item, sockMemory);
            // The resting place is saved before the item is lifted out of view; dropGoods reads it
            // back as the landing point. Swapping these two lines would make items land above the
            // screen.
            item->saveCurrentProperties();
            item->setPosition(dropStart(item));
            sundries.emplace_back(item);
        }
    }
    // Hides the pieces that come with the layout. It has to run before initRubbish, which adds its
    // own visible pieces to the same layer.
    if (eng::Node* layer = node("rubbish"))
        for (eng::Node* child : layer->getChildren())
            child->setVisible(false);
    initRubbish();
    walkingDad = XKSkeletonAnimation::createWithFile(kWalkingDadSkeleton, 1.0f);
    if (walkingDad) {
        walkingDad->setSkin("Empty");
        // The negative horizontal scale mirrors the figure. moveDad and clearDesk keep the same
        // sign, otherwise he would turn over during a walk.
        walkingDad->setScale(-kDadStartScale, kDadStartScale);
        walkingDad->completeListener = [](int, int) {};
        walkingDad->setPosition(kDesignWidth / 2, kDadStartY);
        m_sceneJson->addChild(walkingDad.get(), kDadZOrder);
    } else {
        shellLog("P006::initData", std::string("no skeleton ") + kWalkingDadSkeleton);
    }
    eng::Node* drawer = fixedChild("drawerBox");
    eng::Node* closed = fixedChild("closeDrawerPoint");
    if (drawer && closed) drawer->setPosition(closed->getPosition());
    // The later stage is tested first, so a record with both flags set is shown as dressed.
    // onEnterTransitionDidFinish tests in the same order, which keeps the room and the flow that
    // follows in step.
    if (roomData->changeDone) {
        clearRoom();
        clearDesk();
        loadDadCloth();
    } else if (roomData->packDone) {
        clearRoom();
        clearDesk();
    }
}

// Chooses one of the marked places for the item's kind: two for most kinds, three for socks. An
// item whose name matches no kind, or whose place is missing, keeps its layout position.
void P006::initSundriesPosition(XKSprite* item, int& sockMemory) {
    std::random_device device("default");
    std::mt19937 generator(device());
    eng::Node* places = node("randompos");
    const std::string& name = item->getName();
    std::string place;
    for (const char* kind : {"cap", "belt", "pot", "book", "art"})
        if (startsWith(name, kind)) place = XKUtils::stringAddInt(kind, XKUtils::randomInt(2) + 1, 2);
    if (startsWith(name, "sock")) {
        std::vector<int> candidates;
        // Leaves out only the place used last, so two socks in a row never share one. After place
        // 2 the choice is 1 or 3. At most one of three is removed, so front() has an element; a
        // third sock may return to the first one's place.
        for (int n = 1; n <= 3; ++n)
            if (n != sockMemory) candidates.push_back(n);
        std::shuffle(candidates.begin(), candidates.end(), generator);
        sockMemory = candidates.front();
        place = XKUtils::stringAddInt("sock", sockMemory, 2);
    }
    eng::Node* start = places && !place.empty() ? places->getChildByName(place) : nullptr;
    if (!start) return;
    item->setPosition(start->getPosition());
    item->setRotation(start->getRotationSkewX());
}

void P006::initRubbish() {
    eng::Node* layer = node("rubbish");
    eng::Node* places = node("randompos");
    if (!layer || !places) return;
    std::random_device device("default");
    std::mt19937 generator(device());
    std::vector<std::string> names(std::begin(kRubbishPictures), std::end(kRubbishPictures));
    std::vector<int> slots;
    for (int n = 1; n <= kRubbishPlaces; ++n)
        slots.push_back(n);
    // Shuffling both lists and taking their first entries gives four different pictures in four
    // different places, with no need to check for repeats.
    std::shuffle(names.begin(), names.end(), generator);
    std::shuffle(slots.begin(), slots.end(), generator);
    for (int i = 0; i < kRubbishPieces; ++i) {
        eng::Node* place = places->getChildByName(XKUtils::stringAddInt("rubbish", slots[i], 2));
        XKSprite* piece = XKSprite::create((kRubbishFolder + names[i]).c_str(), true);
        if (!place || !piece) continue;
        piece->setPosition(place->getPosition());
        // Saved while the piece is at its resting place, then added to the layer, then lifted:
        // dropStart needs the parent, and dropGoods needs the saved position.
        piece->saveCurrentProperties();
        layer->addChild(piece);
        piece->setPosition(dropStart(piece));
        rubbish.emplace_back(piece);
    }
}

void P006::initEvent() {
    auto bind = [this](XKSprite* item, touchType type) {
        // Items stay untouchable until startTidyUp enables them after the fall. On a return from
        // packing or dress-up that never runs, so the cleared room does not react.
        item->setEnabled(false, true);
        item->noClickMoveEffect();
        item->setTouchSwallowsTouches(true);
        item->setOnTouchAble([this, type](eng::Node* n, XKTouchEvent* e) { return onTouchBegan(n, e, type); });
        item->setOnWillMoveTo([this, type](eng::Node* n, XKTouchEvent* e) { return onTouchMoved(n, e, type); });
        item->setOnTouchEnded([this, type](eng::Node* n, XKTouchEvent* e) { onTouchEnded(n, e, type); });
    };
    for (const auto& item : sundries)
        bind(item.get(), kTouchSundry);
    for (const auto& item : rubbish)
        bind(item.get(), kTouchRubbish);
}

void P006::initOther() {
    tipArrow = TipArrowSprite::create("game/p000_general/arrowSmall.png", eng::Vec2(), -90, 0.5f);
    if (tipArrow) {
        tipArrow->setAnchorPoint(eng::Vec2(0, 0.5f));
        m_sceneJson->addChild(tipArrow.get(), kHintZOrder);
    }
    hintCircle = XKSprite::create("game/p006_dadroom/dadroom01/circle.png", true);
    if (hintCircle) {
        hintCircle->setAnchorPoint(eng::Vec2(0.5f, 0.4f));
        hintCircle->setPosition(eng::Vec2());
        hintCircle->setScale(0.5f);
        hintCircle->setOpacity(0);
        // The state saved here is the invisible one at half size, so restoring the saved
        // properties hides the circle again.
        hintCircle->saveCurrentProperties();
        m_sceneJson->addChild(hintCircle.get(), kHintZOrder);
    }
}

// ---- 4. the drop-in and idle hints ---------------------------------------------------------------------

void P006::startTidyUp() {
    dropGoods(
        sundries,
        [this]() {
            // The clock and the hints start once the sundries have landed, so the fall does not
            // count against the player. The rubbish has its own timer and becomes touchable
            // separately.
            setSpriteEnable(sundries, true);
            setIsTips(true);
            setTipStep(kTipItems);
            scheduleUpdate();
        },
        "dropSundriesEnd", 0);
    dropGoods(
        rubbish, [this]() { setSpriteEnable(rubbish, true); }, "dropRubbishEnd", 0);
    Common::sound.play("P006:pemmy_intro01");
}

// Drops every item with its own random wait and a small bounce, then calls done once, after the
// slowest has settled. An empty list still calls done, after the end margin alone. Each call needs
// its own key so that the timers do not get in each other's way.
void P006::dropGoods(const std::vector<eng::RefPtr<XKSprite>>& items, const std::function<void()>& done,
                     const std::string& key, float delay) {
    float longest = 0;
    for (const auto& item : items) {
        Common::sound.play("P006:sfx_14");
        const eng::Vec2 target = item->getSavedPosition() + eng::Vec2(XKUtils::randomInt(dadroom::kDropScatterX),
                                                                      XKUtils::randomInt(dadroom::kDropScatterY));
        // The range is turned into ten-thousandths of a second because randomInt works in whole
        // numbers; dividing by 10000 brings it back to seconds.
        const float wait =
            dadroom::kDropWaitMin +
            XKUtils::randomInt(static_cast<int>((dadroom::kDropWaitMax - dadroom::kDropWaitMin) * 10000)) / 10000.0f;
        item->runAction(eng::Sequence::create(
            eng::Show::create(), eng::Delay::create(delay), eng::Delay::create(wait),
            eng::MoveTo::create(dadroom::kDropSeconds, target),
            eng::MoveTo::create(dadroom::kBounceSeconds, target + eng::Vec2(0, dadroom::kBounceHeight)),
            eng::MoveTo::create(dadroom::kBounceSeconds, target)));
        // Must add up the same steps as the sequence above. A step added there and not here would
        // let done run while items are still moving.
        longest = std::max(longest, delay + wait + dadroom::kDropSeconds + 2 * dadroom::kBounceSeconds);
    }
    scheduleOnce([done](float) { done(); }, longest + dadroom::kDropEndMargin, key);
}

void P006::update(float dt) {
    // This total decides the hearts in moveInDad, which also stops the updates.
    playTime += dt;
    gameTips(dt);
}

// Draws again until it hits an enabled item. The caller must make sure that the list holds at
// least one, as gameTips does; otherwise the loop would not end.
XKSprite* P006::randomTipSundries(const std::vector<eng::RefPtr<XKSprite>>& items) {
    for (;;) {
        XKSprite* item = items[XKUtils::randomInt(static_cast<int>(items.size()))].get();
        if (item->isEnabled()) return item;
    }
}

void P006::gameTips(float dt) {
    if (!isTips) return;
    unHandleTime += dt;
    if (unHandleTime < kHintIdleSeconds) return;
    // Reset before the step is checked, so another step also begins a fresh idle period instead of
    // firing as soon as the step changes back.
    unHandleTime = 0;
    if (tipStep != kTipItems) return;
    auto anyEnabled = [](const std::vector<eng::RefPtr<XKSprite>>& items) {
        return std::any_of(items.begin(), items.end(), [](const eng::RefPtr<XKSprite>& i) { return i->isEnabled(); });
    };
    const bool a = anyEnabled(sundries);
    const bool b = anyEnabled(rubbish);
    XKSprite* picked = nullptr;
    // The list is chosen first and the item second, so one last piece of rubbish beside nine
    // sundries is hinted half the time, not one time in ten.
    if (a && b)
        picked = XKUtils::randomInt(2) == 0 ? randomTipSundries(sundries) : randomTipSundries(rubbish);
    else if (a)
        picked = randomTipSundries(sundries);
    else if (b)
        picked = randomTipSundries(rubbish);
    if (!picked) return;
    lastHinted = picked;
    InteractiveAnimation::tip(picked, ZPAniTypeTip(0), 0, 0, false, 0, 1, nullptr, nullptr);
}

// ---- 5. scoring ---------------------------------------------------------------------------------------

bool P006::checkIsFinished() const {
    // Zero opacity is the mark of a tidied item. Empty lists count as finished, so missing rubbish
    // does not block the end of the tidy-up.
    auto done = [](const eng::RefPtr<XKSprite>& item) { return item->getOpacity() == 0; };
    return std::all_of(sundries.begin(), sundries.end(), done) && std::all_of(rubbish.begin(), rubbish.end(), done);
}

// Can be called after each tidied item: it does nothing until all are gone, and the flag lets it
// act only once.
void P006::moveInDad() {
    if (!checkIsFinished() || dadMovedIn) return;
    dadMovedIn = true;
    unscheduleUpdate();
    // Stored before the walk begins, because roomData is handed to the next scene when the walk is
    // over.
    roomData->hearts = heartsForSeconds(playTime);
    moveDad("pack");
    Common::sound.play("Pemmy:tone");
}

// ---- 6. visits, walks and the end of the game ------------------------------------------------------

void P006::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (roomData->changeDone)
        onBackFromDressUp();
    else if (roomData->packDone)
        onBackFromPacking();
    else
        startTidyUp();
}

void P006::onExit() {
    // The finish callback held by the audio engine captures this scene, so it has to be removed
    // before the scene goes away. The destructor repeats the call for a scene that never exits
    // normally.
    clearVoiceWait();
    PBase::onExit();
}

void P006::onBackFromPacking() {
    if (eng::Node* desk = fixedChild("desk"))
        PemmyUtils::playParticle(desk, "particles/vary01.plist", eng::Vec2(80, 50));
    if (walkingDad) walkingDad->playAnimation("aniHappy01", false, 0);
    Common::sound.play("Vampire:happy");
    // Leaves the happy animation 0.8 s before the walking animation takes its place.
    scheduleOnce([this](float) { moveDad("change"); }, kChangeWalkDelay, "gotoChangeSchedule");
}

void P006::onBackFromDressUp() {
    // The outfit appears at 0.5 s and the game finishes at 3 s, so the new clothes are on view for
    // 2.5 s. The order of these two lines has no effect.
    scheduleOnce([this](float) { finishRoom(); }, kFinishDelay, "onFinishedGameSchedule");
    scheduleOnce([this](float) { revealOutfit(); }, kRevealDelay, "vampireClothSchedule");
}

// A chain entered at the dress-up without a record has no tidy-up hearts; the reward takes 1 to 3.
void P006::finishRoom() {
    // A stored 0 becomes 1, while 1, 2 and 3 pass through unchanged.
    finishedHearts = std::min(3, std::max(1, roomData->hearts));
    ++finishCount;
    finishGame(finishedHearts, kAchievementAmount);
}

// Both figures stand at the same point and size, so swapping their visibility looks like a change
// of clothes.
void P006::revealOutfit() {
    if (dressedDad) {
        dressedDad->setVisible(true);
        dressedDad->onPlayHapplyAni();
    }
    if (plainDad) plainDad->setVisible(false);
    for (const char* particle : {"particles/vary03.plist", "particles/vary02.plist"})
        PemmyUtils::playParticle(m_sceneJson, particle, eng::Vec2(kRevealParticleX, 0));
}

// Rebuilds the tidied room in one step, without animation, for a return from a later scene.
void P006::clearRoom() {
    eng::Node* drawer = fixedChild("drawerBox");
    eng::Node* open = fixedChild("openDrawerPoint");
    eng::Node* closed = fixedChild("closeDrawerPoint");
    // The drawer stands open while the items are placed, so the world positions read in the loop
    // are those of the open drawer. It is closed again at the end.
    if (drawer && open) drawer->setPosition(open->getPosition());
    for (const auto& item : sundries) {
        replaceSundriesFixture(item.get(), true);
        if (eng::Node* place = getMoveToPointLayer(item.get()))
            item->setPosition(getNodePointInNode(item.get(), getNodePointInWorld(place)));
        item->setRotation(0);
        if (eng::Node* parent = getItemToNode(item.get()))
            PemmyUtils::layerChange(item.get(), parent, getFixedPointZorder(item.get()));
    }
    eng::Node* trash = node("trash");
    eng::Node* back = node("trashBack");
    for (const auto& piece : rubbish) {
        if (!trash || !back) break;
        PemmyUtils::layerChange(piece.get(), back, kCopyZOrder);
        const eng::Vec2 world = getNodePointInWorld(trash);
        piece->setPosition(back->getParent()->convertToNodeSpace(world) - eng::Vec2(0, 50));
    }
    if (drawer && closed) drawer->setPosition(closed->getPosition());
}

void P006::clearDesk() {
    if (auto* desk = dynamic_cast<XKSprite*>(fixedChild("desk"))) desk->loadSpriteTexture(kTidyDesk, false, true);
    eng::Node* spot = node("vampirePos_1");
    if (walkingDad && spot) {
        // The same node where the "pack" walk ends, so the dad stands where he was before the
        // packing scene.
        walkingDad->setPosition(spot->getPosition());
        walkingDad->setScale(-kTidyDeskScale, kTidyDeskScale);
    }
}

void P006::loadDadCloth() {
    if (walkingDad) walkingDad->setVisible(false);
    eng::Node* spot = node("vampirePos_2");
    const eng::Vec2 p = spot ? spot->getPosition() : eng::Vec2(kDesignWidth / 2, kDesignHeight / 2);
    auto place = [this, &p](Vampire* dad, bool shown) {
        dad->setPosition(p);
        dad->setScale(kDressedDadScale);
        dad->setVisible(shown);
        m_sceneJson->addChild(dad, kDadZOrder);
    };
    // Created first because the plain figure copies its selected items. If it cannot be created,
    // the plain one gets 0 in all four slots.
    dressedDad = Vampire::create(false, false);
    int worn[4] = {0, 0, 0, 0};
    if (dressedDad) {
        place(dressedDad.get(), false);
        for (int i = 0; i < 4; ++i)
            worn[i] = dressedDad->getItemSelect(kOutfitSlots[i]);
    }
    plainDad = Vampire::create(true, false);
    if (plainDad) {
        place(plainDad.get(), true);
        for (int i = 0; i < 4; ++i)
            plainDad->setItemSelect(kOutfitSlots[i], worn[i]);
    }
}

// Starts the walk and leaves the rest to the action sequence. With an unknown kind, no skeleton or
// no target node it returns at once, and no scene change follows. The "pack" walk reaches
// onDadArrived after 4 + 0.5 = 4.5 s, the "change" walk after 0.8 + 0.5 = 1.3 s.
void P006::moveDad(const std::string& kind) {
    const Walk* walk = walkOf(kind);
    eng::Node* target = walk ? node(walk->target) : nullptr;
    if (!walk || !walkingDad || !target) return;
    Common::sound.play("Common:footsteps");
    walkingDad->playAnimation("aniWalk", true, 0);
    const std::string walkKind = kind;
    walkingDad->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(walk->seconds, target->getPosition()),
                           eng::ScaleTo::create(walk->seconds, -walk->endScale, walk->endScale)),
        eng::CallFunction::create([this]() {
            Common::sound.stop("Common:footsteps");
            // The track is cleared and the pose reset before the idle animation starts, so that
            // parts the idle does not move are not left in their last walking pose.
            walkingDad->clearTrack(0);
            walkingDad->setToSetupPose();
            walkingDad->playAnimation("aniIdle01", true, 0);
        }),
        eng::Delay::create(kArrivalWait), eng::CallFunction::create([this, walkKind]() { onDadArrived(walkKind); })));
}

void P006::onDadArrived(const std::string& kind) {
    const Walk* walk = walkOf(kind);
    if (!walk) return;
    const GameNumber next = walk->next;
    // Both branches go on the same way: the voice ends, half a second passes, then the next scene
    // opens.
    auto goOn = [this, next]() {
        scheduleOnce([this, next](float) { gotoNextScene(next); }, kNextSceneWait, "moveDadSchedule");
    };
    if (next == kP006Change) {
        afterVoice(Common::sound.play("P006:pemmy_intro02"), goOn);
        return;
    }
    const int voice = Common::sound.play("Vampire:happy");
    walkingDad->playAnimation("aniHappy01", false, 0);
    afterVoice(voice, goOn);
}

// Runs next once the sound ends, with a timer as a fallback should the notice not come. Whichever
// arrives first wins. Only one wait exists at a time: a new call cancels the previous one, whose
// next is then not run.
void P006::afterVoice(int audioId, const std::function<void()>& next) {
    clearVoiceWait();
    // Each wait has its own number. Finishing or starting a wait raises the counter, so a late
    // callback or timer sees a different number and returns.
    const int serial = ++voiceWaitSerial;
    auto once = [this, serial, next]() {
        if (serial != voiceWaitSerial) return;
        ++voiceWaitSerial;
        // Cleared before next runs, so that a new wait started inside next is not cancelled here.
        clearVoiceWait();
        next();
    };
    // A negative id means that no sound is playing, so nothing would ever report its end; the game
    // goes on at once.
    if (audioId < 0) {
        once();
        return;
    }
    waitedVoice = audioId;
    // The notice arrives after the engine has let go of the sound: nothing is left to unregister.
    eng::audio::AudioEngine::setFinishCallback(audioId, [this, once](int, const std::string&) {
        waitedVoice = -1;
        once();
    });
    const float length = eng::audio::AudioEngine::getDuration(audioId);
    // The length can be unknown this soon after the start, in which case the fixed fallback is
    // used. The margin lets the finish notice come first in the normal case.
    const float wait = (length > 0 ? length : kVoiceUnknownSeconds) + kVoiceMarginSeconds;
    scheduleOnce([once](float) { once(); }, wait, "voiceWaitSchedule");
}

// Does no harm when nothing is being waited for, so it can be called from any state.
void P006::clearVoiceWait() {
    if (waitedVoice >= 0) eng::audio::AudioEngine::setFinishCallback(waitedVoice, nullptr);
    waitedVoice = -1;
    unschedule("voiceWaitSchedule");
}

// The record travels as the scene argument, the same way initGameData receives it, and carries the
// hearts and the progress flags from scene to scene.
void P006::gotoNextScene(GameNumber game) { Loading::gotoScene(game, roomData.get()); }

// The scene changes 2.5 s after the click: 1.5 s here and 1 s in onFinishedGame, during which the
// particles play.
void P006::onNextButtonClick(eng::Node*, XKTouchEvent*) {
    hideNextButton();
    scheduleOnce([this](float) { onFinishedGame(); }, 1.5f, "onFinishedGameSchedule");
}

void P006::onFinishedGame() {
    PemmyUtils::playParticle(m_sceneJson, "particles/correct03.plist", eng::Vec2());
    scheduleOnce([this](float) { gotoNextScene(kP006Packaging); }, 1.0f, "gotoNextSceneSchedule");
}
