/*
 * Runs the persistent key-value store against real folders on disk: defaults and round trips,
 * reopening, killed processes, damaged files, unusable folders and concurrent use. The fixture
 * opens the shared store instance in a new temporary folder for each test, so a test that calls
 * close or openAt changes the same object that the teardown closes. Where a process has to die,
 * run out of descriptors or race another, the test forks; the child reports through its exit
 * status, and the parent checks that status before it reads the store. The damage cases also
 * compare the files left in the folder with the bytes written there earlier.
 */
#include "engine/io/SettingsStore.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened gives an empty
// string, not an error.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Names in `dir` that start with the store's name plus ".broken-".
std::vector<std::string> keptAside(const std::string& dir) {
    std::vector<std::string> out;
    std::string prefix = std::string(SettingsStore::kFileName) + ".broken-";
    for (auto& e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        // Companion files with -wal or -shm in their names are left out, so one store moved aside
        // counts as one entry even if its companions moved with it.
        if (n.rfind(prefix, 0) == 0 && n.find("-wal") == std::string::npos && n.find("-shm") == std::string::npos)
            out.push_back(e.path().string());
    }
    return out;
}

class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        // File and folder names are appended directly to dir, so the trailing slash has to be part
        // of it.
        dir = std::string(tmpl) + "/";
        store = SettingsStore::getInstance();
        ASSERT_TRUE(store->openAt(dir));
    }
    void TearDown() override {
        // Closing comes first so that the shared instance does not keep using a folder that has
        // been deleted.
        store->close();
        fs::remove_all(dir);
    }
    std::string storeFile() const { return dir + SettingsStore::kFileName; }

    std::string dir;
    SettingsStore* store = nullptr;
};

} // namespace

TEST_F(SettingsStoreTest, MissingKeysGiveDefaultsAndValuesRoundTrip) {
    EXPECT_EQ(store->getFilePath(), storeFile());
    EXPECT_TRUE(store->getBool("isFirstPlay", true));
    EXPECT_EQ(store->getInt("isBGMusicMute", 0), 0);
    // A default other than zero shows that the caller's value comes back, not a zero made up for a
    // missing row.
    EXPECT_EQ(store->getInt("gameCount", -1), -1);
    EXPECT_EQ(store->getFloat("f", 2.5f), 2.5f);
    EXPECT_EQ(store->getDouble("lastSendUmengTime", 7.0), 7.0);
    EXPECT_EQ(store->getString("lastModelNo", "none"), "none");
    // The getBool call above returned its default for this key; reading must not have created it.
    EXPECT_FALSE(store->hasKey("isFirstPlay"));

    EXPECT_TRUE(store->setBool("isFirstPlay", false));
    EXPECT_TRUE(store->setInt("gameCount", 2147483647));
    EXPECT_TRUE(store->setFloat("f", 0.1f));
    EXPECT_TRUE(store->setDouble("lastSendUmengTime", 1798732800123.5));
    // The length is given because the text contains a NUL. It counts 30 characters up to the z
    // plus the literal's own terminator, so 31 bytes with two NULs must come back, and the quotes
    // and SQL words must be treated as plain data.
    EXPECT_TRUE(store->setString("name", std::string("a'b\"; DROP TABLE settings;--\0z", 31)));
    EXPECT_TRUE(store->setString("", "empty key"));
    store->flush();

    EXPECT_FALSE(store->getBool("isFirstPlay", true));
    EXPECT_EQ(store->getInt("gameCount"), 2147483647);
    // Compared exactly, with no tolerance: 0.1f has no exact binary form, so a store that rounded
    // it through short text could change it.
    EXPECT_EQ(store->getFloat("f"), 0.1f);
    EXPECT_EQ(store->getDouble("lastSendUmengTime"), 1798732800123.5);
    EXPECT_EQ(store->getString("name"), std::string("a'b\"; DROP TABLE settings;--\0z", 31));
    EXPECT_EQ(store->getString(""), "empty key");
    // Types convert as stored values do.
    EXPECT_EQ(store->getString("gameCount"), "2147483647");
    EXPECT_TRUE(store->getBool("gameCount"));

    EXPECT_TRUE(store->setInt("gameCount", 3)); // overwrite
    EXPECT_EQ(store->getInt("gameCount"), 3);
    EXPECT_TRUE(store->hasKey("gameCount"));
    EXPECT_TRUE(store->deleteKey("gameCount"));
    EXPECT_FALSE(store->hasKey("gameCount"));
    EXPECT_EQ(store->getInt("gameCount", 9), 9);
}

