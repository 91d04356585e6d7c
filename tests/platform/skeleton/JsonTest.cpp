#include "skeleton/Json.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <rapidjson/document.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using skel::Json;
using skel::JsonDocument;
using skel::JsonType;

TEST(Json, TreeOfEveryTypeFromAnUnterminatedBuffer) {
    const std::string text = R"({"name":"Pemmy","Count":3,"ratio":2.75,"big":1e12,"neg":-7.9,"on":true,"off":false,)"
                             R"("none":null,"list":[1,"two",{"x":1}],"esc":"a\"b\u00e9"})";
    // No terminating zero after the buffer: a byte that would break the parse follows it.
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('}');
    auto doc = JsonDocument::parse(buf.data(), text.size());
    ASSERT_TRUE(doc);
    const Json* root = doc->root();
    ASSERT_EQ(root->type, JsonType::Object);
    EXPECT_EQ(root->size, 10);
    EXPECT_STREQ(root->getString("name", ""), "Pemmy");
    EXPECT_EQ(root->getInt("count", 0), 3);
    EXPECT_FLOAT_EQ(root->getFloat("ratio", 0), 2.75f);
    EXPECT_EQ(root->getInt("ratio", 0), 2);
    EXPECT_EQ(root->getInt("big", 0), INT32_MAX);
    EXPECT_EQ(root->getInt("neg", 0), -7);
    EXPECT_TRUE(root->getBool("on", false));
    EXPECT_FALSE(root->getBool("off", true));
    EXPECT_FALSE(root->getBool("count", true)); // only the literal true is true
    EXPECT_TRUE(root->getBool("missing", true));
    EXPECT_EQ(root->find("none")->type, JsonType::Null);
    const Json* list = root->find("list");
    ASSERT_EQ(list->size, 3);
    EXPECT_EQ(list->at(0)->valueInt, 1);
    EXPECT_STREQ(list->at(1)->valueString, "two");
    EXPECT_EQ(list->at(2)->getInt("x", 0), 1);
    EXPECT_EQ(list->at(3), nullptr);
    EXPECT_EQ(list->at(-1), nullptr);
    EXPECT_STREQ(root->getString("esc", ""), "a\"b\xc3\xa9");
    EXPECT_STREQ(root->child->name, "name");
    EXPECT_STREQ(root->child->next->name, "Count");
}

TEST(Json, LookupIgnoresCaseAndTakesTheFirstMatch) {
    auto doc = JsonDocument::parse(std::string(R"({"Size":1,"size":2,"SIZE":3})"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->root()->getInt("sIzE", 0), 1);
    EXPECT_EQ(doc->root()->getString("size", "def"), std::string("def")); // wrong type: default
    EXPECT_EQ(doc->root()->find("other"), nullptr);
    EXPECT_EQ(doc->root()->child->find("size"), nullptr); // not an object
}

// Objects this large are looked up through their index: the same answers as the walk.
TEST(Json, LargeObjectsAnswerLikeSmallOnes) {
    std::string text = "{";
    for (int i = 0; i < 40; ++i)
        text += "\"Member" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += R"("Size":100,"SIZE":101,"size":102,"nul\u0000tail":7,"Position":{"X":1}})";
    auto doc = JsonDocument::parse(text);
    ASSERT_TRUE(doc);
    const Json* root = doc->root();
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(root->getInt(("member" + std::to_string(i)).c_str(), -1), i);
        EXPECT_EQ(root->getInt(("MEMBER" + std::to_string(i)).c_str(), -1), i);
    }
    EXPECT_EQ(root->getInt("sIzE", 0), 100); // the first of the names that match
    EXPECT_EQ(root->getInt("NUL", 0), 7);    // a name ends at its first zero byte
    EXPECT_EQ(root->find("nultail"), nullptr);
    EXPECT_EQ(root->find("Member40"), nullptr);
    EXPECT_EQ(root->find("Member"), nullptr);
    EXPECT_EQ(root->find(""), nullptr);
    EXPECT_EQ(root->find("position")->getInt("x", 0), 1);
}

