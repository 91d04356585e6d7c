// XKUtils' general-purpose functions: debouncing, random numbers, names, files, strings,
// geometry and node trees.
#include "framework/services/XKUtils.h"

#include "framework/core/XKLayer.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/AppFixture.h"
#include "support/GLFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using eng::Vec2;

namespace {

constexpr float kPi = 3.14159265f;

// Tests that need the virtual clock, a scene or the director use this fixture; the XKUtilsPlain
// tests run without the application set up.
class XKUtilsTest : public AppFixture {};

// ---- time, random numbers, debouncing ------------------------------------------------------------

TEST_F(XKUtilsTest, CanClickRefusesAtExactlyTheInterval) {
    // The accepted click at t = 0 opens a window that ends after 500, not at it. If the refusal at
    // 400 had restarted it, the call at 501 would see a gap of 101 and be refused as well.
    EXPECT_TRUE(XKUtils::canClick("button", 500)); // t = 0
    eng::clock::advanceMs(400);
    EXPECT_FALSE(XKUtils::canClick("button", 500)); // refused; does not move the window
    eng::clock::advanceMs(100);
    EXPECT_FALSE(XKUtils::canClick("button", 500)) << "exactly the interval";
    EXPECT_TRUE(XKUtils::canClick("other", 500)) << "names are independent";
    eng::clock::advanceMs(1);
    EXPECT_TRUE(XKUtils::canClick("button", 500)) << "one millisecond later";
    EXPECT_FALSE(XKUtils::canClick("button", 500));
}

TEST_F(XKUtilsTest, MillisecondIsTheEngineClock) {
    const int64_t t = XKUtils::millisecond();
    EXPECT_EQ(t, eng::clock::nowMs());
    // 60 frames must add up to exactly 1000 ms. Rounding each frame to 16 or 17 ms would give 960
    // or 1020.
    step(60);
    EXPECT_EQ(XKUtils::millisecond() - t, 1000);
}

TEST(XKUtilsPlain, RandomInt) {
    // The result lies in 0 to n - 1. That range is empty for 0, and the answer is then 0.
    EXPECT_EQ(XKUtils::randomInt(0), 0);
    // A single draw could land in range by chance, so the bounds are checked over many draws.
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(XKUtils::randomInt(1), 0);
        const int r = XKUtils::randomInt(7);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 7);
    }
}

// ---- numbered names -------------------------------------------------------------------------------

TEST(XKUtilsPlain, NumberedFileNames) {
    // The last number is a minimum digit count: 3 is padded to 03, while 123 keeps its three
    // digits. The extension defaults to .png, and a null prefix counts as empty.
    EXPECT_EQ(XKUtils::createFileName("a/b", 3, 2), "a/b03.png");
    EXPECT_EQ(XKUtils::createFileName("a/b", 3, 2, ".jpg"), "a/b03.jpg");
    EXPECT_EQ(XKUtils::createFileName("a/b", 123, 2), "a/b123.png");
    EXPECT_EQ(XKUtils::createFileNameSuffix("x", 1, 12, 2), "x01-12.png");
    EXPECT_EQ(XKUtils::createFileName(nullptr, 5, 1), "5.png");
    // Long prefixes are fine: nothing is cut or overrun.
    const std::string longPrefix(200, 'p');
    EXPECT_EQ(XKUtils::createFileName(longPrefix.c_str(), 7, 3), longPrefix + "007.png");

    // The arguments after the prefix are count, first number and digits, so 3 names from 9 run
    // over the step from 09 to 10. The caller owns the list and must hand the count back with it,
    // since a char** does not carry its length.
    char** list = XKUtils::createFileList("p", 3, 9, 2);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list[0], "p09.png");
    EXPECT_STREQ(list[1], "p10.png");
    EXPECT_STREQ(list[2], "p11.png");
    XKUtils::deleteFileList(list, 3);
    // A count of 0 yields no list at all, and deleteFileList accepts that null, so a caller can
    // pass the result on unchecked.
    EXPECT_EQ(XKUtils::createFileList("p", 0, 1, 2), nullptr);
    XKUtils::deleteFileList(nullptr, 0);

    std::string s = "n";
    // This overload changes its string in place; the one below returns a new string and leaves its
    // argument alone.
    XKUtils::stringAddInt(s, 7, 3);
    EXPECT_EQ(s, "n007");
    EXPECT_EQ(XKUtils::stringAddInt("n", 7, 1), "n7");
}

