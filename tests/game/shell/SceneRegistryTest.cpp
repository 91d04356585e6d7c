// The scene registry (registrations by number, the first one winning) and the scene names.
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"

#include "engine/scene/Node.h"

#include <gtest/gtest.h>

namespace {

int g_created = 0;
int g_preloaded = 0;
void* g_lastArg = nullptr;

eng::Node* createFirst(void* arg) {
    ++g_created;
    g_lastArg = arg;
    return nullptr;
}
eng::Node* createSecond(void*) { return nullptr; }
void preloadFirst() { ++g_preloaded; }
void preloadSecond() {}

// Numbers no scene uses, so this test leaves the real scenes' numbers free for the tests that
// register stand-in scenes; registrations made at static initialisation, as the scenes' are.
constexpr GameNumber kTestNumber = static_cast<GameNumber>(901);
PLoader s_first(kTestNumber, &createFirst, &preloadFirst);
PLoader s_second(kTestNumber, &createSecond, &preloadSecond);
PLoader s_other(static_cast<GameNumber>(902), &createSecond, &preloadSecond);

} // namespace

TEST(SceneRegistry, LooksUpTheFirstRegistrationOfANumber) {
    PLoader* loader = PLoader::getLoader(901);
    ASSERT_EQ(loader, &s_first);
    EXPECT_EQ(loader->getGameNumber(), kTestNumber);
    int arg = 7;
    loader->getCreateSceneSelector()(&arg);
    loader->getAsyncLoadSceneSelector()();
    EXPECT_EQ(g_created, 1);
    EXPECT_EQ(g_lastArg, &arg);
    EXPECT_EQ(g_preloaded, 1);
    EXPECT_EQ(PLoader::getLoader(902), &s_other);
    ASSERT_NE(PLoader::s_loaderMap, nullptr);
    EXPECT_EQ(PLoader::s_loaderMap->count(901), 1u);
}

TEST(SceneRegistry, NumbersWithoutRegistrationAreNull) {
    for (int n : {0, 23, -1, 903})
        EXPECT_EQ(PLoader::getLoader(n), nullptr) << n;
}

TEST(SceneNames, AllTwentyTwoAndTheWayBack) {
    const char* const names[] = {"P001Lobby",     "P002Hall",      "P002Fire",      "P002Tree",  "P002Music",
                                 "P003Kitchen",   "P004Pemmyroom", "P004Sock",      "P004Cloth", "P005Dining",
                                 "P006Dadroom",   "P006Change",    "P006Packaging", "P007Attic", "P007Firework",
                                 "P008Snowfight", "P009Ski",       "P031Main",      "P032Card",  "P032Send",
                                 "P033Achieve",   "P041Home"};
    for (int n = 1; n <= 22; ++n) {
        EXPECT_EQ(Common::getGameName(n), names[n - 1]) << n;
        EXPECT_EQ(Common::getGameNumber(names[n - 1]), n) << names[n - 1];
    }
    EXPECT_EQ(Common::s_gameNamesMap.size(), 22u);
}

TEST(SceneNames, NumbersWithoutANameAreZeroFilled) {
    EXPECT_EQ(Common::getGameName(23), "P023");
    EXPECT_EQ(Common::getGameName(0), "P000");
    EXPECT_EQ(Common::getGameName(1234), "P1234");
    EXPECT_EQ(Common::getGameName(-5), "P-05"); // the sign counts as one of the three
}

TEST(SceneNames, TextsWithoutANameReadTheirNumber) {
    const struct {
        const char* text;
        int number;
    } cases[] = {
        {"P017", 17},    // although 17 is "P009Ski"
        {"P002tree", 2}, // names compare exactly
        {"Hall", 0},     // no digit after the first character
        {"", 0},         {"P", 0},
        {"X 42abc", 42},                    // white space skipped, digits up to the first other character
        {"P-3", -3},     {"P041Home ", 41}, // not the name (length counts)
    };
    for (const auto& c : cases)
        EXPECT_EQ(Common::getGameNumber(c.text), c.number) << '"' << c.text << '"';
}
