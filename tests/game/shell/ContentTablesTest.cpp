// The generated tables: sizes, rows checked against the game's data, lookups and rebuilds.
#include "ShellFixture.h"

#include "game/shell/tables/MessageTemplate.h"
#include "game/shell/tables/P007AtticTemplate.h"
#include "game/shell/tables/P032CardTemplate.h"
#include "game/shell/tables/P033AchieveTemplate.h"
#include "game/shell/tables/SoundTemplate.h"

#include <map>
#include <regex>

namespace {
using Sounds = ConfigDataTemplate<SoundTemplate>;
using Messages = ConfigDataTemplate<MessageTemplate>;
using Cards = ConfigDataTemplate<P032CardTemplate>;
using Achieves = ConfigDataTemplate<P033AchieveTemplate>;
using Attic = ConfigDataTemplate<P007AtticTemplate>;

// Splits a row's colon-joined file list, keeping order and repeats. "a:b" gives "a" at the colon
// found at 1, then "b" as the rest from 2. Text without a colon comes back as one element, so the
// result has at least one entry, and a colon at either end would give an empty entry.
std::vector<std::string> splitFiles(const std::string& files) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = files.find(':', from)) != std::string::npos; from = at + 1)
        out.push_back(files.substr(from, at - from));
    // The loop pushes only what stands before a colon, so the last name, or the sole one, is added
    // here.
    out.push_back(files.substr(from));
    return out;
}
} // namespace

// Adds nothing to ShellFixture but the suite's name. The tables are static members and not part of
// the fixture, so each test makes a lookup of its own before it reads mapdata directly.
class ContentTables : public ShellFixture {};

// Counts the rows in two ways, by cutting up the keys of mapdata and by asking Lis for each group.
// The 24 counts add up to the 275 of the size check, so a row added to a sound group means
// changing both numbers.
TEST_F(ContentTables, SoundTableHolds275RowsInTheir24Groups) {
    const std::map<std::string, int> expected = {
        {"Pemmy", 13}, {"Vampire", 4}, {"Boy", 4},   {"Wolf", 4},    {"Primitive", 4}, {"Zombie", 4},
        {"Dragon", 4}, {"Alien", 4},   {"BGM", 15},  {"Common", 18}, {"Effect", 18},   {"Homepage", 1},
        {"Main", 2},   {"P001", 9},    {"P002", 42}, {"P003", 17},   {"P004", 18},     {"P005", 24},
        {"P006", 19},  {"P007", 12},   {"P008", 16}, {"P009", 13},   {"P032", 6},      {"P033", 4},
    };
    // A table is brought up to date by a lookup, not by reading mapdata, so this call has to come
    // before the size check and the loop.
    ASSERT_TRUE(Sounds::hasKey("Common:button"));
    EXPECT_EQ(Sounds::mapdata.size(), 275u);
    std::map<std::string, int> groups;
    // The group is the part of the key before its first colon: "P001:sfx_01" counts for "P001". A
    // key without a colon would count as a group of its own and fail the comparison below.
    for (auto& entry : Sounds::mapdata)
        ++groups[entry.first.substr(0, entry.first.find(':'))];
    // Comparing whole maps also catches a group that the expected list does not know, which the
    // loop over expected below would miss.
    EXPECT_EQ(groups, expected);
    for (auto& [group, count] : expected)
        EXPECT_EQ(Sounds::Lis(group)->size(), static_cast<size_t>(count)) << group;
}

