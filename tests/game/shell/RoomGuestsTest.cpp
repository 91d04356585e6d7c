// Room guests drawn for the house map: for many seeds, each light-up count keeps its rules.
#include "ShellFixture.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {
using Models = std::map<int, std::vector<int>>;

bool in(int x, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), x) != set.end(); }
} // namespace

class RoomGuests : public ShellFixture {
  protected:
    // Light-up state for a count n of steps (including the one due at this visit).
    void setSteps(int lightUp, bool next) {
        store()->setInt("lightUp", lightUp);
        store()->setBool("lightUpNext", next);
    }
    Models draw(unsigned seed) {
        GameManager* gm = GameManager::getInstance(); // its first use reseeds: seed after it
        std::srand(seed);
        gm->createGameModel();
        return gm->getGameModels();
    }
    static std::set<int> rooms(const Models& m) {
        std::set<int> r;
        for (auto& entry : m)
            r.insert(entry.first);
        return r;
    }
};

TEST_F(RoomGuests, NoStepDoneAndNoneDueLeavesTheMapEmpty) {
    setSteps(0, false);
    EXPECT_TRUE(draw(1).empty());
}

TEST_F(RoomGuests, FirstThreeStepsFillLobbyPemmysRoomAndAttic) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        // Nothing stored: lightUp 0 with a step due, n = 1.
        store()->deleteKey("lightUp");
        store()->deleteKey("lightUpNext");
        Models m = draw(seed);
        ASSERT_EQ(rooms(m), (std::set<int>{kRoomLobby})) << seed;
        ASSERT_EQ(m[kRoomLobby].size(), 1u);
        EXPECT_TRUE(in(m[kRoomLobby][0], {5, 1, 6, 0, 3, 2})) << seed;

        setSteps(2, false); // n = 2
        m = draw(seed);
        EXPECT_EQ(rooms(m), (std::set<int>{kRoomLobby, kRoomPemmy}));
        EXPECT_EQ(m[kRoomPemmy], std::vector<int>{kModelPemmy});

        setSteps(2, true); // n = 3: the attic's guest is drawn from all four of its candidates
        m = draw(seed);
        EXPECT_EQ(rooms(m), (std::set<int>{kRoomLobby, kRoomPemmy, kRoomAttic}));
        ASSERT_EQ(m[kRoomAttic].size(), 1u);
        EXPECT_TRUE(in(m[kRoomAttic][0], {0, 7, 3, 5})) << seed;
        EXPECT_EQ(m[kRoomPemmy], std::vector<int>{kModelPemmy});
    }
}

TEST_F(RoomGuests, FromTheFourthStepNoGuestStandsInTwoRooms) {
    int kitchenFilled = 0, atticFilled = 0, lobbyFilled = 0, dadAtHome = 0, threeInHall = 0;
    const unsigned seeds = 300;
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        setSteps(3 + seed % 3, true); // n = 4, 5, 6
        const Models m = draw(seed);
        EXPECT_EQ(draw(seed), m) << "one seed, one outcome";

        std::multiset<int> everyone;
        for (auto& [room, guests] : m) {
            EXPECT_GE(room, kRoomLobby);
            EXPECT_LE(room, kRoomAttic) << "rooms 8 and 9 never get guests";
            for (int g : guests) {
                EXPECT_GE(g, kModelBoy);
                EXPECT_LE(g, kModelPemmy);
                everyone.insert(g);
            }
        }
        for (int g : everyone)
            EXPECT_EQ(everyone.count(g), 1u) << "seed " << seed << " guest " << g;
        // The dad and the heroine are always somewhere: at home unless another room took them.
        EXPECT_EQ(everyone.count(kModelVampire), 1u) << seed;
        EXPECT_EQ(everyone.count(kModelPemmy), 1u) << seed;

        for (int room : {kRoomHall, kRoomDining}) {
            ASSERT_TRUE(m.count(room)) << seed;
            EXPECT_GE(m.at(room).size(), 2u);
            EXPECT_LE(m.at(room).size(), 3u);
        }
        threeInHall += m.at(kRoomHall).size() == 3;
        if (m.count(kRoomKitchen)) {
            ++kitchenFilled;
            ASSERT_EQ(m.at(kRoomKitchen).size(), 1u);
            EXPECT_TRUE(in(m.at(kRoomKitchen)[0], {2, 4, 1, 6}));
        }
        if (m.count(kRoomAttic)) {
            ++atticFilled;
            ASSERT_EQ(m.at(kRoomAttic).size(), 1u);
            EXPECT_TRUE(in(m.at(kRoomAttic)[0], {0, 7, 3, 5}));
        }
        if (m.count(kRoomLobby)) {
            ++lobbyFilled;
            ASSERT_EQ(m.at(kRoomLobby).size(), 1u);
            EXPECT_TRUE(in(m.at(kRoomLobby)[0], {5, 1, 6, 0, 3, 2}));
        }
        if (m.count(kRoomDad)) {
            ++dadAtHome;
            EXPECT_EQ(m.at(kRoomDad), std::vector<int>{kModelVampire});
        }
        if (m.count(kRoomPemmy)) {
            EXPECT_EQ(m.at(kRoomPemmy), std::vector<int>{kModelPemmy});
        }
    }
    // The coins fall both ways over the seeds.
    for (int filled : {kitchenFilled, atticFilled, lobbyFilled, dadAtHome, threeInHall}) {
        EXPECT_GT(filled, 0);
        EXPECT_LT(filled, static_cast<int>(seeds));
    }
}

TEST_F(RoomGuests, ARememberedListIsKeptAndBadValuesAreLeftOut) {
    // The remembered list takes every lobby guest: the lobby has nobody left to draw.
    store()->setInt("lastFinishGameNo", kRoomHall);
    store()->setString("lastModelNo", "5,1,6,0,3,2");
    setSteps(0, true);
    Models m = draw(7);
    EXPECT_EQ(rooms(m), (std::set<int>{kRoomHall}));
    EXPECT_EQ(m[kRoomHall], (std::vector<int>{5, 1, 6, 0, 3, 2}));

    // Values that are no model, and a room that does not exist, are ignored.
    store()->setString("lastModelNo", "3,99,-4");
    m = draw(7);
    EXPECT_EQ(m[kRoomHall], std::vector<int>{3});
    EXPECT_NE(m[kRoomLobby], std::vector<int>{3});

    store()->setInt("lastFinishGameNo", 42);
    m = draw(7);
    EXPECT_EQ(rooms(m), (std::set<int>{kRoomLobby}));

    // A room with a remembered list is not drawn again.
    store()->setInt("lastFinishGameNo", kRoomLobby);
    store()->setString("lastModelNo", "4");
    for (unsigned seed = 1; seed <= 10; ++seed)
        EXPECT_EQ(draw(seed)[kRoomLobby], std::vector<int>{4}) << seed;
}