// Names are told apart by letter case alone and by nothing else, whatever their length, in walked
// and indexed objects, and for the names that end the text.
TEST(Json, NamesOfEveryLengthMatchTheirOwnSpellingsOnly) {
    struct Case {
        const char* name;
        const char* same;  // another spelling that must find it
        const char* other; // a name that must not
    };
    const Case cases[] = {
        {"a", "A", "b"},
        {"@x", "@X", "`x"}, // '@' and '`' differ as letters do, but are none
        {"[z", "[Z", "{z"},
        {"\xc1x", "\xc1X", "\xe1x"}, // bytes above 127 are compared as they are
        {"Tag", "TAG", "Tab"},
        {"Size", "sIZE", "Sizf"},
        {"SevenCh", "sevench", "SevenC"},
        {"EightChr", "EIGHTCHR", "EightChs"},
        {"NineChars", "ninechars", "NineCharz"}, // differs past the first eight
        {"TwelveLetter", "twelveletter", "TwelveLettel"},
    };
    for (bool indexed : {false, true}) {
        for (const Case& c : cases) {
            // The case's name last, so that it ends the text; padding members make the object
            // large enough to be indexed.
            std::string text = "{";
            if (indexed)
                for (int i = 0; i < 6; ++i)
                    text += "\"pad" + std::to_string(i) + "\":0,";
            text += std::string("\"") + c.name + "\":7}";
            auto doc = JsonDocument::parse(text);
            ASSERT_TRUE(doc) << c.name;
            const Json* root = doc->root();
            EXPECT_EQ(root->getInt(c.name, 0), 7) << c.name << (indexed ? " indexed" : "");
            EXPECT_EQ(root->getInt(c.same, 0), 7) << c.same << (indexed ? " indexed" : "");
            EXPECT_EQ(root->find(c.other), nullptr) << c.other << (indexed ? " indexed" : "");
            // The same name with room after it in the text.
            doc = JsonDocument::parse(std::string("{\"") + c.name + "\":7,\"" + std::string(20, 'q') + "\":0}");
            ASSERT_TRUE(doc);
            EXPECT_EQ(doc->root()->getInt(c.same, 0), 7) << c.same;
            EXPECT_EQ(doc->root()->find(c.other), nullptr) << c.other;
        }
    }
}

// An object whose index outgrows the document's storage blocks, between nodes before and after it.
TEST(Json, IndexLargerThanAStorageBlock) {
    constexpr int kMembers = 12000;
    std::string text = R"({"before":[1,2,3],"big":{)";
    for (int i = 0; i < kMembers; ++i)
        text += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i);
    text += R"(},"after":{"a":1,"b":2,"c":3,"d":[4,5]}})";
    auto doc = JsonDocument::parse(text);
    ASSERT_TRUE(doc);
    const Json* big = doc->root()->find("big");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->size, kMembers);
    for (int i = 0; i < kMembers; i += 997)
        EXPECT_EQ(big->getInt(("M" + std::to_string(i)).c_str(), -1), i);
    EXPECT_EQ(big->find("m12000"), nullptr);
    EXPECT_EQ(doc->root()->find("before")->size, 3);
    const Json* after = doc->root()->find("after");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->getInt("C", 0), 3);
    EXPECT_EQ(after->find("d")->at(1)->valueInt, 5);
}

TEST(Json, FailuresAnswerNullWithAReason) {
    const char* cases[] = {R"({"a":[1,2)", R"({"a" 1})", "", "[1] [2]", "{\"a\":\"unterminated"};
    for (const char* c : cases) {
        std::string error;
        EXPECT_EQ(JsonDocument::parse(c, std::strlen(c), &error), nullptr) << c;
        EXPECT_FALSE(error.empty()) << c;
    }
    const char withZero[] = "{\"a\":1}\0{\"b\":2}";
    std::string error;
    EXPECT_EQ(JsonDocument::parse(withZero, sizeof withZero - 1, &error), nullptr);
    EXPECT_NE(error.find("zero byte"), std::string::npos);
    // A length that counts the terminating zero is fine.
    EXPECT_TRUE(JsonDocument::parse("[1]", 4));
    // The same answers for a text handed over whole.
    EXPECT_EQ(JsonDocument::parse(std::string(withZero, sizeof withZero - 1), &error), nullptr);
    EXPECT_NE(error.find("zero byte"), std::string::npos);
    EXPECT_EQ(JsonDocument::parse(std::string(R"({"a" 1})"), &error), nullptr);
    EXPECT_NE(error.find("at byte"), std::string::npos);
    auto doc = JsonDocument::parse(std::string("{\"a\":\"text\"}\0", 13));
    ASSERT_TRUE(doc);
    EXPECT_STREQ(doc->root()->getString("a", ""), "text");
}