TEST_F(ContentTables, SoundRowsAsTheGameNamesThem) {
    // One expected row. Several files are joined by colons, while several blockers are joined by
    // commas; both are compared as whole strings, so order and repeats count.
    struct Case {
        const char* key;
        const char* files;
        float duration, delay;
        bool loop;
        const char* blockers;
    };
    // A sample across the groups with the less regular rows in it: files borrowed from another
    // scene, a blocker other than the row's own key ("P001:sfx_07" names "P001:sfx_06"), and
    // "P008:boy_hit", which lists its first file twice and must keep the repeat.
    const Case cases[] = {
        {"Pemmy:more", "sound/voice_pemmy_more.mp3", 0, 0, false,
         "Pemmy:more,Pemmy:collect,Pemmy:achieve,pemmy:departure,pemmy:arrival,pemmy:radio1,pemmy:radio2"},
        {"Pemmy:change",
         "sound/voice_pemmy_cloth05.mp3:sound/voice_pemmy_cloth06.mp3:sound/voice_pemmy_cloth07.mp3:"
         "sound/voice_pemmy_happy01.mp3",
         0, 0, false, "Pemmy:change,Pemmy:cloth"},
        {"Wolf:hello", "sound/voice_wolf_hello01.mp3", 0, 0, false, ""},
        {"Zombie:hello", "sound/voice_zombie_hello01.mp3:sound/voice_zombie_hello02.mp3", 0, 0, false, ""},
        {"Boy:happy", "sound/voice_boy_laugh.mp3", 0, 0, false, ""},
        {"Alien:thanks", "sound/voice_alien_thank.mp3", 0, 0, false, ""},
        {"BGM:P031", "sound/BGM_02.mp3", 0, 0, false, ""},
        {"Common:sfx_02", "sound/Common_point.mp3", 0.4f, 0, false, "Common:sfx_02"},
        {"Common:footsteps", "sound/Common_footsteps.mp3", 0, 0, true, ""},
        {"Common:game", "sound/Main_entergame.mp3", 0, 0, false, ""},
        {"Effect:vary02", "sound/Effect_smog.mp3", 0, 0, false, ""},
        {"Effect:correct5", "sound/Effect_unlock.mp3", 0, 0, false, ""},
        {"Effect:unlock", "sound/Effect_unlock.mp3", 0, 0, false, "Effect:unlock"},
        {"Main:entergame", "sound/Main_entergame.mp3", 0, 0, false, "Effect:vary01,Effect:vary02,Effect:vary03"},
        {"P001:sfx_01", "sound/Common_drawer_silde01.mp3", 0.6f, 0, false, "P001:sfx_01"},
        {"P001:sfx_02", "sound/P001_02_cleaner.mp3", 0, 0, true, ""},
        {"P001:sfx_07", "sound/P001_07_sock.mp3", 2.0f, 0, false, "P001:sfx_06"},
        {"P002:pemmy_intro07", "sound/voice_pemmy_P002_intro07.mp3", 4.0f, 0, false, "P002:pemmy_intro07"},
        {"P002:sfx_20", "sound/melody8.mp3", 0, 0, false, ""},
        {"P002:sfx_23", "sound/melody9.mp3", 0, 0, false, ""},
        {"P003:sfx_06", "sound/P003_06_oven.mp3", 0, 0.5f, true, ""},
        {"P004:sfx_10", "sound/P002_04_firewood.mp3", 0, 0, true, ""},
        {"P005:pemmy_cheers", "sound/voice_pemmy_P002_intro07.mp3", 4.0f, 0, false, "P005:pemmy_cheers"},
        {"P005:sfx_01", "sound/Common_move_small.mp3", 0, 0.2f, false, ""},
        {"P005:wolf_eat", "sound/voice_wolf_eat.mp3", 0, 0, true, ""},
        {"P006:sfx_14", "sound/P006_14_wrap.mp3", 3.0f, 0, false, "P006:sfx_14"},
        {"P007:sfx_05", "sound/P007_05_firework_01.mp3:sound/P007_05_firework_02.mp3:sound/P007_05_firework_03.mp3", 0,
         0.2f, false, ""},
        {"P008:boy_hit", "sound/voice_boy_hit_01.mp3:sound/voice_boy_hit_01.mp3:sound/voice_boy_hit_02.mp3", 0, 0,
         false, ""},
        {"P009:pemmy_intro02", "sound/voice_pemmy_P009_intro02.mp3", 0, 0, false, "Pemmy:tone"},
        {"P009:pemmy_cry", "sound/voice_pemmy_cry_01.mp3:sound/voice_pemmy_cry_02.mp3:sound/voice_pemmy_cry_03.mp3",
         0.7f, 0, false, "P009:pemmy_cry"},
        {"P032:sfx_09", "sound/P032_09_fly.mp3", 0, 0, false, ""},
        {"P033:sfx_01", "sound/P006_08_drop.mp3", 0, 0, false, ""},
    };
    for (const Case& c : cases) {
        const SoundTemplate* row = Sounds::getRow(c.key);
        // Stops the test at a missing row, since the lines below dereference the pointer.
        ASSERT_NE(row, nullptr) << c.key;
        EXPECT_EQ(row->key, c.key);
        EXPECT_EQ(row->files, c.files) << c.key;
        EXPECT_EQ(row->duration, c.duration) << c.key; // the float nearest the decimal, exactly
        EXPECT_EQ(row->delay, c.delay) << c.key;
        EXPECT_EQ(row->loop, c.loop) << c.key;
        EXPECT_EQ(row->blockers, c.blockers) << c.key;
    }
    // Keys compare as exact bytes: the lower-case "pemmy" keys among the blockers are no rows.
    EXPECT_FALSE(Sounds::hasKey("pemmy:arrival"));
    // This key is spelled like a real one and "Pemmy:more" names it as a blocker, yet it has no
    // row. Code that walks a blocker list therefore has to cope with names that lead to nothing.
    EXPECT_FALSE(Sounds::hasKey("Pemmy:collect"));
    // For an unknown key getRow answers with a null pointer, so callers must check it before use.
    EXPECT_EQ(Sounds::getRow("P007:sfx_08"), nullptr);
}

