// Which guests stand in which room of the house map, drawn anew at every visit.
//
// The draws happen in a fixed order, each coin before the draw it guards, so one seed of the
// standard generator gives one outcome. From the fourth light-up step on, every pick leaves all
// candidate lists, so no guest stands in two rooms.
#include "game/shell/GameManager.h"

#include "engine/io/SettingsStore.h"
#include "framework/services/XKUtils.h"
#include "game/shell/ShellLog.h"

#include <algorithm>

namespace {
using List = std::vector<int>;
using Lists = std::initializer_list<List*>;

// Deletes the first occurrence of x from each list, in the order given.
void removeFrom(int x, Lists lists) {
    for (List* list : lists) {
        auto it = std::find(list->begin(), list->end(), x);
        if (it != list->end()) list->erase(it);
    }
}

int drawFrom(const List& list) { return list[XKUtils::randomInt(static_cast<int>(list.size()))]; }

bool isModel(int value) { return value >= kModelBoy && value <= kModelPemmy; }
bool isRoom(int value) { return value >= kRoomLobby && value <= kRoomSkiSlope; }
} // namespace

void GameManager::createGameModel() {
    gameModels.clear();
    std::map<int, List> rooms;
    auto hasList = [&rooms](int room) { return rooms.count(room) != 0; };

    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    const int n = store->getInt("lightUp", 0) + (store->getBool("lightUpNext", true) ? 1 : 0);

    List lobbyGuests = {kModelWolf, kModelDragon, kModelZombie, kModelBoy, kModelPrimitive, kModelAlien};
    List allModels = {kModelWolf,      kModelDragon, kModelZombie, kModelBoy,
                      kModelPrimitive, kModelAlien,  kModelPemmy,  kModelVampire};
    List kitchenGuests = {kModelAlien, kModelVampire, kModelDragon, kModelZombie};
    List atticGuests = {kModelBoy, kModelPemmy, kModelPrimitive, kModelWolf};

    // A remembered guest list of one room. Nothing writes these keys; values that are no room or
    // no model are left out, so a damaged store cannot name a character that does not exist.
    const int lastRoom = store->getInt("lastFinishGameNo", -1);
    if (lastRoom != -1) {
        if (!isRoom(lastRoom)) {
            shellLog("GameManager::createGameModel", "ignored lastFinishGameNo " + std::to_string(lastRoom));
        } else {
            List parsed;
            XKUtils::parseIntString(store->getString("lastModelNo", "").c_str(), parsed);
            List remembered;
            for (int model : parsed) {
                if (!isModel(model)) {
                    shellLog("GameManager::createGameModel", "ignored lastModelNo entry " + std::to_string(model));
                    continue;
                }
                removeFrom(model, {&lobbyGuests, &allModels});
                remembered.push_back(model);
            }
            rooms[lastRoom] = remembered;
        }
    }

    // Rooms 1, 4 and 7 for the first three steps. The lobby's draw needs a guest left: a
    // remembered list can have taken all six.
    auto lobbyDraw = [&]() {
        if (!hasList(kRoomLobby) && !lobbyGuests.empty()) rooms[kRoomLobby] = {drawFrom(lobbyGuests)};
    };
    auto pemmyInHerRoom = [&]() {
        if (!hasList(kRoomPemmy)) rooms[kRoomPemmy] = {kModelPemmy};
    };

    if (n == 1) {
        lobbyDraw();
    } else if (n == 2) {
        lobbyDraw();
        pemmyInHerRoom();
    } else if (n == 3) {
        lobbyDraw();
        pemmyInHerRoom();
        if (!hasList(kRoomAttic)) rooms[kRoomAttic] = {drawFrom(atticGuests)};
    } else if (n >= 4) {
        if (!hasList(kRoomKitchen) && XKUtils::randomInt(2) == 1) {
            const int x = drawFrom(kitchenGuests);
            removeFrom(x, {&kitchenGuests, &allModels, &lobbyGuests, &atticGuests});
            rooms[kRoomKitchen] = {x};
        }
        if (!hasList(kRoomAttic) && XKUtils::randomInt(2) == 1 && !atticGuests.empty()) {
            const int x = drawFrom(atticGuests);
            removeFrom(x, {&atticGuests, &allModels, &lobbyGuests, &kitchenGuests});
            rooms[kRoomAttic] = {x};
        }
        for (int room : {kRoomHall, kRoomDining}) {
            if (hasList(room)) continue;
            const int count = XKUtils::randomInt(2) + 2;
            List guests;
            for (int i = 0; i < count; ++i) {
                if (allModels.empty()) continue;
                const int x = drawFrom(allModels);
                removeFrom(x, {&allModels, &lobbyGuests, &kitchenGuests, &atticGuests});
                guests.push_back(x);
            }
            rooms[room] = guests;
        }
        if (!hasList(kRoomLobby) && XKUtils::randomInt(2) == 1 && !lobbyGuests.empty()) {
            const int x = drawFrom(lobbyGuests);
            removeFrom(x, {&lobbyGuests, &allModels, &kitchenGuests, &atticGuests});
            rooms[kRoomLobby] = {x};
        }
        const auto inAll = [&allModels](int model) {
            return std::find(allModels.begin(), allModels.end(), model) != allModels.end();
        };
        if (!hasList(kRoomDad) && inAll(kModelVampire)) rooms[kRoomDad] = {kModelVampire};
        if (!hasList(kRoomPemmy) && inAll(kModelPemmy)) rooms[kRoomPemmy] = {kModelPemmy};
    }

    gameModels = rooms;
}
