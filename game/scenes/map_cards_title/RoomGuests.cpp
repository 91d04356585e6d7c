/*
 * Puts a room's guests on the standing places its layout provides. The shorter place() looks up
 * the room's model list in GameManager and hands it to the longer one, which finds a place node
 * for each model, has makeCharacter build the figure and adds it beside that node. The place nodes
 * stay in the layout as markers of position and z-order.
 */
#include "game/scenes/map_cards_title/RoomGuests.h"

#include "framework/core/XKLayerJson.h"
#include "game/scene_base/Pemmy.h"
#include "game/scene_base/Vampire.h"
#include "game/scenes/map_cards_title/HallModel.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameNumber.h"
#include "game/shell/ModelNames.h"
#include "game/shell/ShellLog.h"

#include "engine/actions/ColorActions.h"
#include "engine/actions/Delay.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/Sequence.h"

#include <cstdio>
#include <string>

// The vampire gets his own class only in kRoomDad; in any other room the same model becomes a
// plain HallModel.
eng::Node* RoomGuests::makeCharacter(int model, RoomType room) {
    if (model == kModelPemmy) return Pemmy::create(kP031Main);
    if (model == kModelVampire && room == kRoomDad) return Vampire::create(kP031Main);
    return HallModel::create(model);
}

int RoomGuests::place(XKLayerJson* layout, RoomType room, bool fadeIn) {
    const auto& rooms = GameManager::getInstance()->getGameModels();
    auto entry = rooms.find(room);
    // A room without an entry is simply empty: nothing is logged and the count is 0.
    if (entry == rooms.end()) return 0;
    return place(layout, room, entry->second, fadeIn);
}

int RoomGuests::place(XKLayerJson* layout, RoomType room, const std::vector<int>& models, bool fadeIn) {
    if (!layout) {
        shellLog("RoomGuests::place", "no layout");
        return 0;
    }
    int placed = 0;
    for (size_t i = 0; i < models.size(); ++i) {
        char key[32];
        // The place number is the list index plus one, so room 3's second guest looks for
        // "npc_032". A skipped guest does not shift the later ones.
        std::snprintf(key, sizeof key, "npc_%02d%01d", static_cast<int>(room), static_cast<int>(i + 1));
        eng::Node* spot = layout->getSubNode(key);
        if (!spot || !spot->getParent()) {
            // A list longer than the layout's places: that guest has nowhere to stand.
            shellLog("RoomGuests::place", std::string("no place node ") + key);
            continue;
        }
        eng::Node* character = makeCharacter(models[i], room);
        if (!character) continue;
        character->setPosition(spot->getPosition());
        spot->getParent()->addChild(character, spot->getLocalZOrder());
        if (fadeIn) {
            character->setVisible(false);
            // The zero-length fade-out makes the figure transparent while it is still hidden;
            // without it, Show would flash it at full opacity before the fade-in.
            character->runAction(eng::Sequence::create(eng::FadeOut::create(0), eng::Delay::create(kFadeDelay),
                                                       eng::Show::create(), eng::FadeIn::create(kFadeDuration)));
        }
        ++placed;
    }
    return placed;
}