// ---- strings ---------------------------------------------------------------------------------------

TEST(XKUtilsPlain, SplitAndParse) {
    struct SplitCase {
        const char* text;
        // Each character of the delimiter string separates on its own. A run of delimiters counts
        // as one and a trailing one adds nothing, but a leading one gives an empty first piece,
        // and empty text gives one empty piece.
        std::vector<std::string> pieces;
    } splits[] = {{"a,,b,", {"a", "b"}}, {",a", {"", "a"}}, {"", {""}}, {"a b;c", {"a", "b", "c"}}};
    for (const auto& c : splits) {
        // The output starts with an entry to show that split appends to the vector and does not
        // clear it.
        std::vector<std::string> out{"kept"};
        XKUtils::split(c.text, ", ;", out);
        std::vector<std::string> want{"kept"};
        want.insert(want.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, want) << c.text;
    }
    std::vector<std::string> none;
    // The cast selects the const char* overload. Null adds no piece, unlike empty text, which adds
    // one.
    XKUtils::split(static_cast<const char*>(nullptr), ",", none);
    EXPECT_TRUE(none.empty());

    struct IntCase {
        const char* text;
        // Empty text gives no numbers here, where split would give one piece. A piece that is not
        // a number reads as 0, and an empty piece in the middle adds a 0 and ends the parsing, so
        // the 3 of "1,,3" is not reached.
        std::vector<int> values;
    } ints[] = {{"1,2,30", {1, 2, 30}}, {"1,2,", {1, 2}}, {"", {}}, {" 4,x,5", {4, 0, 5}}, {"1,,3", {1, 0}}};
    for (const auto& c : ints) {
        std::vector<int> out;
        XKUtils::parseIntString(c.text, out);
        EXPECT_EQ(out, c.values) << c.text;
    }
    std::vector<int> nullOut;
    XKUtils::parseIntString(nullptr, nullOut);
    EXPECT_TRUE(nullOut.empty());

    float x = 7, y = 8;
    XKUtils::parsePositionString("{10.5,-3}", x, y);
    EXPECT_FLOAT_EQ(x, 10.5f);
    EXPECT_FLOAT_EQ(y, -3);
    // Both outputs are preset so the test can tell that text without a comma leaves them
    // untouched, even though its 10 would parse as x.
    x = 7, y = 8;
    XKUtils::parsePositionString("10", x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    XKUtils::parsePositionCString(",", x, y); // degenerate, stays in bounds
    XKUtils::parsePositionCString(nullptr, x, y);

    // The channels must be separated by | and there must be three of them; another separator or a
    // missing channel gives black. 256 is one above the highest channel value and leaves red at 0.
    EXPECT_EQ(XKUtils::parseColorString("255|128|0"), eng::Rgb8(255, 128, 0));
    EXPECT_EQ(XKUtils::parseColorString("256|0|0").r, 0);
    EXPECT_EQ(XKUtils::parseColorString("255,128,0"), eng::Rgb8::BLACK);
    EXPECT_EQ(XKUtils::parseColorString("1|2"), eng::Rgb8::BLACK);
}

TEST(XKUtilsPlain, ReplaceAndCompare) {
    std::string s = "a-b-c";
    // The first match alone is replaced, which is why the second dash stays, and the result tells
    // whether there was a match.
    EXPECT_TRUE(XKUtils::replace(s, "-", "+"));
    EXPECT_EQ(s, "a+b-c");
    EXPECT_FALSE(XKUtils::replace(s, "x", "y"));
    EXPECT_EQ(XKUtils::replace("a-b", "-", ""), "ab");
    EXPECT_EQ(XKUtils::replaceAll("a-b-c", "-", "+"), "a+b+c");
    // Bounded where the plain repetition would never end.
    EXPECT_EQ(XKUtils::replaceAll("a-b", "-", "--"), "a--b");
    // An empty search text would match at every position, so the text comes back unchanged.
    EXPECT_EQ(XKUtils::replaceAll("abc", "", "x"), "abc");
    std::string t = "xx";
    // Scanning goes on behind the inserted text: each of the two original x is doubled once,
    // giving four.
    EXPECT_TRUE(XKUtils::replaceAll(t, "x", "xx"));
    EXPECT_EQ(t, "xxxx");

    EXPECT_TRUE(XKUtils::endWith("a.png", ".png"));
    // The ending is longer than the text, 5 characters against 3, so a comparison counted back
    // from the end would begin before the text. The answer must be false.
    EXPECT_FALSE(XKUtils::endWith("png", "a.png"));
    EXPECT_TRUE(XKUtils::endWith("abc", ""));
    EXPECT_FALSE(XKUtils::startWith("abc", "bc"));
    EXPECT_TRUE(XKUtils::startWith("abc", "ab"));
    EXPECT_TRUE(XKUtils::startWith("abc", ""));
    EXPECT_FALSE(XKUtils::startWith("ab", "abc"));
    EXPECT_FALSE(XKUtils::startWith(static_cast<const char*>(nullptr), "a"));
    EXPECT_TRUE(XKUtils::equals("a", "a"));
    EXPECT_FALSE(XKUtils::equals("a", static_cast<const char*>(nullptr)));
}

TEST(XKUtilsPlain, FileNamesAndStateSuffixes) {
    // The part from the last marker up to the dot is cut, so _on goes and _def stays. A marker in
    // a folder name does not count, as x_y/a.png shows.
    EXPECT_EQ(XKUtils::removeFileSuffix("button/music_def_on.png", "_"), "button/music_def.png");
    EXPECT_EQ(XKUtils::removeFileSuffix("a_on.png", "_"), "a.png");
    EXPECT_EQ(XKUtils::removeFileSuffix("a/b_c.png", "_"), "a/b.png");
    EXPECT_EQ(XKUtils::removeFileSuffix("x_y/a.png", "_"), "x_y/a.png");
    EXPECT_EQ(XKUtils::removeFileSuffix("a_b", "_"), "a_b") << "no dot";
    EXPECT_EQ(XKUtils::removeFileSuffix("a.b_c", "_"), "a.b") << "dot before the marker";
    EXPECT_EQ(XKUtils::addFileSuffix("button/music_def_on.png", "_", "off"), "button/music_def_off.png");
    // An existing suffix is replaced, not extended: _def is cut first and _off takes its place. A
    // base name that contains the marker itself therefore loses its last part; a name without the
    // marker just gains the suffix.
    EXPECT_EQ(XKUtils::addFileSuffix("button/music_def.png", "_", "off"), "button/music_off.png");
    EXPECT_EQ(XKUtils::addFileSuffix("pen/a.png", "_", 3), "pen/a_3.png");
    EXPECT_EQ(XKUtils::addFileSuffix("noext", "_", "x"), "noext");

    // The number is read between the last slash and the dot after it. Without a slash, or with the
    // dot only in the folder name, the answer is -1.
    EXPECT_EQ(XKUtils::getFileNameNo("pen/12.png"), 12);
    EXPECT_EQ(XKUtils::getFileNameNo("12.png"), -1);
    EXPECT_EQ(XKUtils::getFileNameNo("a.b/12"), -1);
    // The path keeps its final slash, so path plus file name gives the original string again.
    EXPECT_EQ(XKUtils::getFilePath("a/b/c.png"), "a/b/");
    EXPECT_EQ(XKUtils::getFilePath("c.png"), "");
    EXPECT_EQ(XKUtils::getFileName("c.png"), "c.png");
    EXPECT_EQ(XKUtils::getFileName("a/b/c.png"), "c.png");
}

// ---- geometry ---------------------------------------------------------------------------------------

TEST(XKUtilsPlain, Angles) {
    // The result is the shorter way round the circle, whatever the order of the arguments: 350 -
    // 10 = 340 is more than half a turn, so it becomes 360 - 340 = 20.
    EXPECT_FLOAT_EQ(XKUtils::subDegree(10, 350), 20);
    EXPECT_FLOAT_EQ(XKUtils::subDegree(350, 10), 20);
    EXPECT_FLOAT_EQ(XKUtils::subDegree(90, 90), 0);
    EXPECT_FLOAT_EQ(XKUtils::subDegree(30, 100), 70);

    // Directions from the origin to p, counted counter-clockwise from the positive x axis and kept
    // in 0 to 2 pi. Straight down is thus 3 pi / 2, not -pi / 2. Two equal points have no
    // direction, and pi is the fixed answer for them.
    struct Dir {
        Vec2 p;
        float want;
    } dirs[] = {{{0, 1}, kPi / 2}, {{-1, 0}, kPi},         {{0, -1}, 3 * kPi / 2}, {{1, -1}, 7 * kPi / 4},
                {{1, 1}, kPi / 4}, {{-1, 1}, 3 * kPi / 4}, {{0, 0}, kPi},          {{1, 0}, 0}};
    for (const Dir& d : dirs)
        EXPECT_NEAR(XKUtils::twoPointRadianNormal(d.p, Vec2()), d.want, 1e-5) << d.p.x << "," << d.p.y;
    EXPECT_NEAR(XKUtils::twoPointDegreeNormal(Vec2(0, 1), Vec2()), 90, 1e-3);
    EXPECT_FLOAT_EQ(XKUtils::radianToDegree(1), 57.29578f);
    EXPECT_FLOAT_EQ(XKUtils::degreeToRadian(180), 3.1415927f);

    eng::Rect r(10, 10, 20, 40);
    // The rectangle grows around its centre, in place. The centre is (20, 30) and the new size 40
    // x 80, so the origin moves to (20 - 20, 30 - 40) = (0, -10).
    XKUtils::zoomRect(r, 2);
    EXPECT_EQ(r, eng::Rect(0, -10, 40, 80));
}

TEST(XKUtilsPlain, PointLists) {
    XKUtils::PointList src{new Vec2(1, 2), new Vec2(3, 4)};
    // The clone holds points of its own, with other pointers and equal values, so it stays usable
    // whatever happens to the source list. The clone is a heap list and goes to releaseCcpArray;
    // src lives on the stack and is just emptied.
    XKUtils::PointList* copy = XKUtils::cloneCcpArray(&src);
    ASSERT_EQ(copy->size(), 2u);
    EXPECT_NE((*copy)[0], src[0]);
    EXPECT_EQ(*(*copy)[1], Vec2(3, 4));
    XKUtils::clearCcpArray(&src);
    EXPECT_TRUE(src.empty());
    XKUtils::releaseCcpArray(copy);
    XKUtils::releaseCcpArray(nullptr);
}

// ---- node trees ----------------------------------------------------------------------------------------

TEST_F(XKUtilsTest, NodeTreeSearchesAndBoxes) {
    eng::Node* root = eng::Node::create();
    eng::Node* a = eng::Node::create();
    eng::Node* b = eng::Node::create();
    eng::Node* deep = eng::Node::create();
    a->setName("item_a");
    b->setName("other");
    deep->setName("item_deep");
    deep->setTag(5);
    // b is added before a, and its child also has a matching name. A depth-first search would meet
    // item_deep first, so finding a proves that a level is searched before its subtrees.
    root->addChild(b);
    root->addChild(a);
    b->addChild(deep);
    EXPECT_EQ(XKUtils::findChildByTag(root, 5), deep);
    EXPECT_EQ(XKUtils::findChildByTag(root, 6), nullptr);
    EXPECT_EQ(XKUtils::findChildByNameStartWith(root, "item"), a) << "direct children first";
    EXPECT_EQ(XKUtils::findChildByNameStartWith(b, "item"), deep);
    EXPECT_EQ(XKUtils::findChildByNameStartWith(nullptr, "item"), nullptr);

    scene()->addChild(root);
    root->setPosition(Vec2(100, 0));
    root->setScale(2);
    a->setContentSize(eng::Size(10, 10));
    a->setPosition(Vec2(5, 5));
    b->setContentSize(eng::Size(10, 10));
    // The root's scale and position apply to the child: 100 + 2 * 5 = 110, 0 + 2 * 5 = 10, and the
    // size doubles to 20. b covers (100, 0) to (120, 20), so the box around both ends at (130,
    // 30).
    EXPECT_EQ(XKUtils::calculateAABBInWorld(a), eng::Rect(110, 10, 20, 20));
    // The node list has a variable length and ends at the null pointer.
    EXPECT_EQ(XKUtils::combineAABBInWorld(a, b, nullptr), eng::Rect(100, 0, 30, 30));
    EXPECT_EQ(XKUtils::combineAABBInWorld(static_cast<eng::Node*>(nullptr)), eng::Rect());
    EXPECT_EQ(XKUtils::combineAABBInWorld(eng::Rect(0, 0, 1, 1), a), eng::Rect(0, 0, 130, 30));
    EXPECT_TRUE(XKUtils::isVisibleInParent(a));
    // a keeps its own visible flag; hiding an ancestor is enough. Null answers true, as nothing
    // above it can hide it.
    root->setVisible(false);
    EXPECT_FALSE(XKUtils::isVisibleInParent(a));
    EXPECT_TRUE(XKUtils::isVisibleInParent(nullptr));
}

TEST_F(XKUtilsTest, AnchorChangesKeepTheNodeInPlace) {
    eng::Node* parent = eng::Node::create();
    parent->setPosition(Vec2(50, 50));
    scene()->addChild(parent);
    eng::Node* n = eng::Node::create();
    n->setContentSize(eng::Size(100, 40));
    n->setScale(2);
    n->setPosition(Vec2(10, 10));
    parent->addChild(n);
    // The node's local origin is the fixed mark. Moving the anchor to the middle of the doubled
    // 100 x 40 node has to shift its position by (100, 40), to (110, 50), for this corner to stay
    // put.
    const Vec2 corner = n->convertToWorldSpace(Vec2());
    XKUtils::setNodeAnchorPoint(n, Vec2(0.5f, 0.5f));
    EXPECT_EQ(n->convertToWorldSpace(Vec2()), corner);

    // With a rotation the shift has to be turned by the same angle. Its sine and cosine bring
    // rounding, hence the tolerance below.
    n->setRotation(30);
    const Vec2 rotatedCorner = n->convertToWorldSpace(Vec2());
    XKUtils::setNodeAnchorPoint2(n, Vec2(1, 0));
    const Vec2 after = n->convertToWorldSpace(Vec2());
    EXPECT_NEAR(after.x, rotatedCorner.x, 1e-3);
    EXPECT_NEAR(after.y, rotatedCorner.y, 1e-3);

    // The correction must also work without a parent: going from anchor (0, 0) to (1, 1) moves the
    // position by the full size.
    eng::Node* loose = eng::Node::create();
    loose->setContentSize(eng::Size(10, 10));
    XKUtils::setNodeAnchorPoint2(loose, Vec2(1, 1));
    EXPECT_EQ(loose->getPosition(), Vec2(10, 10));
}

TEST_F(XKUtilsTest, ShowSceneReplacesTheRunningScene) {
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* next = eng::Scene::create();
    XKUtils::showScene(next, 0);
    // The director swaps scenes while running a frame, so the new scene is checked after a step.
    step(1);
    EXPECT_EQ(director->getRunningScene(), next);

    eng::Scene* faded = eng::Scene::create();
    XKUtils::showScene(faded, 0.5f);
    step(1);
    EXPECT_TRUE(director->isInTransition());
    // Slightly longer than the 0.5 s transition; until it ends, the target is not yet the running
    // scene.
    stepSeconds(0.6f);
    EXPECT_EQ(director->getRunningScene(), faded);

    XKUtils::showScene(nullptr, 0);
    // The cast picks the overload for transitions. Neither null call may disturb the running
    // scene.
    XKUtils::showScene(static_cast<eng::TransitionScene*>(nullptr));
    step(1);
    EXPECT_EQ(director->getRunningScene(), faded);
}

TEST_F(XKUtilsTest, PlayParticleNeedsAParent) {
    eng::LogCapture capture;
    EXPECT_EQ(XKUtils::playParticle("particles/none.plist", nullptr, 0, true, false, Vec2()), nullptr);
    // Both failures return null, so the log message is what shows that the missing parent was the
    // reason here.
    EXPECT_TRUE(capture.contains("playParticle: no parent", "XKUtils"));
    EXPECT_EQ(XKUtils::playParticle("particles/missing.plist", scene(), 0, true, false, Vec2()), nullptr);
}

TEST_F(XKUtilsTest, PlayParticleGoesToItsPositionOrTheMiddleOfItsParent) {
    if (!GLFixture::context()) GTEST_SKIP() << "no GL"; // the particle's texture
    const char* const kPlist = "particles/finish.plist";
    eng::Node* plain = eng::Node::create();
    plain->setContentSize(eng::Size(100, 60));
    scene()->addChild(plain);
    XKLayer* layer = XKLayer::create();
    layer->setContentSize(eng::Size(200, 80));
    scene()->addChild(layer);
    // Centring uses half the parent's content size and ignores the position passed in: 100 x 60
    // gives (50, 30) and 200 x 80 gives (100, 40).
    struct Case {
        eng::Node* parent;
        bool centre;
        Vec2 expected;
    } cases[] = {{plain, false, Vec2(7, 9)}, {plain, true, Vec2(50, 30)}, {layer, true, Vec2(100, 40)}};
    for (const Case& c : cases) {
        eng::Node* p = XKUtils::playParticle(kPlist, c.parent, 3, true, c.centre, Vec2(7, 9), 2, 30);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getPosition(), c.expected) << c.centre;
        EXPECT_EQ(p->getParent(), c.parent);
        EXPECT_EQ(p->getLocalZOrder(), 3);
        // The node is named after its plist path, so it can be found by name later.
        EXPECT_EQ(p->getName(), kPlist);
        EXPECT_FLOAT_EQ(p->getScale(), 2);
        EXPECT_FLOAT_EQ(p->getRotation(), 30);
    }
}

