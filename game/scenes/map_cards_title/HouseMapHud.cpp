/*
 * Decides whether the story button appears, testing the language first and then two exclusion
 * lists, and starts the card button's wobble. The overload without arguments only gathers the
 * running app's values and hands them to the one that holds the rules.
 */
#include "game/scenes/map_cards_title/HouseMapHud.h"

#include "framework/services/XKUtils.h"
#include "game/scene_base/InteractiveAnimation.h"
#include "game/shell/ConfigLanguageSetting.h"

namespace {

// A name must match an entry exactly, letter case included, to hide the button.
constexpr const char* kStoresWithoutStory[] = {"360", "China_Telecom", "XIAOMI", "OPPO_APP"};
constexpr const char* kChannelsWithoutStory[] = {"AUDIT", "OPPO", "VIVO", "HUAWEI_GAME"};

} // namespace

bool HouseMapHud::isReadButtonShown(int language, const std::string& storeName, const std::string& channel) {
    if (language == 0) return false;
    for (const char* store : kStoresWithoutStory) {
        if (storeName == store) return false;
    }
    for (const char* name : kChannelsWithoutStory) {
        if (channel == name) return false;
    }
    return true;
}

bool HouseMapHud::isReadButtonShown() {
    return isReadButtonShown(ConfigLanguageSetting::instance()->getCurLanguage(), XKUtils::getPlatformStoreName(),
                             XKUtils::getVormaChannel());
}

void HouseMapHud::startCardTip(eng::Node* cardButton, float delay) {
    if (!cardButton) return;
    InteractiveAnimation::tip(cardButton, ZPAniTypeTipShake, delay, 3, true, 3, 1, {}, {});
}