TEST(Json, DeepNestingIsRefusedWithoutOverflowingTheStack) {
    auto nested = [](size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    auto doc = JsonDocument::parse(nested(512));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->root()->size, 1);
    std::string error;
    EXPECT_EQ(JsonDocument::parse(nested(513), &error), nullptr);
    EXPECT_EQ(error, "nested deeper than 512 levels at byte 513");
    EXPECT_EQ(JsonDocument::parse(nested(200000), &error), nullptr);
    // The deepest accepted text on a thread with the 1 MiB stack of a phone's worker threads (four
    // times that under the address sanitizer, whose frames are that much larger).
#if defined(__SANITIZE_ADDRESS__)
    constexpr size_t kStack = 4 << 20;
#else
    constexpr size_t kStack = 1 << 20;
#endif
    struct Job {
        std::string text;
        bool parsed = false;
    } job{nested(512)};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kStack);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* p) -> void* {
                      auto* j = static_cast<Job*>(p);
                      j->parsed = JsonDocument::parse(j->text) != nullptr;
                      return nullptr;
                  },
                  &job),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_TRUE(job.parsed);
}

TEST(Json, FreedDocumentsLendTheirStorageToTheNextTextOnly) {
    const std::string text = R"({"name":"first","list":[1,2,3],"more":{"a":1,"b":2,"c":3,"d":4}})";
    auto first = JsonDocument::parse(text);
    auto second = JsonDocument::parse(std::string(R"({"name":"second"})"));
    ASSERT_TRUE(first && second);
    first.reset();
    std::string spare = JsonDocument::spareText();
    EXPECT_TRUE(spare.empty());
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_GE(spare.capacity(), text.size()); // the freed document's text
#endif
    spare = R"({"name":"third","more":{"a":1,"b":2,"c":3,"d":4}})";
    auto third = JsonDocument::parse(std::move(spare));
    ASSERT_TRUE(third);
    // The live documents keep what they parsed.
    EXPECT_STREQ(second->root()->getString("name", ""), "second");
    EXPECT_STREQ(third->root()->getString("name", ""), "third");
    EXPECT_EQ(third->root()->find("more")->getInt("D", 0), 4);
}

TEST(Json, ParsesOnSeveralThreadsAtOnce) {
    std::string text = "[";
    for (int i = 0; i < 2000; ++i)
        text += (i ? "," : "") + std::string("{\"k\":") + std::to_string(i) + ",\"s\":\"v\"}";
    text += "]";
    std::vector<std::thread> threads;
    std::vector<int> sums(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                auto doc = JsonDocument::parse(text);
                int sum = 0;
                for (const Json* c = doc ? doc->root()->child : nullptr; c; c = c->next)
                    sum += c->getInt("K", 0);
                sums[static_cast<size_t>(t)] = sum;
            }
        });
    for (auto& th : threads)
        th.join();
    for (int s : sums)
        EXPECT_EQ(s, 1999 * 2000 / 2);
}

TEST(Json, NumbersBeyondTheFloatRangeStayFinite) {
    const std::string text = R"({"huge":1e300,"tiny":-1e300})";
    auto doc = JsonDocument::parse(text.data(), text.size());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->root()->getFloat("huge", 0), FLT_MAX);
    EXPECT_EQ(doc->root()->getFloat("tiny", 0), -FLT_MAX);
}

