/*
 * Builds a dining guest from a type number and drives its two skeletons, the body and the hand
 * clone, in step. createWithID fixes the order: the body loads first, then the type is stored,
 * then the clone is made from the finished body. Bubble placement, the eating sound and the happy
 * sound all derive their names from the stored type. The thought bubble hangs on the hand clone,
 * so loadThoughtBubble fails without one.
 */
#include "game/scenes/dining_dadroom/HNpcModle.h"

#include "engine/base/CreateAutoreleased.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonDataCache.h"
#include "framework/core/XKSprite.h"
#include "game/scene_base/ThoughtBubble.h"
#include "game/scenes/map_cards_title/HallModel.h"
#include "game/shell/Common.h"
#include "game/shell/ShellLog.h"

#include <string>

namespace {

// Indexed by type - 1, so the order must follow the guest types: type 1 gives "Boy", type 8 gives
// "Pemmy".
constexpr const char* kVoiceGroups[HNpcModle::kTypeCount] = {
    "Boy", "Dragon", "Alien", "Primitive", "Vampire", "Wolf", "Zombie", "Pemmy",
};
// Used by playBoth only; the idle, eat and happy methods spell out their hand names in full and
// must be changed along with it.
constexpr const char* kHand = "Hand";

} // namespace

// A null name becomes "" because callers build a std::string from the result, which is undefined
// for a null pointer.
const char* HNpcModle::skeletonName(int type) {
    const char* name = HallModel::skeletonName(type - 1);
    return name ? name : "";
}

// The range check must come before the lookup: a guest made by createWithFile alone still has type
// -1, which would index before the array.
const char* HNpcModle::voiceGroup(int type) { return type >= 1 && type <= kTypeCount ? kVoiceGroups[type - 1] : ""; }

HNpcModle* HNpcModle::createWithID(int type) {
    if (type < 1 || type > kTypeCount) {
        shellLog("HNpcModle::createWithID", "no guest of type " + std::to_string(type));
        return nullptr;
    }
    const std::string base = std::string(kSkeletonFolder) + skeletonName(type);
    HNpcModle* guest = createWithFile(base.c_str());
    if (!guest) return nullptr;
    // Only records the type; the skeleton itself was already set up by initWithBase.
    guest->init(type);
    guest->setCloneNpc(guest);
    return guest;
}

HNpcModle* HNpcModle::createWithFile(const char* basePath) {
    HNpcModle* guest =
        eng::createAutoreleased<HNpcModle>([basePath](HNpcModle* made) { return made->initWithBase(basePath); });
    if (!guest) shellLog("HNpcModle::createWithFile", std::string("no guest skeleton ") + basePath);
    return guest;
}

bool HNpcModle::initWithBase(const char* basePath) {
    const std::string json = std::string(basePath) + ".json";
    XKSkeletonDataCache* cache = XKSkeletonDataCache::getInstance();
    // The json path is the cache key for both calls. A failed load is noticed only through the
    // lookup that follows, which then gives null.
    cache->addSkeletonData(json, std::string(basePath) + ".atlas");
    XKSkeletonData* data = cache->getSkeletonData(json);
    if (!data || !initWithData(data)) return false;
    setSkeletonDataFile(json);
    setAtlasFile(std::string(basePath) + ".atlas");
    // A mix covers one direction only, so the pair is registered both ways.
    setAnimationMix("aniEat01", "aniHappy01", kEatHappyMix);
    setAnimationMix("aniHappy01", "aniEat01", kEatHappyMix);
    setSkin("Empty");
    return true;
}

bool HNpcModle::init(int type) {
    m_config.type = type;
    return true;
}

void HNpcModle::setCloneNpc(XKSkeletonAnimation* body) {
    if (!body) return;
    // If the copy is not an XKSkeletonAnimation the cast gives null, and the play methods then
    // animate the body alone.
    auto* clone = dynamic_cast<XKSkeletonAnimation*>(body->clone(false, true));
    m_cloneHand = clone;
    if (clone) clone->followNode(body, eng::Vec2(), true, true);
}

bool HNpcModle::loadThoughtBubble(bool right) {
    // For example, type 1 on the right side looks for the layout node "bubble_boy_right".
    const std::string nodeName = std::string("bubble_") + skeletonName(m_config.type) + (right ? "_right" : "_left");
    ThoughtBubble* bubble = ThoughtBubble::create(kBubbleIconScale);
    eng::Node* place = bubble && bubble->getBuubleJson() ? bubble->getBuubleJson()->getSubNode(nodeName) : nullptr;
    // Everything is checked before the current bubble is touched, so a failed call leaves an
    // earlier bubble in place.
    if (!bubble || !place || !m_cloneHand || !bubble->getThoughtSkeleton()) {
        shellLog("HNpcModle::loadThoughtBubble", "no bubble side " + nodeName);
        return false;
    }
    if (m_thoughtBubble) m_thoughtBubble->removeFromParent();
    m_thoughtBubble = bubble;
    m_cloneHand->addChild(bubble, kBubbleZOrder);
    XKSkeletonAnimation* skeleton = bubble->getThoughtSkeleton();
    // The layout node only lends its position and scale, and they go to the bubble's skeleton, not
    // to the bubble node. A negative X scale taken over here is what setThoughBublleContent later
    // compensates for.
    skeleton->setPosition(place->getPosition());
    skeleton->setScaleX(place->getScaleX());
    skeleton->setScaleY(place->getScaleY());
    return true;
}

