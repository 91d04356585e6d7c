/*
 * Feeds property-list XML, from memory and from files, and brace-style geometry text to the
 * engine's parsers and checks both the values and the behaviour on bad input. XML arrives through
 * readString, readBuffer or the file readers and comes out as a Value tree, which the tests walk
 * by key and index. Failures show up as null or empty results, with LogCapture objects collecting
 * the messages that go with them. The geometry tests need no files or shared state: they run
 * tables of text through the parsers, then format values and parse them again.
 */
#include "engine/io/PropertyList.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/GeometryStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Shared by the element-type test and the file test. The first counts 12 top-level keys, so a key
// added here must be counted there too; the second relies on the root being a dictionary with
// count -42.
const char* kEveryType = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>name</key><string>snow &amp; ice</string>
    <key>empty</key><string/>
    <key>count</key><integer> -42 </integer>
    <key>big</key><integer>5000000000</integer>
    <key>ratio</key><real>0.25</real>
    <key>exp</key><real>-1.5e3</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>when</key><date>2026-12-24T18:00:00Z</date>
    <key>blob</key><data>
        SGVs
        bG8=
    </data>
    <key>none</key><dict/>
    <key>points</key>
    <array>
        <string>{1,2}</string>
        <dict><key>inner</key><integer>7</integer></dict>
        <array/>
    </array>
</dict>
</plist>)";

} // namespace

TEST(PropertyList, ReadsEveryElementType) {
    Value v = PropertyList::readString(kEveryType);
    ASSERT_EQ(v.getType(), Value::Type::MAP);
    const ValueMap& m = v.asValueMap();
    EXPECT_EQ(m.size(), 12u);
    EXPECT_EQ(m.at("name").asString(), "snow & ice");
    EXPECT_EQ(m.at("empty").getType(), Value::Type::STRING);
    EXPECT_EQ(m.at("empty").asString(), "");
    EXPECT_EQ(m.at("count").getType(), Value::Type::INTEGER);
    // The source text is " -42 " with blanks on both sides, so the number must be trimmed before
    // it is converted.
    EXPECT_EQ(m.at("count").asInt(), -42);
    // Five billion exceeds a 32-bit int, whose limit is 2147483647; a double holds it exactly.
    EXPECT_EQ(m.at("big").asDouble(), 5000000000.0);
    EXPECT_EQ(m.at("ratio").asFloat(), 0.25f);
    EXPECT_EQ(m.at("exp").asDouble(), -1500.0);
    EXPECT_EQ(m.at("on"), Value(true));
    EXPECT_EQ(m.at("off"), Value(false));
    EXPECT_EQ(m.at("when").asString(), "2026-12-24T18:00:00Z");
    // Data stays as its base64 text: the two indented lines are joined with the line breaks and
    // blanks removed, not decoded.
    EXPECT_EQ(m.at("blob").asString(), "SGVsbG8=");
    EXPECT_EQ(m.at("none").getType(), Value::Type::MAP);
    EXPECT_TRUE(m.at("none").asValueMap().empty());
    const ValueVector& pts = m.at("points").asValueVector();
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0].asString(), "{1,2}");
    EXPECT_EQ(pts[1].asValueMap().at("inner").asInt(), 7);
    EXPECT_EQ(pts[2].getType(), Value::Type::VECTOR);
}

TEST(PropertyList, WhiteSpaceOnlyTextIsKept) {
    Value v = PropertyList::readString(
        "<plist version=\"1.0\"><dict><key> </key><string>  </string><key>tab</key><string>\t</string></dict></plist>");
    ASSERT_EQ(v.getType(), Value::Type::MAP);
    const ValueMap& m = v.asValueMap();
    // Stops the test here if the blank key was dropped, since at() would throw on a missing key.
    ASSERT_EQ(m.count(" "), 1u);
    EXPECT_EQ(m.at(" ").asString(), "  ");
    EXPECT_EQ(m.at("tab").asString(), "\t");
}

TEST(PropertyList, ReadsFromFileThroughSearchPaths) {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/plist-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    fs::create_directories(dir + "/zh-cn/particles");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read below.
    std::ofstream(dir + "/zh-cn/particles/snow.plist") << kEveryType;
    std::ofstream(dir + "/list.plist") << "<plist><array><integer>1</integer></array></plist>";

    FileUtils* fu = FileUtils::getInstance();
    std::string oldRoot = fu->getDefaultResourceRootPath();
    fu->setDefaultResourceRootPath(dir);
    fu->setSearchPaths({"zh-cn/"});

    EXPECT_EQ(PropertyList::readMapFromFile("particles/snow.plist").at("count").asInt(), -42);
    // This file lies in the root and not under zh-cn/, so the lookup must also try the root
    // itself.
    EXPECT_EQ(PropertyList::readArrayFromFile("list.plist").size(), 1u);
    {
        LogCapture log;
        EXPECT_TRUE(PropertyList::readFile("particles/missing.plist").isNull());
        EXPECT_TRUE(log.contains("particles/missing.plist"));
        // Without this, messages from the missing file would still be in the capture for the next
        // check.
        log.clear();
        EXPECT_TRUE(PropertyList::readMapFromFile("list.plist").empty()); // root is an array
        EXPECT_TRUE(log.contains("not a dictionary"));
        EXPECT_TRUE(PropertyList::readArrayFromFile("particles/snow.plist").empty());
    }

    // FileUtils is shared by the whole process, so later tests would otherwise look in the
    // directory deleted here.
    fu->setSearchPaths({});
    fu->setDefaultResourceRootPath(oldRoot);
    fs::remove_all(dir);
}

