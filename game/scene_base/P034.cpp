// P034: the reward popup.
// Contents: 1. creation (layout, OK button, heroine, snow)  2. show and its timeline  3. the OK button
#include "game/scene_base/P034.h"

#include "engine/actions/Actions.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/core/Director.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/ClippingNode.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "framework/widgets/XKButton.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/ParticleSystemQuadEx.h"
#include "game/scene_base/Pemmy.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scene_base/ZPModalDialogEx.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/ShellLog.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// The order decides which random draw goes to which type. Both arrays must name the same four
// types, or a random choice would stay in the store after init.
const char* const kOutfitTypesRandomOrder[] = {"hat", "head", "cloth", "item"};
// Saving and restoring in init both index kept[] by this array, so the position of a type here
// ties its saved value to its key.
const char* const kOutfitTypesKeptOrder[] = {"head", "cloth", "item", "hat"};

// Saving, randomising and restoring all build their keys here, for example "pemmy_select_hat", so
// they cannot drift apart.
std::string outfitKey(const char* type) { return std::string("pemmy_select_") + type; }

// The format must hold exactly one int conversion: "aniSnow%02d" with 4 gives "aniSnow04". Results
// are cut at 63 characters.
std::string numbered(const char* format, int n) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}

} // namespace

// ---- 1. creation --------------------------------------------------------------------------------------

P034* P034::create(int hearts, int achievementAmount, GameNumber game) {
    return eng::createAutoreleased<P034>([&](P034* popup) { return popup->init(hearts, achievementAmount, game); });
}

P034::~P034() = default;

// The steps that can fail come first, so a false return leaves the stored outfit untouched. What
// follows the OK button check only drops its own part of the popup when a node is missing.
bool P034::init(int heartsEarned, int amount, GameNumber game) {
    if (!XKLayer::init()) return false;

    finishJson = XKLayerJson::create(kLayoutFile);
    if (!finishJson) {
        shellLog("P034::init", std::string("layout not readable: ") + kLayoutFile);
        return false;
    }
    finishJson->setIgnoreAnchorPointForPosition(false);
    finishJson->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    finishJsonUntilShown = finishJson;

    // Without its OK button the popup could never be left: the child would be stuck on it.
    XKSprite* ok = finishJson->getSubSprite("ok");
    if (!ok) {
        shellLog("P034::init", std::string("no button \"ok\" in ") + kLayoutFile);
        return false;
    }
    ok->setOnClick([this](eng::Node* node, XKTouchEvent* event) { onOkButtonClick(node, event); });
    // The node may be a sprite that is no XKButton; it then keeps its click handler and only goes
    // without the press animation.
    if (auto* button = dynamic_cast<XKButton*>(ok)) button->setClickAniType(XKButton::kClickAniPress);
    ok->noClickMoveEffect();

    // The popup has no size of its own: its origin is the window's centre, where the layout is centred.
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    finishJson->setPosition(eng::Vec2(0, 0));
    addChild(finishJson);
    setContentSize(eng::Size(0, 0));
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    setPosition(eng::Vec2(win.width / 2, win.height / 2));

    // The heroine is dressed from the store: store a random outfit, make her, put the kept one back.
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    // A type that was never stored reads as 0 here and is written back as 0 below.
    int kept[4];
    for (int i = 0; i < 4; ++i)
        kept[i] = store->getInt(outfitKey(kOutfitTypesKeptOrder[i]), 0);
    randomPemmyCloth();
    heroine = Pemmy::create(kP004Pemmyroom);
    eng::Node* place = finishJson->getSubNode("pemmy");
    if (heroine && place && place->getParent()) {
        // Position and scale are copied unchanged from the placeholder, which is right only
        // because she is added to the placeholder's own parent below.
        heroine->setPosition(place->getPosition());
        heroine->setScale(place->getScaleX(), place->getScaleY());
        // Has to follow setScale: playAnimation shrinks her to zero and grows her back to the
        // scale saved here.
        heroine->saveCurrentProperties();
        heroine->setVisible(false);
        // Her idle check was scheduled when she was made; in the popup only the cheer plays.
        heroine->stopAllActions();
        heroine->unscheduleAllCallbacks();
        place->getParent()->addChild(heroine, place->getLocalZOrder());
    } else {
        shellLog("P034::init", heroine ? "no node \"pemmy\" in the layout; no heroine" : "no heroine");
        // A heroine that was made but found no place has no parent to hold her, so the pointer is
        // cleared and playAnimation skips her.
        heroine = nullptr;
    }
    // Runs whether or not a heroine was made, because randomPemmyCloth has overwritten the stored
    // values in either case.
    for (int i = 0; i < 4; ++i)
        store->setInt(outfitKey(kOutfitTypesKeptOrder[i]), kept[i]);

    backSkeleton = finishJson->getSubSkeleton("backSk");
    frontSkeleton = finishJson->getSubSkeleton("front");
    lightSkeleton = finishJson->getSubSkeleton("light");
    for (XKSkeletonAnimation* skeleton : {backSkeleton, frontSkeleton, lightSkeleton})
        if (skeleton) skeleton->setVisible(false);

    gameNo = game;
    hearts = heartsEarned;
    achievementAmount = amount;

    setUpSnow();
    return true;
}