void HNpcModle::setThoughBublleContent(const char* image, int food) {
    // Stored before the check, so the wished food is kept even when there is no bubble or picture
    // to show it.
    m_config.food = food;
    if (!m_thoughtBubble || !image) return;
    m_thoughtBubble->setToughtContent(image);
    // The bubble mirrors its picture unless it faces right, and a guest's bubble never does: the
    // child must recognise the food, so it reads the way it is drawn. Only a placement that mirrors
    // the whole bubble (a negative X scale, which the icon's bone binding passes on) is undone.
    XKSkeletonAnimation* skeleton = m_thoughtBubble->getThoughtSkeleton();
    if (XKSprite* icon = m_thoughtBubble->getThoughtIcon()) icon->setFlippedX(skeleton && skeleton->getScaleX() < 0);
}

void HNpcModle::setThoughContentScale(float scale) {
    if (m_thoughtBubble) m_thoughtBubble->scaleThoughtThing(scale);
}

void HNpcModle::ThoughtShow() {
    if (!m_thoughtBubble) return;
    // Doubles the speed of the bubble's skeleton; nothing here sets it back afterwards.
    if (XKSkeletonAnimation* skeleton = m_thoughtBubble->getThoughtSkeleton()) skeleton->setTimeScale(2);
    m_thoughtBubble->show();
}

void HNpcModle::ThoughtHide() {
    if (m_thoughtBubble) m_thoughtBubble->hide();
}

// "aniCheer" plays as "aniCheer" on the body and "aniCheerHand" on the clone. The clone is made
// visible each time, and no method here hides it again.
void HNpcModle::playBoth(const std::string& name, bool loop, int track) {
    playAnimation(name, loop, track);
    if (!m_cloneHand) return;
    m_cloneHand->setVisible(true);
    m_cloneHand->playAnimation(name + kHand, loop, track);
}

// With hand false only the body changes; the clone keeps its current animation and visibility.
void HNpcModle::playAnimationIdleOne(bool hand, int track) {
    playAnimation("aniIdle01", true, track);
    if (hand && m_cloneHand) {
        m_cloneHand->setVisible(true);
        m_cloneHand->playAnimation("aniIdle01Hand", true, track);
    }
}

void HNpcModle::playAnimationIdle(bool hand) {
    playAnimation("aniIdle02", true, 0);
    if (hand && m_cloneHand) {
        m_cloneHand->setVisible(true);
        m_cloneHand->playAnimation("aniIdle02Hand", true, 0);
    }
}

// Plays once with no idle queued behind it, so the caller has to start the next animation, such as
// the looping playAnimationJieBeiziIdle.
void HNpcModle::playAnimationJieBeizi() {
    Common::sound.play("P005:sfx_03");
    playBoth("aniCatching", false, 0);
}

void HNpcModle::playAnimationJieBeiziIdle() { playBoth("aniIdle03", true, 0); }
void HNpcModle::playAnimationCheer() { playBoth("aniCheer", false, 0); }
void HNpcModle::playAnimationCheer2() { playBoth("aniCheer2", true, 0); }
void HNpcModle::playAnimationUnHappy() { playBoth("aniUnhappy", false, 0); }
void HNpcModle::playAnimationAniFull() { playBoth("aniFull", false, 0); }

void HNpcModle::playAnimationEat(float delay, int track) {
    HNpcModle* self = this; // the delay runs on the guest and goes with it
    runActionDelay(delay, [self, track]() {
        // The type is read when the delay ends, not when the method is called, so the sound
        // follows the configuration of that moment.
        Common::sound.play(std::string("P005:") + skeletonName(self->m_config.type) + "_eat");
        if (skel::TrackEntry* entry = self->playAnimation("aniEat01", true, track)) entry->timeScale = 1;
        if (self->m_cloneHand) {
            self->m_cloneHand->setVisible(true);
            if (skel::TrackEntry* entry = self->m_cloneHand->playAnimation("aniEat01Hand", true, track))
                entry->timeScale = 1;
        }
    });
}

void HNpcModle::playAnimationHappy(int track, int groupVoice) {
    const std::string name = skeletonName(m_config.type);
    // For type 1, a non-zero groupVoice plays "Boy:happy" and 0 plays "P005:boy_yeah".
    Common::sound.play(groupVoice != 0 ? std::string(voiceGroup(m_config.type)) + ":happy" : "P005:" + name + "_yeah");
    playAnimation("aniHappy01", false, track);
    const skel::Animation* happy = getAnimation("aniHappy01");
    // The idle is queued with the happy animation's own length as its delay, so the cheer plays
    // out before the loop takes over; a missing animation passes 0.
    addAnimation("aniIdle01", true, track, happy ? happy->duration() : 0);
    if (!m_cloneHand) return;
    m_cloneHand->setVisible(true);
    m_cloneHand->playAnimation("aniHappy01Hand", false, track);
    // The hand's length is looked up separately, since its animation may not last as long as the
    // body's.
    const skel::Animation* happyHand = m_cloneHand->getAnimation("aniHappy01Hand");
    m_cloneHand->addAnimation("aniIdle01Hand", true, track, happyHand ? happyHand->duration() : 0);
}