// ---- files and folders ------------------------------------------------------------------------------------

class XKUtilsFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/xkutils-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // FileUtils is shared by the whole process, so the old path is kept here and put back in
        // TearDown for the tests that follow.
        oldWritable = eng::FileUtils::getInstance()->getWritablePath();
        eng::FileUtils::getInstance()->setWritablePath(dir + "/");
    }
    void TearDown() override {
        eng::FileUtils::getInstance()->setWritablePath(oldWritable);
        std::string cmd = "rm -rf '" + dir + "'";
        (void)std::system(cmd.c_str());
    }
    static void write(const std::string& path, const std::string& data) {
        // The temporary stream closes at the end of the statement, so the data is on file before
        // the tested function opens it.
        std::ofstream(path, std::ios::binary) << data;
    }
    // A file that cannot be opened also reads as an empty string, so an empty result alone does
    // not prove that the file exists.
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string dir;
    std::string oldWritable;
};

TEST_F(XKUtilsFiles, CopyKeepsTheTargetWhenTheSourceIsMissing) {
    const std::string target = dir + "/target.bin";
    write(target, "precious");
    eng::LogCapture capture;
    // The source has to be opened before the target is truncated, or a failed copy would destroy
    // the existing file.
    EXPECT_FALSE(XKUtils::copyFile(dir + "/missing.bin", target));
    EXPECT_EQ(read(target), "precious");
    EXPECT_TRUE(capture.contains("copyFile", "XKUtils"));

    // The pattern runs through all 256 byte values, zeros included, so a copy that stops at a zero
    // byte or translates line ends would show up.
    std::string data(100000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 31);
    write(dir + "/src.bin", data);
    EXPECT_TRUE(XKUtils::copyFile(dir + "/src.bin", target));
    EXPECT_EQ(read(target), data);
    write(dir + "/empty.bin", "");
    // The target still holds 100000 bytes, so copying an empty file must truncate it and still
    // count as success.
    EXPECT_TRUE(XKUtils::copyFile(dir + "/empty.bin", target));
    EXPECT_EQ(read(target), "");

    // Deleting succeeds once, which also proves that the empty target existed; the second call
    // finds nothing and answers -1.
    EXPECT_EQ(XKUtils::deleteFile(target), 0);
    EXPECT_EQ(XKUtils::deleteFile(target), -1);
    EXPECT_TRUE(XKUtils::fileExists(dir + "/src.bin"));
    EXPECT_FALSE(XKUtils::fileExists(dir + "/nothing.bin"));
}

TEST_F(XKUtilsFiles, WritableSubFoldersAreCreated) {
    EXPECT_EQ(XKUtils::getWritableFolderPath(), dir + "/");
    // Missing parent folders are created too, and the result ends in exactly one slash whether or
    // not the argument had one.
    EXPECT_EQ(XKUtils::getWritableFolderPath("a/b"), dir + "/a/b/");
    EXPECT_TRUE(eng::FileUtils::isDirectoryExist(dir + "/a/b"));
    EXPECT_EQ(XKUtils::getCachesFolderPath("c/"), dir + "/c/");
    EXPECT_TRUE(eng::FileUtils::isDirectoryExist(dir + "/c"));
}

TEST(XKUtilsPlain, DateStamps) {
    const std::string full = XKUtils::getSystemYMDHMS();
    const std::string day = XKUtils::getSystemYMD();
    // The fields are zero-padded to fixed widths: a four-digit year and five two-digit fields make
    // 14, the date part alone 8.
    EXPECT_EQ(full.size(), 14u);
    EXPECT_EQ(day.size(), 8u);
    EXPECT_EQ(full.substr(0, 8), day);
}

} // namespace