// Overwrites the stored choices without keeping a copy, so a caller must save them first, as init
// does. The + 1 leaves out item 0, the piece that stands for nothing chosen.
void P034::randomPemmyCloth() {
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    for (const char* type : kOutfitTypesRandomOrder)
        store->setInt(outfitKey(type), XKUtils::randomInt(9) + 1);
}

// Turns the sprite "backSprite" into the stencil of a clipping node and moves "snowNode" under
// that node, so the snow is drawn only within the sprite's shape. Must run after the layout is
// loaded; each early return leaves the popup usable without snow.
void P034::setUpSnow() {
    eng::Node* snowNode = finishJson->getSubNode("snowNode");
    XKSprite* backSprite = finishJson->getSubSprite("backSprite");
    if (!snowNode || !snowNode->getParent() || !backSprite) {
        shellLog("P034::setUpSnow", "no \"snowNode\" or \"backSprite\" in the layout; no snow");
        return;
    }
    // Removing the sprite from its parent drops the parent's reference, which may be the last one;
    // this reference keeps the sprite alive until the clipping node has taken it.
    eng::RefPtr<eng::Node> keepStencil(backSprite);
    backSprite->removeFromParentAndCleanup(false);
    backSprite->setVisible(true);
    eng::ClippingNode* clip = eng::ClippingNode::create(backSprite);
    if (!clip) return;
    // Makes the mask follow the picture's own alpha rather than its full rectangle: nearly
    // transparent pixels let no snow through.
    clip->setAlphaThreshold(0.1f);
    clip->setInverted(false);
    // The clip takes over the z order of snowNode, so the snow stays at the same depth among the
    // layout's children.
    finishJson->addChild(clip, snowNode->getLocalZOrder());
    PemmyUtils::layerChange(snowNode, clip, 0);

    eng::ParticleSystem* snow = PemmyUtils::playParticle(snowNode, "particles/snow1.plist", eng::Vec2(0, 0));
    if (!snow) return;
    snow->setPositionType(eng::ParticleSystem::PositionType::GROUPED);
    // Warm up so the snow is already falling everywhere when the popup opens.
    for (int i = 0; i < 200; ++i) {
        // Each round adds one particle by hand and advances the system by a second, so 200
        // simulated seconds pass before the first frame.
        snow->addParticle();
        snow->update(1.0f);
    }
}

// ---- 2. show and its timeline ----------------------------------------------------------------------------