// Every row that times, delays, loops or blocks, with its values; every other row has none.
TEST_F(ContentTables, SoundTimingsLoopsAndBlockersOfEveryRow) {
    // The expected playing rules of one row. A null blockers pointer stands for the row's own key,
    // while an empty string means that the row has no blockers; the two must not be swapped.
    struct Timing {
        float duration, delay;
        bool loop;
        const char* blockers;
    };
    const Timing self{0, 0, false, nullptr}; // blocks itself only
    // Unlike a row with a window, a plain looped row lists no blockers, not even itself.
    const Timing looped{0, 0, true, ""};
    // Builds a row with a duration that blocks itself: window(0.4f) for "Common:sfx_02" expects
    // duration 0.4, no delay, no loop and the blockers "Common:sfx_02".
    auto window = [](float seconds) { return Timing{seconds, 0, false, nullptr}; };
    const std::map<std::string, Timing> rows = {
        {"Pemmy:more",
         {0, 0, false,
          "Pemmy:more,Pemmy:collect,Pemmy:achieve,pemmy:departure,pemmy:arrival,pemmy:radio1,pemmy:radio2"}},
        {"Pemmy:tone", {0, 0, false, "Pemmy:tone,Pemmy:win"}},
        {"Pemmy:win", {0, 0, false, "Pemmy:tone,Pemmy:win"}},
        {"Pemmy:change", {0, 0, false, "Pemmy:change,Pemmy:cloth"}},
        {"Common:button", self},
        {"Common:close", self},
        {"Common:popup", self},
        {"Common:sfx_02", window(0.4f)},
        {"Common:footsteps", looped},
        {"Common:draw", window(0.5f)},
        {"Effect:unlock", self},
        {"Homepage:title", {0, 0, false, "Effect:vary01,Effect:vary02,Effect:vary03"}},
        {"Main:snowflower", {0, 0, false, "Effect:vary01,Effect:vary02,Effect:vary03"}},
        {"Main:entergame", {0, 0, false, "Effect:vary01,Effect:vary02,Effect:vary03"}},
        {"P001:sfx_01", window(0.6f)},
        {"P001:sfx_02", looped},
        {"P001:sfx_03", window(0.2f)},
        {"P001:sfx_05", window(2.0f)},
        {"P001:sfx_06", window(2.0f)},
        {"P001:sfx_07", {2.0f, 0, false, "P001:sfx_06"}},
        {"P001:sfx_08", {2.0f, 0, false, "P001:sfx_06"}},
        {"P002:pemmy_intro07", window(4.0f)},
        {"P002:sfx_02", window(0.4f)},
        {"P002:sfx_04", looped},
        {"P002:sfx_22", looped},
        {"P002:sfx_35", looped},
        {"P002:sfx_05", {0, 0, false, "P002:sfx_06"}},
        {"P002:sfx_07", {0, 0, false, "P002:sfx_06"}},
        {"P002:sfx_06", window(0.7f)},
        {"P002:sfx_09", window(0.7f)},
        {"P002:sfx_10", window(0.7f)},
        {"P003:sfx_06", {0, 0.5f, true, ""}},
        {"P003:sfx_08", looped},
        {"P003:sfx_11", looped},
        {"P004:sfx_10", looped},
        {"P005:pemmy_eat", looped},
        {"P005:boy_eat", looped},
        {"P005:wolf_eat", looped},
        {"P005:primitive_eat", looped},
        {"P005:zombie_eat", looped},
        {"P005:alien_eat", looped},
        {"P005:sfx_04", looped},
        {"P005:pemmy_cheers", window(4.0f)},
        {"P005:sfx_01", {0, 0.2f, false, ""}},
        {"P006:sfx_08", window(2.0f)},
        {"P006:sfx_09", window(0.7f)},
        {"P006:sfx_14", window(3.0f)},
        {"P007:sfx_05", {0, 0.2f, false, ""}},
        {"P008:sfx_07", window(0.7f)},
        {"P008:sfx_08", window(0.7f)},
        {"P009:pemmy_intro02", {0, 0, false, "Pemmy:tone"}},
        {"P009:pemmy_jump", {0, 0, false, "P009:pemmy_cry"}},
        {"P009:pemmy_cry", window(0.7f)},
        {"P009:sfx_04", window(0.7f)},
    };
    ASSERT_TRUE(Sounds::hasKey("Common:button"));
    // Walks the table and not the expected list, so a row that gains a duration, delay, loop or
    // blocker without an entry above fails here.
    for (auto& [key, row] : Sounds::mapdata) {
        auto it = rows.find(key);
        // A key without an entry is expected to have zero times, no loop and an empty blocker
        // list.
        const Timing t = it == rows.end() ? Timing{0, 0, false, ""} : it->second;
        EXPECT_EQ(row->duration, t.duration) << key;
        EXPECT_EQ(row->delay, t.delay) << key;
        EXPECT_EQ(row->loop, t.loop) << key;
        // Turns the null marker back into the row's own key: "Common:popup" has to list exactly
        // "Common:popup".
        EXPECT_EQ(row->blockers, t.blockers ? t.blockers : key) << key;
    }
    // The loop above never looks at an expected key that the table lacks. This pass catches such a
    // misspelt or removed key.
    for (auto& entry : rows)
        EXPECT_TRUE(Sounds::hasKey(entry.first)) << entry.first;
}