TEST_F(SettingsStoreTest, ReopenKeepsValuesAndFoldersAreSeparate) {
    store->setInt("lightUp", 4);
    store->close();
    EXPECT_EQ(store->getFilePath(), "");

    // This folder does not exist yet and the path has no trailing slash; openAt has to cope with
    // both.
    std::string other = dir + "other";
    ASSERT_TRUE(store->openAt(other));
    EXPECT_EQ(store->getInt("lightUp", -1), -1);
    store->setInt("lightUp", 8);

    // Opened while the other folder is still open, so openAt must switch stores without a close in
    // between.
    ASSERT_TRUE(store->openAt(dir));
    EXPECT_EQ(store->getInt("lightUp"), 4);
    ASSERT_TRUE(store->openAt(other));
    EXPECT_EQ(store->getInt("lightUp"), 8);
}

// The child sets values and is killed at once, with no chance to close or flush anything.
TEST_F(SettingsStoreTest, ValueSurvivesSigkillRightAfterSet) {
    for (bool parentKeepsStoreOpen : {false, true}) {
        SCOPED_TRACE(parentKeepsStoreOpen ? "store open across fork" : "store closed before fork");
        if (!parentKeepsStoreOpen) store->close();
        // Both rounds use the same folder, so separate keys stop the second round from passing on
        // rows the first one left.
        std::string key = parentKeepsStoreOpen ? "b" : "a";
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Child: no gtest assertions here; a failed set exits with a code instead of dying.
            if (!parentKeepsStoreOpen) store->openAt(dir);
            // _exit ends the child without running the exit handlers and destructors it inherited
            // from the test process.
            if (!store->setInt(key + "1", 11) || !store->setString(key + "2", "kept")) _exit(3);
            raise(SIGKILL);
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // An ordinary exit here means the child never died by signal: code 3 is a failed set, code
        // 4 a raise that returned.
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGKILL);

        if (!parentKeepsStoreOpen) {
            ASSERT_TRUE(store->openAt(dir));
        }
        // In the second round this read goes through the store the parent opened before the fork,
        // which must see rows written by another process.
        EXPECT_EQ(store->getInt(key + "1", -1), 11);
        EXPECT_EQ(store->getString(key + "2"), "kept");
        store->close();
        // Reading again after a reopen shows that the values come from disk and not from anything
        // the open store held.
        ASSERT_TRUE(store->openAt(dir));
        EXPECT_EQ(store->getInt(key + "1", -1), 11);
    }
}