bool P034::show(eng::Node* parent, int z) {
    // The dialog pointer doubles as the "shown" mark. It is not cleared again in this code, so a
    // popup is shown once; if creating the dialog fails it stays null and show can be tried again.
    if (!parent || dialog) {
        shellLog("P034::show", parent ? "the popup is shown already" : "no parent");
        return false;
    }
    dialog = ZPModalDialogEx::create(this, true);
    if (!dialog) return false;
    finishJsonUntilShown.reset(); // the popup still holds it as a child
    parent->addChild(dialog, z);
    dialog->setKeyEscapeClose(false);
    dialog->show(3);
    playAnimation();
    return true;
}

void P034::playAnimation() {
    for (XKSkeletonAnimation* skeleton : {frontSkeleton, backSkeleton}) {
        if (!skeleton) continue;
        skeleton->setVisible(true);
        skeleton->playAnimation("aniStart", false, 0);
        // Queued behind "aniStart" on the same track; a second playAnimation would replace the
        // opening instead of following it.
        skeleton->addAnimation("aniIdle", true, 0);
    }
    if (lightSkeleton) {
        lightSkeleton->setVisible(true);
        lightSkeleton->playAnimation("aniRun", false, 0);
    }

    if (eng::Node* ok = finishJson->getSubNode("ok"))
        InteractiveAnimation::show(ok, ZPAniTypeShowPopIn, kOkDelay, 1.0f, 0.3f, {}, {});

    if (eng::Node* rays = finishJson->getSubNode("bgLight")) {
        rays->runAction(eng::Sequence::create(eng::Delay::create(kCheerDelay), eng::CallFunction::create([rays] {
                                                  // Opacity goes to 0 before the node becomes visible,
                                                  // otherwise the rays would flash at full strength
                                                  // before the fade.
                                                  rays->setOpacity(0);
                                                  rays->setVisible(true);
                                              }),
                                              eng::FadeIn::create(0.1f), eng::CallFunction::create([this, rays] {
                                                  // Started as an action of its own because an endless
                                                  // action has no end and cannot be a step of a
                                                  // sequence.
                                                  rays->runAction(
                                                      eng::RepeatForever::create(eng::RotateBy::create(8.0f, 360.0f)));
                                                  playCheer();
                                              })));
    } else {
        // Without the rays the cheer keeps its time.
        runAction(eng::Sequence::create(eng::Delay::create(kCheerDelay + 0.1f),
                                        eng::CallFunction::create([this] { playCheer(); })));
    }

    if (heroine) {
        heroine->setScale(0.0f, 0.0f);
        heroine->setVisible(true);
        // The callback captures this local pointer. The action runs on the heroine herself, so she
        // exists when it fires.
        Pemmy* her = heroine;
        heroine->runAction(eng::Sequence::create(
            eng::Delay::create(1.0f), eng::ScaleTo::create(0.5f, her->getSavedScaleX(), her->getSavedScaleY()),
            eng::CallFunction::create([her] {
                Common::sound.play("Pemmy:win");
                if (XKSkeletonAnimation* skeleton = her->getSkeleton()) skeleton->playAnimation("aniHappy01", false, 0);
            })));
    }
}

void P034::playCheer() {
    Common::sound.play("Effect:cheer");
    eng::Director* director = eng::Director::getInstance();
    // A point of the screen: the popup itself sits in the middle of the window with no size.
    const eng::Vec2 at = convertToNodeSpace(eng::Vec2(director->getVisibleOrigin().x, director->getWinSize().height));
    // Loads finish01 to finish06; a file that cannot be loaded is skipped and the others still
    // play.
    for (int i = 1; i <= 6; ++i) {
        ParticleSystemQuadEx* particle = ParticleSystemQuadEx::create(numbered("particles/finish%02d.plist", i));
        if (!particle) continue;
        particle->setPosition(at);
        particle->setAutoRemoveOnFinish(true);
        addChild(particle, 100);
    }
    playHeartFlyAni();
}

