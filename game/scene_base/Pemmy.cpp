/*
 * Builds the heroine node, dresses her skeleton and picks her next animation. The number and mode
 * are set before initialisation, because the layout, the catalogue and the idle start depend on
 * them. A change of piece writes the item number to the store first and then redraws that slot
 * type from the store. Happy and idle animations share track 0, where an idle waits for completion
 * while a happy one may cut in.
 */
#include "game/scene_base/Pemmy.h"

#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/services/XKUtils.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/ShellLog.h"

#include "engine/base/CreateAutoreleased.h"

#include <cstdio>

// ---- creation ---------------------------------------------------------------------------------------

Pemmy::Pemmy() : DressUpCharacter(OutfitCatalogue::Character::Heroine, "pemmy_select_", false) {}

Pemmy* Pemmy::create(GameNumber number) {
    return eng::autoreleaseWhenReady(new Pemmy(), [number](Pemmy* pemmy) {
        pemmy->gameNumber = number;
        pemmy->dressUpMode = number == kP004Cloth;
        return pemmy->DressUpCharacter::init() && pemmy->initFromJsonFile();
    });
}

bool Pemmy::initFromJsonFile() {
    const char* file = gameNumber == kP031Main ? "game/json/PemmySmall.json" : "game/json/pemmy.json";
    jsonLayer = XKLayerJson::create(file);
    if (!jsonLayer) {
        shellLog("Pemmy::initFromJsonFile", std::string("layout not loaded: ") + file);
        return false;
    }
    XKUtils::randomize();
    jsonLayer->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // The centre anchor takes effect only when it is not ignored; together the two settings put
    // the layout's middle on this node's origin.
    jsonLayer->setIgnoreAnchorPointForPosition(false);
    addChild(jsonLayer);

    loadPemmy();
    if (!skeleton) {
        shellLog("Pemmy::initFromJsonFile", std::string("no skeleton \"pemmy\" in ") + file);
        return false;
    }
    // The catalogue comes before the clothes, since it turns the stored item numbers into
    // pictures.
    setFilePathMap();
    loadClothes();

    // Schedules and actions of a node off the stage stand still, so both count from her entry.
    auto idle = [this](float dt) { onPlayIdleAni(dt); };
    if (dressUpMode)
        runActionDelay(5, [this, idle] { schedule(idle, 0.1f, kIdleScheduleKey); });
    else
        schedule(idle, 0.1f, kIdleScheduleKey);
    return true;
}

void Pemmy::loadPemmy() {
    skeleton = jsonLayer ? jsonLayer->getSubSkeleton("pemmy") : nullptr;
    if (skeleton) skeleton->setSkin("front");
}

// ---- outfit -----------------------------------------------------------------------------------------

void Pemmy::applyType(const std::string& type) { applyStoredType(type, "Pemmy::loadClothes"); }

void Pemmy::loadClothes() {
    for (const char* type : dressup::kSlotTypes)
        applyType(type);
}

void Pemmy::loadDefaultClothes() {
    storeNothingWorn();
    // The store is already cleared here, so the loadClothes that follows finds nothing worn.
    if (skeleton) skeleton->setToSetupPose();
    loadClothes();
}

void Pemmy::onWearMultiple(eng::Node* piece, const std::string& type) {
    if (!piece) {
        shellLog("Pemmy::onWearMultiple", "no piece");
        return;
    }
    const int item = piece->getTag();
    const int worn = getItemSelect(type);
    // The old parts come off in both cases. With 3 worn, tapping 3 stores 0 without a sparkle;
    // tapping 5 stores 5 and sparkles.
    dressup::clearParts(skeleton, getFilesListFromVector(type));
    if (item == worn) {
        setItemSelect(type, 0);
    } else {
        setItemSelect(type, item);
        onPlayChangeParticle();
    }
    applyType(type);
}

// ---- reactions --------------------------------------------------------------------------------------

void Pemmy::onPlayChangeParticle() {
    // A refused sparkle skips the happy reaction too, but the piece still goes on, because
    // onWearMultiple applies it regardless.
    if (!dressup::playChangeSparkle(jsonLayer, skeleton, 1)) return;
    onPlayHappyAni();
}

void Pemmy::onPlayHappyAni() {
    const std::string name = XKUtils::stringAddInt("aniHappy", XKUtils::randomInt(2) + 1, 2);
    if (skeleton && !dressup::isPlaying(skeleton, "aniHappy")) {
        // Only the bones are reset, so a pose left by the interrupted animation does not leak into
        // the new one and the outfit's slots are left alone.
        skeleton->setBonesToSetupPose();
        skeleton->playAnimation(name, false, 0);
    }
    if (dressUpMode) {
        // A change line already sounding is not restarted, and the idle line is stopped so that
        // the two do not overlap.
        if (!Common::sound.isPlaying("Pemmy:change")) Common::sound.play("Pemmy:change");
        Common::sound.stop("Pemmy:cloth");
    }
}

void Pemmy::onPlayIdleAni(float) {
    const dressup::IdleAges ages = dressup::idleAges();
    if (!skeleton || !skeleton->isSkeletonAniCompleted(0)) return;
    if (dressUpMode) {
        // Both ages must pass: 6000 since the last random dress but 12000 since the last idle
        // voice stays silent.
        if (ages.sinceRandomDress > 5000 && ages.sinceIdleVoice > 15000 && !Common::sound.isPlaying("Pemmy:change")) {
            dressup::markIdleVoice(ages.now);
            Common::sound.play("Pemmy:cloth");
        }
    } else if (ages.sinceRandomDress > 6000 && ages.sinceIdleVoice > 15000) {
        dressup::markIdleVoice(ages.now);
    }
    const int r = XKUtils::randomInt(3);
    skeleton->setBonesToSetupPose();
    skeleton->playAnimation(XKUtils::stringAddInt("aniIdle", r + 1, 2), false, 0);
}

// ---- catalogue --------------------------------------------------------------------------------------

void Pemmy::setFilePathMap() {
    // This is the same number test that picks the small layout, which keeps pictures and skeleton
    // matched in size.
    filePathMap = OutfitCatalogue(OutfitCatalogue::Character::Heroine, gameNumber == kP031Main);
}

// ---- thought bubble ---------------------------------------------------------------------------------

void Pemmy::loadThoughtBubble() { showThoughtBubble("pemmyBubble", "Pemmy::loadThoughtBubble"); }
