// The per-store settings table: its rows, the forms of its values and the e-mails built from it.
#include "ShellFixture.h"

#include "game/shell/tables/CommonTemplate.h"

#include <regex>

namespace {
using Store = ConfigDataTemplate<CommonTemplate>;

// The store names are the first half of a row key and the settings below the second, joined by a
// colon, as in "iOS:EMAIL_SHARE".
const char* const kStores[] = {"iOS", "Amazon", "Google"};
const char* const kSettings[] = {
    "THIS_APP_ID",    "THIS_APP_STORE_URL", "THIS_APP_STORE_URL_LONG", "GOOGLE_ADS_ID", "GOOGLE_ADS_ID_INTERSTITIAL",
    "EMAIL_FEEDBACK", "EMAIL_SHARE",        "EMAIL_SEND_CARD"};

// A missing row becomes a text that names its key, so a failed check prints which row is absent.
// Because the key is part of it, two missing rows never compare equal, and checks such as Google
// against Amazon still fail.
std::string value(const std::string& key) {
    const CommonTemplate* row = Store::getRow(key);
    return row ? row->value : "<missing " + key + ">";
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Splits at each bar and keeps empty fields, so n bars give n + 1 fields: "|a|b" gives "", "a" and
// "b", and an empty text gives one empty field.
std::vector<std::string> fields(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = text.find('|', from)) != std::string::npos; from = at + 1)
        out.push_back(text.substr(from, at - from));
    // The text after the last bar has no bar to end it and is added here; it is empty when the
    // text ends with a bar.
    out.push_back(text.substr(from));
    return out;
}
} // namespace

class StoreTable : public ShellFixture {};

TEST_F(StoreTable, BothSetsHoldThreeStoresTimesEightSettingsInTheirForms) {
    const std::regex androidId("[A-Z0-9]{13}");
    const std::regex adUnit("ca-app-pub-[0-9]{16}/[0-9]{10}");
    for (int code : {0, 1}) {
        selectLanguage(code);
        // An assertion, so that a set that did not load ends the test here and not in a long list
        // of failures.
        ASSERT_TRUE(Store::hasKey("Google:THIS_APP_ID"));
        // 3 stores times 8 settings. Together with the loop below, which finds all 24 distinct
        // keys, this leaves no room for an extra row.
        EXPECT_EQ(Store::mapdata.size(), 24u);
        for (const char* s : kStores)
            for (const char* setting : kSettings)
                EXPECT_TRUE(Store::hasKey(std::string(s) + ":" + setting)) << s << ":" << setting;

        EXPECT_TRUE(std::regex_match(value("iOS:THIS_APP_ID"), std::regex("[0-9]{10}")));
        EXPECT_TRUE(std::regex_match(value("Google:THIS_APP_ID"), androidId));
        EXPECT_EQ(value("Google:THIS_APP_ID"), value("Amazon:THIS_APP_ID"));
        EXPECT_EQ(value("iOS:GOOGLE_ADS_ID_INTERSTITIAL"), "none");
        for (const char* key : {"iOS:GOOGLE_ADS_ID", "Amazon:GOOGLE_ADS_ID", "Amazon:GOOGLE_ADS_ID_INTERSTITIAL",
                                "Google:GOOGLE_ADS_ID", "Google:GOOGLE_ADS_ID_INTERSTITIAL"}) {
            // 11 characters of prefix, 16 digits, a slash and 10 digits make 38.
            EXPECT_EQ(value(key).size(), 38u) << key;
            EXPECT_TRUE(std::regex_match(value(key), adUnit)) << key;
        }
        // Plain-text bodies carry the store link once; the iOS HTML bodies link it and the picture.
        for (const char* key :
             {"Amazon:EMAIL_SHARE", "Amazon:EMAIL_SEND_CARD", "Google:EMAIL_SHARE", "Google:EMAIL_SEND_CARD"}) {
            EXPECT_EQ(count(value(key), "%s"), 1) << key;
            // With one "%s" and one "%" in total, the placeholder holds the only percent sign of
            // the body.
            EXPECT_EQ(count(value(key), "%"), 1) << key;
        }
        for (const char* key : {"iOS:EMAIL_SHARE", "iOS:EMAIL_SEND_CARD"}) {
            EXPECT_EQ(count(value(key), "%s"), 3) << key;
            // The bar before the tag shows that the HTML starts its own field.
            EXPECT_NE(value(key).find("|<html><body>"), std::string::npos) << key;
        }
        EXPECT_EQ(value("Google:EMAIL_SHARE"), value("Amazon:EMAIL_SHARE"));
        EXPECT_EQ(value("Google:EMAIL_SEND_CARD"), value("Amazon:EMAIL_SEND_CARD"));
        for (const char* s : kStores) {
            const std::string feedback = value(std::string(s) + ":EMAIL_FEEDBACK");
            ASSERT_EQ(fields(feedback).size(), 2u) << s;
            EXPECT_NE(fields(feedback)[0].find('@'), std::string::npos) << s;
            // The version is appended straight after this ending, so " V" with "1.2.3" reads "
            // V1.2.3".
            EXPECT_EQ(feedback.substr(feedback.size() - 2), " V") << s;
        }
    }
    EXPECT_FALSE(Store::hasKey("Samsung:THIS_APP_ID"));
}