void P034::playHeartFlyAni() {
    if (!frontSkeleton || hearts <= 0) return;
    // (delay after the start of the drops, drop number k: "aniSnow%02d" on track k)
    std::vector<std::pair<float, int>> drops;
    // One and two hearts have drops of their own: one heart plays aniSnow02, two play aniSnow04
    // and aniSnow05.
    if (hearts == 1) {
        drops = {{0.5f, 2}};
    } else if (hearts == 2) {
        drops = {{0.5f, 4}, {1.0f, 5}};
    } else {
        // From three hearts on the numbers count up from 1, half a second apart: three hearts give
        // drops 1, 2 and 3 after 0.5, 1.0 and 1.5 s.
        for (int i = 0; i < hearts; ++i)
            drops.emplace_back(0.5f + 0.5f * i, i + 1);
    }
    XKSkeletonAnimation* front = frontSkeleton;
    for (const auto& drop : drops) {
        const int k = drop.second;
        // Every drop has a track of its own, so overlapping drops do not cut each other off, nor
        // the idle animation on track 0. The pointer and k are captured by value because the drops
        // list is gone when the delay ends.
        front->runAction(eng::Sequence::create(eng::Delay::create(drop.first), eng::CallFunction::create([front, k] {
                                                   Common::sound.play("Common:getheart");
                                                   front->playAnimation(numbered("aniSnow%02d", k), false, k);
                                               })));
    }
}

// ---- 3. the OK button ---------------------------------------------------------------------------------

bool P034::roomOfGame(int game, GameNumber* firstGame, int* armingLightUp) {
    // The results are gathered in locals and written only on success, so for an unknown game the
    // caller's variables keep their values. Either output pointer may be null.
    GameNumber first = kGameNone;
    int arming = -1;
    if (game == 1) {
        first = kP001Lobby, arming = 1;
    } else if (game >= 2 && game <= 5) {
        first = kP002Hall, arming = 4;
    } else if (game == 6) {
        first = kP003Kitchen;
    } else if (game >= 7 && game <= 9) {
        first = kP004Pemmyroom, arming = 2;
    } else if (game == 10) {
        first = kP005Dining;
    } else if (game >= 11 && game <= 13) {
        first = kP006Dadroom, arming = 5;
    } else if (game == 14 || game == 15) {
        first = kP007Attic, arming = 3;
    } else if (game == 16) {
        first = kP008Snowfight;
    } else if (game == 17) {
        first = kP009Ski;
    } else {
        return false;
    }
    if (firstGame) *firstGame = first;
    if (armingLightUp) *armingLightUp = arming;
    return true;
}

void P034::onOkButtonClick(eng::Node* node, XKTouchEvent*) {
    // The reward is given once: a later tap during the fade out must not count the game again.
    if (rewardTaken) return;
    // Checked before rewardTaken is set, so a tap refused here does not use up the reward and a
    // later tap still works.
    if (!XKUtils::canClick(kOkDebounceKey, kOkDebounceMs)) return;
    rewardTaken = true;
    if (XKBase* button = XKBase::convertToXKBase(node)) button->setEnabled(false);

    Common::sound.play("Common:button");
    GameManager* progress = GameManager::getInstance();
    progress->addHeartNumTemp(hearts);
    progress->setAchievementByGameNo(gameNo, achievementAmount);

    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    const int lightUp = store->getInt("lightUp", 0);
    GameNumber first = kGameNone;
    int arming = -1;
    if (roomOfGame(gameNo, &first, &arming)) {
        // Game 8, for example, belongs to the room with arming value 2, so the flag is set only
        // while the stored "lightUp" is 2. The test for >= 0 keeps a room without a step from
        // matching a stored -1.
        if (arming >= 0 && lightUp == arming) store->setBool("lightUpNext", true);
        progress->setLastPlayedGame(first);
    }
    // Comes last, after the progress and the store have been written, since the scene change takes
    // this popup away.
    Loading::gotoScene(kP031Main, nullptr);
}
