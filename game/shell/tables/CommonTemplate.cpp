/*
 * Fills the settings table for one language and composes e-mail arguments from its rows. InitData
 * prepares the texts of both languages, then adds just the column that matches the language being
 * built. The compose methods look up a template, fill in or append the missing parts and return a
 * new string. A lookup may rebuild the table, so a row pointer must not be used after the next
 * one.
 */
#include "game/shell/tables/CommonTemplate.h"

#include "game/shell/ShellLog.h"
#include "game/shell/tables/StoreConfig.h"

using namespace storeconfig;

namespace {
// One setting with both languages side by side, so that a key cannot be added for one language and
// forgotten for the other. The cells are std::string because many are joined at run time.
struct Row {
    std::string key;
    std::string english;
    std::string chinese;
};

// The HTML bodies of the iOS e-mails: the store link is a hyperlink (target and text, two "%s"),
// and a third "%s" is the target of a linked inline picture whose data the iOS side fills in.
const char* const kHtmlLink = "<a href=\"%s\">%s</a>";
const char* const kHtmlPicture = "<br><br><a href=\"%s\"><img src=\"data:image/png;base64,APP_ICON_PNG\"></a>";

// The paragraphs go in unescaped, so they must already be HTML, with <br> for line breaks. They
// should bring the two "%s" of kHtmlLink, which keeps the picture's placeholder the third.
std::string html(const std::string& paragraphs) {
    return "<html><body>" + paragraphs + kHtmlPicture + "</body></html>";
}
} // namespace

void CommonTemplate::InitData() {
    using Table = ConfigDataTemplate<CommonTemplate>;
    // When beginBuild answers false, no text is prepared and no row is added.
    if (!Table::beginBuild()) return;
    const std::string en = kAppNameEnglish;
    const std::string zh = kAppNameChinese;
    const std::string support = kSupportEmail;

    // Becomes the body field of "|subject|body|", so the text must not contain a "|" of its own:
    // it would shift the fields that follow.
    const std::string shareEn = "Look at the best app for you!\n\nIt's the funnest kids game.\n\nHere is a link to " +
                                en + " in the App Store: %s";
    const std::string shareZh = "找到一个很好玩的儿童游戏，赶快下载下来玩玩吧！\n\n这是下载地址： %s";
    const std::string cardEn = "This Christmas greeting card is sent through " + en +
                               " - the kids' game!\n\nHere is a link to " + en + " in the App Store: %s";
    const std::string cardZh = "这是来自《" + zh + "》的圣诞贺卡！\n\n这是下载地址： %s";
    const std::string shareHtmlEn = html("Look at the best app for you!<br><br>It's the funnest kids game.<br><br>"
                                         "Here is a link to " +
                                         en + " in the App Store: " + kHtmlLink);
    // A literal and kHtmlLink are both character pointers, which + cannot join, so one is wrapped
    // in std::string. In the other HTML bodies en or zh already makes the chain a string.
    const std::string shareHtmlZh =
        html("找到一个很好玩的儿童游戏，赶快下载下来玩玩吧！<br><br>这是下载地址： " + std::string(kHtmlLink));
    const std::string cardHtmlEn =
        html("This Christmas greeting card is sent through " + en + " - the kids' game!<br><br>Here is a link to " +
             en + " in the App Store: " + kHtmlLink);
    const std::string cardHtmlZh = html("这是来自《" + zh + "》的圣诞贺卡！<br><br>这是下载地址： " + kHtmlLink);

    // clang-format off
    const Row rows[] = {
        // key                                   English set                                                  Chinese set
        {"iOS:THIS_APP_ID",                      kIosAppIdUs,                                                 kIosAppIdChina},
        {"iOS:THIS_APP_STORE_URL",               kIosStoreUrlUs,                                              kIosStoreUrlChina},
        {"iOS:THIS_APP_STORE_URL_LONG",          kIosWebUrlEnglish,                                           kIosWebUrlChinese},
        {"iOS:GOOGLE_ADS_ID",                    kIosBannerUnitEnglish,                                       kIosBannerUnitChinese},
        {"iOS:GOOGLE_ADS_ID_INTERSTITIAL",       "none",                                                      "none"},
        {"iOS:EMAIL_FEEDBACK",                   support + "|Feedback about " + en + "! V",                   support + "|" + zh + "的反馈 V"},
        {"iOS:EMAIL_SHARE",                      "|" + en + "!|" + shareHtmlEn + "|",                         "|" + zh + "!|" + shareHtmlZh + "|"},
        {"iOS:EMAIL_SEND_CARD",                  "|Merry Christmas!|" + cardHtmlEn + "|",                     "|圣诞节快乐!|" + cardHtmlZh + "|"},
        {"Amazon:THIS_APP_ID",                   kAndroidAppId,                                               kAndroidAppId},
        {"Amazon:THIS_APP_STORE_URL",            kAmazonStoreUrl,                                             kAmazonStoreUrl},
        {"Amazon:THIS_APP_STORE_URL_LONG",       kAmazonWebUrl,                                               kAmazonWebUrl},
        {"Amazon:GOOGLE_ADS_ID",                 kAmazonBannerUnit,                                           kAmazonBannerUnit},
        {"Amazon:GOOGLE_ADS_ID_INTERSTITIAL",    kAmazonInterstitialUnit,                                     kAmazonInterstitialUnit},
        {"Amazon:EMAIL_FEEDBACK",                support + "|Feedback about " + en + "!" + kAmazonLabel + " V", support + "|" + zh + "的反馈" + kAmazonLabel + " V"},
        {"Amazon:EMAIL_SHARE",                   "|" + en + "!|" + shareEn + "|",                             "|" + zh + "!|" + shareZh + "|"},
        {"Amazon:EMAIL_SEND_CARD",               "|Merry Christmas!|" + cardEn + "|",                         "|圣诞节快乐!|" + cardZh + "|"},
        {"Google:THIS_APP_ID",                   kAndroidAppId,                                               kAndroidAppId},
        {"Google:THIS_APP_STORE_URL",            kGoogleStoreUrl,                                             kGoogleStoreUrl},
        {"Google:THIS_APP_STORE_URL_LONG",       kGoogleWebUrl,                                               kGoogleWebUrl},
        {"Google:GOOGLE_ADS_ID",                 kGoogleBannerUnit,                                           kGoogleBannerUnit},
        {"Google:GOOGLE_ADS_ID_INTERSTITIAL",    kGoogleInterstitialUnit,                                     kGoogleInterstitialUnit},
        {"Google:EMAIL_FEEDBACK",                support + "|Feedback about " + en + "!" + kGoogleLabel + " V", support + "|" + zh + "的反馈" + kGoogleLabel + " V"},
        {"Google:EMAIL_SHARE",                   "|" + en + "!|" + shareEn + "|",                             "|" + zh + "!|" + shareZh + "|"},
        {"Google:EMAIL_SEND_CARD",               "|Merry Christmas!|" + cardEn + "|",                         "|圣诞节快乐!|" + cardZh + "|"},
    };
    // clang-format on

    const bool chinese = Table::buildsChinese();
    // The language is read once before the loop, so all 24 rows come from the same column: a
    // Chinese build stores kIosAppIdChina under "iOS:THIS_APP_ID". The braces fill key and value
    // by position and depend on the field order of CommonTemplate.
    for (const Row& r : rows)
        Table::addRow(new CommonTemplate{r.key, chinese ? r.chinese : r.english});
}

