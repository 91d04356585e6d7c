/*
 * Runs the engine's file access against real files in a temporary folder: name lookup through
 * search paths, whole-file reads, folders, atomic writes, copying and removal. The helpers `put`
 * and `slurp` go to the disk directly, so that a result does not depend on the code being tested.
 * The file access object is a singleton that caches resolved names. The fixture therefore saves
 * its root and writable folder, points the root at the fresh folder and puts everything back
 * afterwards, and several tests change files or paths after a lookup to catch stale answers.
 */
#include "engine/io/FileUtils.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <thread>

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Creates missing parent folders, so tests can name deep paths directly. The stream is a temporary
// that closes at the end of the statement, so the text is on disk when this returns.
void put(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string and no error.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fresh resource root and writable folder per test; the singleton's state is restored afterwards.
class FileUtilsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the generated name into this buffer, so it has to be a modifiable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/fileutils-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = std::string(tmpl) + "/";
        fu = FileUtils::getInstance();
        // Must be read before the lines below overwrite the root.
        oldRoot = fu->getDefaultResourceRootPath();
        oldWritable = fu->getWritablePath();
        fu->setDefaultResourceRootPath(dir + "assets");
        fu->setSearchPaths({});
    }
    void TearDown() override {
        fu->setSearchPaths({});
        fu->setDefaultResourceRootPath(oldRoot);
        fu->setWritablePath(oldWritable);
        fs::remove_all(dir);
    }
    std::string dir;
    std::string oldRoot, oldWritable;
    FileUtils* fu = nullptr;
};

} // namespace

TEST_F(FileUtilsTest, FrontSearchPathWinsAndRootIsSearchedLast) {
    std::string root = dir + "assets/";
    put(root + "title.png", "root");
    put(root + "zh-cn/title.png", "chinese");
    put(root + "only_root.json", "r");
    put(root + "extra/only_extra.json", "e");

    // Also puts the root's answer into the cache, which the lookups after the path changes must no
    // longer return.
    EXPECT_EQ(fu->fullPathForFilename("title.png"), root + "title.png");
    fu->addSearchPath("extra");
    // The flag puts the path at the front. It is given with a trailing slash and "extra" without
    // one; both end up with exactly one.
    fu->addSearchPath("zh-cn/", true);
    fu->addSearchPath("zh-cn/", true); // no duplicate
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{root + "zh-cn/", root + "extra/", root}));

    // The cached answer from before the change must not survive it.
    EXPECT_EQ(fu->fullPathForFilename("title.png"), root + "zh-cn/title.png");
    EXPECT_EQ(fu->getStringFromFile("title.png"), "chinese");
    EXPECT_EQ(fu->fullPathForFilename("only_root.json"), root + "only_root.json");
    EXPECT_EQ(fu->fullPathForFilename("only_extra.json"), root + "extra/only_extra.json");
    EXPECT_EQ(fu->fullPathForFilename("missing.png"), "");
    EXPECT_EQ(fu->fullPathForFilename(""), "");

    // Absolute names are kept as they stand; a missing one resolves to nothing.
    EXPECT_EQ(fu->fullPathForFilename(root + "title.png"), root + "title.png");
    EXPECT_EQ(fu->fullPathForFilename(root + "nope.png"), "");

    // A cached file deleted behind the cache's back is not answered; the next search path is.
    fs::remove(root + "zh-cn/title.png");
    EXPECT_EQ(fu->fullPathForFilename("title.png"), root + "title.png");

    // A file that appears later is found (misses are not cached).
    put(root + "late.txt", "late");
    EXPECT_TRUE(fu->isFileExist("late.txt"));

    // Moving the root moves every relative search path with it.
    put(dir + "other/zh-cn/title.png", "other");
    // "zh-cn/" was added as a relative path, so it now means other/zh-cn/ and the name resolves
    // there.
    fu->setDefaultResourceRootPath(dir + "other/");
    EXPECT_EQ(fu->getStringFromFile("title.png"), "other");
}