// Each store's links open that store, for the one package the Android stores list; the iOS id and
// link are those of the US store in the English set and of the China store in the Chinese set.
TEST_F(StoreTable, LinksOpenTheirOwnStoreForTheApp) {
    std::string iosIds[2];
    for (int code : {0, 1}) {
        selectLanguage(code);
        std::smatch m;
        const std::string google = value("Google:THIS_APP_STORE_URL");
        // The match results point into the searched string, so it is a named variable that
        // outlives them. The capture below needs a match, hence the assertion.
        ASSERT_TRUE(std::regex_match(google, m, std::regex(R"(market://details\?id=([a-z0-9_.]+))"))) << google;
        const std::string package = m[1].str();
        EXPECT_EQ(value("Google:THIS_APP_STORE_URL_LONG"), "https://play.google.com/store/apps/details?id=" + package);
        EXPECT_EQ(value("Amazon:THIS_APP_STORE_URL"), "amzn://apps/android?p=" + package);
        const std::string amazonWeb = value("Amazon:THIS_APP_STORE_URL_LONG");
        // Searching backwards from position 0 can only match at the start, so this tests a prefix.
        // The domain ending stays open.
        EXPECT_EQ(amazonWeb.rfind("https://www.amazon.", 0), 0u) << amazonWeb;
        EXPECT_NE(amazonWeb.find(package), std::string::npos) << amazonWeb;

        iosIds[code] = value("iOS:THIS_APP_ID");
        const std::string ios = value("iOS:THIS_APP_STORE_URL");
        EXPECT_NE(ios.find(code == 0 ? "/us/" : "/cn/"), std::string::npos) << ios;
        EXPECT_NE(ios.find("id" + iosIds[code]), std::string::npos) << ios;
    }
    // Equal ids would also show up here if the second language switch had left the first set
    // loaded.
    EXPECT_NE(iosIds[0], iosIds[1]);
    EXPECT_EQ(Store::getRow("Google:APP_SECRET"), nullptr);
}

TEST_F(StoreTable, TextsFollowTheLanguageName) {
    selectLanguage(1);
    EXPECT_EQ(fields(value("Google:EMAIL_SEND_CARD"))[1], "圣诞节快乐!");
    // The bars at both ends pin the whole body field, not just a part of it.
    EXPECT_NE(value("Google:EMAIL_SHARE").find("|找到一个很好玩的儿童游戏，赶快下载下来玩玩吧！\n\n这是下载地址： %s|"),
              std::string::npos);
    EXPECT_NE(value("Google:EMAIL_FEEDBACK").find("的反馈(Android) V"), std::string::npos);
    selectLanguage(0);
    EXPECT_EQ(fields(value("Google:EMAIL_SEND_CARD"))[1], "Merry Christmas!");
    EXPECT_EQ(fields(value("Google:EMAIL_SHARE"))[2].rfind("Look at the best app for you!\n\nIt's the funnest kids "
                                                           "game.\n\nHere is a link to ",
                                                           0),
              0u);
    const std::string feedback = value("Google:EMAIL_FEEDBACK");
    EXPECT_NE(feedback.find("|Feedback about "), std::string::npos);
    EXPECT_NE(feedback.find("!(Android) V"), std::string::npos);
}

TEST_F(StoreTable, MailsAreTheTemplateWithTheLinkAndThePath) {
    selectLanguage(0);
    const std::string link = value("Google:THIS_APP_STORE_URL_LONG");
    const std::string mail = CommonTemplate::composeAttachmentMail("EMAIL_SHARE", "/tmp/shot.png");
    const std::vector<std::string> f = fields(mail);
    // The fields are address, subject, body and attachment path; the indexes up to 3 below rely on
    // this count.
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0], "");
    EXPECT_EQ(f[1], fields(value("Google:EMAIL_SHARE"))[1]);
    EXPECT_EQ(count(f[2], link), 1);
    EXPECT_EQ(f[2].find("%s"), std::string::npos);
    EXPECT_EQ(f[3], "/tmp/shot.png");

    EXPECT_EQ(fields(CommonTemplate::composeAttachmentMail("EMAIL_SEND_CARD", "card.jpg")).size(), 4u);
    // An unknown mail name gives an empty text, without even the attachment path.
    EXPECT_EQ(CommonTemplate::composeAttachmentMail("NO_SUCH_MAIL", "x.png"), "");
    EXPECT_EQ(CommonTemplate::composeFeedbackMail("1.2.3"), value("Google:EMAIL_FEEDBACK") + "1.2.3");
    // Only the one "%s" is a place for the link: other "%" signs stay as they are.
    EXPECT_EQ(CommonTemplate::fillStoreLink("|50% off|see %s now %d|", "L"), "|50% off|see L now %d|");
}
