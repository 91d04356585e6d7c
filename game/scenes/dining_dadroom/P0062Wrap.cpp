// The paper and ribbon bar of the present packing: it drops in with a row of papers once the lid
// is closed; an icon dragged onto the box wraps it (a later one of the same row replaces it and
// its icon hangs on the bar again); after Next the paper row slides out and a ribbon row slides
// in; after the ribbon's Next the bar goes up again. A dragged icon stays hidden on the bar while
// its copy follows the finger; once applied, that copy is the paper or ribbon on the box.
#include "game/scenes/dining_dadroom/P0062.h"

#include "engine/actions/Actions.h"
#include "engine/core/Touch.h"
#include "framework/core/XKLayer.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/shell/Common.h"

#include <cstdlib>

namespace {

// Takes the ornament bar through a row of papers and then a row of ribbons, and turns a dropped
// icon into the picture on the box. Home places are read from saved properties, so
// prepareOrnamentBar has to run before the bar moves in. During a drag the icon's user ref holds
// its copy, and the release either applies that copy or discards it. m_ornamentStep decides
// whether an applied icon counts as paper or ribbon, and appliedIcon remembers the one in use. The
// row exchange works on cloned layers, which take over the old keys when the slide is over.
constexpr const char* kClamp = "clamp";
constexpr const char* kClipDown = "clipdown";
constexpr const char* kClipUp = "clipup";
// The lower clips lie at 150, the hanging items at 155 and the upper clips at 160, which draws an
// item between its two clips. The exchange gives the cloned layers the same values.
constexpr int kClampZOrder = 155;
constexpr int kClipDownZOrder = 150;
constexpr int kClipUpZOrder = 160;
constexpr int kRopeZOrder = 155;
constexpr float kBarInSeconds = 0.5f;
constexpr float kExchangeSeconds = 2.0f;
constexpr float kExchangeTilt = -20;
constexpr float kSwingAngle = 15;
constexpr float kIconPickScale = 1.1f;
constexpr float kIconPickSeconds = 0.1f;
constexpr float kOrnamentFadeSeconds = 0.3f;
// The prefix already ends in a zero, so one digit and the extension complete the file name: digit
// 3 gives paperB03.png.
constexpr const char* kPaperIcons = "game/p006_dadroom/dadroom03/paper/paperB0";
constexpr const char* kRibbonIcons = "game/p006_dadroom/dadroom03/ribbon/ribbonB0";
// A swing of the hanging items: the first angle, then these fractions of it, with their times.
const float kSwingShares[] = {1.0f, -2.0f / 3, 1.0f / 3, 0};
// Paired by index with kSwingShares, so both arrays need the same length. A first angle of -15
// swings to -15, 10, -5 and 0 degrees in 0.74 seconds altogether.
const float kSwingSeconds[] = {0.25f, 0.2f, 0.16f, 0.13f};

XKBase* baseOf(eng::Node* n) { return XKBase::convertToXKBase(n); }

void setNodeEnabled(eng::Node* n, bool enabled) {
    if (XKBase* base = baseOf(n)) base->setEnabled(enabled, true);
}

// An item's number: what follows the first five characters of its name ("clamp3" gives 3).
int itemNumber(eng::Node* item) {
    const std::string& name = item->getName();
    // A name of five characters or fewer gives 0, and so does a tail that does not start with a
    // number, because atoi returns 0 for it.
    return name.size() > 5 ? std::atoi(name.c_str() + 5) : 0;
}

// Gives null for a null node, for one that is not an XKLayer and for a clone of another type;
// moveInOutOrnament relies on this to give up before it has changed anything.
XKLayer* cloneLayer(eng::Node* n) {
    auto* layer = dynamic_cast<XKLayer*>(n);
    return layer ? dynamic_cast<XKLayer*>(layer->clone(true, true)) : nullptr;
}

} // namespace

// An item is a direct child that has its own "icon" child; other children of the clamp are passed
// over. A null clamp gives an empty list, so the loops over it simply do nothing.
std::vector<eng::Node*> P0062::clampItems(eng::Node* clamp) const {
    std::vector<eng::Node*> items;
    if (!clamp) return items;
    for (eng::Node* child : clamp->getChildren())
        if (child->getChildByName("icon")) items.push_back(child);
    return items;
}

