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

// Cuts a colon-joined file list into its parts: "a:b" gives "a" and "b", and a text without a
// colon comes back as its one part. Empty parts are kept, so a stray colon at either end shows up
// as an empty name, which the length check of the file-rules test then refuses.
std::vector<std::string> splitFiles(const std::string& files) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = files.find(':', from)) != std::string::npos; from = at + 1)
        out.push_back(files.substr(from, at - from));
    // The part after the last colon has no separator to end it. Without this push a row with a
    // single file would give no parts, and its checks would be skipped unnoticed.
    out.push_back(files.substr(from));
    return out;
}
} // namespace

class ContentTables : public ShellFixture {};

TEST_F(ContentTables, SoundTableHolds275RowsInTheir24Groups) {
    // The counts add up to the 275 rows checked below, so a change to one group means changing its
    // count here and the total as well.
    const std::map<std::string, int> expected = {
        {"Pemmy", 13}, {"Vampire", 4}, {"Boy", 4},   {"Wolf", 4},    {"Primitive", 4}, {"Zombie", 4},
        {"Dragon", 4}, {"Alien", 4},   {"BGM", 15},  {"Common", 18}, {"Effect", 18},   {"Homepage", 1},
        {"Main", 2},   {"P001", 9},    {"P002", 42}, {"P003", 17},   {"P004", 18},     {"P005", 24},
        {"P006", 19},  {"P007", 12},   {"P008", 16}, {"P009", 13},   {"P032", 6},      {"P033", 4},
    };
    // Tables are filled by a lookup, and mapdata is read directly below, so a lookup has to come
    // first.
    ASSERT_TRUE(Sounds::hasKey("Common:button"));
    EXPECT_EQ(Sounds::mapdata.size(), 275u);
    std::map<std::string, int> groups;
    // Counts by the text before the first colon. A key without a colon would count as a group of
    // its own and break the map comparison.
    for (auto& entry : Sounds::mapdata)
        ++groups[entry.first.substr(0, entry.first.find(':'))];
    // Comparing the whole maps also catches a group that is missing here or new in the table,
    // which the loop over the expected names alone would not.
    EXPECT_EQ(groups, expected);
    for (auto& [group, count] : expected)
        EXPECT_EQ(Sounds::Lis(group)->size(), static_cast<size_t>(count)) << group;
}

TEST_F(ContentTables, SoundRowsAsTheGameNamesThem) {
    struct Case {
        const char* key;
        const char* files;
        float duration, delay;
        bool loop;
        const char* blockers;
    };
    // A sample picked for its variety: several files in one row, the same file listed twice
    // (P008:boy_hit), files borrowed from another scene, loops, delays, and blockers that name a
    // different key (P001:sfx_07 names P001:sfx_06).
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
        // The row is dereferenced right after, so a missing key has to end the test here.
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
    // This key stands among the blockers of "Pemmy:more" in its exact spelling and still has no
    // row: a blocker list may name keys that the table lacks.
    EXPECT_FALSE(Sounds::hasKey("Pemmy:collect"));
    // An absent key gives null instead of an empty row, so callers have to check before they read
    // a field.
    EXPECT_EQ(Sounds::getRow("P007:sfx_08"), nullptr);
}