TEST(PropertyList, MalformedInputGivesNullAndALogLine) {
    // The 5000 opening and closing tags balance, so only the depth gives the reader a reason to
    // refuse this input.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<array>";
    for (int i = 0; i < 5000; ++i)
        deep += "</array>";
    // The text is a std::string because the binary case contains a zero byte: 8 characters plus 4
    // bytes make the explicit length 12, where a plain C string would end after 8.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not xml", "just some text"},
        {"truncated", "<plist><dict><key>a</key><integer>1</integer>"},
        {"mismatched tags", "<plist><dict></array></plist>"},
        {"no root object", "<plist version=\"1.0\"></plist>"},
        {"binary junk", std::string("bplist00\0\x01\x02\xff", 12)},
        {"nested too deep", "<plist>" + deep + "</plist>"},
    };
    for (const auto& c : cases) {
        // A fresh capture per case keeps one case's message from satisfying the next.
        LogCapture log;
        Value v = PropertyList::readString(c.text);
        EXPECT_TRUE(v.isNull()) << c.what;
        EXPECT_FALSE(log.lines().empty()) << c.what;
    }
    LogCapture log;
    EXPECT_TRUE(PropertyList::readBuffer(nullptr, 10).isNull());
}

TEST(PropertyList, DamagedEntriesKeepTheRestOfTheDocument) {
    LogCapture log;
    Value v = PropertyList::readString("<plist><dict><key>n</key><integer>12abc</integer><key>r</key><real>x</real>"
                                       "<key>lonely</key><key>ok</key><integer>3</integer><string>no key</string>"
                                       "<key>odd</key><blob/></dict></plist>");
    const ValueMap& m = v.asValueMap();
    // Trailing letters spoil the whole number: "12abc" gives 0, not 12.
    EXPECT_EQ(m.at("n").asInt(), 0);
    EXPECT_EQ(m.at("r").asDouble(), 0.0);
    EXPECT_EQ(m.at("ok").asInt(), 3);
    // An unknown element still keeps its key, with a null value, whereas a key directly followed
    // by another key is dropped.
    EXPECT_TRUE(m.at("odd").isNull());
    EXPECT_EQ(m.count("lonely"), 0u);
    EXPECT_TRUE(log.contains("bad integer"));
    EXPECT_TRUE(log.contains("lonely"));
}

// Parsing is all or nothing: "{1,2,3}" gives (0,0), not (1,2), and 1e99 is refused as too large
// for a float. A result of (0,0) therefore does not tell a caller whether the text was "{0,0}" or
// malformed.
TEST(GeometryStrings, ParseTable) {
    struct Case {
        const char* text;
        Vec2 point;
    } points[] = {
        {"{12,-4.5}", {12, -4.5f}},
        {" { 1.5 , 2 } ", {1.5f, 2}},
        {"{+3,1e2}", {3, 100}},
        {"{0,0}", {0, 0}},
        {"", {0, 0}},
        {"{1}", {0, 0}},
        {"{1,2,3}", {0, 0}},
        {"{1,2", {0, 0}},
        {"1,2}", {0, 0}},
        {"{1,2}x", {0, 0}},
        {"{a,2}", {0, 0}},
        {"{nan,2}", {0, 0}},
        {"{1e99,2}", {0, 0}},
        {"{{1,2},{3,4}}", {0, 0}},
    };
    for (const auto& c : points)
        EXPECT_EQ(pointFromString(c.text), c.point) << c.text;

    EXPECT_EQ(sizeFromString("{1363, 768}"), Size(1363, 768));
    EXPECT_EQ(sizeFromString("{1363}"), Size());

    // A rect needs both inner pairs and the comma between them; four flat numbers or trailing text
    // give the empty rect.
    struct RectCase {
        const char* text;
        Rect rect;
    } rects[] = {
        {"{{1,2},{30,40}}", {1, 2, 30, 40}},
        {" {  { -1.5 ,2 } , {3,4.25} } ", {-1.5f, 2, 3, 4.25f}},
        {"{1,2,3,4}", {}},
        {"{{1,2},{3,4}", {}},
        {"{{1,2}{3,4}}", {}},
        {"{{1,2},{3,4}} tail", {}},
        {"{12,-4.5}", {}},
    };
    for (const auto& c : rects)
        EXPECT_EQ(rectFromString(c.text), c.rect) << c.text;
}

TEST(GeometryStrings, FormatReadsBack) {
    EXPECT_EQ(stringFromPoint({12, -4.5f}), "{12,-4.5}");
    EXPECT_EQ(stringFromSize({1363, 768}), "{1363,768}");
    EXPECT_EQ(stringFromRect({1, 2, 30.5f, 0.1f}), "{{1,2},{30.5,0.1}}");
    // The very small and very large values catch a fixed-decimal format: with six decimals 1e-7
    // would print as zero.
    for (float f : {0.1f, -123.456f, 1e-7f, 3e9f}) {
        Vec2 p(f, -f);
        EXPECT_EQ(pointFromString(stringFromPoint(p)), p) << f;
    }
}