// The music of every scene, the shared groups and every row with several files.
TEST_F(ContentTables, SoundFilesOfTheSharedGroupsAndOfEveryRowWithSeveralFiles) {
    // Serves as the expected values and also as the list of known keys for the two completeness
    // checks at the end. A new row in one of the five shared groups, or a new row with several
    // files, needs an entry here.
    const std::map<std::string, std::string> files = {
        {"BGM:P001", "sound/BGM_04.mp3"},
        {"BGM:P005", "sound/BGM_04.mp3"},
        {"BGM:P006", "sound/BGM_04.mp3"},
        {"BGM:P007", "sound/BGM_04.mp3"},
        {"BGM:P002", "sound/BGM_03.mp3"},
        {"BGM:P003", "sound/BGM_03.mp3"},
        {"BGM:P004", "sound/BGM_03.mp3"},
        {"BGM:P008", "sound/BGM_03.mp3"},
        {"BGM:P009", "sound/BGM_03.mp3"},
        {"BGM:P031", "sound/BGM_02.mp3"},
        {"BGM:P032", "sound/BGM_01.mp3"},
        {"BGM:P033", "sound/BGM_01.mp3"},
        {"BGM:P041", "sound/BGM_01.mp3"},
        {"BGM:finish", "sound/BGM_finish.mp3"},
        {"BGM:music", "sound/BGM_music.mp3"},
        {"Common:button", "sound/button.mp3"},
        {"Common:camera", "sound/camera.mp3"},
        {"Common:close", "sound/close.mp3"},
        {"Common:popup", "sound/popup.mp3"},
        {"Common:jelly", "sound/popup.mp3"},
        {"Common:sfx_02", "sound/Common_point.mp3"},
        {"Common:sfx_03", "sound/Common_appear.mp3"},
        {"Common:sfx_05", "sound/Common_countdown.mp3"},
        {"Common:error", "sound/Common_error.mp3"},
        {"Common:getheart", "sound/Common_getheart.mp3"},
        {"Common:getgift", "sound/Common_getgift.mp3"},
        {"Common:footsteps", "sound/Common_footsteps.mp3"},
        {"Common:findout", "sound/Common_findout.mp3"},
        {"Common:movein01", "sound/Common_move_small.mp3"},
        {"Common:movein02", "sound/Common_move_big.mp3"},
        {"Common:movecard", "sound/Common_move.mp3"},
        {"Common:draw", "sound/Common_draw_01.mp3"},
        {"Common:game", "sound/Main_entergame.mp3"},
        {"Effect:heart1", "sound/Common_heartfly.mp3"},
        {"Effect:correct01", "sound/Effect_correct01.mp3"},
        {"Effect:correct02", "sound/Effect_correct02.mp3"},
        {"Effect:correct03", "sound/Effect_correct03.mp3"},
        {"Effect:flag", "sound/Effect_correct01.mp3"},
        {"Effect:vary01", "sound/Effect_correct01.mp3"},
        {"Effect:itemtail", "sound/Effect_correct01.mp3"},
        {"Effect:correct2", "sound/Effect_correct01.mp3"},
        {"Effect:correct5", "sound/Effect_unlock.mp3"},
        {"Effect:unlock", "sound/Effect_unlock.mp3"},
        {"Effect:finish", "sound/Effect_finish.mp3"},
        {"Effect:cheer", "sound/Effect_cheer.mp3"},
        {"Effect:achieve01", "sound/Effect_achieve01.mp3"},
        {"Effect:change01", "sound/Effect_change.mp3"},
        {"Effect:smog", "sound/Effect_boom.mp3"},
        {"Effect:note", "sound/Common_right.mp3"},
        {"Effect:vary02", "sound/Effect_smog.mp3"},
        {"Effect:vary03", "sound/Effect_smog.mp3"},
        {"Homepage:title", "sound/Homepage_movein.mp3"},
        {"Main:entergame", "sound/Main_entergame.mp3"},
        {"Main:snowflower", "sound/Main_snowflower_01.mp3:sound/Main_snowflower_02.mp3"},
        {"Pemmy:happy", "sound/voice_pemmy_happy01.mp3:sound/voice_pemmy_happy02.mp3"},
        {"Pemmy:tone", "sound/voice_pemmy_tone01.mp3:sound/voice_pemmy_tone02.mp3:sound/voice_pemmy_tone03.mp3"},
        {"Pemmy:cloth", "sound/voice_pemmy_cloth03.mp3:sound/voice_pemmy_cloth04.mp3:sound/voice_pemmy_happy01.mp3"},
        {"Pemmy:change", "sound/voice_pemmy_cloth05.mp3:sound/voice_pemmy_cloth06.mp3:sound/voice_pemmy_cloth07.mp3:"
                         "sound/voice_pemmy_happy01.mp3"},
        {"P001:sfx_05", "sound/P001_05_down_01.mp3:sound/P001_05_down_02.mp3:sound/P001_05_down_03.mp3"},
        {"P004:sfx_11", "sound/P004_11_cat_01.mp3:sound/P004_11_cat_02.mp3"},
        {"P005:pemmy_eat", "sound/voice_pemmy_eat_01.mp3:sound/voice_pemmy_eat_02.mp3"},
        {"P005:pemmy_yeah", "sound/voice_pemmy_yeah_01.mp3:sound/voice_pemmy_yeah_02.mp3"},
        {"P006:vampire_cloth", "sound/voice_vampire_cloth01.mp3:sound/voice_vampire_cloth02.mp3"},
        {"P006:vampire_change",
         "sound/voice_vampire_change01.mp3:sound/voice_vampire_change02.mp3:sound/voice_vampire_change03.mp3"},
        {"P007:sfx_05", "sound/P007_05_firework_01.mp3:sound/P007_05_firework_02.mp3:sound/P007_05_firework_03.mp3"},
        {"P007:sfx_06", "sound/P007_06_boom_01.mp3:sound/P007_06_boom_02.mp3:sound/P007_06_boom_03.mp3"},
        {"P008:wolf_hit", "sound/voice_wolf_hit_01.mp3:sound/voice_wolf_hit_02.mp3"},
        {"P008:primitive_hit", "sound/voice_primitive_hit_01.mp3:sound/voice_primitive_hit_02.mp3"},
        {"P008:boy_hit", "sound/voice_boy_hit_01.mp3:sound/voice_boy_hit_01.mp3:sound/voice_boy_hit_02.mp3"},
        {"P008:sfx_02", "sound/P008_02_throw_01.mp3:sound/P008_02_throw_02.mp3"},
        {"P009:pemmy_jump", "sound/voice_pemmy_jump_01.mp3:sound/voice_pemmy_jump_02.mp3"},
        {"P009:pemmy_cry", "sound/voice_pemmy_cry_01.mp3:sound/voice_pemmy_cry_02.mp3:sound/voice_pemmy_cry_03.mp3"},
    };
    for (auto& [key, expected] : files) {
        const SoundTemplate* row = Sounds::getRow(key);
        ASSERT_NE(row, nullptr) << key;
        EXPECT_EQ(row->files, expected) << key;
    }
    // No other row has several files but the guests' hellos, all of which but the wolf's have two.
    for (auto& [key, row] : Sounds::mapdata) {
        // Rows with a single file are skipped whatever their group; those of the shared groups are
        // caught by the last loop, the remaining ones are not compared here.
        if (row->files.find(':') == std::string::npos || files.count(key)) continue;
        EXPECT_NE(key.find(":hello"), std::string::npos) << key;
        EXPECT_EQ(splitFiles(row->files).size(), 2u) << key;
    }
    // Runs from the table to the list, so a row of these groups without an entry above is reported
    // by its key. The first loop covers the other direction.
    for (const char* group : {"BGM", "Common", "Effect", "Homepage", "Main"})
        for (const SoundTemplate* row : *Sounds::Lis(group))
            EXPECT_EQ(files.count(row->key), 1u) << "a row of " << group << " missing here: " << row->key;
}

