/*
 * Plays one random action after another on two skeletons, showing one and hiding the other. A
 * standing animation draws its successor from the skeleton's completion listener, a walk from the
 * last step of its move sequence. The steps share the visibility of the skeletons, the node's tag
 * and the position saved on entering the stage. Both skeletons must exist before an action is
 * drawn, as the action code uses them unchecked.
 */
#include "game/scenes/map_cards_title/HallModel.h"

#include "framework/core/XKSkeletonAnimation.h"
#include "framework/services/XKUtils.h"
#include "game/shell/ShellLog.h"

#include "engine/actions/InstantActions.h"
#include "engine/actions/MoveActions.h"
#include "engine/actions/Sequence.h"
#include "engine/base/CreateAutoreleased.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr const char* kSkeletonNames[HallModel::kModelCount] = {
    "boy", "dragon", "alien", "primitive", "vampire", "wolf", "zombie", "pemmy",
};
constexpr const char* kShadowSlot = "dy1";
constexpr const char* kShadowImage = "game/skeleton/npc/map/dy.png";
constexpr int kShortStepModel = 4;

// The name and the variant join into one base path: "boy" and "01" give
// "game/skeleton/npc/map/boy01". A null result makes initWithModel, and so create, fail.
XKSkeletonAnimation* makeSkeleton(const char* name, const char* variant) {
    char base[96];
    std::snprintf(base, sizeof base, "game/skeleton/npc/map/%s%s", name, variant);
    XKSkeletonAnimation* skeleton = XKSkeletonAnimation::createWithFile(base, 1.0f);
    if (!skeleton) {
        shellLog("HallModel::create", std::string("no skeleton ") + base);
        return nullptr;
    }
    skeleton->setSlotTexture(kShadowSlot, kShadowImage, "RGBA8888", false);
    return skeleton;
}

} // namespace

const char* HallModel::skeletonName(int model) {
    if (model < 0 || model >= kModelCount) return nullptr;
    return kSkeletonNames[model];
}

HallModel* HallModel::create(int model) {
    return eng::createAutoreleased<HallModel>([&](HallModel* character) { return character->initWithModel(model); });
}

bool HallModel::initWithModel(int model) {
    const char* name = skeletonName(model);
    if (!name) {
        shellLog("HallModel::create", "no model " + std::to_string(model));
        return false;
    }
    if (!XKLayer::init()) return false;
    // A point, not a window-sized layer: facing right mirrors the character where it stands.
    setContentSize(eng::Size(0, 0));

    m_stand = makeSkeleton(name, "01");
    m_walk = makeSkeleton(name, "02");
    if (!m_stand || !m_walk) return false;

    m_stand->completeListener = [this](int track, int loopCount) { onStandSkComplete(track, loopCount); };
    addChild(m_stand);
    m_walk->completeListener = [this](int track, int loopCount) { onWalkSkComplete(track, loopCount); };
    m_walk->setVisible(false);
    addChild(m_walk);

    // walk reads the tag back to pick the step length, so giving the node another tag changes how
    // it walks.
    setTag(model);
    return true;
}

void HallModel::onEnter() {
    XKLayer::onEnter();
    // The place the character keeps coming back to.
    saveCurrentProperties();
}

void HallModel::onEnterTransitionDidFinish() {
    XKLayer::onEnterTransitionDidFinish();
    playRandomAni();
}

void HallModel::playRandomAni() { playAniForDraw(XKUtils::randomInt(100)); }

// The bounds split 100 draws unevenly: 0 to 19 walk (20), 20 to 59 idle (40), 60 to 80 special 1
// (21), 81 to 99 special 2 (19).
void HallModel::playAniForDraw(int draw) {
    // A direct call during a walk must not leave the old move running beside the new action.
    stopActionByTag(kWalkActionTag);
    if (draw < 20) {
        walk();
    } else if (draw < 60) {
        stand("aniIdle");
    } else if (draw <= 80) {
        stand("aniSpecial01");
    } else {
        stand("aniSpecial02");
    }
}

void HallModel::stand(const char* animation) {
    m_walk->setVisible(false);
    m_stand->setVisible(true);
    m_stand->playAnimation(animation, false);
}

void HallModel::walk() {
    // The walk animation loops, so its completion says nothing about the end of the walk; the
    // one-second move below decides that.
    m_walk->playAnimation("aniWalk", true);
    m_walk->setVisible(true);
    m_stand->setVisible(false);

    float distance = static_cast<float>(XKUtils::randomInt(20) + 20);
    if (getTag() == kShortStepModel) distance = static_cast<float>(XKUtils::randomInt(10) + 5);

    // Each step heads back toward the saved place, so the character never strays far.
    float dx;
    // Standing exactly on the saved place counts as right of it. From 0 a step of 25 leads to -25;
    // the next walk then turns right, and a step of 30 ends at +5. fabs keeps the size of the
    // scale and changes only its sign.
    if (getPositionX() - getSavedPosition().x >= 0) {
        setScaleX(std::fabs(getScaleX()));
        dx = -distance;
    } else {
        setScaleX(-std::fabs(getScaleX()));
        dx = distance;
    }
    eng::Action* move = eng::Sequence::create(eng::MoveBy::create(1.0f, eng::Vec2(dx, 0)),
                                              eng::CallFunction::create([this] { playRandomAni(); }));
    move->setTag(kWalkActionTag);
    runAction(move);
}

void HallModel::onStandSkComplete(int, int) {
    // walk hides the standing skeleton without stopping its animation. A completion that arrives
    // while it is hidden is ignored, or a second chain of actions would start beside the walk.
    if (m_stand->isVisible()) playRandomAni();
}

void HallModel::onWalkSkComplete(int, int) {}
