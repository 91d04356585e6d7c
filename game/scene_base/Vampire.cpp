/*
 * Builds the dress-up dad in two steps, a bare object whose mode fields are set first and then an
 * initialisation that reads them. A piece handed over by a scene is turned into an item number and
 * stored per slot type, and the figure is dressed from the stored values, at creation as after
 * each change. A repeating check starts the next idle animation when the last one has ended, until
 * the end of dressing stops it. The layout has to be loaded before the skeleton, and the skeleton
 * before the outfit.
 */
#include "game/scene_base/Vampire.h"

#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/services/XKUtils.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/ShellLog.h"

#include "engine/base/CreateAutoreleased.h"

#include <cctype>

namespace {
// The decimal number after the type in a piece's name ("hat03" -> 3); 0 without digits.
int itemFromName(const std::string& name, const std::string& type) {
    // Only the length of the type is used; the prefix itself is not compared. Reading stops at the
    // first non-digit, so "hat12_a" with "hat" gives 1, then 1 * 10 + 2 = 12.
    int item = 0;
    for (size_t i = type.size(); i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i) {
        // Tested before multiplying: the largest value let through, 100000000, grows to at most
        // 1000000009, which still fits a 32-bit int.
        if (item > 100000000) break; // a name this long names no piece; keep the number in range
        item = item * 10 + (name[i] - '0');
    }
    return item;
}
} // namespace

// ---- creation ---------------------------------------------------------------------------------------

Vampire::Vampire() : DressUpCharacter(OutfitCatalogue::Character::Dad, "vampire_select_", true) {}

Vampire* Vampire::finish(Vampire* dad, bool clear) {
    // The scene part runs only when the base's init has succeeded.
    return eng::autoreleaseWhenReady(
        dad, [clear](Vampire* made) { return made->DressUpCharacter::init() && made->initSceneJson(clear); });
}

Vampire* Vampire::create(bool clear, bool dressUp) {
    auto* dad = new Vampire();
    dad->dressUpMode = dressUp;
    return finish(dad, clear);
}

Vampire* Vampire::create(GameNumber number) {
    auto* dad = new Vampire();
    // Must be set before finish, because initSceneJson picks the layout and setFilePathMap the
    // catalogue by it.
    dad->gameNumber = number;
    dad->dressUpMode = number != kP031Main;
    return finish(dad, false);
}

bool Vampire::initSceneJson(bool clear) {
    XKUtils::randomize();
    const char* file = gameNumber == kP031Main ? "game/json/vampire_small.json" : "game/json/vampire.json";
    jsonLayer = XKLayerJson::create(file);
    if (!jsonLayer) {
        shellLog("Vampire::initSceneJson", std::string("layout not loaded: ") + file);
        return false;
    }
    jsonLayer->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    jsonLayer->setIgnoreAnchorPointForPosition(false);
    addChild(jsonLayer);

    loadVampire();
    if (!skeleton) {
        shellLog("Vampire::initSceneJson", std::string("no skeleton \"vampire\" in ") + file);
        return false;
    }
    setFilePathMap();
    // Clearing comes before loadClothes, so that a cleared outfit is what gets applied.
    clearCloth(clear);
    loadClothes();
    scheduleIdle(5);
    return true;
}

void Vampire::scheduleIdle(float interval) {
    // The engine keeps one schedule per key: a second call changes the interval.
    schedule([this](float dt) { onPlayIdleAni(dt); }, interval, kIdleScheduleKey);
}

void Vampire::onEnterTransitionDidFinish() {
    XKLayer::onEnterTransitionDidFinish();
    // Without this test, entering again after onPlayHapplyAni would bring the idles back.
    if (!m_idleEnded) scheduleIdle(0.1f);
}

void Vampire::loadVampire() {
    skeleton = jsonLayer ? jsonLayer->getSubSkeleton("vampire") : nullptr;
    if (skeleton) skeleton->setSkin("wanzheng");
}

// ---- outfit -----------------------------------------------------------------------------------------

void Vampire::clearCloth(bool clear) {
    if (clear) storeNothingWorn();
}

void Vampire::applyType(const std::string& type) { applyStoredType(type, "Vampire::loadClothes"); }

void Vampire::loadClothes() {
    for (const char* type : dressup::kSlotTypes)
        applyType(type);
}

void Vampire::onWearMultiple(eng::Node* piece, const std::string& type) {
    if (!piece) {
        shellLog("Vampire::onWearMultiple", "no piece");
        return;
    }
    const int item = itemFromName(piece->getName(), type);
    // Read before the store changes, since the comparison below decides between putting on and
    // taking off: with 3 stored, "hat03" stores 0, while "hat05" stores 5.
    const int worn = getItemSelect(type);
    dressup::clearParts(skeleton, getFilesListFromVector(type));
    if (item == worn) {
        setItemSelect(type, 0);
        loadVampireSkin(false, type);
    } else {
        setItemSelect(type, item);
        onPlayChangeParticle();
        loadVampireSkin(true, type);
    }
    // Runs after both branches, so the type is applied from the value just stored.
    applyType(type);
}

// ---- reactions --------------------------------------------------------------------------------------

void Vampire::onPlayChangeParticle() {
    if (!dressup::playChangeSparkle(jsonLayer, skeleton, 2.0f)) return;
    onPlayHappyAni();
}

void Vampire::onPlayHappyAni() {
    // A happy animation already running is left to finish, so quick changes of clothes don't keep
    // restarting it.
    if (skeleton && !dressup::isPlaying(skeleton, "aniHappy")) {
        skeleton->setBonesToSetupPose();
        skeleton->playAnimation("aniHappy", false, 0);
    }
    if (dressUpMode) {
        if (!Common::sound.isPlaying("P006:vampire_change")) Common::sound.play("P006:vampire_change");
        Common::sound.stop("P006:vampire_cloth");
    }
}

void Vampire::onPlayHapplyAni() {
    if (skeleton) skeleton->playAnimation("aniHappy", false, 0);
    Common::sound.play("Vampire:happy");
    Common::sound.stop("P006:vampire_change");
    unschedule(kIdleScheduleKey);
    // Unscheduling ends only the present check; the flag stops onEnterTransitionDidFinish from
    // scheduling another.
    m_idleEnded = true;
}

void Vampire::onPlayIdleAni(float) {
    const dressup::IdleAges ages = dressup::idleAges();
    // With checks every 0.1 s, this is what keeps an idle from cutting off an animation still
    // playing on track 0.
    if (!skeleton || !skeleton->isSkeletonAniCompleted(0)) return;
    if (dressUpMode) {
        if (ages.sinceRandomDress > 5000 && ages.sinceIdleVoice > 10000 &&
            !Common::sound.isPlaying("P006:vampire_change")) {
            dressup::markIdleVoice(ages.now);
            Common::sound.play("P006:vampire_cloth");
        }
    } else if (ages.sinceRandomDress > 6000 && ages.sinceIdleVoice > 15000) {
        dressup::markIdleVoice(ages.now);
    }
    skeleton->setBonesToSetupPose();
    skeleton->playAnimation("aniIdle", false, 0);
}

// ---- catalogue --------------------------------------------------------------------------------------

void Vampire::setFilePathMap() {
    filePathMap = OutfitCatalogue(OutfitCatalogue::Character::Dad, gameNumber == kP031Main);
}

// ---- thought bubble ---------------------------------------------------------------------------------

void Vampire::loadThoughtBubble() { showThoughtBubble("VampireBubble", "Vampire::loadThoughtBubble"); }