void P0062::prepareOrnamentBar() {
    eng::Node* bar = node("ornamentBar");
    XKBase* base = baseOf(bar);
    if (!base) return;
    // The resting place must be saved before the next line lifts the bar to the top of the window,
    // since moving in and out both read the saved position.
    base->saveCurrentProperties();
    bar->setPosition(base->getSavedPosition().x, m_winSize.height);
    const std::pair<const char*, int> layers[] = {{"rope1", kRopeZOrder},
                                                  {"rope2", kRopeZOrder},
                                                  {kClipDown, kClipDownZOrder},
                                                  {kClamp, kClampZOrder},
                                                  {kClipUp, kClipUpZOrder}};
    for (const auto& layer : layers)
        if (eng::Node* child = bar->getChildByName(layer.first)) child->setLocalZOrder(layer.second);
    for (eng::Node* item : clampItems(node(kClamp)))
        if (XKBase* icon = baseOf(item->getChildByName("icon"))) icon->saveCurrentProperties();
}

// Moving in is a chain: the paper pictures are set first, then the bar drops, and the clips, the
// swing and the two steps follow once it has arrived. Moving out just lifts the bar and changes no
// step. The sound is left out when the game step is already kStepFinished.
void P0062::moveInOrOutOrnamentBar(bool in) {
    eng::Node* bar = node("ornamentBar");
    XKBase* base = baseOf(bar);
    if (!base) return;
    if (m_gameStep != kStepFinished) Common::sound.play("P006:sfx_10");
    if (!in) {
        InteractiveAnimation::move(bar, ZPAniTypeMove(2), eng::Vec2(base->getSavedPosition().x, m_winSize.height), 0, 0,
                                   eng::Vec2(), 1);
        return;
    }
    replaceOrnamentIcon(node(kClamp), "paper");
    bar->runAction(
        eng::Sequence::create(eng::Ease::inOut(eng::MoveTo::create(kBarInSeconds, base->getSavedPosition()), 1),
                              eng::CallFunction::create([this]() {
                                  eng::Node* clamp = node(kClamp);
                                  followClips(clamp, node(kClipDown), node(kClipUp));
                                  // The swing also enables the items at its end, so they become
                                  // draggable after the bar has landed and come to rest.
                                  swingItems(clamp, -kSwingAngle);
                                  setOrnamentStep(kOrnamentPaper);
                                  setGameStep(kStepWrapping);
                              })));
}

// Changes the kind of a whole row but keeps the digit of each icon's present picture, so the icon
// with digit 3 turns from paperB03.png into ribbonB03.png on the same item.
void P0062::replaceOrnamentIcon(eng::Node* clamp, const std::string& kind) {
    const std::string prefix = kind == "ribbon" ? kRibbonIcons : kPaperIcons;
    for (eng::Node* item : clampItems(clamp)) {
        auto* icon = dynamic_cast<XKSprite*>(item->getChildByName("icon"));
        if (!icon) continue;
        const std::string picture = prefix + iconDigit(icon->getSpriteFileName()) + ".png";
        icon->loadSpriteTexture(picture.c_str(), false, true);
        icon->saveCurrentProperties();
        // An icon whose paper was applied is left invisible on the bar, so opacity and visibility
        // are set outright here; otherwise its place in a row cloned from that one could stay
        // empty.
        icon->setOpacity(255);
        icon->setVisible(true);
    }
}

void P0062::swingItems(eng::Node* clamp, float first) {
    for (eng::Node* item : clampItems(clamp)) {
        std::vector<eng::FiniteTimeAction*> steps;
        for (size_t i = 0; i < std::size(kSwingShares); ++i)
            steps.push_back(eng::Ease::create(eng::RotateTo::create(kSwingSeconds[i], first * kSwingShares[i]),
                                              eng::ease::Type::SineInOut));
        // Enabling is the last step of the sequence, so an item cannot be grabbed through this
        // call while it is still swinging.
        steps.push_back(eng::CallFunction::create([item]() { setNodeEnabled(item, true); }));
        item->runAction(eng::Sequence::create(steps));
    }
}