TEST_F(ContentTables, EverySoundRowFollowsTheFileRules) {
    // Captures the scene and the number of a lone scene file. The word may hold letters only, so
    // "sound/P007_05_firework_01.mp3" does not match, and neither does a list of several files,
    // because regex_match needs the whole text to fit.
    const std::regex ownSceneFile(R"(sound/(P\d{3})_(\d\d)_[a-z]+\.mp3)");
    const std::regex introKey(R"((P\d{3}):pemmy_intro(\d\d))");
    const std::regex sfxKey(R"((P\d{3}):sfx_(\d\d))");
    // Guards the pattern checks below: if a regex stopped matching, its branch would be skipped
    // without a failure, but this total would no longer be right.
    int ownSceneFiles = 0;
    // Called only for its effect of loading the table before mapdata is walked; the answer is not
    // used.
    Sounds::hasKey("");
    for (auto& [key, row] : Sounds::mapdata) {
        EXPECT_EQ(row->playMode, "NoRepetitionRandom") << key;
        EXPECT_EQ(row->volume, 1.0f) << key;
        for (const std::string& file : splitFiles(row->files)) {
            // rfind with position 0 tries the start of the text alone, so this means "begins with
            // sound/".
            EXPECT_EQ(file.rfind("sound/", 0), 0u) << key;
            // "sound/" and ".mp3" take 10 characters together, so more than 10 means there is a
            // name between them. It also keeps size() - 4 on the next line from wrapping below
            // zero.
            ASSERT_GT(file.size(), 10u) << key;
            EXPECT_EQ(file.substr(file.size() - 4), ".mp3") << key;
        }
        // The match results point into key and row->files instead of copying them, so both strings
        // have to stay alive and unchanged while m and f are read.
        std::smatch m;
        if (std::regex_match(key, m, introKey)) {
            // The whole field is compared, so an intro row holds exactly one file:
            // P009:pemmy_intro02 has to be sound/voice_pemmy_P009_intro02.mp3.
            EXPECT_EQ(row->files, "sound/voice_pemmy_" + m[1].str() + "_intro" + m[2].str() + ".mp3");
        }
        std::smatch f;
        if (std::regex_match(key, m, sfxKey) && std::regex_match(row->files, f, ownSceneFile)) {
            // P006:sfx_14 with sound/P006_14_wrap.mp3 agrees in scene and number and counts as an
            // own file. P004:sfx_10 with sound/P002_04_firewood.mp3 does not, so P002:sfx_04 must
            // exist and hold that same file.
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
    // Copied out of the returned pointer, so that the later Lis calls cannot change what they are
    // compared with.
    const std::vector<SoundTemplate*> common = *Sounds::Lis("Common");
    EXPECT_EQ(common.size(), 18u);
    // A colon at the end of the group name makes no difference.
    EXPECT_EQ(*Sounds::Lis("Common:"), common);
    // A strict "less than" between neighbours proves both the order and that no key comes twice.
    for (size_t i = 1; i < common.size(); ++i)
        EXPECT_LT(common[i - 1]->key, common[i]->key);
    EXPECT_EQ(common.front()->key, "Common:button");

    // A full key also works as an argument and gives just its own row.
    std::vector<SoundTemplate*>* one = Sounds::Lis("P033:sfx_01");
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ((*one)[0]->key, "P033:sfx_01");
    // An unknown group gives an empty list, not null, so the result can be dereferenced without a
    // check.
    EXPECT_TRUE(Sounds::Lis("Nothing")->empty());
    EXPECT_TRUE(Sounds::Lis("Comm")->empty()); // a group name is matched whole
}

TEST_F(ContentTables, SmallTablesAsGiven) {
    // Indexed by card - 1, since the card keys run from "1" to "8" as text.
    const int prices[] = {5, 10, 15, 20, 25, 30, 35, 40};
    for (int card = 1; card <= 8; ++card) {
        const P032CardTemplate* row = Cards::getRow(std::to_string(card));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->price, prices[card - 1]);
    }
    EXPECT_FALSE(Cards::hasKey("9"));
    EXPECT_EQ(Cards::getRow("9"), nullptr);
    // Eight keys were found above, so a size of eight leaves no room for an unexpected row.
    EXPECT_EQ(Cards::mapdata.size(), 8u);

    struct Thresholds {
        const char* key;
        int l1, l2, l3;
    };
    // The three thresholds do not fall from one level to the next; the "clear" rows reach all
    // three at 1.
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
    // As many as the rows listed above, so a new achievement has to be added to that list too.
    EXPECT_EQ(Achieves::mapdata.size(), 13u);
}

TEST_F(ContentTables, AtticTurnsLaunchEveryRocketOnce) {
    ASSERT_TRUE(Attic::hasKey("1"));
    EXPECT_EQ(Attic::mapdata.size(), 13u);
    // Byte-wise key order: "10" to "13" come before "2".
    auto it = Attic::mapdata.begin();
    EXPECT_EQ((it++)->first, "1");
    EXPECT_EQ((it++)->first, "10");

    // Turn 4 shows the pairing that the loop below checks for the other turns: points 1, 3, 5 and
    // 7 have a number in the order and a speed, while points 2, 4 and 6 have a 9 and speed 0.
    const P007AtticTemplate* four = Attic::getRow("4");
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->speed1, 240);
    EXPECT_EQ(four->speed3, 260);
    EXPECT_EQ(four->speed7, 240);
    EXPECT_EQ(four->interval, 1.0f);
    EXPECT_EQ(four->order, "4,9,3,9,2,9,1");
    EXPECT_EQ(Attic::getRow("12")->interval, 0.5f);
    // A one-character order names no single points. The loop still counts the rockets of such a
    // turn but skips the comparison point by point.
    EXPECT_EQ(Attic::getRow("13")->order, "0");

    int rockets = 0;
    for (auto& [key, row] : Attic::mapdata) {
        const float speeds[7] = {row->speed1, row->speed2, row->speed3, row->speed4,
                                 row->speed5, row->speed6, row->speed7};
        for (int p = 0; p < 7; ++p) {
            if (speeds[p] != 0) ++rockets;
            if (row->order.size() == 1) continue;
            // Seven digits and six commas make 13 characters, which puts the digit of point p at
            // index 2 * p. The last index read is 12, so a shorter text has to stop the test
            // before that.
            ASSERT_EQ(row->order.size(), 13u) << key;
            EXPECT_EQ(speeds[p] != 0, row->order[2 * p] != '9') << key << " point " << p + 1;
        }
    }
    EXPECT_EQ(rockets, 55);
}