TEST_F(ContentTables, EverySoundRowFollowsTheFileRules) {
    // Matches a scene, a two-digit number and one word of lower-case letters.
    // "sound/P001_02_cleaner.mp3" fits, but "sound/P001_05_down_01.mp3" does not because of the
    // digits and underscore after "down". Numbered variants are thus outside the ownership rule
    // below.
    const std::regex ownSceneFile(R"(sound/(P\d{3})_(\d\d)_[a-z]+\.mp3)");
    const std::regex introKey(R"((P\d{3}):pemmy_intro(\d\d))");
    const std::regex sfxKey(R"((P\d{3}):sfx_(\d\d))");
    int ownSceneFiles = 0;
    // Called only to bring the table up to date before the loop; the answer is of no interest, so
    // it is dropped.
    Sounds::hasKey("");
    // Checks the shape of each row instead of listing its values: the common play mode and volume,
    // the path of each file, and the link between scene numbers in keys and in file names.
    for (auto& [key, row] : Sounds::mapdata) {
        EXPECT_EQ(row->playMode, "NoRepetitionRandom") << key;
        EXPECT_EQ(row->volume, 1.0f) << key;
        for (const std::string& file : splitFiles(row->files)) {
            // With a start position of 0, rfind can only match at the beginning, which makes this
            // a prefix test.
            EXPECT_EQ(file.rfind("sound/", 0), 0u) << key;
            // "sound/" and ".mp3" take 10 characters, so a longer path has at least one character
            // for the name. It is an ASSERT because the next line subtracts 4 from the size, which
            // would wrap around on a shorter string.
            ASSERT_GT(file.size(), 10u) << key;
            EXPECT_EQ(file.substr(file.size() - 4), ".mp3") << key;
        }
        std::smatch m;
        // An intro row has exactly one file, named after its scene and number:
        // "P002:pemmy_intro07" must give "sound/voice_pemmy_P002_intro07.mp3".
        if (std::regex_match(key, m, introKey)) {
            EXPECT_EQ(row->files, "sound/voice_pemmy_" + m[1].str() + "_intro" + m[2].str() + ".mp3");
        }
        std::smatch f;
        // Both patterns must match whole strings, so a row with several files never gets in. From
        // here on m holds the scene and number of the key, and f those of the file.
        if (std::regex_match(key, m, sfxKey) && std::regex_match(row->files, f, ownSceneFile)) {
            // "P001:sfx_02" with "sound/P001_02_cleaner.mp3" agrees in both parts and is counted.
            // "P033:sfx_01" with "sound/P006_08_drop.mp3" does not, so "P006:sfx_08" is looked up
            // and must have that same file.
            if (f[1] == m[1] && f[2] == m[2]) {
                ++ownSceneFiles;
            } else {
                // A reused scene file is the own file of the row it names.
                const SoundTemplate* owner = Sounds::getRow(f[1].str() + ":sfx_" + f[2].str());
                ASSERT_NE(owner, nullptr) << key;
                EXPECT_EQ(owner->files, row->files) << key;
            }
        }
    }
    // 63 words of ours and the two the game names ("cleaner", "fly").
    EXPECT_EQ(ownSceneFiles, 65);
}