// Clips are matched to items by number: "clamp3" leads "clipdown3" and "clipup3". A missing layer
// or clip is skipped. Because the clips follow their items, moving or turning the clamp row is
// enough to carry them along.
void P0062::followClips(eng::Node* clamp, eng::Node* clipDown, eng::Node* clipUp) {
    for (eng::Node* item : clampItems(clamp)) {
        const int n = itemNumber(item);
        if (clipDown)
            if (XKBase* clip = baseOf(clipDown->getChildByName(std::string(kClipDown) + std::to_string(n))))
                clip->followNode(item, eng::Vec2(), true, true);
        if (clipUp)
            if (XKBase* clip = baseOf(clipUp->getChildByName(std::string(kClipUp) + std::to_string(n))))
                clip->followNode(item, eng::Vec2(), true, true);
    }
}

void P0062::moveInOutOrnament() {
    eng::Node* clamp = node(kClamp);
    eng::Node* down = node(kClipDown);
    eng::Node* up = node(kClipUp);
    XKLayer* newClamp = cloneLayer(clamp);
    XKLayer* newDown = cloneLayer(down);
    XKLayer* newUp = cloneLayer(up);
    // All three clones must exist before the scene is touched; if one fails, the paper row stays
    // as it is.
    if (!newClamp || !newDown || !newUp) return;
    replaceOrnamentIcon(newClamp, "ribbon");
    const float y = getNodePointInWorld(clamp).y;
    // The new row starts at the right edge of the window at the height of the old one. The world
    // point is converted for the clamp, and the same start is used for all three new layers.
    const eng::Vec2 start = getNodePointInNode(clamp, eng::Vec2(m_winSize.width - m_visibleOrigin.x, y));
    const std::pair<XKLayer*, std::pair<eng::Node*, int>> placed[] = {
        {newClamp, {clamp, kClampZOrder}}, {newDown, {down, kClipDownZOrder}}, {newUp, {up, kClipUpZOrder}}};
    for (const auto& p : placed) {
        p.first->setPosition(start);
        p.second.first->getParent()->addChild(p.first, p.second.second);
    }
    // The old row is disabled before it slides, so no paper can be picked up while it is leaving.
    setNodeEnabled(clamp, false);
    clamp->runAction(eng::MoveTo::create(kExchangeSeconds, getNodePointInNode(clamp, eng::Vec2(-m_winSize.width, y))));
    // The swap removes the old clamp, so it runs from the scene rather than from the clamp's own move.
    eng::RefPtr<eng::Node> keepOld(clamp);
    // These references keep the four layers alive until the scheduled swap, whose delay equals the
    // two seconds of the slides.
    eng::RefPtr<XKLayer> keepClamp(newClamp), keepDown(newDown), keepUp(newUp);
    scheduleOnce([this, keepOld, keepClamp, keepDown,
                  keepUp](float) { swapClamps(keepOld.get(), keepClamp.get(), keepDown.get(), keepUp.get()); },
                 kExchangeSeconds, "swapClampsSchedule");
    // The new row stays disabled on its way in; swingItems enables its items once it has arrived,
    // and the ribbon step is set at the same moment.
    setNodeEnabled(newClamp, false);
    newClamp->runAction(
        eng::Sequence::create(eng::MoveTo::create(kExchangeSeconds, getNodePointInNode(clamp, eng::Vec2(0, y))),
                              eng::CallFunction::create([this, newClamp]() {
                                  swingItems(newClamp, kSwingAngle);
                                  setOrnamentStep(kOrnamentRibbon);
                              })));
    // Both rows lean by -20 degrees during the slide. The new row loses this tilt in its closing
    // swing, which passes 15, -10 and 5 degrees and ends at 0.
    for (eng::Node* layer : {clamp, static_cast<eng::Node*>(newClamp)})
        for (eng::Node* item : clampItems(layer))
            item->setRotation(kExchangeTilt);
    // Just the clamp layers were given a move, so the new clips have to follow the new items to
    // come in with them.
    followClips(newClamp, newDown, newUp);
    Common::sound.play("P006:sfx_10");
}