namespace {

// The tree as the library's own DOM reader sees the same text, turned into the numbers the tree
// keeps (a float, and an int truncated toward zero and clamped), for a node-by-node comparison.
void expectSameTree(const rapidjson::Value& want, const Json* got, const std::string& where) {
    ASSERT_NE(got, nullptr) << where;
    switch (want.GetType()) {
    case rapidjson::kNullType:
        EXPECT_EQ(got->type, JsonType::Null) << where;
        break;
    case rapidjson::kFalseType:
        EXPECT_EQ(got->type, JsonType::False) << where;
        break;
    case rapidjson::kTrueType:
        EXPECT_EQ(got->type, JsonType::True) << where;
        break;
    case rapidjson::kNumberType: {
        ASSERT_EQ(got->type, JsonType::Number) << where;
        const double d = want.GetDouble();
        const float f = d >= FLT_MAX ? FLT_MAX : d <= -FLT_MAX ? -FLT_MAX : static_cast<float>(d);
        EXPECT_EQ(got->valueFloat, f) << where;
        const int i = want.IsInt()   ? want.GetInt()
                      : d >= INT_MAX ? INT_MAX
                      : d <= INT_MIN ? INT_MIN
                                     : static_cast<int>(d);
        EXPECT_EQ(got->valueInt, i) << where;
        break;
    }
    case rapidjson::kStringType:
        ASSERT_EQ(got->type, JsonType::String) << where;
        EXPECT_EQ(std::string(got->valueString, got->stringLength),
                  std::string(want.GetString(), want.GetStringLength()))
            << where;
        break;
    case rapidjson::kArrayType: {
        ASSERT_EQ(got->type, JsonType::Array) << where;
        ASSERT_EQ(got->size, static_cast<int>(want.Size())) << where;
        const Json* c = got->child;
        for (rapidjson::SizeType i = 0; i < want.Size(); ++i, c = c->next)
            expectSameTree(want[i], c, where + "[" + std::to_string(i) + "]");
        break;
    }
    case rapidjson::kObjectType: {
        ASSERT_EQ(got->type, JsonType::Object) << where;
        ASSERT_EQ(got->size, static_cast<int>(want.MemberCount())) << where;
        const Json* c = got->child;
        for (auto m = want.MemberBegin(); m != want.MemberEnd(); ++m, c = c->next) {
            const std::string name(m->name.GetString(), m->name.GetStringLength());
            ASSERT_NE(c, nullptr) << where;
            EXPECT_EQ(std::string(c->name, c->nameLength), name.substr(0, name.find('\0'))) << where;
            expectSameTree(m->value, c, where + "." + name);
        }
        break;
    }
    }
}

void expectParsedAlike(const std::string& text, const std::string& label) {
    rapidjson::Document want;
    want.Parse(text.data(), text.size());
    std::string error;
    auto doc = JsonDocument::parse(std::string(text), &error);
    if (!doc && error.rfind("nested deeper", 0) == 0) return; // the tree's own bound, tested above
    ASSERT_EQ(doc != nullptr, !want.HasParseError()) << label << ": " << (doc ? "accepted" : error);
    if (doc) expectSameTree(want, doc->root(), label);
}

} // namespace