TEST_F(ContentTables, LisGivesOneGroupInKeyOrder) {
    // Copied into a local vector, so the comparison with the second call below means something
    // even if both calls were to hand out the same vector.
    const std::vector<SoundTemplate*> common = *Sounds::Lis("Common");
    EXPECT_EQ(common.size(), 18u);
    // A trailing colon on the group name makes no difference to the result.
    EXPECT_EQ(*Sounds::Lis("Common:"), common);
    // Starts at 1 because each row is compared with the one before it. The strict comparison rules
    // out a repeated key as well as a wrong order.
    for (size_t i = 1; i < common.size(); ++i)
        EXPECT_LT(common[i - 1]->key, common[i]->key);
    EXPECT_EQ(common.front()->key, "Common:button");

    // A full key is accepted in place of a group name and gives just that row.
    std::vector<SoundTemplate*>* one = Sounds::Lis("P033:sfx_01");
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ((*one)[0]->key, "P033:sfx_01");
    // An unknown group gives an empty vector and not a null pointer, so the result can be looped
    // over without a check.
    EXPECT_TRUE(Sounds::Lis("Nothing")->empty());
    EXPECT_TRUE(Sounds::Lis("Comm")->empty()); // a group name is matched whole
}

TEST_F(ContentTables, SmallTablesAsGiven) {
    // The price of card n is at index n - 1, as the keys start at "1": card 3 reads prices[2] and
    // costs 15.
    const int prices[] = {5, 10, 15, 20, 25, 30, 35, 40};
    for (int card = 1; card <= 8; ++card) {
        const P032CardTemplate* row = Cards::getRow(std::to_string(card));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->price, prices[card - 1]);
    }
    EXPECT_FALSE(Cards::hasKey("9"));
    EXPECT_EQ(Cards::getRow("9"), nullptr);
    // Together with the eight keys found above, this size leaves no room for a further row under
    // another key.
    EXPECT_EQ(Cards::mapdata.size(), 8u);

    struct Thresholds {
        const char* key;
        int l1, l2, l3;
    };
    // Nine scenes, "collect" and three "clear" rows make the 13 of the size check below. The
    // thresholds rise from level to level except in the "clear" rows, where all three are 1.
    const Thresholds levels[] = {
        {"p001", 12, 25, 45}, {"p002", 10, 25, 40}, {"p003", 4, 10, 22},  {"p004", 5, 10, 20},  {"p005", 12, 25, 50},
        {"p006", 3, 10, 20},  {"p007", 20, 40, 70}, {"p008", 25, 50, 85}, {"p009", 15, 35, 70}, {"collect", 2, 4, 8},
        {"clear01", 1, 1, 1}, {"clear02", 1, 1, 1}, {"clear03", 1, 1, 1},
    };
    for (const Thresholds& t : levels) {
        const P033AchieveTemplate* row = Achieves::getRow(t.key);
        ASSERT_NE(row, nullptr) << t.key;
        EXPECT_EQ(row->level1, t.l1) << t.key;
        EXPECT_EQ(row->level2, t.l2) << t.key;
        EXPECT_EQ(row->level3, t.l3) << t.key;
    }
    EXPECT_EQ(Achieves::mapdata.size(), 13u);
}