void P0062::swapClamps(eng::Node* oldClamp, eng::Node* newClamp, eng::Node* newDown, eng::Node* newUp) {
    // The outgoing clips are released from their items first, so that none of them still follows
    // an item when the old clamp is removed.
    for (eng::Node* layer : {node(kClipDown), node(kClipUp)})
        if (layer)
            for (eng::Node* clip : layer->getChildren())
                if (XKBase* base = baseOf(clip)) base->followNode(nullptr);
    oldClamp->stopAllActions();
    const std::pair<const char*, eng::Node*> keys[] = {{kClamp, newClamp}, {kClipDown, newDown}, {kClipUp, newUp}};
    // The old layer has to leave its key before the new one is added under the same key; from then
    // on that key stands for the ribbon row.
    for (const auto& key : keys) {
        m_sceneJson->removeSubNode(key.first, true);
        m_sceneJson->addSubNode(key.first, key.second);
    }
}

// ---- icons ---------------------------------------------------------------------------------------------

void P0062::disposeOrnamentBegan(eng::Node* icon, XKTouchEvent* event) {
    // The scale is raised before the copy is made. An icon that is already hidden has been picked
    // up before, so no second copy is made for it.
    icon->setScale(icon->getScale() * kIconPickScale);
    if (icon->isVisible()) pickUpIcon(icon, event, false);
}

void P0062::disposeOrnamentMoved(eng::Node* icon, XKTouchEvent* event) {
    if (!event->touch) return;
    // A still visible icon has not been picked up yet, so the first move does it instead. Later
    // moves find it hidden and just place it under the finger.
    if (icon->isVisible()) {
        pickUpIcon(icon, event, true);
        return;
    }
    // The short pick-up move must be stopped first, or it would go on pulling the icon towards the
    // point of the first touch.
    icon->stopActionByTag(InteractiveAnimation::kTagMove);
    icon->setPosition(getNodePointInNode(icon, event->touch->getLocation()));
}

// The icon is cloned before it is hidden, and the copy is shown and made to follow it. From then
// on the code moves the invisible icon and the copy comes along. byPreset selects the shared move
// animation, without the pick-up sound, in place of the tagged 0.1 second move.
void P0062::pickUpIcon(eng::Node* icon, XKTouchEvent* event, bool byPreset) {
    XKBase* base = baseOf(icon);
    if (!base || !event->touch) return;
    auto* copy = dynamic_cast<XKSprite*>(base->cloneToNode(m_sceneJson, kCopyZOrder, false, true));
    if (copy) {
        copy->setVisible(true);
        copy->followNode(icon, eng::Vec2(), true, true);
    }
    // This link is how the release, the flight home and a later replacement find the copy. It is
    // null if cloning failed, and the release then sends the icon home.
    base->setUserRef(copy);
    icon->setVisible(false);
    const eng::Vec2 target = getNodePointInNode(icon, event->touch->getLocation());
    if (byPreset) {
        InteractiveAnimation::move(icon, ZPAniTypeMove(2), target, 0, 0, eng::Vec2(), 1);
        return;
    }
    eng::Action* move = eng::MoveTo::create(kIconPickSeconds, target);
    move->setTag(InteractiveAnimation::kTagMove);
    icon->runAction(move);
    Common::sound.play("P006:sfx_11");
}

void P0062::disposeOrnamentEnded(eng::Node* icon) {
    XKBase* box = baseOf(node("boxLayer"));
    XKBase* base = baseOf(icon);
    auto* copy = base ? dynamic_cast<XKSprite*>(base->getUserRef()) : nullptr;
    // The test uses the position of the hidden icon as a single point, so overlapping the box with
    // an edge of the picture is not enough.
    if (box && copy && box->getContentRectInWorld().containsPoint(getNodePointInWorld(icon)))
        applyIcon(icon, copy);
    else
        flyIconHome(icon);
}