// Texts valid and not: the tree accepts what the library's document accepts and holds the same
// values (names, strings with their escapes, numbers at every range edge, in member order).
TEST(Json, HoldsWhatTheLibraryDocumentHolds) {
    const char* const texts[] = {
        // numbers: integers at every range edge, fractions, exponents, beyond a double
        "[0,-0,1,-1,2147483647,2147483648,-2147483648,-2147483649,4294967295,4294967296]",
        "[9223372036854775807,9223372036854775808,-9223372036854775808,-9223372036854775809]",
        "[18446744073709551615,18446744073709551616,123456789012345678901234567890]",
        "[0.5,-0.0,20.123,30.456,1e3,1E+3,1e-3,2.5e-7,123.456e2,0.1,0.2,0.30000000000000004]",
        "[1.7976931348623157e308,5e-324,1e-400,-1e-400,0.0000000000000000000000000000001e-300]",
        "[3.14159265358979323846264338327950288,1234567890.0987654321,9007199254740993,1e22,1e23]",
        "[1e309]",
        "[-1e309]",
        "[1.]",
        "[.5]",
        "[01]",
        "[1e]",
        "[1e+]",
        "[-]",
        "[--1]",
        "[+1]",
        "[0x10]",
        // strings and escapes
        R"(["", "plain", "a\"b", "\\", "\/", "\b\f\n\r\t", "\u00e9\u20AC", "\ud83c\udf84", "\u0041BC"])",
        R"(["\udc00 alone"])",
        R"(["\ud800"])",
        R"(["\ud800\u0041"])",
        R"(["\ud800\udbff"])",
        R"(["\u12G4"])",
        R"(["\x"])",
        R"(["tab	inside"])",
        R"(["unterminated)",
        R"(["\)",
        "\"\xc3\xa9 bytes \xff as they are\"",
        // structure
        "{}",
        "[]",
        "  {\"a\" : [ ] , \"b\" : { } }  ",
        "{\"a\":1,}",
        "[1,]",
        "{\"a\"}",
        "{\"a\" 1}",
        "{1:2}",
        "[1 2]",
        "{\"a\":1",
        "[",
        "",
        "   ",
        "nul",
        "null",
        "true",
        "false",
        "tru",
        "[null,true,false]",
        "{\"a\":1}{}",
        "{\"a\":1} x",
        "\"top\"",
        "42",
        "{\"A\":1,\"a\":2,\"A\":3}",
        "{\"z\\u0000y\":1}",
    };
    for (const char* text : texts)
        expectParsedAlike(text, text);

    // Plain texts are read a faster way, and anything else from the start again: the same trees
    // either way, at every place a string's end, escape or control byte can fall in a word of
    // eight, for numbers at the edges of the faster way, and for texts that leave it late.
    for (int at = 0; at < 18; ++at)
        for (const char* stop : {"\"", "\\n", "\t", "\u00e9\""}) {
            const std::string head = R"({"plain name":"plain value","n":[1,2.5],"s":")";
            const std::string text = head + std::string(static_cast<size_t>(at), 'x') + stop + R"(tail","end":true})";
            expectParsedAlike(text, text);
            expectParsedAlike("\"" + std::string(static_cast<size_t>(at), 'y') + stop, "top string " + text);
        }
    for (const char* number : {"0",
                               "-0",
                               "0.0",
                               "-0.0",
                               "7",
                               "-7",
                               "123456789",
                               "-123456789",
                               "1234567890",
                               "999999999.999999",
                               "0.123456789012345",
                               "0.1234567890123456",
                               "-123456789.123456",
                               "123456789.1234567",
                               "0.000000000000001",
                               "1.5e3",
                               "2E-2",
                               "00",
                               "-00",
                               "1.",
                               "-",
                               "-a",
                               "1.2.3",
                               "3.14159",
                               "20.123",
                               "30.456",
                               "0.30000000000001"})
        for (const std::string& text :
             {std::string(number), "[" + std::string(number) + "]", R"({"a":"b","x":)" + std::string(number) + "}",
              " " + std::string(number) + " "})
            expectParsedAlike(text, text);
}

// Every layout and skeleton of the demo pack and of the readers' seed corpus.
TEST(Json, HoldsEveryGameFileAsTheLibraryDocumentDoes) {
    int files = 0;
    for (const char* dir : {"assets", "tests/fuzz/corpus/layout_gen1", "tests/fuzz/corpus/layout_gen2",
                            "tests/fuzz/corpus/skeleton_json"}) {
        const std::filesystem::path root = std::filesystem::path(PEMMY_SOURCE_DIR) / dir;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (text.find('{') == std::string::npos && text.find('[') == std::string::npos) continue;
            if (entry.path().extension() != ".json" && dir == std::string("assets")) continue;
            expectParsedAlike(text, entry.path().string());
            ++files;
        }
    }
    EXPECT_GT(files, 150);
}