TEST_F(SettingsStoreTest, DamagedStoreIsKeptAsideAndAFreshOneStarts) {
    // A store with enough rows for several pages, so a damaged inner page can be made.
    for (int i = 0; i < 300; ++i)
        store->setString("key" + std::to_string(i), std::string(100, 'v'));
    store->close();
    // The second damage case holds this string by reference and builds its file from it, so it
    // must outlive the loop over the cases.
    std::string valid = slurp(storeFile());

    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
    } cases[] = {
        {"not a database", [](const std::string& f) { std::ofstream(f, std::ios::binary) << std::string(5000, 'x'); }},
        {"zeroed inner pages",
         [&valid](const std::string& f) {
             std::string bad = valid;
             // The first 4096 bytes stay as they were, so the file still begins like a good store.
             // The rest becomes a repeating pattern of low bytes: offset 4096 gives 0, 4097 gives
             // 7, 4098 gives 14.
             for (size_t i = 4096; i < bad.size(); ++i)
                 bad[i] = static_cast<char>(i * 7);
             std::ofstream(f, std::ios::binary) << bad;
         }},
        {"a folder in its place", [](const std::string& f) { fs::create_directories(f + "/inside"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string sub = dir + c.what + "/";
        fs::create_directories(sub);
        std::string file = sub + SettingsStore::kFileName;
        c.damage(file);
        // The folder case has no bytes to compare, so the content is read and checked later only
        // for regular files.
        bool wasFile = fs::is_regular_file(file);
        std::string before = wasFile ? slurp(file) : "";

        LogCapture log;
        store->openAt(sub);
        EXPECT_TRUE(log.contains("kept as"));
        // The patterned copy started from a store that had key1, so getting the default shows that
        // the new store took nothing over.
        EXPECT_EQ(store->getInt("key1", -5), -5);
        EXPECT_TRUE(store->setInt("fresh", 1));
        EXPECT_EQ(store->getInt("fresh"), 1);
        EXPECT_EQ(store->getFilePath(), file);

        auto aside = keptAside(sub);
        ASSERT_EQ(aside.size(), 1u);
        if (wasFile) {
            EXPECT_EQ(slurp(aside[0]), before);
        }
        store->close();
        // A second open finds the new store in good order: its value is still there and nothing
        // more is moved aside.
        ASSERT_TRUE(store->openAt(sub));
        EXPECT_EQ(store->getInt("fresh"), 1);
        EXPECT_EQ(keptAside(sub).size(), 1u);
        store->close();
    }
}

TEST_F(SettingsStoreTest, UnusableFolderFallsBackToMemory) {
    // A regular file as the parent makes creating the folder fail for every user, even one whom
    // permissions would not stop.
    std::ofstream(dir + "blocker") << "a file where the folder should be";
    LogCapture log;
    EXPECT_FALSE(store->openAt(dir + "blocker/data"));
    EXPECT_TRUE(log.contains("in memory"));
    // Kept for the run, but a set that is not stored durably does not say it is.
    EXPECT_FALSE(store->setInt("k", 5));
    EXPECT_EQ(store->getInt("k"), 5);
    EXPECT_FALSE(store->setString("s", "x"));
    EXPECT_FALSE(store->deleteKey("s"));
    EXPECT_EQ(store->getFilePath(), "");
    EXPECT_TRUE(log.contains("not stored"));
}

TEST_F(SettingsStoreTest, AGoodStoreThatCannotBeOpenedForLackOfDescriptorsStaysInPlace) {
    ASSERT_TRUE(store->setInt("keep", 7));
    // Closed before the fork, so the child cannot get by on a descriptor it inherited and has to
    // open the file anew.
    store->close();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Child: no descriptor left to open anything with (a low limit, every free one taken).
        struct rlimit limit = {256, 256};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(2);
        while (::open("/dev/null", O_RDONLY) >= 0) {
        }
        const bool opened = store->openAt(dir);
        // The child succeeds when openAt fails: 0 means refused, 3 means opened, and 2 above means
        // the limit could not be set.
        _exit(opened ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the store opened without descriptors";
    // Failing to open a file is not proof of damage. Moving the store aside here would lose good
    // settings, so it must still be in place and readable.
    EXPECT_TRUE(keptAside(dir).empty());
    ASSERT_TRUE(store->openAt(dir));
    EXPECT_EQ(store->getInt("keep", -1), 7);
}

TEST_F(SettingsStoreTest, TwoProcessesCreatingOneNewStoreBothStoreDurably) {
    store->close();
    // The race is over who creates the store, so each round uses a new folder; many rounds give
    // the two processes more chances to collide.
    constexpr int kRounds = 40, kKeys = 20;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string sub = dir + "round" + std::to_string(round) + "/";
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        pid_t pids[2];
        for (int p = 0; p < 2; ++p) {
            pids[p] = fork();
            ASSERT_GE(pids[p], 0);
            if (pids[p] == 0) {
                // The child drops its own copy of the write end. While any copy stays open, the
                // read below cannot reach end of file and the child would wait for ever.
                close(gate[1]);
                char c;
                (void)!read(gate[0], &c, 1); // both start when the parent closes the gate
                if (!store->openAt(sub)) _exit(10);
                int failed = 0;
                for (int k = 0; k < kKeys; ++k)
                    failed += store->setInt("p" + std::to_string(p) + "_" + std::to_string(k), k) ? 0 : 1;
                _exit(failed);
            }
        }
        close(gate[0]);
        close(gate[1]);
        for (pid_t pid : pids) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << "10: opened in memory, else failed sets";
        }
        ASSERT_TRUE(store->openAt(sub));
        for (int p = 0; p < 2; ++p)
            for (int k = 0; k < kKeys; ++k)
                EXPECT_EQ(store->getInt("p" + std::to_string(p) + "_" + std::to_string(k), -1), k);
        store->close();
    }
}

TEST_F(SettingsStoreTest, ConcurrentSetsAndGets) {
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                std::string key = "t" + std::to_string(t);
                // Each thread has its own key, so no other thread can change the value between the
                // set and the get, and any mismatch is the store's doing.
                if (!store->setInt(key, i) || store->getInt(key, -1) != i) ++wrong;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(store->getInt("t" + std::to_string(t)), 24);
}