TEST_F(FileUtilsTest, WholeFileReadsAndMissingFiles) {
    // The length is given because the text contains a zero byte, where a plain C string would end
    // after the "a".
    std::string bin("a\0b\xff\n", 5);
    put(dir + "assets/bin.dat", bin);
    put(dir + "assets/empty.txt", "");
    fs::create_directories(dir + "assets/folder");

    std::string s;
    EXPECT_TRUE(fu->readFile("bin.dat", s));
    EXPECT_EQ(s, bin);
    EXPECT_EQ(fu->getDataFromFile("bin.dat"), std::vector<uint8_t>(bin.begin(), bin.end()));
    // An empty file is a successful read. The string still holds the earlier bytes, so this also
    // shows that it gets replaced.
    EXPECT_TRUE(fu->readFile("empty.txt", s));
    EXPECT_TRUE(s.empty());

    LogCapture log;
    // Filled beforehand, so the check below proves that a failed read empties the output.
    std::vector<uint8_t> bytes{1, 2};
    EXPECT_FALSE(fu->readFile("missing.txt", bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(log.contains("missing.txt"));
    EXPECT_EQ(fu->getStringFromFile("missing.txt"), "");
    EXPECT_FALSE(fu->isFileExist("missing.txt"));
    // A folder exists but is not a file to read.
    EXPECT_FALSE(fu->isFileExist("folder"));
    EXPECT_FALSE(fu->readFile("folder", s));
}

TEST_F(FileUtilsTest, ConcurrentReadsWhileSearchPathsChange) {
    std::string root = dir + "assets/";
    // The files lie in the root, which is searched whatever the path list holds, so each lookup
    // has a single right answer during every change.
    for (int i = 0; i < 20; ++i)
        put(root + "f" + std::to_string(i) + ".txt", std::to_string(i));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            for (int n = 0; n < 500; ++n) {
                // The offset by thread starts each worker on a different file.
                int i = (n + t) % 20;
                std::string name = "f" + std::to_string(i) + ".txt";
                // Failures are counted in an atomic and checked once on the main thread.
                if (!fu->isFileExist(name) || fu->getStringFromFile(name) != std::to_string(i)) ++wrong;
            }
        });
    std::thread changer([&] {
        for (int n = 0; !stop; ++n) {
            // Seven names in turn, added at the front for even n and at the back for odd n; every
            // fifth round clears the list.
            fu->addSearchPath("p" + std::to_string(n % 7), n % 2 == 0);
            if (n % 5 == 0) fu->setSearchPaths({});
        }
    });
    for (auto& w : workers)
        w.join();
    // Set only after the workers are done, so the paths keep changing for as long as they read.
    stop = true;
    changer.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(FileUtilsTest, FoldersWritableFolderAndListing) {
    fu->setWritablePath(dir + "data");
    EXPECT_EQ(fu->getWritablePath(), dir + "data/");
    EXPECT_TRUE(FileUtils::isDirectoryExist(dir + "data"));

    std::string deep = dir + "data/a/b/c";
    EXPECT_TRUE(FileUtils::createDirectory(deep + "/"));
    EXPECT_TRUE(FileUtils::isDirectoryExist(deep));
    EXPECT_TRUE(FileUtils::createDirectory(deep)); // already there
    struct stat st;
    ASSERT_EQ(stat(deep.c_str(), &st), 0);
    // The write bits of group and others are masked out on both sides, so 0775 passes as well as
    // 0755.
    EXPECT_EQ(st.st_mode & 0777 & ~0022u, 0755u & ~0022u);

    put(dir + "data/file", "x");
    LogCapture log;
    EXPECT_FALSE(FileUtils::createDirectory(dir + "data/file/sub"));
    EXPECT_FALSE(FileUtils::isDirectoryExist(dir + "data/file"));

    auto entries = FileUtils::listDirectory(dir + "data");
    // A map makes the comparison independent of the listing order. An entry for "." or ".." would
    // fail it.
    std::map<std::string, bool> seen;
    for (auto& e : entries)
        seen[e.name] = e.isDirectory;
    EXPECT_EQ(seen, (std::map<std::string, bool>{{"a", true}, {"file", false}}));
    EXPECT_TRUE(FileUtils::listDirectory(dir + "nope").empty());
}

TEST_F(FileUtilsTest, AtomicWritesCopyAndRemove) {
    std::string target = dir + "out/save.bin";
    // The write functions do not create folders, as the failing write to no/such/folder below
    // shows.
    FileUtils::createDirectory(dir + "out");
    put(target, "old contents");
    std::vector<uint8_t> bytes{0, 1, 2, 250};
    EXPECT_TRUE(FileUtils::writeDataToFile(bytes, target));
    EXPECT_EQ(fu->getDataFromFile(target), bytes);
    EXPECT_TRUE(FileUtils::writeStringToFile("text", target));
    EXPECT_EQ(slurp(target), "text");
    // Two writes have replaced the file, and save.bin must be the only entry.
    EXPECT_EQ(FileUtils::listDirectory(dir + "out").size(), 1u) << "no temporary file may be left";

    LogCapture log;
    EXPECT_FALSE(FileUtils::writeStringToFile("x", dir + "no/such/folder/f.txt"));
    EXPECT_FALSE(FileUtils::writeStringToFile("x", dir + "out/"));

    // Copy: exact bytes; a missing source leaves the target as it was.
    std::string copy = dir + "out/copy.bin";
    EXPECT_TRUE(FileUtils::copyFile(target, copy));
    EXPECT_EQ(slurp(copy), "text");
    EXPECT_FALSE(FileUtils::copyFile(dir + "missing.bin", copy));
    EXPECT_EQ(slurp(copy), "text");
    EXPECT_TRUE(log.contains("missing.bin"));

    // Remove, and the name no longer resolves even though it was cached.
    fu->setDefaultResourceRootPath(dir + "out");
    EXPECT_TRUE(fu->isFileExist("copy.bin"));
    EXPECT_TRUE(fu->removeFile(copy));
    EXPECT_FALSE(fu->isFileExist("copy.bin"));
    // Removing a file that is already gone reports failure.
    EXPECT_FALSE(fu->removeFile(copy));
}
