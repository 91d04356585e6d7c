// Settings that differ by app store, keyed "<store>:<setting>" for the stores "iOS", "Amazon" and
// "Google" and the eight settings THIS_APP_ID, THIS_APP_STORE_URL, THIS_APP_STORE_URL_LONG,
// GOOGLE_ADS_ID, GOOGLE_ADS_ID_INTERSTITIAL, EMAIL_FEEDBACK, EMAIL_SHARE and EMAIL_SEND_CARD.
// Chinese values when the language name is "Chinese", English ones for every other name. The game
// reads the "Google:" rows only, whatever store it came from.
//
// E-mail templates: the bridge's e-mail action takes "recipient|subject|body|attachment".
// EMAIL_SHARE and EMAIL_SEND_CARD hold "|subject|body|" with one "%s" in the body for the store
// link; EMAIL_FEEDBACK holds "address|subject ... V", the app's version to be appended.
#pragma once

#include "game/shell/tables/ConfigDataTemplate.h"

#include <string>

struct CommonTemplate {
    std::string key;
    std::string value;

    static void InitData();

    // The value of "Google:" + setting; "" (with a log line) when the table has no such row.
    static std::string googleValue(const std::string& setting);

    // The template with its first "%s" replaced by the link. This is what formatting the template
    // printf-style with the link gives for the templates of this table, without letting any other
    // "%" in a template act as a conversion.
    static std::string fillStoreLink(const std::string& mailTemplate, const std::string& link);

    // The e-mail action's argument for "EMAIL_SHARE" or "EMAIL_SEND_CARD": the template with the
    // long store link filled in, then the attachment path. "" when the setting has no row.
    static std::string composeAttachmentMail(const std::string& setting, const std::string& attachmentPath);
    // The feedback e-mail's argument: "EMAIL_FEEDBACK" followed by the version string.
    static std::string composeFeedbackMail(const std::string& version);
};