TEST_F(ContentTables, AtticTurnsLaunchEveryRocketOnce) {
    // Needed before mapdata is read; were the table empty, the iterator steps below would run past
    // its end.
    ASSERT_TRUE(Attic::hasKey("1"));
    EXPECT_EQ(Attic::mapdata.size(), 13u);
    // Byte-wise key order: "10" to "13" come before "2".
    auto it = Attic::mapdata.begin();
    EXPECT_EQ((it++)->first, "1");
    EXPECT_EQ((it++)->first, "10");

    const P007AtticTemplate* four = Attic::getRow("4");
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->speed1, 240);
    EXPECT_EQ(four->speed3, 260);
    EXPECT_EQ(four->speed7, 240);
    EXPECT_EQ(four->interval, 1.0f);
    EXPECT_EQ(four->order, "4,9,3,9,2,9,1");
    EXPECT_EQ(Attic::getRow("12")->interval, 0.5f);
    EXPECT_EQ(Attic::getRow("13")->order, "0");

    // Counts the nonzero speeds over all turns. The turns contribute 1, 2, 3, 4, 4, 4, 3, 5, 7, 7,
    // 7, 7 and 1, which makes 55.
    int rockets = 0;
    for (auto& [key, row] : Attic::mapdata) {
        // Gathers the seven separate fields so that a point can be used as an index; point 1 is
        // speeds[0].
        const float speeds[7] = {row->speed1, row->speed2, row->speed3, row->speed4,
                                 row->speed5, row->speed6, row->speed7};
        for (int p = 0; p < 7; ++p) {
            // Has to stand before the skip below, or the six rockets of turns 1, 5 and 13, whose
            // order is just "0", would be missing from the total.
            if (speeds[p] != 0) ++rockets;
            if (row->order.size() == 1) continue;
            // Seven digits and six commas make 13 characters. The check also keeps the index 2 *
            // p, which goes up to 12, inside the string.
            ASSERT_EQ(row->order.size(), 13u) << key;
            // The digit of point p is at 2 * p, as commas fill the odd places, and '9' marks a
            // point without a rocket. In turn 2, "9,9,1,9,1,9,9", p = 2 reads index 4, a '1', and
            // its speed is 180; p = 0 reads '9' and its speed is 0.
            EXPECT_EQ(speeds[p] != 0, row->order[2 * p] != '9') << key << " point " << p + 1;
        }
    }
    EXPECT_EQ(rockets, 55);

    // Every turn as the fireworks play it.
    struct Turn {
        const char* key;
        float speeds[7];
        float interval;
        const char* order;
    };
    // Turns 9 and 10 mirror each other in speeds and order, and turn 13 repeats turn 1. A speed of
    // 0 means no rocket at that point.
    const Turn turns[] = {
        {"1", {0, 0, 0, 140, 0, 0, 0}, 0, "0"},
        {"2", {0, 0, 180, 0, 180, 0, 0}, 1.2f, "9,9,1,9,1,9,9"},
        {"3", {0, 240, 0, 220, 0, 240, 0}, 1.2f, "9,1,9,2,9,3,9"},
        {"4", {240, 0, 260, 0, 260, 0, 240}, 1.0f, "4,9,3,9,2,9,1"},
        {"5", {0, 260, 280, 0, 280, 260, 0}, 1.0f, "0"},
        {"6", {200, 0, 250, 0, 250, 0, 200}, 1.0f, "2,9,1,9,1,9,2"},
        {"7", {0, 260, 0, 280, 0, 260, 0}, 0.8f, "9,1,9,1,9,1,9"},
        {"8", {260, 240, 0, 280, 0, 240, 260}, 0.8f, "3,2,9,1,9,2,3"},
        {"9", {290, 300, 310, 320, 330, 340, 350}, 0.6f, "1,2,3,4,5,6,7"},
        {"10", {350, 340, 330, 320, 310, 300, 290}, 0.6f, "7,6,5,4,3,2,1"},
        {"11", {210, 230, 240, 250, 240, 230, 210}, 0.5f, "1,2,3,4,3,2,1"},
        {"12", {280, 260, 240, 220, 240, 260, 280}, 0.5f, "4,3,2,1,2,3,4"},
        {"13", {0, 0, 0, 140, 0, 0, 0}, 0, "0"},
    };
    for (const Turn& t : turns) {
        const P007AtticTemplate* row = Attic::getRow(t.key);
        ASSERT_NE(row, nullptr) << t.key;
        const float speeds[7] = {row->speed1, row->speed2, row->speed3, row->speed4,
                                 row->speed5, row->speed6, row->speed7};
        for (int p = 0; p < 7; ++p)
            EXPECT_EQ(speeds[p], t.speeds[p]) << "turn " << t.key << " point " << p + 1;
        EXPECT_EQ(row->interval, t.interval) << t.key;
        EXPECT_EQ(row->order, t.order) << t.key;
    }
}

