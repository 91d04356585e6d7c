// The ad calls of Common. Negative positions and zero sizes are placement codes that the bridge
// passes to the Java side unchanged: x -2 with y -1 puts the banner at the top edge, y -2 at the
// bottom edge.
#include "game/shell/Common.h"

#include "game/shell/tables/CommonTemplate.h"

#include <string>

namespace {
const char kBannerKind = '5';

void showBannerAt(int yCode) {
    const std::string adUnit = CommonTemplate::googleValue("GOOGLE_ADS_ID");
    XKUtils::showAds(adUnit.c_str(), kBannerKind, -2, yCode, 0, 0, XKUtils::XKAlignmentViewport, eng::Vec2(0, 0));
}
} // namespace

eng::Size Common::getAdsSize() { return XKUtils::getAdsSize(kBannerKind); }

void Common::showAds() { showBannerAt(-1); }

void Common::showAdsBottom() { showBannerAt(-2); }

void Common::showChartBoost(XKUtils::XKChartboostLocation location, bool flag1, bool flag2) {
    XKUtils::showChartboost(1, flag1, flag2, location);
}

void Common::showChartBoostOnPlayButton(bool flag) { XKUtils::showChartboostOnPlayButton(flag, true, true, 1); }