TEST_F(ContentTables, MessagesInBothLanguages) {
    for (int code : {0, 1}) {
        selectLanguage(code);
        ASSERT_TRUE(Messages::hasKey("pemmy:more"));
        // 13 "achieve" and 13 "done" texts plus pemmy:more, pemmy:back and pemmy:unlock make 29.
        EXPECT_EQ(Messages::mapdata.size(), 29u);
        for (int n = 1; n <= 13; ++n) {
            char key[32];
            // The number is padded to two digits, so 9 becomes "p033:achieve09"; a key without the
            // zero would not be found.
            std::snprintf(key, sizeof key, "p033:achieve%02d", n);
            EXPECT_TRUE(Messages::hasKey(key)) << key;
            std::snprintf(key, sizeof key, "p033:done%02d", n);
            EXPECT_TRUE(Messages::hasKey(key)) << key;
        }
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
    // The table text serves as the format string, so it must keep exactly one %d for the int
    // passed here. The number is level1 of "p001", 12, which ties the message to the threshold
    // table.
    std::snprintf(text, sizeof text, Messages::getRow("p033:achieve01")->text.c_str(),
                  Achieves::getRow("p001")->level1);
    EXPECT_STREQ(text, "Collect 12 pieces of garbage with a vacuum cleaner to get this gift!");
    // The table hands out the text with its %d still in place; filling it in is up to the caller.
    EXPECT_EQ(Messages::getRow("p033:done04")->text, "Made %d stockings!");
}

TEST_F(ContentTables, ALanguageChangeRebuildsEachTableAtItsNextLookup) {
    selectLanguage(1);
    const MessageTemplate* chinese = Messages::getRow("pemmy:unlock");
    ASSERT_NE(chinese, nullptr);
    // Comparing addresses, not texts, shows that the row itself was kept. The pointer is not used
    // after the language change below, because a rebuild may replace the rows.
    EXPECT_EQ(Messages::getRow("pemmy:unlock"), chinese); // same language: nothing rebuilt
    EXPECT_EQ(Messages::lastLoadLanguage, "Chinese");
    // Loads the cards under Chinese too, so that there is an outdated second table to look at
    // after the change.
    ASSERT_TRUE(Cards::hasKey("1"));

    selectLanguage(0);
    // Tables not looked up since keep their rows and their language name.
    EXPECT_EQ(Messages::lastLoadLanguage, "Chinese");
    EXPECT_EQ(Cards::lastLoadLanguage, "Chinese");
    // This lookup is what brings the messages up to date; reading lastLoadLanguage, as above, does
    // not.
    EXPECT_EQ(Messages::getRow("pemmy:unlock")->text, "Are you sure you\nwant to exchange\nyour hearts for this?");
    EXPECT_EQ(Messages::lastLoadLanguage, "English");
    // Each table keeps its own language name, so rebuilding the messages leaves the cards as they
    // were.
    EXPECT_EQ(Cards::lastLoadLanguage, "Chinese");

    // A table without texts is rebuilt too, with the same rows.
    EXPECT_EQ(Cards::getRow("8")->price, 40);
    EXPECT_EQ(Cards::lastLoadLanguage, "English");
    EXPECT_EQ(Cards::mapdata.size(), 8u);
}