TEST_F(ContentTables, MessagesInBothLanguages) {
    // Code 0 selects the English texts and code 1 the Chinese ones; both sets must have the same
    // keys.
    for (int code : {0, 1}) {
        selectLanguage(code);
        ASSERT_TRUE(Messages::hasKey("pemmy:more"));
        // 13 "achieve" and 13 "done" texts, plus "pemmy:more", "pemmy:back" and "pemmy:unlock",
        // make 29.
        EXPECT_EQ(Messages::mapdata.size(), 29u);
        for (int n = 1; n <= 13; ++n) {
            char key[32];
            // The number is padded to two digits, so 1 gives "p033:achieve01"; the keys would not
            // be found without the zero.
            std::snprintf(key, sizeof key, "p033:achieve%02d", n);
            EXPECT_TRUE(Messages::hasKey(key)) << key;
            std::snprintf(key, sizeof key, "p033:done%02d", n);
            EXPECT_TRUE(Messages::hasKey(key)) << key;
        }
        // The numbers run from 01 to 13, and these two lines look just past either end.
        EXPECT_FALSE(Messages::hasKey("p033:achieve14"));
        EXPECT_FALSE(Messages::hasKey("p033:done00"));
    }
    selectLanguage(1);
    EXPECT_EQ(Messages::getRow("pemmy:back")->text, "你确定你要离开吗？");
    EXPECT_EQ(Messages::getRow("p033:done09")->text, "总共撞倒了%d个\n滑雪道上的旗帜！");
    for (int code : {0, 2, 6}) { // English, French, Default: the English set
        selectLanguage(code);
        EXPECT_EQ(Messages::getRow("pemmy:back")->text, "Are you sure\nyou want to return\nto the main screen?");
    }
    char text[128];
    // The table text itself is the format string, and its "%d" takes the threshold from the other
    // table: level1 of "p001" is 12. The text must therefore hold one integer placeholder and no
    // other.
    std::snprintf(text, sizeof text, Messages::getRow("p033:achieve01")->text.c_str(),
                  Achieves::getRow("p001")->level1);
    EXPECT_STREQ(text, "Collect 12 pieces of garbage with a vacuum cleaner to get this gift!");
    EXPECT_EQ(Messages::getRow("p033:done04")->text, "Made %d stockings!");
}

// Each set in its own script; the texts of the counted achievements (01 to 10) show their
// threshold through one "%d", the three "clear" ones (11 to 13) name no number.
TEST_F(ContentTables, MessageSetsByScriptAndTheirNumbers) {
    // True if no byte is 0x80 or above. The loop variable is unsigned because, where plain char is
    // signed, such bytes would be negative and the test would never be met.
    auto ascii = [](const std::string& text) {
        for (unsigned char c : text)
            if (c >= 0x80) return false;
        return true;
    };
    // Adds 1 for each "%d" and 100 for any other percent sign, even one at the very end. "%d %s"
    // gives 101, so a wrong placeholder can never pass as the expected 0 or 1.
    auto numbers = [](const std::string& text) {
        int n = 0;
        for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1))
            n += text.compare(at, 2, "%d") == 0 ? 1 : 100;
        return n;
    };
    for (int code : {0, 1}) {
        selectLanguage(code);
        ASSERT_TRUE(Messages::hasKey("pemmy:more"));
        for (auto& [key, row] : Messages::mapdata) {
            // Works in both directions: an English text with a non-ASCII byte fails, and so does a
            // Chinese set's text that is pure ASCII, such as one left untranslated.
            EXPECT_EQ(ascii(row->text), code == 0) << key << ": " << row->text;
            int expected = 0;
            // The last two characters of a "p033:" key are its number: "p033:achieve09" gives 9
            // and expects one placeholder, "p033:done12" gives 12 and expects none. The "pemmy:"
            // texts expect none either.
            if (key.rfind("p033:", 0) == 0) expected = std::stoi(key.substr(key.size() - 2)) <= 10 ? 1 : 0;
            EXPECT_EQ(numbers(row->text), expected) << key << ": " << row->text;
        }
    }
}

TEST_F(ContentTables, ALanguageChangeRebuildsEachTableAtItsNextLookup) {
    selectLanguage(1);
    const MessageTemplate* chinese = Messages::getRow("pemmy:unlock");
    // Without this check two null pointers would pass the comparison below as the same row.
    ASSERT_NE(chinese, nullptr);
    EXPECT_EQ(Messages::getRow("pemmy:unlock"), chinese); // same language: nothing rebuilt
    EXPECT_EQ(Messages::lastLoadLanguage, "Chinese");
    // Loads the card table while Chinese is selected, so that its language name below shows
    // whether it was left alone.
    ASSERT_TRUE(Cards::hasKey("1"));

    // Changing the language touches no table by itself; the work is put off until each one is next
    // asked for something.
    selectLanguage(0);
    // Tables not looked up since keep their rows and their language name.
    EXPECT_EQ(Messages::lastLoadLanguage, "Chinese");
    EXPECT_EQ(Cards::lastLoadLanguage, "Chinese");
    EXPECT_EQ(Messages::getRow("pemmy:unlock")->text, "Are you sure you\nwant to exchange\nyour hearts for this?");
    EXPECT_EQ(Messages::lastLoadLanguage, "English");
    // Each table keeps its own language name, so the message lookup above has not refreshed the
    // cards.
    EXPECT_EQ(Cards::lastLoadLanguage, "Chinese");

    // A table without texts is rebuilt too, with the same rows.
    EXPECT_EQ(Cards::getRow("8")->price, 40);
    EXPECT_EQ(Cards::lastLoadLanguage, "English");
    EXPECT_EQ(Cards::mapdata.size(), 8u);
}