void P0062::flyIconHome(eng::Node* icon) {
    XKBase* base = baseOf(icon);
    if (!base) return;
    auto fn = [icon, base]() {
        icon->setScale(base->getSavedScale());
        base->setEnabled(false, true);
        icon->stopAllActions();
    };
    // Undoes the pick-up: the icon can be touched and seen again, its copy is removed, and the
    // user ref is cleared so that it does not keep pointing to a removed node.
    auto end = [icon, base]() {
        base->setEnabled(true, true);
        icon->setVisible(true);
        if (auto* copy = dynamic_cast<eng::Node*>(base->getUserRef())) copy->removeFromParent();
        base->setUserRef(nullptr);
    };
    restoreAction(icon, base->getSavedPosition(), base->getSavedRotation(), base->getSavedScale(), fn, end);
}

void P0062::applyIcon(eng::Node* icon, XKSprite* copy) {
    eng::Node* box = node("boxLayer");
    XKBase* base = baseOf(icon);
    auto* picture = dynamic_cast<XKSprite*>(icon);
    if (!box || !base || !picture) return;
    // The copy must stop following before the icon is put back on the bar further down, or it
    // would leave the box together with it.
    copy->followNode(nullptr);
    PemmyUtils::layerChange(copy, box, kCopyZOrder);
    const std::string& file = picture->getSpriteFileName();
    // Keeps the folder with its slash. A name without a slash gives an empty folder, because npos
    // plus one wraps to 0.
    const std::string dir = file.substr(0, file.rfind('/') + 1);
    const char digit = iconDigit(file);
    const bool paper = m_ornamentStep == kOrnamentPaper;
    // Papers share one target, while a ribbon has its own point by digit, such as "bletPoint03".
    // The picture on the box comes from the icon's folder with A in place of B: paperB03.png
    // becomes paperA03.png.
    eng::Node* target = node(paper ? std::string("ornament") : std::string("bletPoint0") + digit);
    copy->loadSpriteTexture((dir + (paper ? "paperA0" : "ribbonA0") + digit + ".png").c_str(), false, true);
    copy->setName(paper ? "ornamentPaper" : "ornamentBlet");
    Common::sound.play(paper ? "P006:sfx_12" : "P006:sfx_13");
    if (!paper) Common::sound.play("Pemmy:tone");
    if (target) copy->setPosition(target->getPosition());
    copy->setOpacity(0);
    copy->setScale(1);
    copy->runAction(eng::FadeIn::create(kOrnamentFadeSeconds));
    playLidParticle();
    // The icon returns to its home place but stays invisible and disabled, so its spot on the bar
    // looks empty until another icon replaces it.
    base->setEnabled(false, true);
    icon->stopAllActions();
    icon->setPosition(base->getSavedPosition());
    icon->setScale(base->getSavedScale());
    icon->setRotation(base->getSavedRotation());
    // appliedIcon must still name the earlier icon here, since replaceApplied reads it; that is
    // why it is assigned last.
    if (appliedIcon)
        replaceApplied();
    else
        firstApplied();
    appliedIcon = icon;
}

// The earlier icon of the row hangs on the bar again and its paper or ribbon leaves the box.
void P0062::replaceApplied() {
    XKBase* earlier = baseOf(appliedIcon.get());
    if (!earlier) return;
    earlier->setEnabled(false, true);
    // Opacity goes to 0 before the icon is made visible, so it fades in without a flash. It can be
    // dragged again when the fade has ended.
    appliedIcon->setOpacity(0);
    appliedIcon->setVisible(true);
    appliedIcon->runAction(
        eng::Sequence::create(eng::FadeIn::create(kOrnamentFadeSeconds),
                              eng::CallFunction::create([earlier]() { earlier->setEnabled(true, true); })));
    // The old copy removes itself after fading out, so the user ref can be cleared at once and the
    // icon is ready for a new copy.
    if (auto* old = dynamic_cast<eng::Node*>(earlier->getUserRef()))
        old->runAction(eng::Sequence::create(eng::FadeOut::create(kOrnamentFadeSeconds), eng::RemoveSelf::create()));
    earlier->setUserRef(nullptr);
    if (lidSkeleton) lidSkeleton->setSlotOpacity("paper", 0);
}

// Reached when nothing was applied before, so replacing one icon by another does not bring up the
// Next button or the tip again.
void P0062::firstApplied() {
    showNextButton();
    if (XKBase* paper = baseOf(node("paper1"))) paper->runActionFadeOut(kOrnamentFadeSeconds);
    setTipStep(kTipNext);
}