// Takes the setting without its store: "THIS_APP_ID" looks up "Google:THIS_APP_ID". The value is
// returned as a copy, so it outlives a rebuild of the table. An empty result can also be a row
// whose value is empty; only the log line tells the two apart.
std::string CommonTemplate::googleValue(const std::string& setting) {
    const CommonTemplate* row = ConfigDataTemplate<CommonTemplate>::getRow("Google:" + setting);
    if (!row) {
        shellLog("CommonTemplate::googleValue", "no setting " + setting);
        return std::string();
    }
    return row->value;
}

std::string CommonTemplate::fillStoreLink(const std::string& mailTemplate, const std::string& link) {
    std::string out = mailTemplate;
    // Only the first placeholder is filled: "Get %s" with link "L" gives "Get L", and a template
    // without one comes back unchanged. That suits the single "%s" of the Google and Amazon
    // bodies, while the iOS HTML bodies hold three.
    const size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, link);
    return out;
}

// Looks the row up itself instead of calling googleValue, so that a missing setting ends in "" and
// not in a bare attachment path.
std::string CommonTemplate::composeAttachmentMail(const std::string& setting, const std::string& attachmentPath) {
    const CommonTemplate* row = ConfigDataTemplate<CommonTemplate>::getRow("Google:" + setting);
    if (!row) {
        shellLog("CommonTemplate::composeAttachmentMail", "no setting " + setting);
        return std::string();
    }
    const std::string mailTemplate = row->value; // the next lookup could rebuild the table
    // The template ends in "|", so the path appended here becomes the fourth field: "||Hi|See %s|"
    // would be wrong, while "|Hi|See %s|" with link "L" and path "p" gives "|Hi|See L|p". Without
    // a row for the long link the mail is still composed, with nothing in the link's place.
    return fillStoreLink(mailTemplate, googleValue("THIS_APP_STORE_URL_LONG")) + attachmentPath;
}

// The template ends in " V", so version "1.2" closes the subject with " V1.2". Nothing is put
// between them, and if the row is missing the result is the version alone.
std::string CommonTemplate::composeFeedbackMail(const std::string& version) {
    return googleValue("EMAIL_FEEDBACK") + version;
}
