/*
 * Adds the pending hearts to the stored total first and only then launches one sprite for each, so
 * an interrupted animation loses no hearts. Start and target are both converted into the space of
 * the top node, which becomes the parent of the sprites. The last played game picks the starting
 * room, and each arrival adds one to the number it reads from the counter's text.
 */
#include "game/scenes/map_cards_title/HeartFlight.h"
#include "game/scenes/map_cards_title/HouseMapHud.h"

#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/shell/GameManager.h"
#include "game/shell/ShellLog.h"

#include "engine/actions/ColorActions.h"
#include "engine/actions/Delay.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/MoveActions.h"
#include "engine/actions/Sequence.h"
#include "engine/core/Director.h"
#include "engine/text/Label.h"

#include <cstdlib>
#include <string>

namespace {

// Where a node stands in another node's space, through world space.
eng::Vec2 positionIn(eng::Node* node, eng::Node* space) {
    // A position is relative to the parent, so the parent does the conversion; without a parent
    // the position is taken as world space.
    eng::Vec2 world =
        node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
    return space->convertToNodeSpace(world);
}

} // namespace

const char* HeartFlight::shadowNodeName(GameNumber game) {
    switch (game) {
    case kP001Lobby:
        return "shadow_01";
    case kP002Hall:
        return "shadow_02";
    case kP003Kitchen:
        return "shadow_03";
    case kP004Pemmyroom:
        return "shadow_04";
    case kP005Dining:
        return "shadow_05";
    case kP006Dadroom:
        return "shadow_06";
    case kP007Attic:
        return "shadow_07";
    case kP008Snowfight:
        return "shadow_08";
    case kP009Ski:
        return "shadow_09";
    default:
        return nullptr;
    }
}

int HeartFlight::counterValue(const eng::Label* counter) {
    if (!counter) return 0;
    const std::string& text = counter->getString();
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // An end pointer still at the start means no digits were read. Leading digits count even with
    // text after them, so "12x" gives 12.
    if (end == text.c_str()) return 0;
    return static_cast<int>(value);
}

int HeartFlight::play(eng::Node* top, eng::Label* counter, XKLayerJson* mapLayout, eng::Node* cardButton) {
    if (!top || !counter) {
        shellLog("HeartFlight::play", "no top layer or counter");
        return 0;
    }
    const eng::Vec2 target = positionIn(counter, top);

    GameManager* manager = GameManager::getInstance();
    const int n = manager->getTempHeartNum();
    // Negative pending hearts cannot come from a reward; storing them would take hearts away.
    if (n <= 0) return 0;
    manager->addHeartNum(n);
    manager->addHeartNumTemp(0);

    if (cardButton && manager->isShownCardIcon() && manager->canShowCardNew()) {
        HouseMapHud::startCardTip(cardButton, 0);
    }

    eng::Node* room = nullptr;
    // A game without a room skips the lookup quietly; only a named node that cannot be found is
    // logged, and both cases fall back to the screen centre.
    if (const char* name = shadowNodeName(manager->getLastPlayedGame())) {
        room = mapLayout ? mapLayout->getSubNode(name) : nullptr;
        if (!room) shellLog("HeartFlight::play", std::string("no room node ") + name);
    }
    eng::Vec2 start;
    if (room) {
        start = positionIn(room, top);
    } else {
        eng::Director* director = eng::Director::getInstance();
        eng::Size visible = director->getVisibleSize();
        start =
            top->convertToNodeSpace(director->getVisibleOrigin() + eng::Vec2(visible.width / 2, visible.height / 2));
    }

    int launched = 0;
    for (int i = 0; i < n; ++i) {
        XKSprite* heart = XKSprite::create(kHeartImage, true);
        if (!heart) continue;
        // Hearts line up to the right 10 units apart, so the fourth starts 30 units from the
        // first.
        heart->setPosition(start + eng::Vec2(10.0f * i, 0));
        heart->setVisible(false);
        const float appeared = InteractiveAnimation::show(heart, ZPAniTypeShowPopIn, 0.1f * i, 1, 0.3f, {}, {});
        top->addChild(heart, kTopZOrder - i);
        // The callback holds a plain pointer, so the counter must stay alive until the last heart
        // has landed. The text is read again on each arrival: three hearts take a 12 to 15.
        auto arrive = [counter] {
            counter->setString(std::to_string(counterValue(counter) + 1));
            PemmyUtils::playParticle(counter, kArrivalParticle, eng::Vec2());
        };
        // The extra 0.2 seconds per index spreads the departures; the fourth heart waits 0.6
        // seconds beyond the time show returned for it.
        heart->runAction(eng::Sequence::create(eng::Delay::create(appeared + 0.2f * i),
                                               eng::MoveTo::create(0.5f, target), eng::CallFunction::create(arrive),
                                               eng::FadeOut::create(0.1f), eng::RemoveSelf::create()));
        ++launched;
    }
    return launched;
}
